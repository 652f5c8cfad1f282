// The scripted game server for a client that runs its own game loop on another thread: the
// whole program (GameSession.h). It speaks as FakeGameServer does (the network client's
// connect steps, messages by id and fields through the channel's registered formats, the
// frame-rate question as the step between two frames) but never runs client frames: every
// wait blocks on the socket alone, bounded by the loopback wait, while the program's frames
// run by themselves. The formats are read at the first accepted connection, after the program
// registered its tables. Test thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "support/FakeGameMsg.h"
#include "support/FakeGcServer.h"

class FakeGameSessionServer {
public:
    explicit FakeGameSessionServer(uint32_t seed = 1234);
    FakeGameSessionServer(const FakeGameSessionServer&) = delete;
    FakeGameSessionServer& operator=(const FakeGameSessionServer&) = delete;

    // What the program needs before it starts: the key record of this server's public value
    // (GcTestSetKeyRecord) and an authentication server that never answers, as the game
    // connection needs no login.
    const uint8_t* KeyRecord() const { return m_gc.KeyRecord(); }
    uint16_t AuthPort() const { return m_auth.Port(); }
    uint16_t Port() const { return m_gc.Port(); }
    ExeAddr Address() const;

    // Takes the client's game connection through its steps: the preamble, the handshake and
    // the connect result (`result`, 0 for success) for the transaction `connectId` names
    // (asked once the handshake is done; the client's state is the program's to read).
    bool Accept(const std::function<uint32_t()>& connectId, uint32_t result = 0);
    const std::string& Preamble() const { return m_preamble; }

    bool Send(uint32_t id, const FakeGameFields& fields);
    // The frame-rate question (0x0c) and its answer: true once the client has handled
    // everything sent before it; false when the connection closed first.
    bool Sync();
    // The next client message not taken yet, in order; RecvId skips to one with that id.
    // False when none comes (closed, or the wait's bound passed).
    bool Recv(FakeGameMessage* message);
    bool RecvId(uint32_t id, FakeGameMessage* message);
    const std::vector<FakeGameMessage>& Log() const { return m_log; }

    // The server ends the connection, as a server going down does.
    void Close();
    // True once the client closed its end (reading what it sent until then).
    bool WaitClosed();
    bool Closed() const { return m_closed; }

private:
    bool ReadOne();

    FakeGcServer m_gc;
    FakeGcServer m_auth;
    FakeGameFormats m_formats;  // read again at Accept
    std::string m_preamble;
    std::vector<FakeGameMessage> m_log;
    size_t m_taken = 0;
    uint32_t m_syncs = 0;
    uint32_t m_answered = 0;
    bool m_closed = false;
};
