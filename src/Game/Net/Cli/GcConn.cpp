#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcTestHooks.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Dns.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Param/Param.h"
#include "Net/GameLib/GmRandom.h"

// One record per TCP connection or attempt. Notifications of the socket layer run on the
// workers, lookups complete on the lookup thread, and the game thread asks and starts: all
// of them meet under one lock, and whatever the game thread must act on is posted to it.

struct GcConnRecord : THashKeyVal<uint32_t> {  // keyed by the connection id
    std::atomic<int32_t> m_refCount{1};        // the socket layer's, until the disconnect
    CHashLink m_hashLink;
    uint32_t m_protocol = 0;
    uint32_t m_lookupIndex = 0;
    uint32_t m_cancelId = 0;  // of the pending connect; 0 once connected
    HSock m_socket = nullptr;
    int32_t m_retries = 0;
    bool m_linkOwed = false;  // a connected event holds a reference no link has taken yet
    ExeAddr m_address = {};
    Array<uint8_t> m_preamble{256};
};

namespace {

constexpr uint32_t GC_LOOKUP_INDEX_NONE = 1;
constexpr uint32_t GC_LOOKUP_INDEXES = 32;  // bits of the running mask
constexpr int32_t GC_AUTH_RETRIES = 1;
constexpr int32_t GC_GAME_RETRIES = 2;
constexpr uint32_t GC_SOCK_BUFFER_BYTES = 65535;
constexpr uint32_t GC_DNS_NAME_CHARS = 128;

// Archive file 2: what the client keeps about this machine and its servers.
constexpr uint32_t GC_CONN_FILE_ID = 2;
constexpr uint32_t GC_STREAM_DEVICE_ID = 1;  // {16-byte id, u32 computer-name hash, u32 ids made}
constexpr uint32_t GC_STREAM_LAST_AUTH = 2;  // {24-byte address, u32 seconds since 2001}
constexpr uint32_t GC_DEVICE_ID_FILE_BYTES = 24;
constexpr uint32_t GC_LAST_AUTH_FILE_BYTES = 28;
constexpr uint32_t GC_LAST_AUTH_MAX_AGE = 43199;  // 12 hours less a second
constexpr uint32_t GC_DEVICE_ID_KEEP_COUNT = 3;   // ids made before a renamed computer keeps its id
constexpr uint32_t GC_COMPUTER_NAME_CHARS = 256;

std::recursive_mutex s_lock;  // re-entered when a start fails at once
EventContext* s_context;      // null before the start and once the shutdown began
uint16_t s_defaultPort;
uint16_t s_testPort;  // GcTestSetDefaultPort
uint32_t s_lookupIndex = GC_LOOKUP_INDEX_NONE;
uint32_t s_lookupsRunning;  // bit n: lookup n
Array<ExeAddr> s_addresses;
ExeAddr s_preferred;
GcConnRecord* s_pending;  // the authentication attempt
bool s_override;
ExeAddr s_overrideAddress;
ExeAddr s_lastGood;
bool s_lastGoodLoaded;
CRandom s_random;
int32_t s_outstanding;                 // records alive and lookups running
std::condition_variable_any s_idle;  // s_outstanding fell to 0
uint32_t s_nextConnId = 1;
bool s_deviceIdMade;
uint8_t s_deviceId[16];

Hash<GcConnRecord, THashKeyVal<uint32_t>>& GcConnRecords() {
    static Hash<GcConnRecord, THashKeyVal<uint32_t>> table(LINK_OFFSET(GcConnRecord, m_hashLink));
    return table;
}

// Archive file 2 streams, whole. Read returns the stream's size (0 when absent) and copies
// it only when it is exactly outBytes long.
uint32_t GcConnFileRead(uint32_t stream, void* out, uint32_t outBytes) {
    char16_t path[4];
    MakeArchiveFilePathEx(GC_CONN_FILE_ID, stream, path);
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_READ, &error);
    if (!file) return 0;
    uint32_t bytes = 0;
    const void* data = FileLockData(file, &bytes);
    if (bytes == outBytes) memcpy(out, data, bytes);
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    return bytes;
}

void GcConnFileWrite(uint32_t stream, const void* data, uint32_t bytes) {
    char16_t path[4];
    MakeArchiveFilePathEx(GC_CONN_FILE_ID, stream, path);
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file) return;
    FileWrite(file, data, bytes);
    HandleClose(HandleOf(file));
}

uint32_t GcConnNotify(HSock sock, uint32_t kind, void* record, void** userValue);

// Under the lock: a record or a lookup is finished.
void GcConnOutstandingDone() {
    ASSERT_TEXT(s_outstanding > 0, "s_outstanding > 0");
    if (--s_outstanding == 0) s_idle.notify_all();
}

