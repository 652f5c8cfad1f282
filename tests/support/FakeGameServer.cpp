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
#include "support/fakes/FakeAppEvents.h"

namespace {

// The network client's game commands this fake speaks itself.
constexpr uint32_t FAKE_GAME_SEND_FRAME_RATE = 0x09;  // the client's answer to the query
constexpr uint16_t FAKE_GAME_RECV_CONNECT_RESULT = 0x0a;
constexpr uint16_t FAKE_GAME_RECV_FRAME_RATE_QUERY = 0x0c;
constexpr size_t FAKE_GAME_PREAMBLE_BYTES = 64;

std::u16string FakeGameAddressText(uint16_t port) {
    std::string text = "127.0.0.1:" + std::to_string(port);
    return std::u16string(text.begin(), text.end());
}

// The character protocol's first server message: present once the game tables are in.
constexpr uint32_t FAKE_GAME_TABLES_PROBE = 0x30;

}  // namespace

FakeGameServer::FakeGameServer(uint32_t seed)
    : m_context(nullptr), m_gc(seed, FAKE_GC_GAME), m_auth(seed, FAKE_GC_AUTH) {
    uint32_t error = 0;
    ArchiveSetDefault(
        ArchiveOpen(m_folder.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr));
    OsRegTestSetRoots(m_folder.Path("machine").c_str(), m_folder.Path("user").c_str());
    static const char* const STRINGS[IN_STRINGS] = {"Torvane", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    InInstallInit(STRINGS, Guid{0x6D3F4A10, 0x2B7C, 0x4E51, {0x9A, 0x3E, 0x71, 0x0C, 0x5B, 0x28, 0xD4, 0x96}});
    GameModulesRegisterSlots();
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

ExeAddr FakeGameServer::Address() const {
    ExeAddr address = {};
    address.family = EXE_ADDR_FAMILY_IPV4;
    address.port = htons(m_gc.Port());
    address.address = htonl(0x7F000001);
    return address;
}

bool FakeGameServer::AcceptConnect(uint32_t result) {
    m_closed = false;
    if (!m_gc.Accept() || !m_gc.ReadRaw(FAKE_GAME_PREAMBLE_BYTES, &m_preamble) || !m_gc.Handshake()) return false;
    uint32_t transId = GcTestGetGameConnectId();
    if (!m_gc.Send(FakeGcWriter(FAKE_GAME_RECV_CONNECT_RESULT).U32(transId).U32(result))) return false;
    FakeAppEvent event;
    if (!FakeAppWaitFor(NET_RESULT_GAME_CONNECT, &event) || event.payload.size() < 4) return false;
    uint32_t error = (uint8_t)event.payload[0] | (uint8_t)event.payload[1] << 8 | (uint8_t)event.payload[2] << 16 |
                     (uint32_t)(uint8_t)event.payload[3] << 24;
    return error == result;
}

bool FakeGameServer::Send(uint32_t id, const FakeGameFields& fields) {
    std::string wire, error;
    if (!m_formats.Encode(id, fields, &wire, &error)) {
        ADD_FAILURE() << "message 0x" << std::hex << id << ": " << error;
        return false;
    }
    return m_gc.Send(FakeGcWriter((uint16_t)id).Bytes(wire.substr(2)));
}

bool FakeGameServer::SendRaw(uint32_t id, const std::string& body) {
    return m_gc.Send(FakeGcWriter((uint16_t)id).Bytes(body));
}

bool FakeGameServer::Sync() {
    ++m_syncs;
    if (!m_gc.Send(FakeGcWriter(FAKE_GAME_RECV_FRAME_RATE_QUERY))) return false;
    while (m_answered < m_syncs)
        if (!ReadOne()) return false;
    return true;
}

bool FakeGameServer::ReadOne() {
    if (m_closed) return false;
    FakeGameMessage message;
    std::string error;
    FakeGameFormats::Reader read = [this](size_t bytes, std::string* out) { return m_gc.RecvPlain(bytes, out); };
    if (!m_formats.Decode(read, &message, &error)) {
        if (!error.empty()) ADD_FAILURE() << error;
        m_closed = m_gc.WaitClosed();
        return false;
    }
    if (message.id == FAKE_GAME_SEND_FRAME_RATE && m_answered < m_syncs) {
        ++m_answered;
        return true;
    }
    m_log.push_back(message);
    return true;
}

bool FakeGameServer::Recv(FakeGameMessage* message) {
    while (m_taken == m_log.size())
        if (!ReadOne()) return false;
    *message = m_log[m_taken++];
    return true;
}

bool FakeGameServer::RecvId(uint32_t id, FakeGameMessage* message) {
    do {
        if (!Recv(message)) return false;
    } while (message->id != id);
    return true;
}

bool FakeGameServer::WaitClosed() {
    while (ReadOne()) {
    }
    return m_closed;
}

void FakeGameServer::InjectResult(uint32_t code, const void* record, uint32_t bytes) {
    EventPost(EventContextGetActive(), 0, code, record, bytes);
}
