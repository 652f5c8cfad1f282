// The id cache: a set of non-zero 32-bit ids in an open-addressing table whose slot count
// is a power of two kept at least half empty, for the id lists of chunk contents. No lock:
// one thread uses a set at a time.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct IdCache {
    uint32_t count = 0;     // ids held
    uint32_t mask = 0;      // slot count - 1
    Array<uint32_t> slots;  // 0 marks an empty slot
};

// Inserts one id; true when it was new. The table must have a free slot ("index != start").
bool IdCacheInsert(IdCache* cache, uint32_t id);
// Adds ids, growing the table to the smallest power of two at least twice the ids held
// when it would be two-thirds full. An id of 0 names nothing and is skipped.
void IdCacheAdd(IdCache* cache, uint32_t count, const uint32_t* ids);
bool IdCacheContains(const IdCache* cache, uint32_t id);
// On an empty set only: sizes the table for count ids and clears it.
void IdCacheReserve(IdCache* cache, uint32_t count);
// Empties the set; the table keeps its size.
void IdCacheClear(IdCache* cache);
