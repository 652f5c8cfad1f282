// What the network client's tests share: a private data archive, the log lines, the fake
// servers' key, and the steps that bring the client to a connected authentication server.
// Every test runs in a child process: the client keeps per-process state.
#pragma once

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/OsRegTestHooks.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "support/ByteWriter.h"
#include "support/FakeGcServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/fakes/FakeAppEvents.h"

namespace GcTest {

constexpr uint32_t SERVER_SEED = 1234;  // both fakes: one key pair, as the client has one record

// A folder of the test's own with the default archive and the registry roots in it; the
// installation's strings are set, as the program start does before the network client.
struct Archive {
    CTempDir temp;
    std::string dir = temp.Path();
    HArchive archive = nullptr;
    Archive() {
        uint32_t error = 0;
        archive = ArchiveOpen(temp.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_TRUE(archive);
        ArchiveSetDefault(archive);
        OsRegTestSetRoots((dir + "/machine").c_str(), (dir + "/user").c_str());
        static const char* const STRINGS[IN_STRINGS] = {"Torvane", "", "", "", "", "", "", "",
                                                        "",        "", "", "", "", "", ""};
        InInstallInit(STRINGS, Guid{0x6D3F4A10, 0x2B7C, 0x4E51, {0x9A, 0x3E, 0x71, 0x0C, 0x5B, 0x28, 0xD4, 0x96}});
    }
};

// Every log line from every thread, from the client's start on.
inline CLogCapture& Log() {
    static CLogCapture s_log;
    return s_log;
}
// Lines that are exactly `line`, whatever their severity.
inline size_t LogCount(const std::u16string& line) {
    std::string want = CallLogUtf8(line.c_str());
    size_t n = 0;
    for (const std::string& logged : Log().Lines()) n += logged.substr(logged.find(' ') + 1) == want;
    return n;
}

// A game frame: the events, then the per-frame flush of the send queue.
inline void Frame() {
    FakeAppPump();
    NetGameClientSetMsgFlushMs(0);
}

inline std::u16string AddressText(uint16_t port) {
    std::string text = "127.0.0.1:" + std::to_string(port);
    return std::u16string(text.begin(), text.end());
}

// Lets a fake server's waits run the client, which lives on the same thread.
inline void RunClientWhileWaiting(FakeGcServer* server) { server->SetIdle(Frame); }

// The client started with the fakes' key. With authPort, that authentication server
// replaces the looked-up ones; servers found by name and game servers are on defaultPort.
inline void Start(const FakeGcServer& keyHolder, uint16_t authPort, uint16_t defaultPort) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Log();
    GcTestSetKeyRecord(keyHolder.KeyRecord(), 136);
    if (authPort) NetGameClientSetAuthServer(AddressText(authPort).c_str());
    ASSERT_EQ(NetGameClientInit(defaultPort), 1);
}

// Waits for the connected event of a connection of that protocol.
inline bool WaitConnected(uint32_t protocol, GcConnConnected* out = nullptr) {
    FakeAppEvent event;
    while (FakeAppWaitFor(GC_APP_CONNECTED, &event)) {
        GcConnConnected connected;
        if (event.payload.size() != sizeof(connected)) return false;
        memcpy(&connected, event.payload.data(), sizeof(connected));
        if (connected.protocol != protocol) continue;
        if (out) *out = connected;
        return true;
    }
    return false;
}

inline uint32_t Le32(const std::string& bytes, size_t offset) { return ByteLoadLe32(bytes.data() + offset); }

// Takes the client's connection through the handshake and the server hello: it is then
// the current authentication connection. The preamble it sent is returned.
inline void Connect(FakeGcServer* auth, std::string* preamble = nullptr, uint32_t challenge = 0x5A5A0001) {
    RunClientWhileWaiting(auth);
    std::string sent;
    ASSERT_TRUE(auth->Accept());
    ASSERT_TRUE(auth->ReadRaw(16, &sent));
    if (preamble) *preamble = sent;
    ASSERT_TRUE(auth->Handshake());
    FakeGcMessage message;
    ASSERT_TRUE(auth->Recv(&message));  // sent at once after the key answer
    ASSERT_EQ(message.id, 1u);
    ASSERT_TRUE(auth->Recv(&message));
    ASSERT_EQ(message.id, 2u);
    ASSERT_TRUE(auth->Send(FakeGcWriter(1).U32(challenge).U32(77)));
    ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_SERVER_HELLO));
    ASSERT_TRUE(auth->Recv(&message));  // the first keep-alive
    ASSERT_EQ(message.id, 0u);
    EXPECT_EQ(message.values[0] & 1, 1u);
    ASSERT_TRUE(auth->Recv(&message));  // the account data file's CRC
    ASSERT_EQ(message.id, 35u);
}

// Waits for the next client message, running the client meanwhile.
inline FakeGcMessage Next(FakeGcServer* server) {
    RunClientWhileWaiting(server);
    FakeGcMessage message;
    EXPECT_TRUE(server->Recv(&message));
    return message;
}

// The client's next message but its keep-alives.
inline FakeGcMessage NextRequest(FakeGcServer* server) {
    FakeGcMessage message;
    do message = Next(server);
    while (message.id == 0 && !::testing::Test::HasFailure());
    return message;
}

// The u32 error at the start of a result's record.
inline uint32_t ErrorOf(const FakeAppEvent& event) { return Le32(event.payload, 0); }

inline uint32_t WaitError(uint32_t code) {
    FakeAppEvent event;
    EXPECT_TRUE(FakeAppWaitFor(code, &event));
    return event.payload.size() >= 4 ? ErrorOf(event) : 0xFFFFFFFF;
}

}  // namespace GcTest
