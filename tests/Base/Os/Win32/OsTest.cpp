#include "Base/Os/Win32/Os.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "support/CallLog.h"

namespace {

TEST(Os, ProcessValues) {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    char16_t path[PATH_MAX];
    EXPECT_EQ(OsGetModuleFileName(nullptr, path, PATH_MAX), (uint32_t)n);
    EXPECT_EQ(CallLogUtf8(path), exe);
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
        EXPECT_EQ(g.data3 >> 12, 4);
        EXPECT_EQ(g.data4[0] >> 6, 2);
    }
    EXPECT_NE(MemCmp(&a, &b, sizeof(a)), 0);
}

}  // namespace
