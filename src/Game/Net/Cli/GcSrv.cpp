#include <cstring>

#include "Base/Rtl/Hash.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTrans.h"

// Server links: one per connected socket, on the game thread, from the connected event to
// the close event. The link holds a reference to its connection record, so the socket
// stays valid until the protocol has let go of it.

namespace {

struct GcSrvLink : THashKeyVal<uint32_t> {  // keyed by the connection id
    CHashLink m_hashLink;
    HSock m_socket = nullptr;
    GcConnRecord* m_record = nullptr;  // a counted reference
    void* m_protocolData = nullptr;
    GcProtocolNotify m_notify = nullptr;
};

Hash<GcSrvLink, THashKeyVal<uint32_t>>& GcSrvLinks() {
    static Hash<GcSrvLink, THashKeyVal<uint32_t>> table(LINK_OFFSET(GcSrvLink, m_hashLink));
    return table;
}

GcProtocolNotify GcSrvProtocolNotify(uint32_t protocol) {
    switch (protocol) {
        case GC_PROTOCOL_AUTH: return GcAuthCmdNotify;
        case GC_PROTOCOL_GAME: return GcGameCmdNotify;
        default: FATAL_SWITCH(protocol);
    }
}

uint32_t GcSrvLoad32(const void* payload, uint32_t offset) {
    uint32_t value;
    memcpy(&value, (const uint8_t*)payload + offset, sizeof(value));
    return value;
}

// The link closes: the handler lets go of the connection, the record goes.
void GcSrvCloseLink(GcSrvLink* link) {
    link->m_notify(GC_NOTIFY_CLOSED, link->m_socket, 0, nullptr, &link->m_protocolData);
    if (link->m_record) GcConnRelease(link->m_record);
    GcSrvLinks().Remove(link);
    delete link;
}

}  // namespace

void GcSrvInit() { EventAddHandler(EVENT_APP, GcSrvOnAppEvent, 1); }

void GcSrvDisconnectAll() {
    for (GcSrvLink* link = GcSrvLinks().Head(); link; link = GcSrvLinks().Next(link))
        if (link->m_socket) IoSockDisconnect(link->m_socket);
}

void GcSrvCloseAll() {
    while (GcSrvLink* link = GcSrvLinks().Head()) GcSrvCloseLink(link);
    // A connection that came up while the shutdown began has its event still queued.
    GcConnDropUntakenLinks();
}

void GcSrvOnAppEvent(const EventRecord* event, const void* payload) {
    if (event->bytes < 12) return;
    uint32_t code = GcSrvLoad32(payload, 0);
    uint32_t target = GcSrvLoad32(payload, 4);
    uint32_t bytes = GcSrvLoad32(payload, 8);
    const uint8_t* data = (const uint8_t*)payload + 12;
    if (bytes > event->bytes - 12) return;
    GcSrvLink* link = nullptr;
    switch (code) {
        case GC_APP_CONNECT_FAILED:
            if (bytes >= sizeof(uint32_t))
                GcSrvProtocolNotify(GcSrvLoad32(data, 0))(GC_NOTIFY_CONNECT_FAILED, nullptr, 0, nullptr, nullptr);
            break;
        case GC_APP_CONNECTED: {
            if (bytes != sizeof(GcConnConnected)) break;
            GcConnConnected connected;
            memcpy(&connected, data, sizeof(connected));
            // A replayed event names a socket and a record of another run.
            if (EventIsPlayback()) connected.socket = nullptr, connected.record = nullptr;
            link = new GcSrvLink;
            link->m_value = connected.connId;
            link->m_socket = connected.socket;
            link->m_record = connected.record;
            if (link->m_record) GcConnLinkTaken(link->m_record);
            link->m_notify = GcSrvProtocolNotify(connected.protocol);
            GcSrvLinks().Add(link);
            if (!link->m_notify(GC_NOTIFY_CONNECTED, link->m_socket, sizeof(connected), &connected,
                                &link->m_protocolData) &&
                link->m_socket)
                IoSockDisconnect(link->m_socket);
            memset(connected.seed, 0, sizeof(connected.seed));
            break;
        }
        case GC_APP_DISCONNECTED:
            if ((link = GcSrvLinks().Find(THashKeyVal<uint32_t>(target))) != nullptr) {
                link->m_notify(GC_NOTIFY_DISCONNECTED, link->m_socket, 0, nullptr, &link->m_protocolData);
                EventPost(EventContextGetActive(), target, GC_APP_CLOSE, nullptr, 0);
            }
            break;
        case GC_APP_CLOSE:
            if ((link = GcSrvLinks().Find(THashKeyVal<uint32_t>(target))) != nullptr) GcSrvCloseLink(link);
            break;
        case GC_APP_DATA:
            link = GcSrvLinks().Find(THashKeyVal<uint32_t>(target));
            if (link && !link->m_notify(GC_NOTIFY_DATA, link->m_socket, bytes, data, &link->m_protocolData) &&
                link->m_socket)
                IoSockDisconnect(link->m_socket);
            break;
        case GC_APP_LOOKUP_DONE: break;
        default: return;  // for the next handler
    }
    *event->stop = 1;
    GcTransRunQueue();
}
