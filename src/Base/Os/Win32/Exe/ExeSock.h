// Sockets and host-name lookup on the executive: IPv4 TCP connections whose results and
// received bytes reach the owner's notification procedure on the workers, sends that go
// out at once or queue in call order, a listening side, and host names resolved on the
// "ExeLookup" thread. Every socket close is abortive: the peer sees a reset.
// A socket's notifications run one at a time (reads never overlap); sends may come from
// any thread. The socket belongs to the layer until the owner's disconnect notification,
// after which the owner deletes it.
#pragma once

#include <cstdint>

// The address record of the system: 24 bytes, stored in files as they are.
struct ExeAddr {
    uint16_t family;   // EXE_ADDR_FAMILY_IPV4
    uint16_t port;     // network byte order
    uint32_t address;  // network byte order
    uint8_t zero[16];
};
static_assert(sizeof(ExeAddr) == 24, "the address record is 24 bytes");

struct ExeSock;
typedef ExeSock* HSock;
struct ExeListen;
typedef ExeListen* HListen;

// Notifications: proc(socket, kind, record, &userValue) on a worker. For kinds 1, 3, 4 and
// 5 a result of 0 means stop: read no more (the socket closes once nothing is
// outstanding), or, for kind 5, disconnect.
typedef uint32_t (*SockNotifyProc)(HSock sock, uint32_t kind, void* record, void** userValue);

// Connects: starts the engine if needed. remoteAddr is copied. timeoutMs 0 stands for
// 10000; the time-out is noticed within 250 ms (1 s while a listening socket exists).
// initialData (copied) goes out before the connect is reported. localAddress (network
// order) and localPort 0 take any; buffer sizes 0 keep the system's. The result always
// arrives as kind 0 (socket null, record SockConnectRecord) or kind 1. *cancelId (when not
// null) receives the connect's cancel id, odd and never 0. Any thread.
void IoSockConnect(uint32_t* cancelId, const ExeAddr* remoteAddr, SockNotifyProc notifyProc, uint32_t timeoutMs,
                   void* param, const void* initialData, uint32_t initialBytes, uint32_t localAddress,
                   uint16_t localPort, uint32_t sendBufferBytes, uint32_t receiveBufferBytes);
// Closes the socket of every pending connect with that procedure and, unless cancelId is
// 0, that id; each then fails with kind 0. Any thread.
void IoSockConnectCancel(SockNotifyProc notifyProc, uint32_t cancelId);

// Copies bytes out: sent at once when nothing is queued, else queued behind the earlier
// sends. False when the socket is closed or the send failed hard (the socket is then
// disconnected). A queue that stopped moving drops the connection (kind 2 follows) while
// this still returns true. Any thread.
bool IoSockSend(HSock sock, const void* data, uint32_t bytes);
// Sends from the caller's buffer, which must stay valid until kind 5 reports it
// (SockSendRecord); in order with the copying sends. False when the socket is closed.
bool IoSockSendNotify(HSock sock, const void* buffer, uint32_t bytes, void* param);
// Closes the socket (abortively); kind 2 follows once every operation has finished.
void IoSockDisconnect(HSock sock);
// Frees a socket after its kind 2 (or one that never had a procedure). A socket that is
// not a live socket is left alone and logged ("NtSocketDelete %u %p").
void IoSockDelete(HSock sock);
void IoSockSetNotifyProc(HSock sock, SockNotifyProc notifyProc);
// Queued sends get blocks of at least max(bytes, 4096).
void IoSockSetMinSendBlock(HSock sock, uint32_t bytes);
// Small sends wait for a full segment (Nagle) or go at once; only while the socket is open.
void IoSockEnableNagle(HSock sock, bool enable);

// Listens on localAddress (network order, 0 any) and port (0: a free one), backlog 200.
// Each accepted connection is offered to notifyProc as kind 3 (SockAcceptRecord); without
// a procedure it must name a registered protocol in its first bytes within 10 s or it is
// closed. Null when the port cannot be bound ("Listen bind(port=%u) failed (err=%u)").
HListen IoListen(uint16_t port, SockNotifyProc notifyProc, uint32_t sendBufferBytes, uint32_t receiveBufferBytes,
                 uint32_t localAddress);
// Stops accepting; the port is closed and freed by the "NtListen" thread shortly after.
// The handle must not be used again.
void IoListenStop(HListen port);
// Buffer sizes for the sockets accepted from now on (0 keeps the system's).
void IoListenSetBuffers(HListen port, uint32_t sendBufferBytes, uint32_t receiveBufferBytes);

// Host lookups. The result arrives as lookupProc(param, name, count, addresses) on the
// "ExeLookup" thread, the name as the caller passed it (cut to 127 characters), the
// addresses valid only during the call; count 0 on failure or cancel. Every lookup gets
// exactly one call.
typedef void (*ExeAddrLookupProc)(void* param, const char16_t* name, uint32_t addressCount, const ExeAddr* addresses);
// A trailing ":port" in the name overrides defaultPort. *cancelId (when not null) receives
// the lookup's cancel id, odd and never 0 or 1. Starts the engine if needed. Any thread.
void ExeAddrLookup(uint32_t* cancelId, ExeAddrLookupProc lookupProc, const char16_t* name, uint16_t defaultPort,
                   void* param);