// Under the lock. The new record holds the socket layer's reference.
GcConnRecord* GcConnRecordNew(uint32_t protocol, uint32_t lookupIndex, int32_t retries, const ExeAddr* address,
                              const void* preamble, uint32_t preambleBytes) {
    GcConnRecord* record = new GcConnRecord;
    // Ids wrap past 0xFFFFFFFF to 1 and skip those still in use.
    do {
        record->m_value = s_nextConnId;
        if (++s_nextConnId == 0) s_nextConnId = 1;
    } while (GcConnRecords().Find(THashKeyVal<uint32_t>(record->m_value)));
    record->m_protocol = protocol;
    record->m_lookupIndex = lookupIndex;
    record->m_retries = retries;
    record->m_address = *address;
    if (preambleBytes) record->m_preamble.Copy((const uint8_t*)preamble, preambleBytes);
    GcConnRecords().Add(record);
    ++s_outstanding;
    return record;
}

void GcConnReleaseLocked(GcConnRecord* record) {
    if (record->m_refCount.fetch_sub(1) != 1) return;
    GcConnRecords().Remove(record);
    if (record->m_socket) IoSockDelete(record->m_socket);
    delete record;
    GcConnOutstandingDone();
}

// Under the lock.
void GcConnStart(GcConnRecord* record) {
    IoSockConnect(&record->m_cancelId, &record->m_address, GcConnNotify, 0, record, record->m_preamble.Ptr(),
                  record->m_preamble.Count(), 0, 0, GC_SOCK_BUFFER_BYTES, GC_SOCK_BUFFER_BYTES);
}

// Under the lock. A cancelled connect must not come back as a retry.
void GcConnStop(GcConnRecord* record) {
    record->m_retries = 0;
    if (record->m_socket) IoSockDisconnect(record->m_socket);
    else if (record->m_cancelId) IoSockConnectCancel(GcConnNotify, record->m_cancelId);
}

// Under the lock: one authentication attempt at a time, to the preferred address when it
// is among the resolved ones, else to a random one of them.
void GcConnStartAuthAttempt() {
    uint32_t count = s_addresses.Count();
    if (s_pending || !count) return;
    uint32_t index = 0;
    while (index < count && memcmp(&s_addresses[index], &s_preferred, sizeof(ExeAddr))) ++index;
    if (index == count) index = s_random.Next() % count;
    uint8_t preamble[GC_AUTH_PREAMBLE_BYTES];
    ByteStoreLe32(preamble + 0, GC_AUTH_PREAMBLE_TAG);
    ByteStoreLe32(preamble + 4, BuildGetId());
    ByteStoreLe32(preamble + 8, ProductGetProgramId());
    ByteStoreLe32(preamble + 12, GC_AUTH_PREAMBLE_WORD3);
    s_pending = GcConnRecordNew(GC_PROTOCOL_AUTH, s_lookupIndex, GC_AUTH_RETRIES, &s_addresses[index], preamble,
                                sizeof(preamble));
    GcConnStart(s_pending);
}

void GcConnOnLookup(void* param, const char16_t*, uint32_t count, const ExeAddr* addresses) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    uint32_t index = (uint32_t)(uintptr_t)param;
    s_lookupsRunning &= ~(1u << index);
    if (index == s_lookupIndex && s_context) {
        // An override set meanwhile wins over what the name gave.
        if (!s_override) s_addresses.Copy(addresses, count);
        GcConnStartAuthAttempt();
        EventPost(s_context, 0, GC_APP_LOOKUP_DONE, nullptr, 0);
    }
    GcConnOutstandingDone();
}

// Under the lock.
void GcConnStartLookup() {
    uint32_t dns = s_lookupIndex;
    ASSERT(dns < GC_LOOKUP_INDEXES);
    if (s_lookupsRunning & (1u << dns)) return;
    s_lookupsRunning |= 1u << dns;
    switch (dns) {
        case 0: break;
        default: FATAL_SWITCH(dns);
    }
    char16_t name[GC_DNS_NAME_CHARS];
    uint32_t flags = ParamGetFlag(PARAM_FLAG_FQDN) ? DNS_NAME_FLAG_FQDN : 0;
    DnsNameBuild(DNS_BASE_SYSTEM, u"Auth", 1, ProductGetProgramId(), arrsize(name), name, flags);
    ++s_outstanding;
    ExeAddrLookup(nullptr, GcConnOnLookup, name, s_defaultPort, (void*)(uintptr_t)dns);
}

