// The file-server links: host-name lookups, connection attempts in three data centres,
// the choice of the fastest server as the current one, the link timer, and the glue
// between the sockets and the packet layer (FileSrvPacket.cpp).
#include <cstring>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/OsCritSect.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"
#include "Base/Services/Dns.h"
#include "Net/FileCli/FileCliInternal.h"
#include "Net/FileCli/FileSrvPacket.h"

using namespace IFileCli;

namespace {

// The data centre of each host name (File1 to File12); 3 once a lookup gave addresses.
constexpr uint8_t DNS_TO_DC[DNS_NAMES] = {0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1};
constexpr uint8_t DC_RESOLVED = 3;

constexpr uint32_t TIMER_PERIOD_MS = 300;
constexpr uint32_t LOOKUP_PERIOD_MS = 30000;
constexpr uint32_t MAX_ATTEMPTS = 5;        // connection attempts in progress, all centres
constexpr uint32_t MAX_PER_CENTRE = 2;      // attempts and connections per centre
constexpr uint32_t CENTRE_PAUSE_MS = 5000;  // between attempts in one centre
constexpr uint32_t RETRY_MS = 10000;        // before a server is tried again
constexpr uint32_t SETTLED_MIN_MS = 3001;   // a silent server counts as settled in this span
constexpr uint32_t SETTLED_MAX_MS = 9999;
constexpr uint32_t KEEP_ALIVE_MS = 300000;
constexpr uint32_t SILENCE_OUTSTANDING_MS = 30000;  // with requests in flight
constexpr uint32_t SILENCE_IDLE_MS = 360000;
constexpr uint32_t PORT_SAVE_TICKS = 17;    // timer periods before a new port is saved
constexpr uint32_t TAKE_AT_ONCE_MS = 200;   // a server this fast is taken without waiting
constexpr uint32_t REPLACE_MARGIN_MS = 50;  // a current server gives way to one this much faster
constexpr uint32_t HOST_NAME_CHARS = 128;
constexpr uint32_t PORT_FILE_ID = 1;  // archive file 1: the client profile

// Server flags.
constexpr uint32_t SRV_INFO = 0x1;
constexpr uint32_t SRV_FAILED = 0x4;

// The connection's first data: u8 1; u32 0; u16 0x00F1; u16 16; u32 program id; u32 0; u32 0.
constexpr uint32_t CONNECT_DATA_BYTES = 21;

struct FileSrv : CHashKeyRaw {  // keyed by the IPv4 address
    CHashLink m_hashLink;
    CLink m_centreLink;
    ExeAddr m_address;
    uint32_t m_centre = 0;
    uint32_t m_flags = 0;
    uint32_t m_connecting = 0;  // the pending attempt's cancel id
    uint32_t m_rtt = 0;
    uint32_t m_lastAttempt = 0;
    HSock m_sock = nullptr;
    uint32_t m_lastRecv = 0;
    uint32_t m_lastSend = 0;
    uint32_t m_programFileId = 0;
    uint32_t m_dependFileId = 0;
    uint32_t m_extra = 0;
    FileSrvLinkState m_link{};
};

// What the client is told of the current link: a new current server's info, or all 0 when
// the current link is gone.
struct SrvNotice {
    uint32_t programFileId;
    uint32_t dependFileId;
    uint32_t extra;
};

struct SrvState {
    SrvState() : servers(LINK_OFFSET(FileSrv, m_hashLink)) {
        lock.Init();
        for (auto& centre : centres) centre.SetLinkOffset(LINK_OFFSET(FileSrv, m_centreLink));
    }
    CCritSect lock;
    Hash<FileSrv, CHashKeyRaw> servers;
    List<FileSrv> centres[DATA_CENTRES];
    uint8_t dns2dc[DNS_NAMES] = {};
    FileSrv* current = nullptr;
    FileSrvDownload download{};
    ExeFileArchive* primary = nullptr;
    ExeTimer* timer = nullptr;
    uint32_t fqdn = 0;
    uint32_t windowMode = 0;
    bool outstanding = false;
    bool stopping = false;
    uint32_t lookupPending = 0;  // one bit per DNS index
    uint32_t lastLookup = 0;
    uint32_t attempts = 0;
    uint32_t centreCount[DATA_CENTRES] = {};
    uint32_t totalBytes = 0;
    uint32_t port = DEFAULT_PORT;
    uint32_t portSave = 0;
    // Notices in the order the current link changed, delivered by one thread at a time.
    Array<SrvNotice> notices;
    uint32_t noticeNext = 0;
    bool delivering = false;
};

SrvState& S() {
    static SrvState* state = new SrvState;  // never destroyed: socket threads may outlive statics
    return *state;
}

uint32_t Now() { return ExeTimeGetMs(); }

// Signed difference: the process clock may wrap.
int32_t Age(uint32_t since) { return (int32_t)(Now() - since); }

uint16_t SrvPort(const FileSrv* srv) { return ExeAddrGetPort(&srv->m_address); }

uint32_t FileSrvOnSocket(HSock sock, uint32_t kind, void* record, void** userValue);
void FileSrvOnLookup(void* param, const char16_t* name, uint32_t count, const ExeAddr* addresses);
void Choose();

// The port ---------------------------------------------------------------------------

// Archive file 1 is a profile that this client alone writes: section "File", key
// "ClientPort".
uint32_t ReadPort(ExeFileArchive* archive) {
    bool opened = false;
    if (!archive || !ExeFileOpen(archive, PORT_FILE_ID, 0, EXE_FILE_OPEN_READ, &opened)) return DEFAULT_PORT;
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)ExeFileLockData(archive, PORT_FILE_ID, 0, &bytes);
    uint32_t port = DEFAULT_PORT;
    uint32_t chars = bytes / 2;
    if (chars) {
        Array<char16_t> text;
        text.SetCount(chars + 1);
        for (uint32_t i = 0; i < chars; ++i) text[i] = ByteLoadLe16(data + 2 * i);
        text[chars] = 0;
        HProfile profile = ProfileCreate();
        ProfileParseText(profile, text.Ptr(), chars);
        uint32_t value = ProfileGetUnsigned(profile, u"File", u"ClientPort", DEFAULT_PORT, 0);
        HandleClose(HandleOf(profile));
        if (value && value <= 0xFFFF) port = value;
    }
    ExeFileUnlockData(data);
    ExeFileClose(archive, PORT_FILE_ID, 0, &opened);
    return port;
}

