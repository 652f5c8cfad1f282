// Server connections: the TCP side of the one authentication-server and the one game-server
// connection. GcConn finds and connects the servers; its socket notifications arrive on
// the workers and the lookup thread, touch its state only under the connection lock and
// reach the game thread as application events, where GcSrv keeps one link per connected
// socket and hands each event to the connection's protocol handler.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Engine/Event/Event.h"

struct GcConnRecord;

enum GcProtocol : uint32_t {
    GC_PROTOCOL_GAME = 0,
    GC_PROTOCOL_AUTH = 3,
};

// --- Connections (GcConn) ------------------------------------------------------------------

// Game thread, once: the events' context is the current one.
void GcConnInit(uint32_t defaultPort);
// Starts or continues the authentication connect: a lookupIndex other than the current one
// and other than 1 makes it current and drops what the old one had. cachedAddress (or null)
// is preferred when it is among the resolved addresses. True when the target changed.
bool GcConnConnectAuth(uint32_t lookupIndex, const ExeAddr* cachedAddress);
// A game-server connect to address on the default port, sending the preamble first.
// Nothing during event playback.
void GcConnConnectGame(uint32_t protocol, const ExeAddr* address, const void* preamble, uint32_t preambleBytes);
// Disconnects every socket of the protocol, or cancels its connect. Any thread.
void GcConnDisconnectProtocol(uint32_t protocol);
// -1 while a lookup or an authentication attempt runs, else GC_ERROR_UNREACHABLE when
// addresses are known (none answered), else GC_ERROR_NO_ADDRESS.
int32_t GcConnQueryError();
// Shutdown: cancels connects and lookups and stops posting events; then, once the links
// are closed, waits in 10 ms steps until every record and lookup is gone ("!s_context").
void GcConnShutdown();
void GcConnWaitIdle();
// Drops a reference to the record taken with its connected event (under the lock).
void GcConnRelease(GcConnRecord* record);
// The link of the record's connected event took that event's reference. Game thread.
void GcConnLinkTaken(GcConnRecord* record);
// Drops the references of connected events that no link will take: those still queued
// when the shutdown began. Game thread, after GcConnShutdown, once no event can be
// dispatched to the links any more.
void GcConnDropUntakenLinks();

// The client's device id (16 bytes), made once per installation and kept in the archive.
void GcClientGetDeviceId(uint8_t out[16]);
// The last authentication address that answered: zero when none, or older than 12 hours.
void GcConnLoadLastAuthAddress(ExeAddr* out);
// Keeps the address and writes it with the time when it differs; a zero address forgets.
void GcConnSaveLastAuthAddress(const ExeAddr* address);

// --- Server links (GcSrv, game thread) -----------------------------------------------------

// A protocol handler: kind (GC_NOTIFY_*), the socket, the event's bytes, and the link's
// protocol data. Nonzero when all is well; 0 on connect or data closes the socket.
typedef uint32_t (*GcProtocolNotify)(uint32_t kind, HSock socket, uint32_t bytes, const void* data,
                                     void** protocolData);

void GcSrvInit();
void GcSrvDisconnectAll();
// Calls every link's handler with GC_NOTIFY_CLOSED and frees the links.
void GcSrvCloseAll();
// The handler of EVENT_APP (priority 1) for the connection codes; every code it handles
// ends with a run of the transaction queue.
void GcSrvOnAppEvent(const EventRecord* event, const void* payload);

// --- Records -------------------------------------------------------------------------------

// Application event codes of the connection layer.
enum GcConnAppCode : uint32_t {
    GC_APP_CONNECT_FAILED = 4,  // u32 protocol: no retry left
    GC_APP_CONNECTED = 5,       // GcConnConnected
    GC_APP_DISCONNECTED = 6,    // target connection id
    GC_APP_CLOSE = 7,           // target connection id: the link goes
    GC_APP_DATA = 8,            // target connection id, the received bytes
    GC_APP_LOOKUP_DONE = 9,     // none
};

// What a protocol handler is told.
enum GcNotifyKind : uint32_t {
    GC_NOTIFY_CONNECT_FAILED,
    GC_NOTIFY_CONNECTED,  // data: GcConnConnected
    GC_NOTIFY_DISCONNECTED,
    GC_NOTIFY_CLOSED,
    GC_NOTIFY_DATA,
    GC_NOTIFY_KINDS
};

constexpr uint32_t GC_CONN_SEED_BYTES = 20;

// The connected event's payload; in memory only, so the two handles are pointer-sized.
struct GcConnConnected {
    HSock socket;
    GcConnRecord* record;
    ExeAddr address;
    uint32_t protocol;
    uint32_t connId;
    uint8_t seed[GC_CONN_SEED_BYTES];  // the handshake seed, drawn on the worker
};

// Errors of the connection layer that the transactions report.
constexpr uint32_t GC_ERROR_NO_ADDRESS = 26;
constexpr uint32_t GC_ERROR_UNREACHABLE = 58;
