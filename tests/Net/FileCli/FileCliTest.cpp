#include "Net/FileCli/FileCli.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Dns.h"
#include "FileCliTestEvent.h"
#include "support/ByteWriter.h"
#include "support/FakeFileServer.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "TvContentIds.h"

namespace {

constexpr uint32_t T0 = 1000000;  // the fake process clock at start
constexpr uint32_t PROGRAM_ID = 0x5001;
constexpr uint32_t DEPEND_ID = 0x5002;

// Little-endian words, as packets and the dependency table hold them.
std::string Le32s(std::initializer_list<uint32_t> words) {
    CByteWriter out;
    for (uint32_t w : words) out.U32(w);
    return out.Str();
}

std::string Noise(size_t bytes, uint32_t seed) {
    std::mt19937 random(seed);
    std::string data(bytes, 0);
    for (char& c : data) c = (char)random();
    return data;
}

std::string Text(size_t bytes, int variant) {
    std::string data;
    while (data.size() < bytes) data += "line " + std::to_string(data.size() % 89 + variant) + " of the old map; ";
    data.resize(bytes);
    return data;
}

constexpr std::chrono::milliseconds WAIT_LIMIT{LOOPBACK_WAIT_MS};
// Logged once the client has taken a server's ids: the program file id is known from then.
constexpr const char* SERVER_IDS_TAKEN = "FileCli: program file 0x5001";

// Moves the fake clock for the link timer's next tick to see. The timer thread schedules a
// procedure's next run from the clock it reads once the call has returned, so a move that
// lands in that gap (the test woken by the call's own work, a log line or a connect) puts
// the next tick a period past the new time, where the clock never gets. The move therefore
// waits until the thread has finished every call it had begun or had due: a timer of our
// own, due now, runs only after them.
void MoveClock(uint32_t ms) {
    struct Probe {
        std::mutex lock;
        std::condition_variable ran;
        bool done = false;
    } probe;
    auto signal = [](void* param) -> uint32_t {
        Probe* p = (Probe*)param;
        std::lock_guard<std::mutex> hold(p->lock);
        p->done = true;
        p->ran.notify_all();
        return EXE_TIMER_NEVER;
    };
    ExeTimer* timer = nullptr;
    ExeTimerCreate(&timer, signal, 0, &probe, PROP_CONTEXT_NONE);
    {
        std::unique_lock<std::mutex> hold(probe.lock);
        EXPECT_TRUE(probe.ran.wait_for(hold, WAIT_LIMIT, [&] { return probe.done; }));
    }
    ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);  // the probe lives on this stack
    ExeTestSetTimeMs(ms);
}

// The file-server names: the given ones (1 to 12) resolve to 127.0.0.<host>, the others
// to nothing.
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

std::string Table(const std::vector<std::vector<uint32_t>>& records) {
    CByteWriter out;
    out.U32(0);
    for (const auto& r : records) {
        for (uint32_t w : r) out.U32(w);
        out.U32(0);
    }
    return out.Str();
}

// Two servers on one port at 127.0.0.2 and 127.0.0.3, in two data centres or, with
// sameCentre, both in the first. The client reaches them in either order.
struct TwoServers {
    FakeFileServer a{2};
    FakeFileServer b{3, a.Port()};
    std::vector<FakeFileServer*> both{&a, &b};

    explicit TwoServers(bool sameCentre) {
        if (sameCentre) MapNames({{1, 2}, {4, 3}});
        else MapNames({{1, 2}, {2, 3}});
    }
    // The server whose connection comes first (null: none came); the other's too when
    // acceptOther is set.
    FakeFileServer* AcceptFirst(bool acceptOther) {
        int first = FakeFileServer::AcceptAny(both);
        if (first < 0) return nullptr;
        if (acceptOther && !both[1 - first]->Accept()) return nullptr;
        return both[first];
    }
    FakeFileServer* Other(FakeFileServer* server) { return server == &a ? &b : &a; }
};