// The profile as the profile writer lays it out: the mark, "[File]", the key, a blank line.
void WritePort(ExeFileArchive* archive, uint32_t port) {
    if (!archive) return;
    char16_t text[64];
    uint32_t chars = StrPrintf(text, arrsize(text), u"%c[File]\r\nClientPort=%u\r\n\r\n", UNICODE_BOM, port);
    uint8_t bytes[sizeof(text)];
    for (uint32_t i = 0; i < chars; ++i) ByteStoreLe16(bytes + 2 * i, text[i]);
    bool opened = false;
    ExeFileWrite(archive, PORT_FILE_ID, 0, bytes, chars * 2, 0, &opened);
    if (opened) ExeFileClose(archive, PORT_FILE_ID, 0, &opened);
}

// Sending (link lock held) -----------------------------------------------------------

void SrvSend(FileSrv* srv, const uint8_t* bytes, uint32_t count) {
    if (srv->m_sock) IoSockSend(srv->m_sock, bytes, count);
}

void SrvSendPacket(FileSrv* srv, uint32_t type, const uint8_t* payload, uint32_t payloadBytes) {
    uint8_t packet[FILESRV_HEADER_BYTES + 8];
    ASSERT(payloadBytes <= 8);
    SrvSend(srv, packet, FileSrvBuildPacket(&srv->m_link, type, payload, payloadBytes, packet));
}

// The packet layer's table ------------------------------------------------------------

FileSrvDownload* OpsCurrent(void* param) { return (FileSrv*)param == S().current ? &S().download : nullptr; }

