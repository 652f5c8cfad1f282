/*
 * Builds the test's end of loopback TCP connections straight on system sockets. A constructor
 * publishes its descriptor only once its whole setup has worked; until then fd stays -1, which
 * Accept and the destructors check. The receiving helpers share one pattern: poll for readiness,
 * then a recv that cannot block, so the poll alone decides how long a call may last.
 */
#include "support/Loopback.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

static sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Waits for `events` on fd within the bound.
static bool LoopbackWait(int fd, short events) {
    pollfd entry{fd, events, 0};
    for (;;) {
        int ready = poll(&entry, 1, (int)LOOPBACK_WAIT_MS);
        if (ready < 0 && errno == EINTR) continue;
        // A hang-up or a socket error also counts as ready, so true does not promise data; the
        // recv or accept that follows tells which it was. A timeout makes poll return 0 and gives
        // false.
        return ready > 0;
    }
}

LoopbackListener::LoopbackListener(uint8_t host, uint16_t atPort) : fd(-1), port(0) {
    int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0) return;
    sockaddr_in address = LoopbackAddress(atPort);
    // The host is the last byte of the address: 5 gives 0x7F000005, which is 127.0.0.5.
    address.sin_addr.s_addr = htonl(0x7F000000u | host);
    socklen_t length = sizeof(address);
    if (bind(listening, (sockaddr*)&address, sizeof(address)) != 0 || listen(listening, 16) != 0 ||
        getsockname(listening, (sockaddr*)&address, &length) != 0) {
        close(listening);
        return;
    }
    fd = listening;
    // For port 0 the system picks the port at bind; getsockname has written it into address, so
    // the real number is read back from there.
    port = ntohs(address.sin_port);
}

LoopbackListener::LoopbackListener(int backlog, uint32_t receiveBufferBytes) : fd(-1), port(0) {
    int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0) return;
    if (receiveBufferBytes) {
        int value = (int)receiveBufferBytes;
        // Set before listen, because accepted sockets take their buffer size from the listener and
        // TCP settles its window scale during the handshake, before accept returns.
        setsockopt(listening, SOL_SOCKET, SO_RCVBUF, &value, sizeof(value));
    }
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof(address);
    if (bind(listening, (sockaddr*)&address, sizeof(address)) != 0 || listen(listening, backlog) != 0 ||
        getsockname(listening, (sockaddr*)&address, &length) != 0) {
        close(listening);
        return;
    }
    fd = listening;
    port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (fd >= 0) close(fd);
}

int LoopbackListener::Accept() {
    // The fd check comes first because poll ignores a negative descriptor and would sit out the
    // full wait for nothing.
    if (fd < 0 || !LoopbackWait(fd, POLLIN)) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}

LoopbackDeafListener::LoopbackDeafListener() : filler(-1) {
    // A backlog of 0 holds one connection; once it is established the queue is full.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address = LoopbackAddress(listener.port);
    // The socket is non-blocking, so a connect still under way reports EINPROGRESS; that is no
    // failure, and the loop below watches for its completion.
    if (connect(fd, (sockaddr*)&address, sizeof(address)) != 0 && errno != EINPROGRESS) {
        close(fd);
        return;
    }
    filler = fd;
    // The queue is full once the listener counts the connection in it (a listening socket
    // reports its queue length as its unacknowledged count).
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOOPBACK_WAIT_MS);
    while (std::chrono::steady_clock::now() < until) {
        tcp_info info{};
        socklen_t length = sizeof(info);
        if (getsockopt(listener.fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_unacked >= 1) return;
        std::this_thread::yield();
    }
    // The bound passed without the queue being seen full. A filler of -1 lets a test tell this
    // from a listener that is ready.
    close(fd);
    filler = -1;
}

LoopbackDeafListener::~LoopbackDeafListener() {
    // Runs before the listener member is destroyed, so the filling connection closes ahead of the
    // socket it waits on.
    if (filler >= 0) close(filler);
}

LoopbackRefusingPort::LoopbackRefusingPort() : fd(-1), port(0) {
    // Bound, the port is no other socket's (no listener's, no connect's source port) while
    // this one lives; not listening, every connect to it is answered with a reset.
    int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bound < 0) return;
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof(address);
    if (bind(bound, (sockaddr*)&address, sizeof(address)) != 0 ||
        getsockname(bound, (sockaddr*)&address, &length) != 0) {
        close(bound);
        return;
    }
    fd = bound;
    port = ntohs(address.sin_port);
}

LoopbackRefusingPort::~LoopbackRefusingPort() {
    if (fd >= 0) close(fd);
}

int LoopbackConnect(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(port);
    if (fd >= 0 && connect(fd, (sockaddr*)&address, sizeof(address)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

bool LoopbackSendAll(int fd, const void* data, size_t bytes) {
    const char* next = (const char*)data;
    while (bytes) {
        // With MSG_NOSIGNAL a peer that has closed yields an error and false here, where SIGPIPE
        // would end the test process. A send may take only part: of 10 bytes with 4 taken, next
        // moves by 4 and 6 remain for another round.
        ssize_t sent = send(fd, next, bytes, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        next += sent;
        bytes -= (size_t)sent;
    }
    return true;
}

bool LoopbackWaitOrWake(int fd, int wake) {
    for (;;) {
        pollfd entries[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        int ready = poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        // Wake wins when both are readable, so a busy client cannot hold up a stop. The wake
        // descriptor is not read here, so an eventfd stays readable and later waits on it return
        // false too.
        return ready > 0 && !(entries[1].revents & POLLIN);
    }
}

// Reads exactly `bytes`, each wait through `wait`.
template <typename Wait>
static bool LoopbackRecvAllWith(int fd, void* data, size_t bytes, Wait wait) {
    char* next = (char*)data;
    while (bytes) {
        // The wait runs before each recv, so a bound inside it limits each silence, not the whole
        // read. On false, the bytes already received stay in data but their number is not
        // reported.
        if (!wait()) return false;
        // Readiness can be gone by the time recv runs; MSG_DONTWAIT turns that into EAGAIN and
        // another wait instead of a block outside the wait's control.
        ssize_t got = recv(fd, next, bytes, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        next += got;
        bytes -= (size_t)got;
    }
    return true;
}

bool LoopbackRecvAll(int fd, void* data, size_t bytes) {
    return LoopbackRecvAllWith(fd, data, bytes, [fd] { return LoopbackWait(fd, POLLIN); });
}

bool LoopbackRecvAllOrWake(int fd, int wake, void* data, size_t bytes) {
    return LoopbackRecvAllWith(fd, data, bytes, [fd, wake] { return LoopbackWaitOrWake(fd, wake); });
}

int LoopbackRecvToEnd(int fd, std::string* read) {
    char buffer[4096];
    for (;;) {
        if (!LoopbackWait(fd, POLLIN)) return ETIMEDOUT;
        ssize_t got = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Bytes that arrived before the error are already in *read, so a test can check what came
        // ahead of a reset.
        if (got < 0) return errno;
        if (got == 0) return 0;
        read->append(buffer, (size_t)got);
    }
}

bool LoopbackIsQuiet(int fd) {
    char byte;
    // MSG_PEEK leaves a waiting byte for the next read. A result of 0 means the peer ended the
    // stream, so only the would-block errors count as quiet.
    ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}
