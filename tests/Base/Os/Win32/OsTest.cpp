/*
 * Compares process-wide answers of the Os layer with what the system itself reports, then checks
 * generated GUIDs and the log line for a user-data folder that cannot be made. The folder test
 * runs in a child, so neither its setting nor its log capture reaches the other tests.
 */
#include "Base/Os/Win32/Os.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

TEST(Os, ProcessValues) {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    // readlink writes no terminator, which is why the call above keeps one byte back.
    exe[n] = 0;
    char16_t path[PATH_MAX];
    EXPECT_EQ(OsGetModuleFileName(nullptr, path, PATH_MAX), (uint32_t)n);
    EXPECT_EQ(CallLogUtf8(path), exe);
    // Room for 4 characters takes 3 and the terminator. A cut path returns the buffer's size, 4,
    // and not the 3 characters stored.
    EXPECT_EQ(OsGetModuleFileName(OsGetModuleHandle(), path, 4), 4u);  // cut
    EXPECT_EQ(StrLen(path), 3u);
    EXPECT_EQ(OsGetModuleFileName((HOsModule)path, path, PATH_MAX), 0u);  // not a module

    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    char16_t name[300];
    OsGetComputerName(arrsize(name), name);
    EXPECT_EQ(CallLogUtf8(name), host);
    OsGetUserName(arrsize(name), name);
    EXPECT_GT(StrLen(name), 0u);

    OsMemoryStatus mem;
    OsGetMemoryStatus(&mem);
    EXPECT_GT(mem.totalPhysMb, 0u);
    EXPECT_LE(mem.freePhysMb, mem.totalPhysMb);
    EXPECT_GE(mem.totalPageFileMb, mem.totalPhysMb);
    EXPECT_LE(mem.freeVirtualMb, mem.totalVirtualMb);
    EXPECT_LE(mem.memoryLoad, 100u);
}

TEST(Os, GuidsAreRandomVersion4) {
    Guid a, b;
    ASSERT_TRUE(OsCreateGuid(&a));
    ASSERT_TRUE(OsCreateGuid(&b));
    for (const Guid& g : {a, b}) {
        // The version is the top four bits of data3; the variant is binary 10 in the top two bits
        // of data4[0].
        EXPECT_EQ(g.data3 >> 12, 4);
        EXPECT_EQ(g.data4[0] >> 6, 2);
    }
    EXPECT_NE(MemCmp(&a, &b, sizeof(a)), 0);
}

TEST(Os, AUserDataFolderThatCannotBeMadeIsLoggedWithItsPath) {
    EXPECT_IN_CHILD({
        CTempDir dir;
        std::ofstream(dir.Path("file")) << "in the way";
        CLogCapture log;
        std::u16string folder = dir.Path16("file/Torvane");
        OsSetUserDataDir(folder.c_str());
        std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("2 User-data folder '" + dir.Path("file/Torvane") + "' cannot be written: ", 0), 0u)
            << lines[0];
    });
}

}  // namespace
