// A scripted game server on 127.0.0.1 for tests of the game modules: the real network client
// connects to it, and the test speaks to the client in message ids and field values (see
// FakeGameMsg.h), encoded by the channel's registered formats with this fake's own encoder.
// It answers the network client's connect steps itself, records every client message in
// order decoded by field, and tells when the client closed the connection.
//
// The client runs on the test's thread, driven by the fake event loop
// (fakes/FakeAppEvents.cpp): the test runs client frames with Frame(), and every wait of the
// server runs frames while nothing has arrived. Sync() is the step between two frames that
// a script needs: once it returns true, the client has handled everything sent before it.
//
// A session, in a child process (the network client keeps per-process state):
//   FakeGameServer server;                      // registers the game tables, starts the client
//   ASSERT_TRUE(server.Connect());              // a game connection, its handshake and result
//   ASSERT_TRUE(server.Send(0x135, {7u, 3, 1.5f}));
//   ASSERT_TRUE(server.Sync());                 // the client has handled 0x135
//   FakeGameMessage sent;
//   ASSERT_TRUE(server.RecvId(0x64, &sent));    // a message the client sent since
//   server.InjectResult(NET_RESULT_GAME_LOST, error);  // a network-client result event
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Rtl/Prop.h"
#include "support/FakeGameMsg.h"
#include "support/FakeGcServer.h"
#include "support/TempDir.h"

class FakeGameServer {
public:
    // Gives the process what the network client needs (a data archive and registry roots in
    // a folder of its own, the installation's strings), registers the game modules' slots
    // and, unless the channel holds them already, their
    // tables; makes a context with the game modules' slots current on this thread (the game's
    // event context stands in); starts the network client with this server's key and a deaf
    // authentication server; and reads the channel's formats.
    explicit FakeGameServer(uint32_t seed = 1234);
    // Ends the network client (its game connection logs out and closes; its end unregisters
    // the channel), then the context.
    ~FakeGameServer();
    FakeGameServer(const FakeGameServer&) = delete;
    FakeGameServer& operator=(const FakeGameServer&) = delete;

    const FakeGameFormats& Formats() const { return m_formats; }

    // Asks the client for a game connection and takes it through its steps: the preamble,
    // the handshake, the connect result (`result`, 0 for success) and the client's result
    // event. The client's own reports (0x0a, 0x0b) are recorded like any message.
    bool Connect(uint32_t result = 0);
    // The same steps for a connection a game module asked the network client for (with
    // Address(), or the port 0 that names the client's default, this server's).
    bool AcceptConnect(uint32_t result = 0);
    ExeAddr Address() const;
    const std::string& Preamble() const { return m_preamble; }

    // One client frame: the client's events, then its send queue's flush.
    void Frame();

    // A server message by its receive format; a failed encoding fails the test.
    bool Send(uint32_t id, const FakeGameFields& fields);
    // The id and raw bytes, for ids without a format or deliberately broken bodies.
    bool SendRaw(uint32_t id, const std::string& body);
    // Asks the client a question it answers at once (the frame-rate query, 0x0c) and waits
    // for the answer, running frames: true when everything sent before has been handled;
    // false when the client closed the connection first.
    bool Sync();

    // The next client message not yet taken, in order, waiting (running frames) when none is
    // there; RecvId skips to the next one with that id. False when none comes (the
    // connection closed, or the wait's bound passed).
    bool Recv(FakeGameMessage* message);
    bool RecvId(uint32_t id, FakeGameMessage* message);
    // Every client message so far, in order (the answers to Sync left out).
    const std::vector<FakeGameMessage>& Log() const { return m_log; }

    // True once the client closed the connection; WaitClosed waits for it, running frames.
    bool Closed() const { return m_closed; }
    bool WaitClosed();

    // Posts a result of the network client (application event 36) with its record, as the
    // network client would, to be delivered at the next frame.
    void InjectResult(uint32_t code, const void* record, uint32_t bytes);
    template <typename T>
    void InjectResult(uint32_t code, const T& record) {
        InjectResult(code, &record, sizeof(record));
    }

private:
    bool ReadOne();  // decodes one message into the log; false at the end

    CTempDir m_folder;
    PropContext* m_context;
    FakeGcServer m_gc;
    FakeGcServer m_auth;
    FakeGameFormats m_formats;
    std::string m_preamble;
    std::vector<FakeGameMessage> m_log;
    size_t m_taken = 0;       // messages of the log Recv has returned or passed
    uint32_t m_syncs = 0;     // frame-rate answers still owed to Sync
    uint32_t m_answered = 0;  // of them, read already
    bool m_closed = false;
};
