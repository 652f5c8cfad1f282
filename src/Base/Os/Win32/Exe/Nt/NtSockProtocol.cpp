// The protocol table: an accepted socket without a procedure is claimed by the entry its
// first bytes name, or closed when they name none. The first bytes come from the peer, so
// every field is read only after the bytes held are known to cover it. The table is read
// under the reader side of one CLock; only the tests write it.
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Os/Win32/Exe/Nt/NtSockInternal.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Hash.h"

constexpr uint32_t CONNHASH_FLAGS_IGNORE = 1;       // every entry carries it
constexpr uint32_t CONNHASH_FLAGS_EXACT_WORD1 = 2;  // word 1 must match too
constexpr uint32_t NT_SOCK_LONG_HEADER_BYTES = 12;  // {0, protocol, u16 size, u32 word 1, u32 word 2}

class CConnHashKey {
public:
    uint32_t GetHash() const { return m_protocol ^ m_word2; }
    // Called on an entry with the key looked up.
    bool operator==(const CConnHashKey& key) const {
        return m_protocol == key.m_protocol && m_word2 == key.m_word2 &&
               (!(m_flags & CONNHASH_FLAGS_EXACT_WORD1) || m_word1 == key.m_word1);
    }

    uint32_t m_protocol = 0;
    uint32_t m_word1 = 0;
    uint32_t m_word2 = 0;
    uint32_t m_flags = 0;
};

struct ConnHashEntry : CConnHashKey {
    CHashLink hashLink;
    SockNotifyProc proc;
};

static CLock s_protocolLock;
static Hash<ConnHashEntry, CConnHashKey> s_protocols(LINK_OFFSET(ConnHashEntry, hashLink));

uint32_t NtSockProtocolDispatch(ExeSock* sock) {
    const uint8_t* data = sock->buffer;
    uint32_t held = sock->held;
    CConnHashKey key;
    uint32_t header = 0;
    if (held && data[0]) {
        key.m_protocol = data[0];
        header = 1;
    } else if (held >= NT_SOCK_LONG_HEADER_BYTES) {
        uint32_t size = ByteLoadLe16(data + 2);
        if (size >= NT_SOCK_LONG_HEADER_BYTES && size <= held) {
            key.m_protocol = data[1];
            key.m_word1 = ByteLoadLe32(data + 4);
            key.m_word2 = ByteLoadLe32(data + 8);
            header = size;
        }
    }
    SockNotifyProc proc = nullptr;
    if (header) {
        s_protocolLock.EnterRead();
        if (ConnHashEntry* entry = s_protocols.Find(key)) proc = entry->proc;
        s_protocolLock.LeaveRead();
    }
    if (!proc) {
        IExe::PerfCounterAdd(IOPERF_SOCK_NO_PROTOCOL, 1);
        return 0;
    }

    NtSockAcceptForget(sock);
    sock->lock.Enter();
    sock->protocol = key.m_protocol;
    sock->notifyProc = reinterpret_cast<void (*)()>(proc);
    sock->lock.Leave();
    SockAcceptRecord record{};
    record.peerAddr = sock->peerAddr;
    record.port = sock->listen;
    record.data = data + header;
    record.bytes = held - header;
    if (!proc(sock, SOCK_NOTIFY_ACCEPTED, &record, &sock->userValue)) return 0;
    // A count beyond what was given makes the read fail as any over-consumption does.
    uint32_t consumed = record.bytesConsumed <= record.bytes ? header + record.bytesConsumed : held + 1;
    uint32_t goOn = 1;
    if (consumed < held) {
        sock->readRecord = SockReadRecord{0, 0, data + consumed, held - consumed, 0};
        goOn = proc(sock, SOCK_NOTIFY_READ, &sock->readRecord, &sock->userValue);
        uint32_t more = sock->readRecord.bytesConsumed;
        consumed = more <= held - consumed ? consumed + more : held + 1;
    }
    sock->readRecord.bytesConsumed = consumed;
    return goOn;
}

void NtSockProtocolCheckEmpty() {
    s_protocolLock.EnterRead();
    bool empty = !s_protocols.Head();
    s_protocolLock.LeaveRead();
    ASSERT_TEXT(empty, "NotifyProc");
}

void ExeTestSockAddProtocol(uint8_t protocol, uint32_t word1, uint32_t word2, bool exactWord1,
                            SockNotifyProc notifyProc) {
    ConnHashEntry* entry = new ConnHashEntry;
    entry->m_protocol = protocol;
    entry->m_word1 = word1;
    entry->m_word2 = word2;
    entry->m_flags = CONNHASH_FLAGS_IGNORE | (exactWord1 ? CONNHASH_FLAGS_EXACT_WORD1 : 0);
    entry->proc = notifyProc;
    s_protocolLock.EnterWrite();
    s_protocols.Add(entry);
    s_protocolLock.LeaveWrite();
}

void ExeTestSockRemoveProtocols() {
    s_protocolLock.EnterWrite();
    while (ConnHashEntry* entry = s_protocols.Head()) delete entry;  // leaves the table as it dies
    s_protocolLock.LeaveWrite();
}
