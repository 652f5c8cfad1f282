// The game server's side of one game connection on 127.0.0.1, shared by the two scripted
// servers: FakeGameServer, whose client runs on the test's thread and whose waits run client
// frames, and FakeGameSessionServer, whose client is the whole program running its own frames.
// It takes the connection through its first steps, sends messages by id and field values
// encoded by the channel's registered formats with the fakes' own encoder, asks the frame-rate
// question as the step between two client frames, records every client message in order
// decoded by field, and tells when the client closed the connection. Test thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "support/FakeGameMsg.h"
#include "support/FakeGcServer.h"

class FakeGameWire {
public:
    FakeGameWire(const FakeGameWire&) = delete;
    FakeGameWire& operator=(const FakeGameWire&) = delete;

    const FakeGameFormats& Formats() const { return m_formats; }
    ExeAddr Address() const;
    const std::string& Preamble() const { return m_preamble; }
    // The bound of each wait for the client's next bytes (LOOPBACK_WAIT_MS unless set).
    void SetWaitMs(uint32_t ms) { m_gc.SetWaitMs(ms); }
    // A wait that ran out while `progress` moved goes on (FakeGcServer::SetProgress).
    void SetProgress(std::function<uint64_t()> progress) { m_gc.SetProgress(std::move(progress)); }

    // A server message by its receive format; a failed encoding fails the test.
    bool Send(uint32_t id, const FakeGameFields& fields);
    // The id and raw bytes, for ids without a format or deliberately broken bodies.
    bool SendRaw(uint32_t id, const std::string& body);
    // Asks the client a question it answers at once (the frame-rate query, 0x0c) and waits
    // for the answer: true when everything sent before has been handled; false when the
    // client closed the connection first.
    bool Sync();

    // The next client message not yet taken, in order, waiting when none is there; RecvId
    // skips to the next one with that id. False when none comes (the connection closed, or
    // the wait's bound passed).
    bool Recv(FakeGameMessage* message);
    bool RecvId(uint32_t id, FakeGameMessage* message);
    // Every client message so far, in order (the answers to Sync left out).
    const std::vector<FakeGameMessage>& Log() const { return m_log; }

    // The game-master requests the server refused: a map teleport (0x48) or a "/." chat
    // command (0x64) from a player whose flags (0x16e, as last sent: bit 2 the game-master
    // privilege) do not hold the privilege. They stay in the log as the client sent them; the
    // server acts on none of them.
    const std::vector<FakeGameMessage>& Refused() const { return m_refused; }

    // The server ends the connection, as a server going down does.
    void Close();
    // True once the client closed the connection; WaitClosed waits for it, reading what the
    // client sent until then.
    bool Closed() const { return m_closed; }
    bool WaitClosed();

protected:
    explicit FakeGameWire(uint32_t seed);
    // With this private value (FakeGcServer's), listening on 127.0.0.host at `port`.
    FakeGameWire(uint32_t seed, const uint8_t (&privateValue)[64], uint8_t host, uint16_t port);
    ~FakeGameWire() = default;

    // The connection's first steps: the accept, the client's preamble, the handshake and the
    // connect result (`result`, 0 for success) for the transaction `connectId` names.
    template <typename ConnectId>
    bool AcceptSteps(ConnectId connectId, uint32_t result) {
        return AcceptHandshake() && SendConnectResult(connectId(), result);
    }

    FakeGcServer m_gc;
    FakeGcServer m_auth;  // an authentication server that answers only when serving the login
    FakeGameFormats m_formats;

private:
    bool AcceptHandshake();
    bool SendConnectResult(uint32_t connectId, uint32_t result);
    bool ReadOne();  // decodes one message into the log; false at the end

    uint8_t m_host = 1;  // the game server listens on 127.0.0.m_host
    std::string m_preamble;
    std::vector<FakeGameMessage> m_log;
    std::vector<FakeGameMessage> m_refused;
    bool m_gameMaster = false;  // the player flags the server last sent
    size_t m_taken = 0;       // messages of the log Recv has returned or passed
    uint32_t m_syncs = 0;     // frame-rate answers still owed to Sync
    uint32_t m_answered = 0;  // of them, read already
    bool m_closed = false;
};