uint32_t GcConnNotify(HSock sock, uint32_t kind, void* notifyRecord, void** userValue) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    switch (kind) {
        case SOCK_NOTIFY_CONNECT_FAILED: {
            GcConnRecord* record = (GcConnRecord*)((SockConnectRecord*)notifyRecord)->param;
            record->m_cancelId = 0;
            if (s_context && record->m_retries-- > 0) {
                // The attempt stays pending through its retry, so nothing starts beside it.
                LogMsgA(LOG_ERROR, "Retrying %s server connection",
                        record->m_protocol == GC_PROTOCOL_AUTH ? "auth" : "game");
                GcConnStart(record);
                return 0;
            }
            if (s_pending == record) s_pending = nullptr;
            uint32_t protocol = record->m_protocol;
            if (s_context) EventPost(s_context, 0, GC_APP_CONNECT_FAILED, &protocol, sizeof(protocol));
            if (protocol == GC_PROTOCOL_AUTH) {
                MemZero(&s_lastGood, sizeof(s_lastGood));
                s_lastGoodLoaded = true;
            }
            GcConnReleaseLocked(record);
            return 0;
        }
        case SOCK_NOTIFY_CONNECTED: {
            GcConnRecord* record = (GcConnRecord*)((SockConnectRecord*)notifyRecord)->param;
            record->m_socket = sock;
            record->m_cancelId = 0;
            if (!s_context) return 0;
            GcConnConnected connected{};
            connected.socket = sock;
            connected.record = record;
            connected.address = record->m_address;
            connected.protocol = record->m_protocol;
            connected.connId = record->m_value;
            GmRandomBytes(sizeof(connected.seed), connected.seed);
            record->m_refCount.fetch_add(1);  // the link's, taken before the link can exist
            record->m_linkOwed = true;
            bool posted = EventPost(s_context, 0, GC_APP_CONNECTED, &connected, sizeof(connected));
            MemClearBytes(connected.seed, sizeof(connected.seed));
            if (posted) return 1;
            record->m_linkOwed = false;
            record->m_refCount.fetch_sub(1);
            return 0;
        }
        case SOCK_NOTIFY_DISCONNECTED: {
            GcConnRecord* record = (GcConnRecord*)*userValue;
            if (s_pending == record) s_pending = nullptr;
            if (s_context) EventPost(s_context, record->m_value, GC_APP_DISCONNECTED, nullptr, 0);
            GcConnReleaseLocked(record);
            return 0;
        }
        case SOCK_NOTIFY_READ: {
            GcConnRecord* record = (GcConnRecord*)*userValue;
            SockReadRecord* read = (SockReadRecord*)notifyRecord;
            read->bytesConsumed = read->bytes;
            return s_context && EventPost(s_context, record->m_value, GC_APP_DATA, read->data, read->bytes);
        }
        default: return 1;
    }
}

}  // namespace

void GcConnInit(uint32_t defaultPort) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    s_context = EventContextGetActive();
    s_defaultPort = s_testPort ? s_testPort : (uint16_t)defaultPort;
    uint32_t seed = 0;
    GmRandomU32(&seed);
    s_random.Seed(seed);
    s_lookupIndex = GC_LOOKUP_INDEX_NONE;
}

void GcTestSetLookupPending(uint32_t index) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    ASSERT(index < GC_LOOKUP_INDEXES && index != GC_LOOKUP_INDEX_NONE);
    s_lookupIndex = index;
    s_lookupsRunning |= 1u << index;
}

void GcTestSetDefaultPort(uint16_t port) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    s_testPort = port;
}

void GcConnSetAuthOverride(const ExeAddr* address) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    s_override = address != nullptr;
    if (!address) return;
    s_overrideAddress = *address;
    s_addresses.Copy(address, 1);
}

bool GcConnConnectAuth(uint32_t lookupIndex, const ExeAddr* cachedAddress) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    bool changed = false;
    if (lookupIndex != s_lookupIndex && lookupIndex != GC_LOOKUP_INDEX_NONE) {
        s_lookupIndex = lookupIndex;
        s_pending = nullptr;
        for (GcConnRecord* record = GcConnRecords().Head(); record; record = GcConnRecords().Next(record))
            if (record->m_protocol == GC_PROTOCOL_AUTH) GcConnStop(record);
        // The override is the target itself, whatever the lookup index: it stays.
        if (s_override) s_addresses.Copy(&s_overrideAddress, 1);
        else s_addresses.SetCount(0);
        changed = true;
    }
    MemZero(&s_preferred, sizeof(s_preferred));
    if (!s_override && cachedAddress) s_preferred = *cachedAddress;
    if (s_addresses.Count()) GcConnStartAuthAttempt();
    else GcConnStartLookup();
    return changed;
}

