/*
 * Keeps a set of ids by linear probing from the id's low bits. IdCacheAdd either inserts into the
 * present table or gathers every id and rebuilds a larger one. Ids are never removed singly, so
 * the first empty slot on a probe proves an id absent.
 */
#include "Base/Services/IdCache.h"

#include "Base/Rtl/Err.h"

namespace {

// The smallest power of two at least twice `ids`, and at least 1.
uint32_t IdCacheSlotsFor(uint64_t ids) {
    uint64_t slots = 1;
    while (slots < ids * 2) slots <<= 1;
    ASSERT(slots <= 0x80000000u);
    return (uint32_t)slots;
}

void IdCacheResize(IdCache* cache, uint32_t slotCount) {
    cache->slots.SetCountExact(slotCount);
    MemZero(cache->slots.Ptr(), (size_t)slotCount * sizeof(uint32_t));
    cache->mask = slotCount - 1;
    cache->count = 0;
}

}  // namespace

// Leaves count to the caller. An id of 0 would match an empty slot and be reported as held.
bool IdCacheInsert(IdCache* cache, uint32_t id) {
    // A table never sized has no free slot either.
    ASSERT_TEXT(cache->slots.Count(), "index != start");
    uint32_t* slots = cache->slots.Ptr();
    uint32_t start = id & cache->mask;
    uint32_t index = start;
    for (;;) {
        if (slots[index] == id) return false;
        if (!slots[index]) {
            slots[index] = id;
            return true;
        }
        // With 8 slots, ids 3 and 11 both start at slot 3, so the second lands in slot 4.
        index = (index + 1) & cache->mask;
        ASSERT(index != start);
    }
}

void IdCacheAdd(IdCache* cache, uint32_t count, const uint32_t* ids) {
    uint64_t total = (uint64_t)cache->count + count;
    // Zeros and duplicates count here too. With 8 slots a total of 5 stays (15 < 16) and 6
    // rebuilds.
    if (cache->slots.Count() && total * 3 < (uint64_t)cache->slots.Count() * 2) {
        for (uint32_t i = 0; i < count; ++i)
            if (ids[i] && IdCacheInsert(cache, ids[i])) ++cache->count;
        return;
    }
    // The held ids are copied out first because IdCacheResize clears the table.
    Array<uint32_t> all;
    all.Reserve((uint32_t)total);
    for (uint32_t i = 0; i < cache->slots.Count(); ++i)
        if (cache->slots[i]) all.Add(cache->slots[i]);
    for (uint32_t i = 0; i < count; ++i)
        if (ids[i]) all.Add(ids[i]);
    IdCacheResize(cache, IdCacheSlotsFor(all.Count()));
    for (uint32_t i = 0; i < all.Count(); ++i)
        if (IdCacheInsert(cache, all[i])) ++cache->count;
}

bool IdCacheContains(const IdCache* cache, uint32_t id) {
    // A count of 0 also covers a table never sized.
    if (!cache->count || !id) return false;
    const uint32_t* slots = cache->slots.Ptr();
    uint32_t start = id & cache->mask;
    uint32_t index = start;
    do {
        if (slots[index] == id) return true;
        if (!slots[index]) return false;
        index = (index + 1) & cache->mask;
    } while (index != start);
    return false;
}

void IdCacheReserve(IdCache* cache, uint32_t count) {
    // Resizing would drop the ids held.
    if (cache->count) return;
    IdCacheResize(cache, IdCacheSlotsFor(count));
}

void IdCacheClear(IdCache* cache) {
    cache->count = 0;
    if (cache->slots.Count()) MemZero(cache->slots.Ptr(), cache->slots.Bytes());
}
