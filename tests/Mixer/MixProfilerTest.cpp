// The profiling server against loopback clients, on a clock of the test's own: pacing by
// subscription, the DSP graph's records, a client that never reads, and requests that
// arrive in pieces, too short or too long.
#include "Mixer/MixProfiler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixNet.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixTestUnits.h"
#include "support/Loopback.h"

using namespace IMixer;

namespace {
uint32_t s_now = 0;
uint32_t ProfileTestClock() { return s_now; }

struct Packet {
    uint32_t size, stamp;
    uint8_t type;
    std::string body;
};

std::string Subscribe(uint8_t type, uint32_t interval) {
    uint8_t p[18] = {};
    ByteStoreLe32(p, sizeof p);
    p[8] = PROFILE_TYPE_SUBSCRIBE;
    p[12] = type;
    ByteStoreLe32(p + 14, interval);
    return std::string((const char*)p, sizeof p);
}

bool ReadPacket(int fd, Packet* out) {
    uint8_t h[PROFILE_HEADER_BYTES];
    if (!LoopbackRecvAll(fd, h, sizeof h)) return false;
    out->size = ByteLoadLe32(h);
    out->stamp = ByteLoadLe32(h + 4);
    out->type = h[8];
    out->body.assign(out->size - PROFILE_HEADER_BYTES, '\0');
    return out->body.empty() || LoopbackRecvAll(fd, out->body.data(), out->body.size());
}

// A system with no sound and the server on a free port and the test's clock at 1000.
class MixProfiler : public testing::Test {
protected:
    void SetUp() override {
        m_system = MixTestNrtSystem(256);
        ASSERT_EQ(ProfileStart(0), MIX_OK);
        m_server = ProfileGetServer();
        s_now = 1000;
        m_server->m_clock = ProfileTestClock;
        m_server->m_start = s_now;
    }
    void TearDown() override {
        EXPECT_EQ(ProfileStop(), MIX_OK);
        EXPECT_EQ(ProfileGetServer(), nullptr);
        EXPECT_EQ(MixTestRelease(m_system), MIX_OK);
    }
    // One tick, 50 ms on.
    void Tick() {
        s_now += 50;
        ASSERT_EQ(ProfileTick(m_system, 50), MIX_OK);
    }
    // A client that the next tick takes in.
    int Connect() {
        int fd = LoopbackConnect(ProfilePort());
        EXPECT_GE(fd, 0);
        Tick();
        return fd;
    }
    HMixSystem m_system = nullptr;
    ProfileServer* m_server = nullptr;
};
}  // namespace

TEST_F(MixProfiler, SubscriptionsPaceThePackets) {
    int quiet = Connect(), every = Connect(), paced = Connect();
    ASSERT_TRUE(LoopbackSendAll(every, Subscribe(PROFILE_TYPE_CPU, 0).data(), 18));
    ASSERT_TRUE(LoopbackSendAll(paced, Subscribe(PROFILE_TYPE_CPU, 100).data(), 18));
    Tick();                               // reads the subscriptions (at 200 ms)
    for (int i = 0; i < 11; ++i) Tick();  // 250 .. 750 ms
    // 100 ms means "more than 100 ms since the last": at 50 ms ticks, every 150 ms.
    struct Case {
        int fd;
        std::vector<uint32_t> stamps;
    };
    const Case cases[] = {
        {every, {250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750}},
        {paced, {250, 400, 550, 700}},
    };
    for (const Case& c : cases) {
        for (uint32_t want : c.stamps) {
            Packet p;
            ASSERT_TRUE(ReadPacket(c.fd, &p));
            EXPECT_EQ(p.type, PROFILE_TYPE_CPU);
            EXPECT_EQ(p.size, PROFILE_CPU_PACKET_BYTES);
            EXPECT_EQ(p.stamp, want);
        }
        EXPECT_TRUE(LoopbackIsQuiet(c.fd));
    }
    EXPECT_TRUE(LoopbackIsQuiet(quiet));  // no subscription, nothing sent
    // Interval 0 on a subscription cancels it.
    ASSERT_TRUE(LoopbackSendAll(every, Subscribe(PROFILE_TYPE_CPU, 0).data(), 18));
    Tick();
    Packet last;
    ASSERT_TRUE(ReadPacket(every, &last));  // sent before the cancel was read
    Tick();
    Tick();
    EXPECT_TRUE(LoopbackIsQuiet(every));
    for (int fd : {quiet, every, paced}) close(fd);
}

