// Id managers: small integer ids for records that are named by number (UI frames, graphics
// objects). An id is an index into an array of pointers; freed ids are reused, the one
// freed last first. Id 0 is never handed out: it stays null and reads as "none".
// No lock: the owner serialises its use.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"

template <typename T>
class IdMgr {
public:
    IdMgr() { m_refArray.Add(nullptr); }

    // The last freed id when there is one, else the next index.
    uint32_t Add(T* object) {
        ASSERT(object);
        if (m_freeIds.Count()) {
            uint32_t id = *m_freeIds.Top();
            m_freeIds.SetCount(m_freeIds.Count() - 1);
            m_refArray[id] = object;
            return id;
        }
        return m_refArray.Add(object);
    }
    // The id must be in use; it is kept for reuse.
    void Free(uint32_t index) {
        ASSERT(index < m_refArray.Count());
        ASSERT(m_refArray[index]);
        m_refArray[index] = nullptr;
        m_freeIds.Add(index);
    }
    // The object of an id in use; id 0 gives null.
    T* Get(uint32_t index) const {
        ASSERT(index < m_refArray.Count());
        ASSERT(!index || m_refArray[index]);
        return m_refArray[index];
    }
    // Never fatal.
    bool IsValid(uint32_t index) const { return index < m_refArray.Count() && m_refArray[index]; }

    Array<T*> m_refArray;       // null where an id is free
    Array<uint32_t> m_freeIds;  // a stack
};