// The client over a fresh archive whose profile names the servers' port; the clock is
// the fake one.
struct Client {
    CLogCapture log;
    CTempDir dir;
    ExeFileArchive* primary = nullptr;

    explicit Client(uint16_t port) {
        ExeTestSetTimeMs(T0);
        std::u16string path = dir.Path16("Tv.dat");
        uint32_t error = 0;
        primary = ExeArchiveOpen(path.c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
        EXPECT_TRUE(primary);
        std::string text = std::to_string(port);
        std::u16string profile =
            u"\uFEFF[File]\r\nClientPort=" + std::u16string(text.begin(), text.end()) + u"\r\n\r\n";
        std::string bytes;
        for (char16_t c : profile) bytes += std::string{(char)(c & 0xFF), (char)(c >> 8)};
        Put(1, bytes);
    }
    ~Client() { ExeArchiveRelease(primary); }
    void Put(uint32_t fileId, const std::string& bytes) {
        bool opened = false;
        ExeFileWrite(primary, fileId, 0, bytes.data(), (uint32_t)bytes.size(), 0, &opened);
        ExeFileClose(primary, fileId, 0, &opened);
    }
    void PutTable(const std::vector<std::vector<uint32_t>>& records) {
        Put(DEPEND_ID, Table(records));
        EXPECT_TRUE(ExeFileLink(primary, 0x1001, DEPEND_ID));
    }
    std::string Get(uint32_t fileId, uint32_t stream = 0) {
        bool opened = false;
        if (!ExeFileOpen(primary, fileId, stream, EXE_FILE_OPEN_READ, &opened)) return "<none>";
        uint32_t bytes = 0;
        const void* data = ExeFileLockData(primary, fileId, stream, &bytes);
        std::string out((const char*)data, bytes);
        ExeFileUnlockData(data);
        ExeFileClose(primary, fileId, stream, &opened);
        return out;
    }
    void Start() { FileCliCreate(primary, nullptr, 0); }
    void Stop() {
        FileCliTestQuit();
        FileCliDestroy();
    }
};

}  // namespace

TEST(FileCli, RequestsWaitForTheServerAndTheTableThenComplete) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        ASSERT_TRUE(server.Listening());
        MapNames({{1, 2}});
        Client client(server.Port());
        client.PutTable({{0x3001, 0x2001, 0x2002}, {0x3002, 0x2002}});
        std::string big = Noise(10000, 7), small = Text(3000, 1);
        server.AddFile(0x3001, big);
        server.AddFile(0x3002, small);
        server.compress = false;    // sent as they are: the byte count is theirs
        server.packetBytes = 3000;  // reassembled by the client
        server.writeChunk = 700;    // and split across reads
        client.Start();
        const uint32_t base = 0x2001;
        uint32_t sequence = FileCliRequestFiles(&base, 1, 1 | FILECLI_REQUEST_POST_EVENT);
        EXPECT_EQ(sequence, 1u);
        EXPECT_LT(FileCliGetTaskState(sequence), (uint32_t)FILECLI_STATE_COMPLETE);

        ASSERT_TRUE(server.Accept());
        const uint8_t hello[21] = {1, 0, 0, 0, 0, 0xF1, 0, 16, 0, 1, 0, 0, 0};
        EXPECT_EQ(server.Hello(), std::string((const char*)hello, 21));
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID, 77));
        std::vector<FakeFileRequest> served;
        ASSERT_TRUE(server.Serve(&served));
        ASSERT_EQ(served.size(), 2u);  // the dependency first, whole files
        EXPECT_EQ(served[0].fileId, 0x3002u);
        EXPECT_EQ(served[1].fileId, 0x3001u);
        EXPECT_EQ(served[0].deltaVersion, 0u);
        ASSERT_TRUE(FileCliTestWaitMarker(sequence));
        ASSERT_TRUE(FileCliTestWaitPosted(sequence));
        EXPECT_EQ(FileCliTestPosted(), std::vector<uint32_t>{sequence});
        EXPECT_EQ(FileCliGetTaskState(sequence), (uint32_t)FILECLI_STATE_COMPLETE);

        EXPECT_EQ(client.Get(0x3001), big);
        EXPECT_EQ(client.Get(0x2002), small);  // the base id names the current file
        uint32_t lo = 0, hi = 0;
        EXPECT_TRUE(ExeFileGetLinkRange(client.primary, 0x3002, &lo, &hi));
        EXPECT_EQ(lo, 0x2002u);
        EXPECT_EQ(hi, 0x3002u);
        uint32_t programId = 0;
        EXPECT_EQ(FileCliGetProgramFileId(&programId), (uint32_t)FILECLI_STATE_COMPLETE);
        EXPECT_EQ(programId, PROGRAM_ID);
        FileCliProgress progress{};
        EXPECT_EQ(FileCliGetProgress(&progress), (uint32_t)FILECLI_STATE_COMPLETE);
        EXPECT_EQ(progress.totalFileCount, 2u);
        EXPECT_EQ(progress.downloadIndex, 2u);
        EXPECT_EQ(progress.bloatIndex, 2u);
        EXPECT_EQ(progress.totalBytes, 13000u);

        // Present now: a new request completes without asking the server.
        uint32_t again = FileCliRequestFiles(&base, 1, 2);
        EXPECT_TRUE(FileCliTestWaitMarker(again));
        client.Stop();
    });
}

