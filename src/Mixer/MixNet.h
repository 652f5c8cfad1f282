// The mixing library's small TCP layer: an outgoing connection with a time-limited host
// lookup and connect, a listening socket with non-blocking accept, and blocking send,
// receive and line reads. Network streams use the client side, the profiler the server
// side. A socket is an operating-system descriptor; -1 means none. Each socket is used by
// one thread at a time; lookups are serialised process-wide.
// Not done here: IPv6 (addresses are IPv4, as the lookup asks for), TLS.
#pragma once

#include <cstdint>

#include "Mixer/MixerTypes.h"

namespace IMixer {

constexpr int32_t NET_NO_SOCKET = -1;
constexpr uint32_t NET_TIMEOUT_MS = 5000;  // the host lookup's and the connect's limit

// Once per process; later calls succeed at once. Shutdown undoes it (any thread, but not
// while another thread is in a lookup).
MIX_RESULT NetInit();
MIX_RESULT NetShutdown();

// A blocking TCP connection to `host` (a dotted address, which is never looked up, or a
// name) on `port`. MIX_ERR_NET_URL when the name is not resolved within NET_TIMEOUT_MS,
// MIX_ERR_NET_CONNECT when the connection is refused or not made within it,
// MIX_ERR_NO_MEMORY when no socket can be made. *socket is -1 on failure.
MIX_RESULT NetConnect(const char* host, uint16_t port, int32_t* socket);
// A non-blocking socket listening on 127.0.0.1 only (backlog 3). MIX_ERR_NO_MEMORY when
// no socket can be made, MIX_ERR_NET_SOCKET when it cannot bind or listen.
MIX_RESULT NetListen(uint16_t port, int32_t* socket);
// The local port a socket is bound to (0 on failure); tests listen on port 0 and ask.
uint16_t NetLocalPort(int32_t socket);
// A waiting connection, switched to non-blocking; MIX_ERR_NET_WOULD_BLOCK when none waits.
MIX_RESULT NetAccept(int32_t listener, int32_t* socket);
MIX_RESULT NetClose(int32_t socket);  // -1 is ignored; always MIX_OK
// Ends both directions without closing: a thread blocked in a receive on it returns.
MIX_RESULT NetShutdownSocket(int32_t socket);

// Sends all `bytes`; *sent counts what went. MIX_ERR_NET_WOULD_BLOCK when a non-blocking
// socket is full (*sent tells how much went before), MIX_ERR_NET_SOCKET on other failures.
MIX_RESULT NetSend(int32_t socket, const void* data, uint32_t bytes, uint32_t* sent);
// Receives exactly `bytes`. MIX_ERR_FILE_END when the peer closes first (*received tells
// how much came), MIX_ERR_NET_WOULD_BLOCK when a non-blocking socket has nothing more,
// MIX_ERR_BAD_PARAM for a null buffer or 0 bytes.
MIX_RESULT NetReceive(int32_t socket, void* buffer, uint32_t bytes, uint32_t* received);
// One line without its CR and LF, terminated; at most capacity - 1 characters (the rest of
// a longer line stays for the next call; *full tells that the line filled the buffer
// without its end, may be null). Succeeds with what came when the peer closes mid-line.
MIX_RESULT NetReadLine(int32_t socket, char* buffer, uint32_t capacity, bool* full = nullptr);

}  // namespace IMixer
