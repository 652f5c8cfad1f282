#include "Game/Download/Download.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <map>
#include <string>

#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Dns.h"
#include "DnTestSupport.h"
#include "Net/FileCli/FileCliTestEvent.h"
#include "Game/Const/Const.h"
#include "support/ByteWriter.h"
#include "support/FakeFileServer.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t T0 = 1000000;
constexpr uint32_t DEPEND_ID = 0x5002;

// File-server names 1 to 12: the given ones resolve to 127.0.0.<host>, the others to nothing.
void MapNames(const std::map<uint32_t, uint8_t>& hosts) {
    for (uint32_t number = 1; number <= 12; ++number) {
        char16_t name[128];
        DnsNameBuild(DNS_BASE_SYSTEM, u"File", number, 1, 128, name, 0);
        auto host = hosts.find(number);
        if (host == hosts.end()) {
            ExeTestSetHostOverride(name, nullptr, 0);
            continue;
        }
        ExeAddr address{};
        address.family = EXE_ADDR_FAMILY_IPV4;
        address.address = htonl(0x7F000000u | host->second);
        ExeTestSetHostOverride(name, &address, 1);
    }
}

// The archive with the profile naming the servers' port and a dependency table, by default
// of one record (content 0x3001 for base 0x2001).
const std::string ONE_RECORD_TABLE = CByteWriter().U32(0).U32(0x3001).U32(0x2001).U32(0).Str();
void PrepareArchive(uint16_t port, const std::string& table = ONE_RECORD_TABLE) {
    ExeTestSetTimeMs(T0);
    ASSERT_TRUE(DownloadArchiveOpen(true));
    std::string text = std::to_string(port);
    std::u16string profile = u"\uFEFF[File]\r\nClientPort=" + std::u16string(text.begin(), text.end()) + u"\r\n\r\n";
    std::string bytes;
    for (char16_t c : profile) bytes += std::string{(char)(c & 0xFF), (char)(c >> 8)};
    DnTestPut(1, bytes);
    DnTestPut(DEPEND_ID, table);
    ASSERT_TRUE(ExeFileLink(DownloadArchiveGetPrimary(), 0x1001, DEPEND_ID));
}

// The headless update moves on a frame after the file client reports. Out of the start:
// once the client has taken the server's ids, or has found no server (the log says which).
uint32_t FrameAfterLogged(const DnTestDir& dir, const char* line) {
    EXPECT_TRUE(dir.log.WaitFor(line, std::chrono::milliseconds(LOOPBACK_WAIT_MS))) << line;
    return DownloadUpdateHeadless();
}
constexpr const char* IDS_TAKEN = "FileCli: program file";
constexpr const char* NO_SERVER = "no file server name resolves";

// Out of a fetch: once its task has signalled its completion marker, the marker that
// follows the `before` markers seen when the fetch began.
uint32_t FrameAfterFetch(size_t before) {
    EXPECT_TRUE(FileCliTestWaitMarkerCount(before + 1));
    return DownloadUpdateHeadless();
}

// The game's context, which the headless update runs in.
PropContext* s_game;

void Stop() {
    FileCliTestQuit();
    PropContextSet(nullptr);
    DownloadDestroy();
    PropContextDestroy(s_game);
}

void Start(bool allFiles) {
    s_game = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(s_game);
    DownloadStartHeadless(allFiles, false);
}

}  // namespace

