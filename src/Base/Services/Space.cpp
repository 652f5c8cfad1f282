#include "Base/Services/Space.h"

#include <mutex>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/PriQ.h"

namespace {

// One buffer the allocator knows, keyed by its address. It is in the free queue while it
// is given back and in the lookup table as long as it exists.
struct SpaceRecord : THashKeyVal<uintptr_t> {
    void* m_data = nullptr;
    uint32_t m_capacity = 0;
    CPriLink<PriQKeyMax> m_priority;  // keyed by the capacity: the largest free buffer on top
    CHashLink m_hashLink;
};

typedef Hash<SpaceRecord, THashKeyVal<uintptr_t>> SpaceTable;

class CSpaces {
public:
    CSpaces() : m_free(LINK_OFFSET(SpaceRecord, m_priority)), m_table(LINK_OFFSET(SpaceRecord, m_hashLink), 8) {}

    ~CSpaces() {
        std::lock_guard<std::mutex> lock(m_lock);
        for (SpaceRecord* record = m_table.Head(); record; record = m_table.Next(record))
            ASSERT_TEXT(record->m_priority.IsLinked(), "spaceReleased");
        while (SpaceRecord* record = m_table.Head()) Destroy(record);
    }

    void* Alloc(uint32_t bytes, bool zero) {
        ASSERT(bytes > 0);
        std::lock_guard<std::mutex> lock(m_lock);
        SpaceRecord* record = m_free.Root();
        if (record && bytes <= SPACE_KEEP_BYTES) {
            m_free.RemoveNode(record);
            if (record->m_capacity < bytes) Grow(record, bytes);
        } else {
            record = new SpaceRecord;
            record->m_data = MEM_ALLOC(bytes);
            record->m_capacity = bytes;
            record->SetValue((uintptr_t)record->m_data);
            m_table.Add(record);
        }
        if (zero) MemZero(record->m_data, bytes);
        return record->m_data;
    }

    void Free(void* buffer) {
        std::lock_guard<std::mutex> lock(m_lock);
        SpaceRecord* record = m_table.Find(THashKeyVal<uintptr_t>((uintptr_t)buffer));
        ASSERT_TEXT(record, "space");
        if (record->m_capacity > SPACE_KEEP_BYTES) {
            Destroy(record);
            return;
        }
        record->m_priority.m_priority = record->m_capacity;
        m_free.Insert(record);
    }

private:
    // A kept buffer too small for the request: grown where it lies when the heap can, else
    // replaced; either way it is filed again under its (possibly new) address.
    void Grow(SpaceRecord* record, uint32_t bytes) {
        m_table.Remove(record);
        ASSERT_TEXT(record->m_data, "Ptr() != NULL");
        if (!MemRealloc(record->m_data, bytes, MEM_FLAG_INPLACE, __FILE__, __LINE__)) {
            MemFree(record->m_data);
            record->m_data = MEM_ALLOC(bytes);
        }
        record->m_capacity = bytes;
        record->SetValue((uintptr_t)record->m_data);
        m_table.Add(record);
    }

    void Destroy(SpaceRecord* record) {
        m_table.Remove(record);
        MemFree(record->m_data);
        delete record;  // its queue link leaves the free queue
    }

    std::mutex m_lock;
    PriQ<SpaceRecord, PriQKeyMax> m_free;
    SpaceTable m_table;
};

// Built on first use, so callers never meet it unbuilt; torn down at exit.
CSpaces& SpaceGet() {
    static CSpaces s_spaces;
    return s_spaces;
}

}  // namespace

void* SpaceAlloc(uint32_t bytes, bool zero) { return SpaceGet().Alloc(bytes, zero); }

void SpaceFree(void* buffer) { SpaceGet().Free(buffer); }
