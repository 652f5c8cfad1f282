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

#include "Base/Rtl/Prop.h"
#include "support/FakeGameWire.h"
#include "support/TempDir.h"

class FakeGameServer : public FakeGameWire {
public:
    // Gives the process what the network client needs (a data archive and registry roots in
    // a folder of its own, the installation's strings), registers the game modules' slots
    // and, unless the channel holds them already, their
    // tables; makes a context with the game modules' slots current on this thread (the game's
    // event context stands in); starts the network client with this server's key and a deaf
    // authentication server; and reads the channel's formats. Every wait of the server runs
    // client frames while nothing has arrived.
    explicit FakeGameServer(uint32_t seed = 1234);
    // Ends the network client (its game connection logs out and closes; its end unregisters
    // the channel), then the context.
    ~FakeGameServer();

    // Asks the client for a game connection and takes it through its steps: the preamble,
    // the handshake, the connect result (`result`, 0 for success) and the client's result
    // event. The client's own reports (0x0a, 0x0b) are recorded like any message.
    bool Connect(uint32_t result = 0);
    // The same steps for a connection a game module asked the network client for (with
    // Address(), or the port 0 that names the client's default, this server's).
    bool AcceptConnect(uint32_t result = 0);

    // Answers the play request the client made (the mission client's request or redirect) with
    // an instance of `mission` on this server (NET_RESULT_PLAY), then takes the connection
    // that answer starts through its steps, as AcceptConnect does.
    bool AcceptPlay(uint32_t mission, uint32_t result = 0);

    // One client frame: the client's events, then its send queue's flush.
    void Frame();

    // Posts a result of the network client (application event 36) with its record, as the
    // network client would, to be delivered at the next frame.
    void InjectResult(uint32_t code, const void* record, uint32_t bytes);
    template <typename T>
    void InjectResult(uint32_t code, const T& record) {
        InjectResult(code, &record, sizeof(record));
    }

private:
    CTempDir m_folder;
    PropContext* m_context = nullptr;
};