TEST_F(MixProfiler, TheGraphIsListedDepthFirstWithSharedUnitsTwice) {
    DSPI* head = m_system->m_masterGroup->m_head;
    DSPI* a = MixTestUnit(m_system, 0, nullptr, "a");
    DSPI* b = MixTestUnit(m_system, 0, nullptr, "b");
    DSPI* shared = MixTestUnit(m_system, 0, nullptr, "shared");
    DSPI* leaf = MixTestUnit(m_system, 0, nullptr, "leaf");
    ASSERT_EQ(head->ConnectNow(a, true, nullptr, nullptr, true), MIX_OK);
    ASSERT_EQ(head->ConnectNow(b, true, nullptr, nullptr, true), MIX_OK);
    ASSERT_EQ(a->ConnectNow(shared, true, nullptr, nullptr, true), MIX_OK);
    ASSERT_EQ(b->ConnectNow(shared, true, nullptr, nullptr, true), MIX_OK);
    ASSERT_EQ(shared->ConnectNow(leaf, true, nullptr, nullptr, true), MIX_OK);
    int fd = Connect();
    ASSERT_TRUE(LoopbackSendAll(fd, Subscribe(PROFILE_TYPE_DSP, 0).data(), 18));
    Tick();
    Tick();
    Packet p;
    ASSERT_TRUE(ReadPacket(fd, &p));
    ASSERT_EQ(p.type, PROFILE_TYPE_DSP);
    ASSERT_EQ(p.body.size() % PROFILE_DSP_RECORD_BYTES, 0u);
    std::vector<std::string> names;
    std::map<std::string, uint32_t> ids;
    std::map<std::string, int32_t> inputs;
    std::set<uint32_t> distinct;  // the system's own units may share a name (its two reverbs)
    for (size_t at = 0; at < p.body.size(); at += PROFILE_DSP_RECORD_BYTES) {
        const uint8_t* r = (const uint8_t*)p.body.data() + at;
        std::string name((const char*)r + 4, strnlen((const char*)r + 4, 32));
        if (name == "shared" && ids.count(name)) {
            EXPECT_EQ(ids[name], ByteLoadLe32(r));  // one identity per unit
        }
        ids[name] = ByteLoadLe32(r);
        distinct.insert(ByteLoadLe32(r));
        inputs[name] = (int32_t)ByteLoadLe32(r + 36);
        if (name == "a" || name == "b" || name == "shared" || name == "leaf") names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "shared", "leaf", "b", "shared"}));
    EXPECT_EQ(inputs["shared"], 1);
    EXPECT_EQ(inputs["a"], 1);
    EXPECT_EQ(distinct.size() + 1, p.body.size() / PROFILE_DSP_RECORD_BYTES);  // only "shared" twice
    close(fd);
}

