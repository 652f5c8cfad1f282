/*
 * Turns a stance and an animation code into a sequence of a model, and shares the lookup data
 * among all views whose models come from the same file. The first request for a file builds a
 * record of its sequence runs, and later requests find that record by file name. Each stance and
 * code pair is resolved on first use and then remembered in the record. A record no caller holds
 * stays cached until it expires, checked whenever another is fetched or released. At shutdown
 * every fetched record must already be released.
 */
#include "Game/AgentView/AvCharAnim.h"

#include <algorithm>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"

namespace {

constexpr uint32_t FILE_NAME_CHARS = 260;
// Idle variations; a model's id qualifies only when its last letter is the fidget letter.
constexpr uint32_t FIDGET_IDS[] = {0x3036F616, 0x313AC9D1, 0x358F8A7B, 0x48A1B171, 0x5E4178FF, 0xBEC590C6};
constexpr uint32_t FIDGET_LETTER = 4;

// Stance orders: the stance itself first, then those that stand in for it.
constexpr uint8_t STANCE_ORDER[CHAR_ANIM_STANCES][8] = {
    {0, 1, 9, 5, 3, 4, 8, 7}, {1, 9, 5, 0, 3, 4, 8, 7}, {2, 1, 9, 5, 0, 3, 4, 7},  {3, 4, 2, 1, 9, 0, 8, 7},
    {4, 1, 2, 9, 0, 3, 8, 7}, {5, 1, 7, 8, 0, 4, 3, 9}, {6, 3, 4, 0, 1, 8, 7, 9},  {7, 1, 2, 8, 9, 0, 4, 3},
    {8, 7, 1, 2, 9, 0, 3, 4}, {9, 1, 2, 5, 0, 3, 8, 4}, {10, 3, 8, 2, 1, 0, 7, 9}, {11, 5, 1, 8, 2, 7, 3, 9},
};

// The table holds one reference to each record, callers hold the rest. A record is on the idle
// list only while the table's reference is the last. It is a multimap because different file names
// can share a hash.
struct AnimCache {
    AnimCache() : idle(LINK_OFFSET(AvCharAnim, idleLink)) {}

    std::unordered_multimap<uint32_t, AvCharAnim*> table;
    List<AvCharAnim> idle;
    uint32_t lastScan = 0;
};

AnimCache s_cache;

bool IsFidget(uint32_t id) {
    // The remainder test spares most ids the list search: 0x3036F616 less 0x30000000 is 3601942,
    // which leaves 4 modulo 23.
    if ((id - 0x30000000u) % 23 != FIDGET_LETTER) return false;
    return std::find(std::begin(FIDGET_IDS), std::end(FIDGET_IDS), id) != std::end(FIDGET_IDS);
}

void Destroy(AvCharAnim* anim) {
    // Other records may share the hash, so the entry is matched by pointer before it is erased.
    auto range = s_cache.table.equal_range(anim->hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == anim) {
            s_cache.table.erase(it);
            break;
        }
    }
    MemFree(anim->fileName);
    delete anim;
}

void DropReference(AvCharAnim* anim) {
    if (--anim->refCount == 0) Destroy(anim);
}

void ExpiryScan() {
    if (s_cache.idle.IsEmpty()) return;
    uint32_t now = TimeGetMs();
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps.
    if (now - s_cache.lastScan < AV_ANIM_SCAN_MS) return;
    s_cache.lastScan = now;
    for (AvCharAnim* anim = s_cache.idle.Head(); anim;) {
        // Read first, because dropping the last reference deletes the record.
        AvCharAnim* next = s_cache.idle.Next(anim);
        if (now - anim->releaseTime > AV_ANIM_EXPIRY_MS) {
            anim->idleLink.Unlink();
            DropReference(anim);
        }
        anim = next;
    }
}

