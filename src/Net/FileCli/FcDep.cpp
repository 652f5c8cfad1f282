// The dependency table: for each base id the file id of its current version and the base
// ids it depends on, downloaded as a file of little-endian words {u32 version 0, records
// {u32 file id, u32 base id, u32 dependency base ids..., u32 0}}.
#include "Base/Os/Win32/OsCritSect.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Net/FileCli/FileCliInternal.h"

namespace IFileCli {

namespace {

// The sort's output holds at most this many buckets: one table's worth.
constexpr uint32_t SORT_MAX_SLOTS = 65536;

struct LookupFileDepend : THashKeyVal<uint32_t> {  // keyed by base id
    CHashLink m_link;
    uint32_t m_fileId;
    uint32_t m_depCount;
    uint32_t m_depIndex;  // of its first dependency in s_depIds
};

struct FcDepTable {
    FcDepTable() : fileDeps(LINK_OFFSET(LookupFileDepend, m_link)) {
        lock.Init();
        PoolInit(&pool);
    }
    CCritSect lock;
    Hash<LookupFileDepend, THashKeyVal<uint32_t>> fileDeps;
    Array<uint32_t> depIds;
    Pool pool;
    bool loaded = false;
};

FcDepTable& Table() {
    static FcDepTable* table = new FcDepTable;  // never destroyed: timers may outlive statics
    return *table;
}

bool IsPositive(uint32_t id) { return id && !(id & FILE_ID_OLD); }

void FreeLocked(FcDepTable& t) {
    while (LookupFileDepend* rec = t.fileDeps.Head()) {
        t.fileDeps.Remove(rec);
        rec->~LookupFileDepend();
    }
    PoolDestroy(&t.pool, "LookupFileDepend");
    t.depIds.Free();
    t.loaded = false;
}

// Walks a table: calls record(fileId, baseId, deps, depCount) per record. Returns the parse
// error. Every id is range-checked here, so nothing later asserts on table contents.
template <typename Record>
uint32_t Walk(uint32_t bytes, const void* data, Record record) {
    if (bytes < 4 || !data) return 1;
    const uint8_t* p = (const uint8_t*)data;
    if (ByteLoadLe32(p)) return 2;
    if (bytes % 4) return 5;  // a record cut inside a word
    uint32_t words = bytes / 4;
    uint32_t at = 1;
    while (at < words) {
        uint32_t fileId = ByteLoadLe32(p + 4 * at);
        if (!IsPositive(fileId)) return 3;
        if (at + 1 >= words) return 5;
        uint32_t baseId = ByteLoadLe32(p + 4 * (at + 1));
        if (!IsPositive(baseId)) return 4;
        uint32_t first = at + 2;
        uint32_t end = first;
        while (end < words && ByteLoadLe32(p + 4 * end)) ++end;
        if (end >= words) return 5;
        uint32_t error = record(fileId, baseId, p + 4 * first, end - first);
        if (error) return error;
        at = end + 1;
    }
    return 0;
}

}  // namespace

FcDepSortSet::FcDepSortSet() : m_set(LINK_OFFSET(SortFileDepend, m_link)) {
    m_set.SetMaxSlotCount(SORT_MAX_SLOTS);
    PoolInit(&m_pool);
}

FcDepSortSet::~FcDepSortSet() {
    while (SortFileDepend* node = m_set.Head()) {
        m_set.Remove(node);
        node->~SortFileDepend();
    }
    PoolDestroy(&m_pool, "SortFileDepend");
}

void FcDepSortSet::Add(uint32_t fileId, uint32_t baseId) {
    if (Contains(baseId)) return;
    SortFileDepend* node = new (PoolAlloc(&m_pool, sizeof(SortFileDepend), "SortFileDepend")) SortFileDepend;
    node->SetValue(baseId);
    node->m_fileId = fileId;
    m_set.Add(node);
}

uint32_t FcDepParse(uint32_t bytes, const void* data) {
    FcDepTable& t = Table();
    t.lock.Enter();
    FreeLocked(t);
    uint32_t error = Walk(bytes, data, [&](uint32_t fileId, uint32_t baseId, const uint8_t* deps, uint32_t count) {
        // A base id listed twice would make the table ambiguous: the table is corrupt.
        if (t.fileDeps.Find(THashKeyVal<uint32_t>(baseId))) return 6u;
        LookupFileDepend* rec = new (PoolAlloc(&t.pool, sizeof(LookupFileDepend), "LookupFileDepend")) LookupFileDepend;
        rec->SetValue(baseId);
        rec->m_fileId = fileId;
        rec->m_depCount = count;
        rec->m_depIndex = t.depIds.Count();
        for (uint32_t i = 0; i < count; ++i) t.depIds.Add(ByteLoadLe32(deps + 4 * i));
        t.fileDeps.Add(rec);
        return 0u;
    });
    if (error) FreeLocked(t);
    else t.loaded = true;
    t.lock.Leave();
    return error;
}

bool FcDepParsePairs(uint32_t bytes, const void* data, Array<FcDepPair>* out) {
    return !Walk(bytes, data, [&](uint32_t fileId, uint32_t baseId, const uint8_t*, uint32_t) {
        out->Add(FcDepPair{fileId, baseId});
        return 0u;
    });
}

bool FcDepIsLoaded() {
    FcDepTable& t = Table();
    t.lock.Enter();
    bool loaded = t.loaded;
    t.lock.Leave();
    return loaded;
}

void FcDepFree() {
    FcDepTable& t = Table();
    t.lock.Enter();
    FreeLocked(t);
    t.lock.Leave();
}

void FcDepListAll(Array<FcDepPair>* out) {
    FcDepTable& t = Table();
    t.lock.Enter();
    for (LookupFileDepend* rec = t.fileDeps.Head(); rec; rec = t.fileDeps.Next(rec))
        out->Add(FcDepPair{rec->m_fileId, rec->GetValue()});
    t.lock.Leave();
}

void FcDepSort(const FcDepPair* pairs, uint32_t count, bool withDependencies, FcDepSortSet* out) {
    struct Work {
        LookupFileDepend* rec;
        bool expanded;
    };
    FcDepTable& t = Table();
    t.lock.Enter();
    Array<Work> stack;
    // Entries whose dependencies are being expanded: one met again closes a cycle, which a
    // downloaded table can hold; it is skipped so that the sort ends.
    FcDepSortSet expanding;
    for (uint32_t i = count; i-- > 0;) {
        LookupFileDepend* rec = t.fileDeps.Find(THashKeyVal<uint32_t>(pairs[i].baseId));
        if (rec) stack.Add(Work{rec, !withDependencies});
    }
    while (stack.Count()) {
        Work work = *stack.Top();
        stack.SetCount(stack.Count() - 1);
        LookupFileDepend* rec = work.rec;
        uint32_t baseId = rec->GetValue();
        if (!work.expanded && rec->m_depCount) {
            if (out->Contains(baseId) || expanding.Contains(baseId)) continue;
            expanding.Add(rec->m_fileId, baseId);
            stack.Add(Work{rec, true});
            for (uint32_t d = rec->m_depCount; d-- > 0;) {
                uint32_t depBaseId = t.depIds[rec->m_depIndex + d];
                LookupFileDepend* dep = t.fileDeps.Find(THashKeyVal<uint32_t>(depBaseId));
                if (!dep) {
                    LOG_ONCE_A(LOG_ERROR, "FcDep (%#x, %#x:%#x)", depBaseId, rec->m_fileId, baseId);
                    continue;
                }
                stack.Add(Work{dep, false});
            }
            continue;
        }
        out->Add(rec->m_fileId, baseId);
    }
    t.lock.Leave();
}

}  // namespace IFileCli
