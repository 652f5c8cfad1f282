// The socket layer over BSD sockets. Errors are mapped to result codes where they happen;
// no errno reaches a caller.
#include "Mixer/MixNet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace IMixer {

namespace {
// Makes IPv4 TCP sockets and moves bytes over them. NetConnect resolves the host, connects under a
// time-out and hands back a blocking socket; NetListen and NetAccept hand back non-blocking ones,
// whose calls can answer MIX_ERR_NET_WOULD_BLOCK. Each of the three stores NET_NO_SOCKET first and
// the descriptor only on success, after which the caller owns it until NetClose.
std::mutex s_lookupLock;  // one lookup at a time, as the layer promises
std::mutex s_startLock;
bool s_started = false;

// A lookup runs on a thread of its own so that its caller can give up after the time-out;
// the thread finishes on its own and drops its share of the state.
struct NetLookup {
    std::mutex m_lock;
    std::condition_variable m_done;
    // The wait tests this flag under m_lock, so an answer that arrives before the wait begins is
    // not missed and a spurious wake-up is not taken for one.
    bool m_finished = false;
    bool m_found = false;
    in_addr m_address = {};
};

bool NetResolve(const char* host, in_addr* address) {
    // A numeric address is parsed on the spot, without a thread or a lookup.
    if (inet_pton(AF_INET, host, address) == 1) return true;
    auto lookup = std::make_shared<NetLookup>();
    // The thread can outlive this call after a time-out, when `host` may be gone, so it works on
    // its own copy.
    std::string name(host);
    std::thread([lookup, name] {
        addrinfo hints = {};
        // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        bool found = getaddrinfo(name.c_str(), nullptr, &hints, &result) == 0 && result;
        in_addr address = {};
        if (found) address = ((sockaddr_in*)result->ai_addr)->sin_addr;
        if (result) freeaddrinfo(result);
        // Locked only once the slow lookup is over: holding it earlier would keep the waiting
        // caller from returning at its time-out.
        std::lock_guard<std::mutex> guard(lookup->m_lock);
        lookup->m_found = found;
        lookup->m_address = address;
        lookup->m_finished = true;
        lookup->m_done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> wait(lookup->m_lock);
    if (!lookup->m_done.wait_for(wait, std::chrono::milliseconds(NET_TIMEOUT_MS), [&] { return lookup->m_finished; }))
        return false;
    *address = lookup->m_address;
    return lookup->m_found;
}

bool NetSetBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    // Changes this one flag and keeps the descriptor's others.
    flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(fd, F_SETFL, flags) == 0;
}

bool NetWouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
}  // namespace

MIX_RESULT NetInit() {
    std::lock_guard<std::mutex> guard(s_startLock);
    s_started = true;
    return MIX_OK;
}

MIX_RESULT NetShutdown() {
    std::lock_guard<std::mutex> guard(s_startLock);
    s_started = false;
    return MIX_OK;
}

// The lookup and the connection each have their own NET_TIMEOUT_MS, so a call can last about twice
// that, besides any wait for another caller's lookup.
MIX_RESULT NetConnect(const char* host, uint16_t port, int32_t* out) {
    if (!out) return MIX_ERR_BAD_PARAM;
    *out = NET_NO_SOCKET;
    if (!host) return MIX_ERR_BAD_PARAM;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return MIX_ERR_NO_MEMORY;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    {
        std::lock_guard<std::mutex> guard(s_lookupLock);
        if (!NetResolve(host, &address.sin_addr)) {
            close(fd);
            return MIX_ERR_NET_URL;
        }
    }
    bool connected = false;
    // A blocking connect would wait as long as the system likes; in this mode it returns at once
    // and poll sets the limit.
    if (NetSetBlocking(fd, false)) {
        int r = connect(fd, (const sockaddr*)&address, sizeof address);
        if (r == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd p = {fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            // A socket also becomes writable when its connection fails, so SO_ERROR has to tell
            // the two apart.
            connected = poll(&p, 1, (int)NET_TIMEOUT_MS) == 1 &&
                        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    if (!connected || !NetSetBlocking(fd, true)) {
        close(fd);
        return MIX_ERR_NET_CONNECT;
    }
    *out = fd;
    return MIX_OK;
}

MIX_RESULT NetListen(uint16_t port, int32_t* out) {
    if (!out) return MIX_ERR_BAD_PARAM;
    *out = NET_NO_SOCKET;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return MIX_ERR_NO_MEMORY;
    int one = 1;
    // Must precede bind; it lets the port be taken again while connections from an earlier run are
    // still winding down.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Only this machine's tools may connect: what the socket serves is nobody else's.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!NetSetBlocking(fd, false) || bind(fd, (const sockaddr*)&address, sizeof address) != 0 || listen(fd, 3) != 0) {
        close(fd);
        return MIX_ERR_NET_SOCKET;
    }
    *out = fd;
    return MIX_OK;
}

// Tells which port the system picked when the socket was bound to port 0; 0 as the answer means
// failure.
uint16_t NetLocalPort(int32_t fd) {
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    if (fd < 0 || getsockname(fd, (sockaddr*)&address, &length) != 0) return 0;
    return ntohs(address.sin_port);
}

MIX_RESULT NetAccept(int32_t listener, int32_t* out) {
    if (!out) return MIX_ERR_BAD_PARAM;
    *out = NET_NO_SOCKET;
    if (listener < 0) return MIX_ERR_NET_SOCKET;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is
    // asked for here.
    int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return NetWouldBlock(errno) ? MIX_ERR_NET_WOULD_BLOCK : MIX_ERR_NET_SOCKET;
    *out = fd;
    return MIX_OK;
}

MIX_RESULT NetClose(int32_t fd) {
    if (fd >= 0) close(fd);
    return MIX_OK;
}

MIX_RESULT NetShutdownSocket(int32_t fd) {
    // Ends both directions and wakes a thread blocked in a receive, but the descriptor stays open
    // until NetClose.
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
    return MIX_OK;
}

MIX_RESULT NetSend(int32_t fd, const void* data, uint32_t bytes, uint32_t* sentOut) {
    if (sentOut) *sentOut = 0;
    if (fd < 0) return MIX_ERR_NET_SOCKET;
    uint32_t sent = 0;
    while (sent < bytes) {
        // A peer that went away must not end the process with a signal.
        ssize_t n = send(fd, (const uint8_t*)data + sent, bytes - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Reports what has gone out so the caller can resume there: if 600 of 1000 bytes were
            // taken before the socket filled, this gives 600 with MIX_ERR_NET_WOULD_BLOCK.
            if (sentOut) *sentOut = sent;
            return NetWouldBlock(errno) ? MIX_ERR_NET_WOULD_BLOCK : MIX_ERR_NET_SOCKET;
        }
        sent += (uint32_t)n;
    }
    if (sentOut) *sentOut = sent;
    return MIX_OK;
}

MIX_RESULT NetReceive(int32_t fd, void* buffer, uint32_t bytes, uint32_t* receivedOut) {
    if (receivedOut) *receivedOut = 0;
    if (fd < 0) return MIX_ERR_NET_SOCKET;
    if (!buffer || bytes == 0) return MIX_ERR_BAD_PARAM;
    uint32_t received = 0;
    MIX_RESULT result = MIX_OK;
    // Goes on until the buffer is full, so a blocking socket waits for all `bytes`, however small
    // the pieces that arrive.
    while (received < bytes) {
        ssize_t n = recv(fd, (uint8_t*)buffer + received, bytes - received, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            result = MIX_ERR_FILE_END;
            break;
        }
        if (n < 0) {
            result = NetWouldBlock(errno) ? MIX_ERR_NET_WOULD_BLOCK : MIX_ERR_NET_SOCKET;
            break;
        }
        received += (uint32_t)n;
    }
    // Set after a close or an error too: a peer that closes after 300 of 500 bytes gives 300 with
    // MIX_ERR_FILE_END, and those 300 are valid.
    if (receivedOut) *receivedOut = received;
    return result;
}

MIX_RESULT NetReadLine(int32_t fd, char* buffer, uint32_t capacity, bool* full) {
    if (full) *full = false;
    if (fd < 0) return MIX_ERR_NET_SOCKET;
    if (!buffer || capacity == 0) return MIX_ERR_BAD_PARAM;
    uint32_t n = 0;
    MIX_RESULT result = MIX_OK;
    // One place is kept for the closing zero, so a capacity of 8 holds 7 characters.
    while (n < capacity - 1) {
        char c = 0;
        // Reading a byte at a time takes nothing beyond the newline, so data after the line is
        // still there for NetReceive.
        ssize_t got = recv(fd, &c, 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result = NetWouldBlock(errno) ? MIX_ERR_NET_WOULD_BLOCK : MIX_ERR_NET_SOCKET;
            break;
        }
        if (got == 0 || c == '\n') break;
        if (c == '\r') continue;
        buffer[n++] = c;
        // The rest of a long line, newline included, stays in the socket, and the next read starts
        // there.
        if (n == capacity - 1 && full) *full = true;
    }
    // Terminated on would-block as well, since the characters so far have already left the socket
    // and exist only in this buffer.
    buffer[n] = 0;
    return result == MIX_ERR_NET_SOCKET ? MIX_OK : result;
}

}  // namespace IMixer