bool OpsInfo(void* param, uint32_t extra, uint32_t dependFileId, uint32_t programFileId) {
    FileSrv* srv = (FileSrv*)param;
    // Ids from the server name archive files: both must be positive as signed words.
    if (!programFileId || (programFileId & FILE_ID_OLD) || !dependFileId || (dependFileId & FILE_ID_OLD)) {
        LogMsgA(LOG_ERROR, "FileSrv: server info with ids %#x:%#x refused", programFileId, dependFileId);
        return false;
    }
    srv->m_extra = extra;
    srv->m_dependFileId = dependFileId;
    srv->m_programFileId = programFileId;
    srv->m_flags |= SRV_INFO;
    srv->m_rtt = Now() - srv->m_lastAttempt;
    LogMsgA(LOG_DEBUG, "FileSrv: server %#x answered in %u ms", srv->m_value, srv->m_rtt);
    Choose();
    return true;
}

bool OpsFile(void*, uint32_t fileId, uint32_t crc, uint32_t outputBytes, uint32_t transferBytes, uint8_t* buffer) {
    S().lock.Leave();
    bool taken = FileCliOnFileReceived(fileId, crc, outputBytes, transferBytes, buffer);
    S().lock.Enter();
    return taken;
}

void OpsCancelReply(void*, uint32_t fileId) {
    S().lock.Leave();
    FileCliOnCancelReply(fileId);
    S().lock.Enter();
}

void OpsSend(void* param, const uint8_t* bytes, uint32_t count) { SrvSend((FileSrv*)param, bytes, count); }

uint32_t OpsWindowMode(void*) { return S().windowMode; }

bool OpsOutstanding(void*) { return S().outstanding; }

void OpsReceived(void*, uint32_t bytes) { S().totalBytes += bytes; }

FileSrvPacketOps SrvOps(FileSrv* srv) {
    return FileSrvPacketOps{srv,     OpsCurrent,    OpsInfo,        OpsFile,    OpsCancelReply,
                            OpsSend, OpsWindowMode, OpsOutstanding, OpsReceived};
}

// Notices (link lock held) -------------------------------------------------------------

// The client is called with the link lock left, so two threads that change the current
// link one after the other could tell it in the other order: a lost link reported after
// the next server's info would leave it waiting on requests that no server has. Notices
// are therefore queued as the links change and handed over in that order.
void Notify(uint32_t programFileId, uint32_t dependFileId, uint32_t extra) {
    S().notices.Add(SrvNotice{programFileId, dependFileId, extra});
}

// Called last by every entry that may have queued a notice, with the lock held once. A
// thread that finds another delivering leaves its notices to it: waiting instead could
// deadlock against a caller that holds the client's lock.
void DeliverNotices() {
    SrvState& s = S();
    if (s.delivering) return;
    s.delivering = true;
    while (s.noticeNext < s.notices.Count()) {
        SrvNotice notice = s.notices[s.noticeNext++];
        if (s.noticeNext == s.notices.Count()) {
            s.notices.SetCount(0);
            s.noticeNext = 0;
        }
        s.lock.Leave();
        FileCliOnServerInfo(notice.programFileId, notice.dependFileId, notice.extra);
        s.lock.Enter();
    }
    s.delivering = false;
}

// Links (link lock held) ---------------------------------------------------------------

void LinkLost(FileSrv* srv) {
    SrvState& s = S();
    srv->m_flags &= ~SRV_INFO;
    srv->m_lastAttempt = Now();
    if (srv != s.current) return;
    s.current = nullptr;
    FileSrvDownloadDrop(&s.download);
    Notify(0, 0, 0);
}

void CloseSocket(FileSrv* srv) {
    if (srv->m_sock) IoSockDisconnect(srv->m_sock);
}