TEST(FileCli, FastServerIsTakenAtOnce) {
    EXPECT_IN_CHILD({
        TwoServers servers(false);
        FakeFileServer &a = servers.a, &b = servers.b;
        Client client(a.Port());
        client.Start();
        ASSERT_TRUE(servers.AcceptFirst(true));
        ExeTestSetTimeMs(T0 + 150);
        ASSERT_TRUE(a.SendInfo(PROGRAM_ID, DEPEND_ID));
        EXPECT_TRUE(b.WaitClosed());  // the others close once one is current
        ASSERT_TRUE(client.log.WaitFor(SERVER_IDS_TAKEN, WAIT_LIMIT));
        uint32_t id = 0;
        EXPECT_EQ(FileCliGetProgramFileId(&id), (uint32_t)FILECLI_STATE_COMPLETE);
        EXPECT_EQ(id, PROGRAM_ID);
        client.Stop();
    });
}

TEST(FileCli, SlowServerWaitsUntilEveryCentreIsDecided) {
    EXPECT_IN_CHILD({
        TwoServers servers(false);
        FakeFileServer &a = servers.a, &b = servers.b;
        Client client(a.Port());
        client.Start();
        ASSERT_TRUE(servers.AcceptFirst(true));
        ExeTestSetTimeMs(T0 + 250);
        ASSERT_TRUE(a.SendInfo(PROGRAM_ID, DEPEND_ID));
        ASSERT_TRUE(client.log.WaitFor("answered in 250 ms", WAIT_LIMIT));
        uint32_t id = 0;
        EXPECT_EQ(FileCliGetProgramFileId(&id), (uint32_t)FILECLI_STATE_CONNECTING);  // b's centre is open
        EXPECT_TRUE(b.IsQuiet());
        MoveClock(T0 + 3100);  // b silent that long: its centre is decided at the next tick
        EXPECT_TRUE(b.WaitClosed());
        ASSERT_TRUE(client.log.WaitFor(SERVER_IDS_TAKEN, WAIT_LIMIT));
        EXPECT_EQ(FileCliGetProgramFileId(&id), (uint32_t)FILECLI_STATE_COMPLETE);
        client.Stop();
    });
}