TEST_F(MixProfiler, AStalledClientNeitherStallsTheUpdateNorStarvesOthers) {
    int small = 4096;
    int stalled = LoopbackConnect(ProfilePort());
    setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    Tick();
    int reader = Connect();
    ASSERT_TRUE(LoopbackSendAll(stalled, Subscribe(PROFILE_TYPE_DSP + 1, 0).data(), 18));  // big packets
    ASSERT_TRUE(LoopbackSendAll(reader, Subscribe(PROFILE_TYPE_CPU, 0).data(), 18));
    Tick();
    for (MixLink* l = m_server->m_clients.m_next; l != &m_server->m_clients; l = l->m_next)
        setsockopt(l->Owner<ProfileClient>()->m_socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // 40000 bytes a tick to a client that reads nothing: its buffer grows to the next
    // multiple of 16384 and then fills, while the reader gets every CPU packet.
    std::vector<uint8_t> big(40000, 0x5A);
    ByteStoreLe32(big.data(), (uint32_t)big.size());
    big[8] = PROFILE_TYPE_DSP + 1;
    big[9] = big[10] = big[11] = 0;
    const int ticks = 200;
    for (int i = 0; i < ticks; ++i) {
        ASSERT_EQ(m_server->Send(big.data()), MIX_OK);
        Tick();
        Packet p;
        ASSERT_TRUE(ReadPacket(reader, &p));
        EXPECT_EQ(p.type, PROFILE_TYPE_CPU);
    }
    ProfileClient* first = m_server->m_clients.m_next->Owner<ProfileClient>();
    EXPECT_FALSE(first->m_dead);
    EXPECT_EQ(first->m_capacity, 49152u);
    EXPECT_GT(first->m_write, 0u);  // still waiting to go, not an ever-growing queue
    close(stalled);
    close(reader);
}

TEST_F(MixProfiler, RequestsInPiecesAndOutOfBoundsSizes) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // one per tick
        bool cut;
    };
    std::string sub = Subscribe(PROFILE_TYPE_CPU, 0);
    std::string shortHeader = sub, longHeader = sub, wrongBody = sub;
    ByteStoreLe32((uint8_t*)shortHeader.data(), 8);
    ByteStoreLe32((uint8_t*)longHeader.data(), PROFILE_MAX_REQUEST + 1);
    ByteStoreLe32((uint8_t*)wrongBody.data(), 16);
    std::string other(20, '\0');  // a kind the server does not know is read and ignored
    ByteStoreLe32((uint8_t*)other.data(), 20);
    other[8] = 7;
    const Case cases[] = {
        {"whole", {sub}, false},
        {"split in the header and the body", {sub.substr(0, 5), sub.substr(5, 9), sub.substr(14)}, false},
        {"after an unknown kind", {other + sub}, false},
        {"size below the header", {shortHeader}, true},
        {"size above the bound", {longHeader}, true},
        {"a subscription of the wrong size", {wrongBody.substr(0, 16)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = Connect();
        for (const std::string& piece : c.pieces) {
            ASSERT_TRUE(LoopbackSendAll(fd, piece.data(), piece.size()));
            Tick();
        }
        Tick();
        if (c.cut) {
            std::string rest;
            int end = LoopbackRecvToEnd(fd, &rest);  // closed; reset when bytes were left unread
            EXPECT_TRUE(end == 0 || end == ECONNRESET) << end;
            EXPECT_EQ(rest, "");
        } else {
            Packet p;
            ASSERT_TRUE(ReadPacket(fd, &p));
            EXPECT_EQ(p.type, PROFILE_TYPE_CPU);
        }
        close(fd);
    }
}

TEST(MixProfilerStart, TheListenerServesOnlyThisMachineAndNeverBlocks) {
    // Listening for real would take the fixed port from other runs on this machine: the
    // server's socket is asked where it listens instead.
    int32_t fd = NET_NO_SOCKET;
    ASSERT_EQ(NetListen(0, &fd), MIX_OK);
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(fd, (sockaddr*)&address, &length), 0);
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    NetClose(fd);
}

TEST(MixProfilerStart, ASystemListensOnThePortItWasGiven) {
    // A port that was free a moment ago (the default port may be taken by another run).
    int32_t probe = NET_NO_SOCKET;
    ASSERT_EQ(NetListen(0, &probe), MIX_OK);
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(probe, (sockaddr*)&address, &length), 0);
    uint16_t port = ntohs(address.sin_port);
    NetClose(probe);

    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT), MIX_OK);
    ASSERT_EQ(MixSystemSetProfilerPort(system, port), MIX_OK);
    ASSERT_EQ(MixSystemInit(system, 4, MIX_INIT_STREAM_FROM_UPDATE | MIX_INIT_ENABLE_PROFILE, nullptr), MIX_OK);
    EXPECT_EQ(ProfilePort(), port);
    int fd = LoopbackConnect(port);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    EXPECT_EQ(MixSystemSetProfilerPort(system, 9264), MIX_ERR_ALREADY_INITIALISED);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}