void LookupPass(bool force) {
    SrvState& s = S();
    if (s.stopping || (!force && Age(s.lastLookup) < (int32_t)LOOKUP_PERIOD_MS)) return;
    s.lastLookup = Now();
    uint32_t indexes[DNS_NAMES];
    uint32_t n = 0;
    for (uint32_t i = 0; i < DNS_NAMES; ++i)
        if (s.dns2dc[i] != DC_RESOLVED) indexes[n++] = i;
    if (!n) return;
    CRandom random;
    random.Seed(Now());
    for (uint32_t k = 0; k < 2 * n; ++k) {
        uint32_t a = random.NextRange(0, n - 1);
        uint32_t b = random.NextRange(0, n - 1);
        if (a == b) continue;
        uint32_t t = indexes[a];
        indexes[a] = indexes[b];
        indexes[b] = t;
    }
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t index = indexes[k];
        if (s.lookupPending & (1u << index)) continue;
        s.lookupPending |= 1u << index;
        char16_t name[HOST_NAME_CHARS];
        DnsNameBuild(DNS_BASE_SYSTEM, u"File", index + 1, ProductGetProgramId(), arrsize(name), name,
                     s.fqdn & DNS_NAME_FLAG_FQDN);
        ExeAddrLookup(nullptr, FileSrvOnLookup, name, (uint16_t)s.port, (void*)(uintptr_t)index);
    }
}

void Attempt(FileSrv* srv) {
    SrvState& s = S();
    s.centres[srv->m_centre].Link(srv, LIST_LINK_BEFORE, nullptr);  // to the tail
    srv->m_lastAttempt = Now();
    if (srv->m_flags & SRV_FAILED) {
        // A server that did not answer is tried on the other port next time.
        srv->m_flags &= ~SRV_FAILED;
        uint16_t port = SrvPort(srv);
        ExeAddrSetPort(&srv->m_address, port == DEFAULT_PORT     ? ALTERNATE_PORT
                                        : port == ALTERNATE_PORT ? DEFAULT_PORT
                                                                 : ALTERNATE_PORT);
    }
    ++s.attempts;
    ++s.centreCount[srv->m_centre];
    uint8_t data[CONNECT_DATA_BYTES] = {1, 0, 0, 0, 0, 0xF1, 0x00, 16, 0};
    uint32_t programId = ProductGetProgramId();
    ByteStoreLe32(data + 9, programId);
    srv->m_connecting = 1;  // until the connect's cancel id arrives
    IoSockConnect(&srv->m_connecting, &srv->m_address, FileSrvOnSocket, 0, srv, data, sizeof(data), 0, 0, 0, 0);
}

// One attempt per centre and call; centre DATA_CENTRES means all three.
void Attempts(uint32_t only) {
    SrvState& s = S();
    if (s.current || s.stopping) return;
    for (uint32_t c = 0; c < DATA_CENTRES; ++c) {
        if (only < DATA_CENTRES && c != only) continue;
        if (s.attempts >= MAX_ATTEMPTS || s.centreCount[c] >= MAX_PER_CENTRE) continue;
        bool paused = false;
        for (FileSrv* srv = s.centres[c].Head(); srv; srv = s.centres[c].Next(srv))
            if (Age(srv->m_lastAttempt) < (int32_t)CENTRE_PAUSE_MS) paused = true;
        if (paused) continue;
        for (FileSrv* srv = s.centres[c].Head(); srv; srv = s.centres[c].Next(srv)) {
            if (srv->m_sock || srv->m_connecting || Age(srv->m_lastAttempt) < (int32_t)RETRY_MS) continue;
            Attempt(srv);
            break;
        }
    }
}