TEST(FileCli, LostLinkResendsToTheNextServer) {
    EXPECT_IN_CHILD({
        TwoServers servers(true);
        Client client(servers.a.Port());
        client.PutTable({{0x3001, 0x2001}, {0x3002, 0x2002}});
        for (FakeFileServer* s : servers.both) {
            s->AddFile(0x3001, Text(500, 1));
            s->AddFile(0x3002, Text(700, 2));
        }
        client.Start();
        FakeFileServer* lost = servers.AcceptFirst(false);
        ASSERT_TRUE(lost);
        ASSERT_TRUE(lost->SendInfo(PROGRAM_ID, DEPEND_ID));
        const uint32_t bases[] = {0x2001, 0x2002};
        uint32_t sequence = FileCliRequestFiles(bases, 2, 1);
        std::vector<FakeFileRequest> list;
        ASSERT_TRUE(lost->ReadRequests(&list));
        EXPECT_EQ(list.size(), 2u);
        lost->Drop();
        ASSERT_TRUE(client.log.WaitFor("closed", WAIT_LIMIT));
        // The line is logged while the close is handled under the link lock, which this
        // call takes: it returns once the link is no longer current.
        FileCliGetClientPort();
        EXPECT_EQ(FileCliGetTaskState(0), (uint32_t)FILECLI_STATE_CONNECTING);
        MoveClock(T0 + 10400);  // servers are tried again after 10 s
        FakeFileServer* next = servers.AcceptFirst(false);
        ASSERT_TRUE(next);
        ASSERT_TRUE(next->SendInfo(PROGRAM_ID, DEPEND_ID));
        std::vector<FakeFileRequest> resent;
        ASSERT_TRUE(next->Serve(&resent));
        ASSERT_EQ(resent.size(), 2u);
        EXPECT_EQ(resent[0].fileId, list[0].fileId);
        EXPECT_EQ(resent[1].fileId, list[1].fileId);
        EXPECT_TRUE(FileCliTestWaitMarker(sequence));
        client.Stop();
    });
}

// The last task cancelled: the server is told to drop what it holds. A new task for the
// same files, made before the server answered, finds them in flight; once the answer has
// dropped them they are asked for again at once, not left for an arrival that never comes.
TEST(FileCli, FilesDroppedByACancelAreAskedAgainForTheTasksThatNeedThem) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        Client client(server.Port());
        client.PutTable({{0x3001, 0x2001}, {0x3002, 0x2002}});
        server.AddFile(0x3001, Text(500, 1));
        server.AddFile(0x3002, Text(700, 2));
        client.Start();
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID));
        const uint32_t bases[] = {0x2001, 0x2002};
        const uint32_t first = FileCliRequestFiles(bases, 2, 1);
        std::vector<FakeFileRequest> asked;
        ASSERT_TRUE(server.ReadRequests(&asked));
        ASSERT_EQ(asked.size(), 2u);

        FileCliCancel(first);
        const uint32_t again = FileCliRequestFiles(bases, 2, 1);
        FakeFilePacket packet;
        do ASSERT_TRUE(server.ReadPacket(&packet));
        while (packet.type != 15);
        ASSERT_TRUE(server.SendPacket(15, CByteWriter().U32(0).Str()));  // nothing kept: all dropped

        std::vector<FakeFileRequest> resent;
        ASSERT_TRUE(server.Serve(&resent));
        ASSERT_EQ(resent.size(), 2u);
        EXPECT_EQ(resent[0].fileId, asked[0].fileId);
        EXPECT_EQ(resent[1].fileId, asked[1].fileId);
        EXPECT_TRUE(FileCliTestWaitMarker(again));
        client.Stop();
    });
}

