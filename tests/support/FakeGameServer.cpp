/*
 * Runs the real network client in the test process against a scripted server on loopback. The
 * constructor prepares the process state, starts the client and installs Frame as the idle step,
 * so the waits inherited from FakeGameWire drive the client on the same thread. Connect and
 * AcceptPlay only start a connection; both end in AcceptConnect, which takes the steps and checks
 * the client's result event.
 */
#include "support/FakeGameServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/OsRegTestHooks.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Event/Event.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "support/fakes/FakeAppEvents.h"

namespace {

std::u16string FakeGameAddressText(uint16_t port) {
    std::string text = "127.0.0.1:" + std::to_string(port);
    return std::u16string(text.begin(), text.end());
}

// The character protocol's first server message: present once the game tables are in.
constexpr uint32_t FAKE_GAME_TABLES_PROBE = 0x30;

}  // namespace

FakeGameServer::FakeGameServer(uint32_t seed) : FakeGameWire(seed) {
    uint32_t error = 0;
    ArchiveSetDefault(
        ArchiveOpen(m_folder.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr));
    OsRegTestSetRoots(m_folder.Path("machine").c_str(), m_folder.Path("user").c_str());
    static const char* const STRINGS[IN_STRINGS] = {"Torvane", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    InInstallInit(STRINGS, Guid{0x6D3F4A10, 0x2B7C, 0x4E51, {0x9A, 0x3E, 0x71, 0x0C, 0x5B, 0x28, 0xD4, 0x96}});
    GameModulesRegisterSlots();
    // One receive format stands for the whole set: if 0x30 has one, the tables are in already and
    // are not registered a second time.
    if (!FakeGameFormats().Recv(FAKE_GAME_TABLES_PROBE)) GameModulesRegisterTables();
    m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_context);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    GcTestSetKeyRecord(m_gc.KeyRecord(), 136);
    // An authentication server that never answers: the game connection needs no login.
    NetGameClientSetAuthServer(FakeGameAddressText(m_auth.Port()).c_str());
    EXPECT_EQ(NetGameClientInit(m_gc.Port()), 1);
    m_formats = FakeGameFormats();  // the network client registered its own part now
    m_gc.SetIdle([this] { Frame(); });
}

FakeGameServer::~FakeGameServer() {
    NetGameClientShutdown();
    PropContextDestroy(m_context);
}

void FakeGameServer::Frame() {
    FakeAppPump();
    NetGameClientSetMsgFlushMs(0);
}

bool FakeGameServer::Connect(uint32_t result) {
    ExeAddr address = {};
    address.family = EXE_ADDR_FAMILY_IPV4;
    address.address = htonl(0x7F000001);  // the port: the client's default, this server's
    NetGameClientConnectGame(1, 2, &address, 3, 4, 5);
    return AcceptConnect(result);
}

bool FakeGameServer::AcceptConnect(uint32_t result) {
    // The id is passed as a callable, not a value, so it is read when AcceptSteps asks for it and
    // not before the steps begin.
    if (!AcceptSteps([] { return GcTestGetGameConnectId(); }, result)) return false;
    FakeAppEvent event;
    if (!FakeAppWaitFor(NET_RESULT_GAME_CONNECT, &event) || event.payload.size() < 4) return false;
    // Little-endian: bytes 2C 01 00 00 give 300. The uint8_t casts keep a negative char from
    // sign-extending over the other bytes.
    uint32_t error = (uint8_t)event.payload[0] | (uint8_t)event.payload[1] << 8 | (uint8_t)event.payload[2] << 16 |
                     (uint32_t)(uint8_t)event.payload[3] << 24;
    // An expected failure counts as success here: with `result` 5, an event carrying 5 returns
    // true and one carrying 0 returns false.
    return error == result;
}

bool FakeGameServer::AcceptPlay(uint32_t mission, uint32_t result) {
    NetPlayResult play = {};
    play.serverValue = 70;
    play.mission = mission;
    play.address = Address();
    play.connectionValue = 71;
    // This only queues the answer; the client acts on it in the frames that run during
    // AcceptConnect's waits.
    InjectResult(NET_RESULT_PLAY, play);
    return AcceptConnect(result);
}

void FakeGameServer::InjectResult(uint32_t code, const void* record, uint32_t bytes) {
    EventPost(EventContextGetActive(), 0, code, record, bytes);
}