AvCharAnim* Build(HModel model, const char16_t* fileName, uint32_t hash, bool withFidgets) {
    AvCharAnim* anim = new AvCharAnim;
    anim->fileName = StrDup(fileName);
    anim->hash = hash;
    ModelGetActionPointIds(model, &anim->points);
    // AvCharAnimHasPoint searches these by bisection and needs them sorted.
    std::sort(anim->points.Ptr(), anim->points.Term());
    Array<uint32_t> ids;
    ModelGetSequenceIds(model, &ids);
    // The zero record takes position 0, so FindRun can return 0 for an absent id.
    anim->m_dataArray.Add({0, 0, 0});
    // Neighbouring equal ids form one run of variants: ids 5, 5, 9 give {5, 0, 2} and {9, 2, 1}.
    // The order is kept as delivered, and FindRun needs it ascending.
    for (uint32_t i = 0; i < ids.Count();) {
        uint32_t run = 1;
        while (i + run < ids.Count() && ids[i + run] == ids[i]) ++run;
        if (anim->m_dataArray.Count() > AV_ANIM_MAX_RUNS) {
            LogMsg(2, u"Model %s has more than %u sequence runs; the rest are ignored", fileName, AV_ANIM_MAX_RUNS);
            break;
        }
        anim->m_dataArray.Add({ids[i], i, run});
        if (withFidgets && IsFidget(ids[i])) anim->fidgets.Add(ids[i]);
        i += run;
    }
    return anim;
}

// The data-array position of the id, 0 when absent (position 0 is the zero record).
uint32_t FindRun(const AvCharAnim* anim, uint32_t id) {
    const Array<AvCharAnimRun>& data = anim->m_dataArray;
    uint32_t lo = 1, hi = data.Count();
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (data[mid].id < id) lo = mid + 1;
        else hi = mid;
    }
    return lo < data.Count() && data[lo].id == id ? lo : 0;
}

// Tries idA with all its fallbacks before idB. Within one id the stance's own order goes first,
// then the stances it leaves out, in ascending number: stance 0 tries 0, 1, 9, 5, 3, 4, 8, 7, then
// 2, 6 and so on.
uint16_t Resolve(const AvCharAnim* anim, uint32_t stance, uint32_t code) {
    const AvCharAnimRow& row = g_avCharAnimTable[code];
    const uint32_t bases[2] = {row.idA, row.idB};
    for (uint32_t base : bases) {
        if (base == AV_SEQ_NONE) continue;
        for (uint32_t attempt = 0; attempt <= SEQ_FALLBACKS; ++attempt) {
            uint32_t id = AvSeqGetFallback(base, attempt);
            if (id == AV_SEQ_NONE) continue;
            // A row with ownStance bit 1 accepts the unreplaced id in the exact stance only; its
            // fallback ids may borrow from other stances.
            uint32_t n = (attempt == 0 && (row.ownStance & 1)) ? 1 : 8;
            bool tried[CHAR_ANIM_STANCES] = {};
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t h = STANCE_ORDER[stance][k];
                tried[h] = true;
                if (uint32_t pos = FindRun(anim, AvSeqAppendLetter(id, AvSeqStanceLetter(h)))) return (uint16_t)pos;
            }
            if (n == 1) continue;
            for (uint32_t h = 0; h < CHAR_ANIM_STANCES; ++h) {
                if (tried[h]) continue;
                if (uint32_t pos = FindRun(anim, AvSeqAppendLetter(id, AvSeqStanceLetter(h)))) return (uint16_t)pos;
            }
        }
    }
    return AV_ANIM_NO_SEQUENCE;
}

}  // namespace

// withFidgets counts only when the record is built; a cached one keeps the fidget list it has.
AvCharAnim* AvCharAnimGet(HModel model, bool withFidgets) {
    ExpiryScan();
    char16_t fileName[FILE_NAME_CHARS] = {};
    ModelGetFileName(model, FILE_NAME_CHARS, fileName);
    uint32_t hash = StrHashI(fileName);
    auto range = s_cache.table.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        AvCharAnim* anim = it->second;
        if (StrCmpI(anim->fileName, fileName)) continue;
        // Off the idle list, or the expiry scan would drop a record in use.
        anim->idleLink.Unlink();
        ++anim->refCount;
        return anim;
    }
    AvCharAnim* anim = Build(model, fileName, hash, withFidgets);
    s_cache.table.emplace(hash, anim);
    // One reference for the table, one for the caller.
    anim->refCount = 2;
    return anim;
}