void Choose() {
    SrvState& s = S();
    if (s.stopping) return;
    FileSrv* best = nullptr;
    bool allDecided = true;
    for (uint32_t c = 0; c < DATA_CENTRES; ++c) {
        uint32_t n = 0, info = 0, settled = 0;
        for (FileSrv* srv = s.centres[c].Head(); srv; srv = s.centres[c].Next(srv)) {
            ++n;
            if (srv->m_flags & SRV_INFO) {
                ++info;
                ++settled;
                if (!best || srv->m_rtt < best->m_rtt) best = srv;
            } else {
                int32_t age = Age(srv->m_lastAttempt);
                if (age >= (int32_t)SETTLED_MIN_MS && age <= (int32_t)SETTLED_MAX_MS) ++settled;
            }
        }
        bool decided = !n || info || settled >= (n < MAX_PER_CENTRE ? n : MAX_PER_CENTRE);
        allDecided = allDecided && decided;
    }
    if (!best || best == s.current) return;
    if (!FileSrvShouldTake(s.current != nullptr, s.current ? s.current->m_rtt : 0, best->m_rtt, allDecided)) return;
    if (s.current) LinkLost(s.current);  // its socket closes with the others below
    s.current = best;
    for (FileSrv* srv = s.servers.Head(); srv; srv = s.servers.Next(srv))
        if (srv != best) CloseSocket(srv);
    best->m_lastRecv = best->m_lastSend = Now();
    FileSrvPacketOps ops = SrvOps(best);
    FileSrvSendWindow(&best->m_link, ops, s.windowMode);
    if (SrvPort(best) != s.port) {
        s.port = SrvPort(best);
        if (!s.portSave) s.portSave = PORT_SAVE_TICKS;
    }
    Notify(best->m_programFileId, best->m_dependFileId, best->m_extra);
}

// Notifications --------------------------------------------------------------------------

struct SrvLockHold {
    SrvLockHold() { S().lock.Enter(); }
    ~SrvLockHold() { S().lock.Leave(); }
};

// For the entries that change the current link: the notices go out before the lock is left.
struct SrvChangeHold {
    SrvChangeHold() { S().lock.Enter(); }
    ~SrvChangeHold() {
        DeliverNotices();
        S().lock.Leave();
    }
};

uint32_t FileSrvOnSocket(HSock sock, uint32_t kind, void* record, void** userValue) {
    SrvState& s = S();
    SrvChangeHold hold;
    switch (kind) {
        case SOCK_NOTIFY_CONNECT_FAILED: {
            FileSrv* srv = (FileSrv*)((SockConnectRecord*)record)->param;
            LogMsgA(LOG_DEBUG, "FileSrv: connection to server %#x port %u failed", srv->m_value, SrvPort(srv));
            --s.attempts;
            --s.centreCount[srv->m_centre];
            srv->m_flags |= SRV_FAILED;
            srv->m_connecting = 0;
            Attempts(srv->m_centre);
            Choose();
            return 0;
        }
        case SOCK_NOTIFY_CONNECTED: {
            FileSrv* srv = (FileSrv*)((SockConnectRecord*)record)->param;
            *userValue = srv;
            --s.attempts;
            srv->m_connecting = 0;
            srv->m_sock = sock;
            FileSrvLinkInit(&srv->m_link);
            srv->m_lastRecv = srv->m_lastSend = Now();
            // The choice closes every other link, but only those with a socket: one that
            // connects after another server became current is closed here, or it would stay
            // idle and hold one of its centre's places. Not reading drops it; the close
            // that follows gives the place back.
            if (s.stopping || (s.current && s.current != srv)) return 0;
            return 1;
        }
        case SOCK_NOTIFY_DISCONNECTED: {
            FileSrv* srv = (FileSrv*)*userValue;
            LogMsgA(LOG_DEBUG, "FileSrv: link to server %#x closed", srv->m_value);
            IoSockDelete(sock);
            srv->m_sock = nullptr;
            --s.centreCount[srv->m_centre];
            if (!(srv->m_flags & SRV_INFO)) srv->m_flags |= SRV_FAILED;
            FileSrvLinkFree(&srv->m_link);
            LinkLost(srv);
            Attempts(srv->m_centre);
            Choose();
            return 0;
        }
        case SOCK_NOTIFY_READ: {
            FileSrv* srv = (FileSrv*)*userValue;
            SockReadRecord* read = (SockReadRecord*)record;
            srv->m_lastRecv = srv->m_lastSend = Now();
            uint32_t consumed = 0;
            bool ok = FileSrvDispatchPackets(&srv->m_link, SrvOps(srv), Now(), read->data, read->bytes, &consumed);
            read->bytesConsumed = consumed;
            if (ok) return 1;
            // A violation closes this link only; the file in progress is asked again.
            CloseSocket(srv);
            LinkLost(srv);
            Choose();
            return 0;
        }
        default: return 1;
    }
}