// A cancel made while no server is current tells nobody and leaves nothing to answer. The
// next cancel's reply must still drop everything that cancel covered: the files it dropped are
// asked for again, not kept in flight behind a marker no reply will ever reach.
TEST(FileCli, ACancelNoServerHeardLeavesTheNextReplyWhole) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        Client client(server.Port());
        client.PutTable({{0x3001, 0x2001}});
        server.AddFile(0x3001, Text(600, 4));
        client.Start();
        const uint32_t base = 0x2001;
        FileCliCancel(FileCliRequestFiles(&base, 1, 1));  // before any server answered
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID));
        const uint32_t first = FileCliRequestFiles(&base, 1, 1);
        std::vector<FakeFileRequest> asked;
        ASSERT_TRUE(server.ReadRequests(&asked));
        ASSERT_EQ(asked.size(), 1u);

        FileCliCancel(first);
        const uint32_t again = FileCliRequestFiles(&base, 1, 1);
        FakeFilePacket packet;
        do ASSERT_TRUE(server.ReadPacket(&packet));
        while (packet.type != 15);
        ASSERT_TRUE(server.SendPacket(15, CByteWriter().U32(0).Str()));  // nothing kept

        std::vector<FakeFileRequest> resent;
        ASSERT_TRUE(server.Serve(&resent));
        ASSERT_EQ(resent.size(), 1u);
        EXPECT_EQ(resent[0].fileId, 0x3001u);
        EXPECT_TRUE(FileCliTestWaitMarker(again));
        client.Stop();
    });
}

TEST(FileCli, InFlightAndListLimits) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        Client client(server.Port());
        std::vector<std::vector<uint32_t>> table;
        std::vector<uint32_t> bases;
        for (uint32_t i = 0; i < 64; ++i) {
            table.push_back({0x4000 + i, 0x2000 + i});
            bases.push_back(0x2000 + i);
            server.AddFile(0x4000 + i, Text(100 + i, (int)i));
        }
        client.PutTable(table);
        client.Start();
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID));
        uint32_t sequence = FileCliRequestFiles(bases.data(), (uint32_t)bases.size(), 1);
        std::vector<FakeFileRequest> first, second, third, fourth;
        ASSERT_TRUE(server.ReadRequests(&first));
        ASSERT_TRUE(server.ReadRequests(&second));
        ASSERT_EQ(first.size(), 16u);  // 32 in flight: nothing more until 16 have come
        ASSERT_EQ(second.size(), 16u);
        EXPECT_EQ(second[0].fileId, 0x4010u);
        for (uint32_t i = 0; i < 16; ++i) ASSERT_TRUE(server.SendFile(first[i].fileId, 0));
        // After 15 arrivals 15 slots are free, too few to open a list: the next list is
        // sent only after the 16th, and it is full.
        ASSERT_TRUE(server.ReadRequests(&third));
        ASSERT_EQ(third.size(), 16u);
        EXPECT_EQ(third[0].fileId, 0x4020u);
        for (const auto* list : {&second, &third})
            for (const FakeFileRequest& r : *list) ASSERT_TRUE(server.SendFile(r.fileId, 0));
        ASSERT_TRUE(server.Serve(&fourth));
        EXPECT_EQ(fourth.size(), 16u);
        EXPECT_TRUE(FileCliTestWaitMarker(sequence));
        client.Stop();
    });
}

TEST(FileCli, ViolationClosesOnlyItsOwnLink) {
    EXPECT_IN_CHILD({
        TwoServers servers(false);
        FakeFileServer &a = servers.a, &b = servers.b;
        Client client(a.Port());
        client.PutTable({{0x3001, 0x2001}});
        a.AddFile(0x3001, Text(900, 3));
        client.Start();
        ASSERT_TRUE(servers.AcceptFirst(true));
        // A file header from a server that is not current.
        ASSERT_TRUE(b.SendPacket(5, Le32s({0x3001, 4, 4, 0})));
        EXPECT_TRUE(b.WaitClosed());
        ASSERT_TRUE(a.SendInfo(PROGRAM_ID, DEPEND_ID));
        const uint32_t base = 0x2001;
        uint32_t sequence = FileCliRequestFiles(&base, 1, 1);
        ASSERT_TRUE(a.Serve());
        EXPECT_TRUE(FileCliTestWaitMarker(sequence));
        client.Stop();
    });
}