void AvCharAnimRelease(AvCharAnim* anim) {
    ExpiryScan();
    // With one release per fetch the table's reference remains, so the count can still be read
    // afterwards.
    DropReference(anim);
    if (anim->refCount == 1) {
        s_cache.idle.Link(anim, LIST_LINK_BEFORE, nullptr);
        anim->releaseTime = TimeGetMs();
    }
}

void AvCharAnimGetSequence(AvCharAnim* anim, uint32_t stance, uint32_t code, uint32_t* sequenceId,
                           uint32_t* sequenceIndex) {
    uint32_t index = stance + CHAR_ANIM_STANCES * code;
    ASSERT_TEXT(stance < CHAR_ANIM_STANCES && code < CHAR_ANIMATIONS, "index < m_count");
    uint16_t& entry = anim->stanceTable[index];
    // A failed search is stored too, so a missing animation is searched for only once.
    if (entry == AV_ANIM_UNRESOLVED) entry = Resolve(anim, stance, code);
    if (entry == AV_ANIM_NO_SEQUENCE) {
        *sequenceId = AV_SEQ_NONE;
        *sequenceIndex = 0;
        return;
    }
    // The run is remembered but the variant is drawn on each call: first 4 and count 3 give index
    // 4, 5 or 6.
    const AvCharAnimRun& run = anim->m_dataArray[entry];
    *sequenceId = run.id;
    *sequenceIndex = run.count >= 2 ? run.first + RandUnsigned() % run.count : run.first;
}

// Takes the run's first variant, never a random one. Index 0 is also the model's first sequence,
// so only a zero outId tells that nothing was found.
uint32_t AvCharAnimFindSequence(AvCharAnim* anim, uint32_t stance, uint32_t baseId, uint32_t* outId) {
    ASSERT_TEXT(stance < CHAR_ANIM_STANCES, "index < m_count");
    const char letters[4] = {AvSeqStanceLetter(STANCE_ORDER[stance][0]), AvSeqStanceLetter(STANCE_ORDER[stance][1]),
                             AvSeqStanceLetter(STANCE_ORDER[stance][2]), 'u'};
    if (outId) *outId = 0;
    for (char letter : letters) {
        uint32_t pos = FindRun(anim, AvSeqAppendLetter(baseId, letter));
        if (!pos) continue;
        if (outId) *outId = anim->m_dataArray[pos].id;
        return anim->m_dataArray[pos].first;
    }
    return 0;
}

// A bit held by both codes is in both masks, so it survives only if the caller clears before
// setting.
void AvCharAnimGetStateBits(uint32_t oldCode, uint32_t newCode, uint32_t* set, uint32_t* clear) {
    ASSERT_TEXT(newCode < CHAR_ANIMATIONS, "index < m_count");
    const AvCharAnimRow& row = g_avCharAnimTable[newCode];
    *set = row.heldBits | row.entryBits;
    *clear = (row.keep & 0x20) ? 0 : 0x20;
    if (oldCode != CHAR_ANIM_CODE_NONE) {
        ASSERT_TEXT(oldCode < CHAR_ANIMATIONS, "index < m_count");
        *clear |= g_avCharAnimTable[oldCode].heldBits;
    }
}

uint32_t AvCharAnimRandomFidget(AvCharAnim* anim) {
    // Also keeps the modulo below from dividing by zero.
    if (!anim->fidgets.Count()) return AV_SEQ_NONE;
    return anim->fidgets[RandUnsigned() % anim->fidgets.Count()];
}

bool AvCharAnimHasPoint(AvCharAnim* anim, uint32_t pointId) {
    return std::binary_search(anim->points.Ptr(), anim->points.Term(), pointId);
}

void AvCharAnimShutdown() {
    // Destroy erases the entry, so the first one is fetched anew each round.
    while (!s_cache.table.empty()) {
        AvCharAnim* anim = s_cache.table.begin()->second;
        ASSERT_TEXT(anim->refCount == 1, "ptr->GetRefCount() == 1");
        anim->idleLink.Unlink();
        DropReference(anim);
    }
}

uint32_t AvCharAnimCacheCount() { return (uint32_t)s_cache.table.size(); }
