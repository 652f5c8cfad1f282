// A scripted SMTP server on 127.0.0.1 for the report mail's tests: it takes one connection,
// sends the greeting, answers each line the client sends (the message after a 354 reply
// counts as one line, up to its end marker) with the next scripted reply. Out of replies it
// closes its sending side (or, holding, keeps quiet) and records what the client still sends
// until the client closes. It runs on a thread of its own; every wait is bounded by the
// loopback wait.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Loopback.h"

class FakeSmtpServer {
public:
    // replies[0] is the greeting. With hold, the server's side stays open after the last
    // reply, so only the client can end the connection.
    explicit FakeSmtpServer(std::vector<std::string> replies, bool hold = false);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    uint16_t Port() const { return m_listener.port; }

    // Waits until the client has closed the connection; then the dialogue, one entry a line:
    // "S: " and a reply without its line end, "C: " and a client line (the message whole,
    // line ends kept). False when no client came within the bound.
    bool Wait();
    std::vector<std::string> Transcript();
    std::string Received();  // every byte the client sent
    // Whether the client sent a line before the reply to its previous one was out.
    bool Pipelined();

private:
    void Run();

    LoopbackListener m_listener;
    std::vector<std::string> m_replies;
    bool m_hold;
    std::mutex m_lock;
    std::vector<std::string> m_transcript;
    std::string m_received;
    bool m_pipelined = false;
    bool m_done = false;  // a connection was served
    std::thread m_thread;
};
