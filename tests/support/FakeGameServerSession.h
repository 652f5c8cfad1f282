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

#include "support/FakeGameWire.h"

class FakeGameSessionServer : public FakeGameWire {
public:
    explicit FakeGameSessionServer(uint32_t seed = 1234) : FakeGameWire(seed) {}

    // What the program needs before it starts: the key record of this server's public value
    // (GcTestSetKeyRecord) and an authentication server, which never answers unless it
    // serves the login (ServeLogin).
    const uint8_t* KeyRecord() const { return m_gc.KeyRecord(); }
    // The authentication server that answers, on a thread of its own: a login with
    // `answers`, a play request with an instance on this server (answers.playAddress is set
    // here). Before the program starts, as it connects at its start.
    bool ServeLogin(FakeGcLoginAnswers answers) {
        const ExeAddr address = Address();
        answers.playAddress.assign((const char*)&address, sizeof(address));
        return m_auth.ServeOnThread(answers);
    }
    // The authentication server's part of the login, for tests that look at what it heard.
    FakeGcServer& Auth() { return m_auth; }
    uint16_t AuthPort() const { return m_auth.Port(); }
    uint16_t Port() const { return m_gc.Port(); }

    // For a program in another process that carries the public value of `privateValue` (the
    // test key pair), listening on 127.0.0.host at `port`: its game port is its file servers'
    // (the profile's client port), so the game server takes the same port on another address.
    FakeGameSessionServer(uint32_t seed, const uint8_t (&privateValue)[64], uint8_t host, uint16_t port)
        : FakeGameWire(seed, privateValue, host, port) {}

    // Takes the client's game connection through its steps: the preamble, the handshake and
    // the connect result (`result`, 0 for success) for the transaction `connectId` names
    // (asked once the handshake is done; the client's state is the program's to read). The
    // channel's formats are read here, once the program has registered its tables.
    bool Accept(const std::function<uint32_t()>& connectId, uint32_t result = 0) {
        m_formats = FakeGameFormats();
        return AcceptSteps(connectId, result);
    }
};