// Cancels the pending lookups of that procedure with that id (0: all of them); each still
// gets its call, with count 0. Any thread.
void ExeAddrLookupCancel(ExeAddrLookupProc lookupProc, uint32_t cancelId);

// Address text: "a.b.c.d" or "a.b.c.d:port" (parts and port are C numbers: 0x is hex, a
// leading 0 octal; missing trailing parts are 0). False, with the record cleared, for
// anything else, for 0.0.0.0, and for a port outside 1..65535 (defaultPort counts).
bool ExeAddrFromString(ExeAddr* addr, const char16_t* text, uint16_t defaultPort);
// EXE_ADDR_FORMAT_IP: "a.b.c.d"; EXE_ADDR_FORMAT_IP_PORT: "a.b.c.d:port". Cut to dstChars.
void ExeAddrToString(const ExeAddr* addr, char16_t* dst, uint32_t dstChars, uint32_t format);
// Orders by the address as stored, then by the port as stored: <0, 0 or >0.
int ExeAddrCompare(const ExeAddr* a, const ExeAddr* b);
bool ExeAddrEqualIp(const ExeAddr* a, const ExeAddr* b);
uint16_t ExeAddrGetPort(const ExeAddr* addr);  // host order
void ExeAddrSetPort(ExeAddr* addr, uint16_t port);

constexpr uint16_t EXE_ADDR_FAMILY_IPV4 = 2;
constexpr uint32_t SOCK_CONNECT_TIMEOUT_MS = 10000;  // a time-out of 0
constexpr uint32_t SOCK_READ_BUFFER_BYTES = 1460;    // a socket's read buffer

enum ExeAddrFormat : uint32_t { EXE_ADDR_FORMAT_IP = 0, EXE_ADDR_FORMAT_IP_PORT = 1, EXE_ADDR_FORMATS };

enum SockNotify : uint32_t {
    SOCK_NOTIFY_CONNECT_FAILED = 0,  // socket null
    SOCK_NOTIFY_CONNECTED = 1,       // non-zero starts reading
    SOCK_NOTIFY_DISCONNECTED = 2,    // closed and every operation finished; record null
    SOCK_NOTIFY_ACCEPTED = 3,        // non-zero starts reading
    SOCK_NOTIFY_READ = 4,            // the owner sets bytesConsumed
    SOCK_NOTIFY_SEND_DONE = 5,       // a send from the caller's buffer finished
    SOCK_NOTIFY_KINDS
};

// Kinds 0 and 1.
struct SockConnectRecord {
    void* param;
    uint32_t reserved;
    ExeAddr reservedAddr;  // zero
    ExeAddr remoteAddr;
    uint32_t protocol;  // the first byte of the initial data (the second after a 0 in a 12-byte header)
};

// Kind 3.
struct SockAcceptRecord {
    void* reserved0;
    uint32_t reserved1;
    ExeAddr reservedAddr;  // zero
    ExeAddr peerAddr;
    HListen port;
    const uint8_t* data;  // bytes after a protocol's header; null from a listening port's procedure
    uint32_t bytes;
    uint32_t bytesConsumed;  // set by the owner
};

// Kind 4: the socket's buffer. Unconsumed bytes stay at its start for the next call; a
// buffer left full (SOCK_READ_BUFFER_BYTES unconsumed) stops reading for good.
struct SockReadRecord {
    uint32_t reserved0;
    uint32_t reserved1;
    const uint8_t* data;
    uint32_t bytes;
    uint32_t bytesConsumed;  // set by the owner, at most bytes
};

// Kind 5.
struct SockSendRecord {
    void* param;
    uint32_t ioId;
    const void* data;
    uint32_t bytesUsed;
    uint32_t bytesReport;  // bytes sent; 0 when the socket closed first
};

// The I/O performance counters of this layer (IoPerfCounterGet).
enum : uint32_t {
    IOPERF_SOCK_CONNECTING = 3,    // connects in progress
    IOPERF_SOCK_CONNECTS = 4,      // connects started, total
    IOPERF_SOCK_ACCEPTED = 5,      // total
    IOPERF_SOCK_STALLED = 6,       // dropped because their send queue stopped moving
    IOPERF_SOCK_ACCEPT_IDLE = 7,   // accepted sockets closed for naming no protocol in 10 s
    IOPERF_SOCK_WRITING = 8,       // bytes handed to the system and not yet sent
    IOPERF_SOCK_QUEUED = 9,        // bytes queued and not yet handed to the system
    IOPERF_SOCK_OBJECTS = 10,      // socket objects alive
    IOPERF_LOOKUPS_PENDING = 14,   // host lookups in progress
    IOPERF_LOOKUPS = 15,           // host lookups started, total
    IOPERF_SOCK_NO_PROTOCOL = 16,  // accepted connections whose first bytes named no protocol
};