void GcConnConnectGame(uint32_t protocol, const ExeAddr* address, const void* preamble, uint32_t preambleBytes) {
    if (EventIsPlayback()) return;
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    ExeAddr target = *address;
    ExeAddrSetPort(&target, s_defaultPort);
    GcConnStart(GcConnRecordNew(protocol, GC_LOOKUP_INDEX_NONE, GC_GAME_RETRIES, &target, preamble, preambleBytes));
}

void GcConnDisconnectProtocol(uint32_t protocol) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    for (GcConnRecord* record = GcConnRecords().Head(); record; record = GcConnRecords().Next(record))
        if (record->m_protocol == protocol) GcConnStop(record);
}

int32_t GcConnQueryError() {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (s_lookupsRunning || s_pending) return -1;
    return (int32_t)(s_addresses.Count() ? GC_ERROR_UNREACHABLE : GC_ERROR_NO_ADDRESS);
}

void GcConnShutdown() {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    IoSockConnectCancel(GcConnNotify, 0);
    ExeAddrLookupCancel(GcConnOnLookup, 0);
    s_context = nullptr;
    for (GcConnRecord* record = GcConnRecords().Head(); record; record = GcConnRecords().Next(record))
        GcConnStop(record);
}

void GcConnWaitIdle() {
    // The caller never holds the lock here, so the wait leaves it entirely.
    std::unique_lock<std::recursive_mutex> hold(s_lock);
    ASSERT_TEXT(!s_context, "!s_context");
    s_idle.wait(hold, [] { return s_outstanding == 0; });
}

void GcConnRelease(GcConnRecord* record) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    GcConnReleaseLocked(record);
}

void GcConnLinkTaken(GcConnRecord* record) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    record->m_linkOwed = false;
}

void GcConnDropUntakenLinks() {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    ASSERT_TEXT(!s_context, "!s_context");
    GcConnRecord* next;
    for (GcConnRecord* record = GcConnRecords().Head(); record; record = next) {
        next = GcConnRecords().Next(record);
        if (!record->m_linkOwed) continue;
        record->m_linkOwed = false;
        GcConnReleaseLocked(record);
    }
}

void GcClientGetDeviceId(uint8_t out[16]) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_deviceIdMade) {
        s_deviceIdMade = true;
        char16_t name[GC_COMPUTER_NAME_CHARS];
        OsGetComputerName(arrsize(name), name);
        uint32_t hash = StrHash(name);
        uint8_t file[GC_DEVICE_ID_FILE_BYTES] = {};
        uint32_t count = 0;
        if (GcConnFileRead(GC_STREAM_DEVICE_ID, file, sizeof(file)) == sizeof(file)) {
            count = ByteLoadLe32(file + 20);
            if (ByteLoadLe32(file + 16) == hash || count >= GC_DEVICE_ID_KEEP_COUNT) {
                memcpy(s_deviceId, file, sizeof(s_deviceId));
                memcpy(out, s_deviceId, sizeof(s_deviceId));
                return;
            }
        }
        Guid guid;
        if (OsCreateGuid(&guid)) {
            GcGuidToBytes(guid.data1, guid.data2, guid.data3, guid.data4, s_deviceId);
            memcpy(file, s_deviceId, sizeof(s_deviceId));
            ByteStoreLe32(file + 16, hash);
            ByteStoreLe32(file + 20, count + 1);
            GcConnFileWrite(GC_STREAM_DEVICE_ID, file, sizeof(file));
        } else {
            MemZero(s_deviceId, sizeof(s_deviceId));
        }
    }
    memcpy(out, s_deviceId, sizeof(s_deviceId));
}

void GcConnLoadLastAuthAddress(ExeAddr* out) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_lastGoodLoaded) {
        s_lastGoodLoaded = true;
        uint8_t file[GC_LAST_AUTH_FILE_BYTES] = {};
        if (GcConnFileRead(GC_STREAM_LAST_AUTH, file, sizeof(file)) == sizeof(file) &&
            TimeGetSeconds() - ByteLoadLe32(file + sizeof(ExeAddr)) <= GC_LAST_AUTH_MAX_AGE)
            memcpy(&s_lastGood, file, sizeof(ExeAddr));
    }
    *out = s_lastGood;
}

void GcConnSaveLastAuthAddress(const ExeAddr* address) {
    ExeAddr cached;
    GcConnLoadLastAuthAddress(&cached);
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!memcmp(&cached, address, sizeof(cached))) return;
    s_lastGood = *address;
    uint8_t file[GC_LAST_AUTH_FILE_BYTES] = {};
    memcpy(file, address, sizeof(ExeAddr));
    ByteStoreLe32(file + sizeof(ExeAddr), TimeGetSeconds());
    GcConnFileWrite(GC_STREAM_LAST_AUTH, file, sizeof(file));
}