TEST(DnHeadless, CurrentExecutableFetchesTheManifestAndIsDone) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        ASSERT_TRUE(server.Listening());
        MapNames({{1, 2}});
        DnTestDir dir;
        PrepareArchive(server.Port());
        server.AddFile(0x3001, "content of the only file");
        Start(false);
        EXPECT_EQ(DownloadUpdateHeadless(), (uint32_t)DOWNLOAD_HEADLESS_RUNNING);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(ConstProgramFileId(), DEPEND_ID));
        // Of the manifest's base ids only 0x2001 is in this table.
        size_t markers = FileCliTestMarkers().size();
        EXPECT_EQ(FrameAfterLogged(dir, IDS_TAKEN), (uint32_t)DOWNLOAD_HEADLESS_MANIFEST);
        std::vector<FakeFileRequest> served;
        ASSERT_TRUE(server.Serve(&served));
        ASSERT_EQ(served.size(), 1u);
        EXPECT_EQ(served[0].fileId, 0x3001u);
        EXPECT_EQ(FrameAfterFetch(markers), (uint32_t)DOWNLOAD_HEADLESS_DONE);
        EXPECT_EQ(DownloadUpdateHeadless(), (uint32_t)DOWNLOAD_HEADLESS_DONE);
        Stop();
    });
}

TEST(DnHeadless, AllFilesFetchesTheWholeTable) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        DnTestDir dir;
        PrepareArchive(server.Port());
        server.AddFile(0x3001, "content of the only file");
        Start(true);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(ConstProgramFileId(), DEPEND_ID));
        size_t markers = FileCliTestMarkers().size();
        EXPECT_EQ(FrameAfterLogged(dir, IDS_TAKEN), (uint32_t)DOWNLOAD_HEADLESS_MANIFEST);
        std::vector<FakeFileRequest> served;
        ASSERT_TRUE(server.Serve(&served));
        ASSERT_EQ(served.size(), 1u);
        EXPECT_EQ(served[0].fileId, 0x3001u);
        EXPECT_EQ(FrameAfterFetch(markers), (uint32_t)DOWNLOAD_HEADLESS_DONE);
        Stop();
    });
}

TEST(DnHeadless, OutdatedExecutableIsFetchedAndPatched) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        DnTestDir dir;
        setenv("XDG_DATA_HOME", (dir.dir + "data").c_str(), 1);  // the refused image is kept there
        PrepareArchive(server.Port());
        const uint32_t newProgram = ConstProgramFileId() + 1;
        server.AddFile(newProgram, "the next build of the program");
        Start(false);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(newProgram, DEPEND_ID));
        size_t markers = FileCliTestMarkers().size();
        EXPECT_EQ(FrameAfterLogged(dir, IDS_TAKEN), (uint32_t)DOWNLOAD_HEADLESS_EXECUTABLE);
        ASSERT_TRUE(server.Serve());
        EXPECT_EQ(FrameAfterFetch(markers), (uint32_t)DOWNLOAD_HEADLESS_PATCHED);
        EXPECT_TRUE(dir.log.Contains("executable image of 29 bytes"));
        EXPECT_TRUE(dir.log.Contains("A newer version of Torvane is required to play"));
        Stop();
    });
}

TEST(DnHeadless, NoServerFails) {
    EXPECT_IN_CHILD({
        MapNames({});  // no name resolves
        DnTestDir dir;
        PrepareArchive(1);
        Start(false);
        EXPECT_EQ(FrameAfterLogged(dir, NO_SERVER), (uint32_t)DOWNLOAD_HEADLESS_FAILED);
        Stop();
    });
}

// The file client cannot go on without its table; the headless update, its caller, fails.
TEST(DnHeadless, CorruptTableFailsTheUpdate) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        DnTestDir dir;
        // Base id 0x2001 twice.
        PrepareArchive(server.Port(), ONE_RECORD_TABLE + CByteWriter().U32(0x3002).U32(0x2001).U32(0).Str());
        Start(false);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(ConstProgramFileId(), DEPEND_ID));
        EXPECT_EQ(FrameAfterLogged(dir, IDS_TAKEN), (uint32_t)DOWNLOAD_HEADLESS_MANIFEST);
        EXPECT_EQ(FrameAfterLogged(dir, "corrupt (6)"), (uint32_t)DOWNLOAD_HEADLESS_FAILED);
        EXPECT_FALSE(FileCliTestQuitRequested());  // the file client itself ends nothing
        Stop();
    });
}
