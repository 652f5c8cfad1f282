/*
 * Carries the server's end of the connection: outgoing fields are encoded and sent, and incoming
 * messages all pass through ReadOne, which sorts them into Sync answers and the log. Sync, Recv
 * and WaitClosed each drive ReadOne, so a message read while waiting for one thing is still there
 * for the next Recv. The handshake must come before any of them.
 */
#include "support/FakeGameWire.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

// The network client's game commands the fakes speak themselves.
constexpr uint32_t FAKE_GAME_SEND_FRAME_RATE = 0x09;  // the client's answer to the query
constexpr uint16_t FAKE_GAME_RECV_CONNECT_RESULT = 0x0a;
constexpr uint16_t FAKE_GAME_RECV_FRAME_RATE_QUERY = 0x0c;
constexpr size_t FAKE_GAME_PREAMBLE_BYTES = 64;

// The player's flags (u8; 0x4 the game-master privilege) and the requests only a game master
// may make: a teleport to a map point, a chat line that is a "/." command.
constexpr uint32_t FAKE_GAME_RECV_PLAYER_FLAGS = 0x16e;
constexpr uint32_t FAKE_GAME_PLAYER_GAME_MASTER = 0x4;
constexpr uint32_t FAKE_GAME_SEND_MAP_POSITION = 0x48;
constexpr uint32_t FAKE_GAME_SEND_CHAT = 0x64;

// A teleport always counts; a chat line counts only if a text field begins with "/.", so "/.x"
// matches and "a /.x" does not.
bool FakeGameMasterRequest(const FakeGameMessage& message) {
    if (message.id == FAKE_GAME_SEND_MAP_POSITION) return true;
    if (message.id != FAKE_GAME_SEND_CHAT) return false;
    for (const FakeGameValue& field : message.fields)
        if (field.kind == FakeGameValue::TEXT && field.text.rfind(u"/.", 0) == 0) return true;
    return false;
}

}  // namespace

FakeGameWire::FakeGameWire(uint32_t seed) : m_gc(seed, FAKE_GC_GAME), m_auth(seed, FAKE_GC_AUTH) {}

FakeGameWire::FakeGameWire(uint32_t seed, const uint8_t (&privateValue)[64], uint8_t host, uint16_t port)
    : m_gc(seed, FAKE_GC_GAME, privateValue, host, port), m_auth(seed, FAKE_GC_AUTH), m_host(host) {}

ExeAddr FakeGameWire::Address() const {
    ExeAddr address = {};
    address.family = EXE_ADDR_FAMILY_IPV4;
    address.port = htons(m_gc.Port());
    address.address = htonl(0x7F000000u | m_host);
    return address;
}

bool FakeGameWire::AcceptHandshake() {
    m_closed = false;
    return m_gc.Accept() && m_gc.ReadRaw(FAKE_GAME_PREAMBLE_BYTES, &m_preamble) && m_gc.Handshake();
}

bool FakeGameWire::SendConnectResult(uint32_t connectId, uint32_t result) {
    return m_gc.Send(FakeGcWriter(FAKE_GAME_RECV_CONNECT_RESULT).U32(connectId).U32(result));
}

bool FakeGameWire::Send(uint32_t id, const FakeGameFields& fields) {
    std::string wire, error;
    if (!m_formats.Encode(id, fields, &wire, &error)) {
        ADD_FAILURE() << "message 0x" << std::hex << id << ": " << error;
        return false;
    }
    // Remembered from what is sent, so that ReadOne judges later requests by the latest flags.
    if (id == FAKE_GAME_RECV_PLAYER_FLAGS && !fields.empty())
        m_gameMaster = (fields[0].number & FAKE_GAME_PLAYER_GAME_MASTER) != 0;
    // The encoded message starts with its two id bytes; the writer puts the id in itself, so they
    // are dropped here.
    return m_gc.Send(FakeGcWriter((uint16_t)id).Bytes(wire.substr(2)));
}

bool FakeGameWire::SendRaw(uint32_t id, const std::string& body) {
    return m_gc.Send(FakeGcWriter((uint16_t)id).Bytes(body));
}

bool FakeGameWire::Sync() {
    ++m_syncs;
    if (!m_gc.Send(FakeGcWriter(FAKE_GAME_RECV_FRAME_RATE_QUERY))) return false;
    // Counts and not a single flag: if an earlier Sync gave up unanswered, this one waits for that
    // answer too and does not take it for its own.
    while (m_answered < m_syncs)
        if (!ReadOne()) return false;
    return true;
}

bool FakeGameWire::ReadOne() {
    if (m_closed) return false;
    FakeGameMessage message;
    std::string error;
    FakeGameFormats::Reader read = [this](size_t bytes, std::string* out) { return m_gc.RecvPlain(bytes, out); };
    if (!m_formats.Decode(read, &message, &error)) {
        if (!error.empty()) ADD_FAILURE() << error;
        // Failing to decode does not by itself mean closed: if the wait merely ran out, m_closed
        // can stay false and a later read may try again.
        m_closed = m_gc.WaitClosed();
        return false;
    }
    // Only an answer still owed is swallowed; an unasked one goes to the log like other messages.
    if (message.id == FAKE_GAME_SEND_FRAME_RATE && m_answered < m_syncs) {
        ++m_answered;
        return true;
    }
    if (!m_gameMaster && FakeGameMasterRequest(message)) m_refused.push_back(message);
    m_log.push_back(message);
    return true;
}

bool FakeGameWire::Recv(FakeGameMessage* message) {
    // A loop, as ReadOne can succeed on a Sync answer without adding to the log. m_taken only
    // moves forward and the log keeps its entries.
    while (m_taken == m_log.size())
        if (!ReadOne()) return false;
    *message = m_log[m_taken++];
    return true;
}

bool FakeGameWire::RecvId(uint32_t id, FakeGameMessage* message) {
    // Messages skipped here count as taken, so a later Recv does not return them, though Log still
    // shows them.
    do {
        if (!Recv(message)) return false;
    } while (message->id != id);
    return true;
}

void FakeGameWire::Close() {
    m_gc.Close();
    m_closed = true;
}

bool FakeGameWire::WaitClosed() {
    // Reads on until nothing more comes, logging each message; the result is false if the wait
    // ended with the connection still open.
    while (ReadOne()) {
    }
    return m_closed;
}