TEST(FileCli, WindowGrowsWithFastReplies) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        Client client(server.Port());
        client.PutTable({{0x3001, 0x2001}});
        client.Start();
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID));
        ASSERT_TRUE(client.log.WaitFor(SERVER_IDS_TAKEN, WAIT_LIMIT));  // the link is current
        FileCliSetMode(FILECLI_MODE_SMALL_WINDOW);
        const uint32_t base = 0x2001;
        uint32_t sequence = FileCliRequestFiles(&base, 1, 1);
        std::vector<FakeFileRequest> list;
        ASSERT_TRUE(server.ReadRequests(&list));
        ASSERT_EQ(server.Seen().size(), 1u);  // the in-game window, before the list
        EXPECT_EQ(server.Seen()[0].type, 16);
        EXPECT_EQ(server.Seen()[0].payload, Le32s({4, 0x200}));
        std::string file = Noise(3600, 9);
        ASSERT_TRUE(
            server.SendPacket(5, Le32s({0x3001, 3600, 3600, FakeFileServer::Crc(0x3001, file)})));
        FakeFilePacket packet;
        for (int i = 0; i < 3; ++i) {  // each 600 bytes pass the window: acknowledged in a new cycle
            ASSERT_TRUE(server.SendPacket(6, file.substr(600 * i, 600)));
            ASSERT_TRUE(server.ReadPacket(&packet));
            EXPECT_EQ(packet.type, 7);
            EXPECT_EQ(packet.payload, Le32s({600}));
        }
        ASSERT_TRUE(server.SendPacket(6, file.substr(1800, 600)));  // the fourth fast reply
        ASSERT_TRUE(server.ReadPacket(&packet));
        EXPECT_EQ(packet.type, 16);
        EXPECT_EQ(packet.payload, Le32s({4, 0x400}));
        ASSERT_TRUE(server.SendPacket(6, file.substr(2400)));
        EXPECT_TRUE(FileCliTestWaitMarker(sequence));
        EXPECT_EQ(client.Get(0x3001), file);
        client.Stop();
    });
}

TEST(FileCli, DeltaAgainstTheKeptVersion) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        Client client(server.Port());
        std::string oldContent = Text(6000, 1), newContent = Text(6500, 2);
        client.Put(0x3000, oldContent);
        ASSERT_TRUE(ExeFileLink(client.primary, 0x2000, 0x3000));
        client.PutTable({{0x3001, 0x2000}});
        server.AddFile(0x3001, newContent);
        server.AddDelta(0x3001, 0x3000, oldContent);
        client.Start();
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID));
        const uint32_t base = 0x2000;
        uint32_t sequence = FileCliRequestFiles(&base, 1, 1);
        std::vector<FakeFileRequest> served;
        ASSERT_TRUE(server.Serve(&served));
        ASSERT_EQ(served.size(), 1u);
        EXPECT_EQ(served[0].deltaVersion, 0x3000u);
        EXPECT_EQ(server.m_deltasSent, std::vector<uint32_t>{0x3001});
        ASSERT_TRUE(FileCliTestWaitMarker(sequence));
        EXPECT_EQ(client.Get(0x2000), newContent);
        uint32_t lo = 0, hi = 0;
        EXPECT_TRUE(ExeFileGetLinkRange(client.primary, 0x3001, &lo, &hi));
        EXPECT_EQ(lo, 0x2000u);
        EXPECT_EQ(hi, 0x3001u);
        for (uint32_t gone : {0x3000u, 0x80003000u, 0x80002000u})
            EXPECT_FALSE(ExeFileExists(client.primary, gone, 0)) << std::hex << gone;
        client.Stop();
    });
}

