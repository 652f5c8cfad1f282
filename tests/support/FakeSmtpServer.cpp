/*
 * Plays the server's half of an SMTP dialogue on its own thread and records both sides. Run
 * gathers received bytes, cuts them into client lines, and answers each with the next scripted
 * reply. The records are shared with the test's thread under m_lock; they are complete once Wait
 * has joined the thread.
 */
#include "support/FakeSmtpServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

FakeSmtpServer::FakeSmtpServer(std::vector<std::string> replies, bool hold)
    : m_replies(std::move(replies)), m_hold(hold) {
    // Started in the body, when the members that Run uses are already built.
    m_thread = std::thread([this] { Run(); });
}

FakeSmtpServer::~FakeSmtpServer() {
    if (m_thread.joinable()) m_thread.join();
}

static std::string WithoutLineEnd(const std::string& text) {
    size_t end = text.size();
    while (end && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
    return text.substr(0, end);
}

void FakeSmtpServer::Run() {
    int fd = m_listener.Accept();
    if (fd < 0) return;
    std::string pending;  // received and not yet answered
    size_t next = 0;
    bool inData = false;
    bool shut = false;
    auto reply = [&](const std::string& text) {
        LoopbackSendAll(fd, text.data(), text.size());
        std::lock_guard<std::mutex> hold(m_lock);
        m_transcript.push_back("S: " + WithoutLineEnd(text));
    };
    if (next < m_replies.size()) reply(m_replies[next++]);
    for (;;) {
        // Answer every whole line already here; past the last reply, only record it.
        for (;;) {
            std::string marker = inData ? "\r\n.\r\n" : "\r\n";
            size_t end = pending.find(marker);
            if (end == std::string::npos) break;
            // A command loses its line end, while a message keeps its end marker.
            std::string line = pending.substr(0, end + (inData ? marker.size() : 0));
            pending.erase(0, end + marker.size());
            bool answered = next < m_replies.size();
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_transcript.push_back("C: " + line);
                // Bytes left over while a reply is still owed mean the client did not wait:
                // "A\r\nB\r\n" in one piece leaves B pending when A is taken.
                if (answered && !pending.empty()) m_pipelined = true;
            }
            // Has to look at the reply before the next line sends it and moves next on. A 354
            // makes just the following line a message.
            inData = answered && !inData && m_replies[next].compare(0, 3, "354") == 0;
            if (answered) reply(m_replies[next++]);
        }
        // Out of replies: the server's end is closed, and what the client still sends is read
        // until it closes too, so nothing it sent goes unrecorded.
        if (next >= m_replies.size() && !m_hold && !shut) {
            shutdown(fd, SHUT_WR);
            shut = true;
        }
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, (int)LOOPBACK_WAIT_MS) <= 0) break;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        pending.append(buffer, (size_t)n);
        std::lock_guard<std::mutex> hold(m_lock);
        m_received.append(buffer, (size_t)n);
    }
    close(fd);
    std::lock_guard<std::mutex> hold(m_lock);
    // What is left is a line the client never finished.
    if (!pending.empty()) m_transcript.push_back("C: " + pending);
    // Not reached when Accept fails, which is how Wait comes to return false.
    m_done = true;
}

bool FakeSmtpServer::Wait() {
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> hold(m_lock);
    return m_done;
}

std::vector<std::string> FakeSmtpServer::Transcript() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_transcript;
}

std::string FakeSmtpServer::Received() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_received;
}

bool FakeSmtpServer::Pipelined() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_pipelined;
}