void FileSrvOnLookup(void* param, const char16_t*, uint32_t count, const ExeAddr* addresses) {
    uint32_t index = (uint32_t)(uintptr_t)param;
    ASSERT_TEXT(index < DNS_NAMES, "dnsIndex < arrsize(s_dns2dc)");
    SrvState& s = S();
    SrvLockHold hold;
    s.lookupPending &= ~(1u << index);
    if (s.stopping) return;
    // The pass is over and found nothing: the client cannot reach a server until the next.
    if (!count && !s.lookupPending && !s.servers.Head())
        LogMsgA(LOG_ERROR, "FileSrv: no file server name resolves");
    uint32_t centre = s.dns2dc[index];
    if (centre >= DATA_CENTRES) return;
    for (uint32_t i = 0; i < count; ++i) {
        if (addresses[i].family != EXE_ADDR_FAMILY_IPV4 || s.servers.Find(CHashKeyRaw(addresses[i].address))) continue;
        FileSrv* srv = new FileSrv;
        srv->m_value = addresses[i].address;
        srv->m_address = addresses[i];
        srv->m_centre = centre;
        srv->m_lastAttempt = Now() - (RETRY_MS + 1);
        s.servers.Add(srv);
        s.centres[centre].Link(srv, LIST_LINK_BEFORE, nullptr);
    }
    if (!count) return;
    s.dns2dc[index] = DC_RESOLVED;
    Attempts(centre);
}

uint32_t FileSrvTimer(void*) {
    SrvState& s = S();
    SrvChangeHold hold;
    if (s.portSave && !--s.portSave) WritePort(s.primary, s.port);
    if (!s.current) {
        LookupPass(false);
        Attempts(DATA_CENTRES);
        Choose();
        return TIMER_PERIOD_MS;
    }
    FileSrv* srv = s.current;
    if (Age(srv->m_lastSend) >= (int32_t)KEEP_ALIVE_MS) {
        SrvSendPacket(srv, FILESRV_PACKET_KEEP_ALIVE, nullptr, 0);
        srv->m_lastSend = Now();
    }
    uint32_t silence = s.outstanding ? SILENCE_OUTSTANDING_MS : SILENCE_IDLE_MS;
    if (Age(srv->m_lastRecv) >= (int32_t)silence) {
        LogMsgA(LOG_ERROR, "FileSrv: current server silent for %u ms", silence);
        CloseSocket(srv);
        LinkLost(srv);
        Choose();
    }
    return TIMER_PERIOD_MS;
}

}  // namespace

