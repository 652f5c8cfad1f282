// A plain blocking TCP peer on 127.0.0.1 for tests of the socket layer: the other end of
// its connections, built on the system's sockets alone. Every wait is bounded (a test that
// would hang fails instead). Descriptors belong to the caller, who closes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t LOOPBACK_WAIT_MS = 60000;  // the bound of every wait

// A listening socket on 127.0.0.1 and a free port; receiveBufferBytes (0: the system's)
// is inherited by the connections it accepts.
struct LoopbackListener {
    explicit LoopbackListener(int backlog = 16, uint32_t receiveBufferBytes = 0);
    // On 127.0.0.host at `port` (0: a free one), for a client whose port is fixed elsewhere.
    LoopbackListener(uint8_t host, uint16_t port);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Accept();  // -1 when nothing came within the bound

    int fd;
    uint16_t port;  // host order
};

// A listener whose accept queue is full, so a further connect to it is never answered:
// its SYNs are dropped until the connecting side gives up.
struct LoopbackDeafListener {
    LoopbackDeafListener();
    ~LoopbackDeafListener();
    LoopbackDeafListener(const LoopbackDeafListener&) = delete;
    LoopbackDeafListener& operator=(const LoopbackDeafListener&) = delete;

    LoopbackListener listener{0};
    int filler;  // the connection that fills the queue
};

// A port on 127.0.0.1 that refuses connects, held for the object's life: a socket bound to it
// without listening. A port merely freed (a listener opened and closed) is no such port: any
// socket of any process may be given it next, and a connect to it may reach another test's
// server, which then has one client too many.
struct LoopbackRefusingPort {
    LoopbackRefusingPort();
    ~LoopbackRefusingPort();
    LoopbackRefusingPort(const LoopbackRefusingPort&) = delete;
    LoopbackRefusingPort& operator=(const LoopbackRefusingPort&) = delete;

    int fd;
    uint16_t port;  // host order; 0 when no port could be bound
};

// Connects to 127.0.0.1:port; -1 on failure.
int LoopbackConnect(uint16_t port);
bool LoopbackSendAll(int fd, const void* data, size_t bytes);
// Reads exactly `bytes`; false at the end of the stream, on an error or at the bound.
bool LoopbackRecvAll(int fd, void* data, size_t bytes);
// For servers serving on a thread of their own, which a test stops through an eventfd
// (`wake`) and whose client may stay quiet for as long as it runs: waits with no bound until
// fd is readable, and reads exactly `bytes`. False once wake is readable, at the end of the
// stream or on an error.
bool LoopbackWaitOrWake(int fd, int wake);
bool LoopbackRecvAllOrWake(int fd, int wake, void* data, size_t bytes);
// Reads until the stream ends: returns 0 for an orderly end, the error (ECONNRESET for a
// reset) otherwise, ETIMEDOUT at the bound. The bytes read are appended to *read.
int LoopbackRecvToEnd(int fd, std::string* read);
// True when nothing is waiting to be read and the connection is still open now.
bool LoopbackIsQuiet(int fd);