TEST(FileCli, CorruptFileIsAskedWithoutDeltaThenTheLinkChanges) {
    EXPECT_IN_CHILD({
        TwoServers servers(true);
        Client client(servers.a.Port());
        std::string oldContent = Text(6000, 1), newContent = Text(6500, 2);
        client.Put(0x3000, oldContent);
        ASSERT_TRUE(ExeFileLink(client.primary, 0x2000, 0x3000));
        client.PutTable({{0x3001, 0x2000}});
        for (FakeFileServer* s : servers.both) {
            s->AddFile(0x3001, newContent);
            s->AddDelta(0x3001, 0x3000, oldContent);
            s->badCrc[0x3001] = 2;
        }
        client.Start();
        FakeFileServer* bad = servers.AcceptFirst(false);
        ASSERT_TRUE(bad);
        ASSERT_TRUE(bad->SendInfo(PROGRAM_ID, DEPEND_ID));
        const uint32_t base = 0x2000;
        uint32_t sequence = FileCliRequestFiles(&base, 1, 1);
        std::vector<FakeFileRequest> firstTry, secondTry;
        ASSERT_TRUE(bad->Serve(&firstTry));
        ASSERT_EQ(firstTry.size(), 1u);
        EXPECT_EQ(firstTry[0].deltaVersion, 0x3000u);
        ASSERT_TRUE(bad->Serve(&secondTry));  // asked again, without the delta
        ASSERT_EQ(secondTry.size(), 1u);
        EXPECT_EQ(secondTry[0].deltaVersion, 0u);
        EXPECT_TRUE(bad->WaitClosed());  // the second failure drops the link
        ASSERT_TRUE(client.log.WaitFor("closed", WAIT_LIMIT));
        // The line opens the handling of the close, which stamps the lost link with the
        // clock only after it, all under the link lock: a call that takes that lock returns
        // once the stamp is made, so the retry counts from T0 and not from the moved clock.
        FileCliGetClientPort();
        // The dropped server never answered on this link: it is tried next on the other
        // port, which fails, and then the other server has its turn.
        MoveClock(T0 + 10400);
        ASSERT_TRUE(client.log.WaitFor("port 80 failed", WAIT_LIMIT));
        // The failure is logged while the tick that made the attempt may not have returned
        // yet: the move waits for it, or the next tick would be due at T0 + 15800.
        MoveClock(T0 + 15500);
        FakeFileServer* good = servers.Other(bad);
        good->badCrc.clear();
        ASSERT_EQ(servers.AcceptFirst(false), good);
        ASSERT_TRUE(good->SendInfo(PROGRAM_ID, DEPEND_ID));
        std::vector<FakeFileRequest> thirdTry;
        ASSERT_TRUE(good->Serve(&thirdTry));
        ASSERT_EQ(thirdTry.size(), 1u);
        EXPECT_EQ(thirdTry[0].deltaVersion, 0u);
        ASSERT_TRUE(FileCliTestWaitMarker(sequence));
        EXPECT_EQ(client.Get(0x2000), newContent);
        client.Stop();
    });
}

TEST(FileCli, SavedDownloadResumesAfterARestart) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        Client client(server.Port());
        client.PutTable({{0x3001, 0x2001}});
        std::string content = Text(5000, 4);
        server.AddFile(0x3001, content);
        client.Start();
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID));
        FileCliSetMode(2);  // files below priority 2 are saved, not expanded
        const uint32_t base = 0x2001;
        FileCliRequestFiles(&base, 1, 1);
        ASSERT_TRUE(server.Serve());
        // A second copy while the first is held is dropped, not fatal. The link hands
        // both over in order, so once the second is dropped the first has been saved.
        ASSERT_TRUE(server.SendFile(0x3001, 0));
        ASSERT_TRUE(client.log.WaitFor("copy of file 0x3001 dropped", WAIT_LIMIT));
        FileCliProgress progress{};
        FileCliGetProgress(&progress);
        EXPECT_EQ(progress.downloadIndex, 1u);
        EXPECT_TRUE(ExeFileExists(client.primary, 0x3001, 0xFF));
        EXPECT_FALSE(ExeFileExists(client.primary, 0x3001, 0));
        client.Stop();

        client.Start();  // the next start finds the saved download
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID));
        uint32_t sequence = FileCliRequestFiles(&base, 1, 1);
        ASSERT_TRUE(FileCliTestWaitMarker(sequence));
        EXPECT_EQ(client.Get(0x2001), content);
        EXPECT_FALSE(ExeFileExists(client.primary, 0x3001, 0xFF));
        EXPECT_TRUE(server.IsQuiet());  // nothing was asked again
        client.Stop();
    });
}