namespace IFileCli {

bool FileSrvShouldTake(bool hasCurrent, uint32_t currentRtt, uint32_t bestRtt, bool allDecided) {
    if (hasCurrent) return currentRtt >= bestRtt + REPLACE_MARGIN_MS;
    return bestRtt < TAKE_AT_ONCE_MS || allDecided;
}

void FileSrvStart(ExeFileArchive* primary, uint32_t fqdn) {
    SrvState& s = S();
    {
        SrvLockHold hold;
        s.stopping = false;
        s.fqdn = fqdn;
        s.primary = primary;
        memcpy(s.dns2dc, DNS_TO_DC, sizeof(s.dns2dc));
        s.port = ReadPort(primary);
        s.windowMode = 0;
        s.outstanding = false;
        s.totalBytes = 0;
        LookupPass(true);
    }
    ExeTimerCreate(&s.timer, FileSrvTimer, TIMER_PERIOD_MS, nullptr, PROP_CONTEXT_NONE);
}

void FileSrvStop() {
    SrvState& s = S();
    if (s.timer) ExeTimerDelete(s.timer, EXE_TIMER_DELETE_WAIT);
    s.timer = nullptr;
    {
        SrvLockHold hold;
        s.stopping = true;
        for (FileSrv* srv = s.servers.Head(); srv; srv = s.servers.Next(srv)) CloseSocket(srv);
    }
    IoSockConnectCancel(FileSrvOnSocket, 0);
    ExeAddrLookupCancel(FileSrvOnLookup, 0);
    for (;;) {
        {
            SrvLockHold hold;
            FileSrv* next;
            for (FileSrv* srv = s.servers.Head(); srv; srv = next) {
                next = s.servers.Next(srv);
                if (srv->m_sock || srv->m_connecting) continue;
                FileSrvLinkFree(&srv->m_link);
                delete srv;  // its links take it out of the table and its centre
            }
            // Once no notice is on its way, none reaches the client after the stop.
            if (!s.servers.Head() && !s.lookupPending && !s.delivering) break;
        }
        IoSleep(10);
    }
    SrvLockHold hold;
    s.current = nullptr;
    FileSrvDownloadDrop(&s.download);
    s.attempts = 0;
    for (auto& count : s.centreCount) count = 0;
    s.portSave = 0;
    s.primary = nullptr;
}

void FileSrvSendRequests(uint32_t count, const FcDepPair* entries) {
    ASSERT(count && count <= REQUEST_LIST_ENTRIES);
    SrvState& s = S();
    SrvLockHold hold;
    FileSrv* srv = s.current;
    if (!srv || !srv->m_sock) return;
    FileSrvStartCycle(&srv->m_link, Now());
    uint8_t out[8 + FILESRV_HEADER_BYTES + 8 * REQUEST_LIST_ENTRIES];
    uint32_t at = 0;
    // Bytes received since the last acknowledgement ride in front of the list.
    if (srv->m_link.unacked) {
        uint8_t ack[4];
        ByteStoreLe32(ack, srv->m_link.unacked);
        at += FileSrvBuildPacket(&srv->m_link, FILESRV_PACKET_ACK, ack, sizeof(ack), out);
        srv->m_link.unacked = 0;
    }
    uint8_t payload[8 * REQUEST_LIST_ENTRIES];
    for (uint32_t e = 0; e < count; ++e) {
        ByteStoreLe32(payload + 8 * e, entries[e].fileId);
        ByteStoreLe32(payload + 8 * e + 4, entries[e].baseId);
    }
    at += FileSrvBuildPacket(&srv->m_link, FILESRV_PACKET_REQUEST, payload, 8 * count, out + at);
    SrvSend(srv, out, at);
}

bool FileSrvSendCancel() {
    SrvLockHold hold;
    if (!S().current) return false;
    SrvSendPacket(S().current, FILESRV_PACKET_CANCEL, nullptr, 0);
    return true;
}

void FileSrvSetWindowMode(uint32_t mode) {
    SrvState& s = S();
    SrvLockHold hold;
    s.windowMode = mode & 1;
    if (s.current) {
        FileSrvPacketOps ops = SrvOps(s.current);
        FileSrvSendWindow(&s.current->m_link, ops, s.windowMode);
    }
}

void FileSrvSetOutstanding(bool outstanding) {
    SrvState& s = S();
    SrvLockHold hold;
    s.outstanding = outstanding;
    if (outstanding && s.current) s.current->m_lastRecv = s.current->m_lastSend = Now();
}

void FileSrvDropCurrent() {
    SrvState& s = S();
    SrvChangeHold hold;
    if (!s.current) return;
    FileSrv* srv = s.current;
    CloseSocket(srv);
    LinkLost(srv);
    Choose();
}

void FileSrvGetFileProgress(FileCliProgress* progress) {
    SrvState& s = S();
    SrvLockHold hold;
    progress->currentBytes = s.download.fileId ? s.download.received : 0;
    progress->currentTotal = s.download.fileId ? s.download.transferBytes : 0;
    progress->totalBytes = s.totalBytes;
}

uint32_t FileCliLinkState() {
    SrvState& s = S();
    SrvLockHold hold;
    if (s.current) return FILECLI_STATE_CONNECTED;
    if (s.servers.Head()) return FILECLI_STATE_CONNECTING;
    if (s.lookupPending) return FILECLI_STATE_LOOKUP;
    return FILECLI_STATE_CONNECT_FAILURE;
}

}  // namespace IFileCli

uint32_t FileCliGetClientPort() {
    SrvLockHold hold;
    return S().port;
}