// The library reports that it cannot go on and leaves the end of the program to its caller.
TEST(FileCli, CorruptTableIsDeletedAndReportedToTheCaller) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        MapNames({{1, 2}});
        Client client(server.Port());
        client.PutTable({{0x3001, 0x2001}, {0x3002, 0x2001}});  // base id 0x2001 twice
        client.Start();
        const uint32_t base = 0x2001;
        FileCliRequestFiles(&base, 1, 1);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.SendInfo(PROGRAM_ID, DEPEND_ID));
        ASSERT_TRUE(client.log.WaitFor("File 0x5002:0x1001 corrupt (6)", WAIT_LIMIT));
        EXPECT_EQ(FileCliGetFailure(), 6u);  // set under the lock the line was logged in
        EXPECT_FALSE(ExeFileExists(client.primary, DEPEND_ID, 0));  // fetched again next time
        EXPECT_FALSE(ExeFileExists(client.primary, 0x1001, 0));
        EXPECT_FALSE(FileCliTestQuitRequested());
        client.Stop();
        EXPECT_EQ(FileCliGetFailure(), 0u);
    });
}

// A profile of the content fixtures as the archive holds it: its ASCII source as UTF-16LE
// behind the byte-order mark.
std::string ContentProfile(const std::string& source) {
    std::ifstream in(std::string(TV_CONTENT_SOURCES) + "/" + source, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), out = "\xFF\xFE";
    for (char c : text) out += std::string{c, '\0'};
    return out;
}

// The server serving the content archive on a thread of its own, as a whole-program run
// uses it: a request list of the client comes back as the fixtures' own bytes.
TEST(FileCli, ServerOnItsThreadAnswersFromTheContentArchiveByteForByte) {
    EXPECT_IN_CHILD({
        FakeFileServer server(2);
        ASSERT_TRUE(server.AddArchiveFiles(TV_CONTENT_ARCHIVE));
        MapNames({{1, 2}});
        Client client(server.Port());
        // The agreement spans many data packets; the message of the day fits one.
        const uint32_t AGREEMENT = TvContent::PROFILE_AGREEMENT_EN, MOTD = TvContent::PROFILE_MOTD;
        client.PutTable({{AGREEMENT, 0x2001}, {MOTD, 0x2002}});
        ASSERT_TRUE(server.ServeOnThread(PROGRAM_ID, DEPEND_ID));
        client.Start();
        const uint32_t bases[] = {0x2001, 0x2002};
        uint32_t sequence = FileCliRequestFiles(bases, 2, 1);
        ASSERT_TRUE(FileCliTestWaitMarker(sequence));
        EXPECT_EQ(FileCliGetTaskState(sequence), (uint32_t)FILECLI_STATE_COMPLETE);
        EXPECT_EQ(client.Get(0x2001), ContentProfile("ui/agreement_en.txt"));
        EXPECT_EQ(client.Get(0x2002), ContentProfile("ui/motd.txt"));
        std::vector<uint32_t> served;
        for (const FakeFileRequest& request : server.Served()) served.push_back(request.fileId);
        std::sort(served.begin(), served.end());
        EXPECT_EQ(served, (std::vector<uint32_t>{MOTD, AGREEMENT}));
        client.Stop();
        server.StopServing();
    });
}
