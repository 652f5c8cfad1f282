/*
 * Holds the shared table of sound names, matched without regard to letter case. Interning finds or
 * creates a record and adds a reference; releasing takes one away and deletes the record with the
 * last. Each record owns the string that its table key points into, so the two must appear and
 * vanish together.
 */
#include <atomic>
#include <string>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Sound/MapSound.h"

// Regions of every loaded map name the same few sounds over and over; each name is kept
// once, counted, and compared by pointer from then on.

namespace {

struct NameRec {
    std::u16string name;
    std::atomic<uint32_t> count{0};
};

struct HashI {
    size_t operator()(const char16_t* s) const { return StrHashI(s); }
};
struct EqualI {
    bool operator()(const char16_t* a, const char16_t* b) const { return !StrCmpI(a, b); }
};

std::unordered_map<const char16_t*, NameRec*, HashI, EqualI>& Table() {
    static std::unordered_map<const char16_t*, NameRec*, HashI, EqualI> s_table;
    return s_table;
}

void Release(const char16_t* name) {
    if (!name) return;
    auto found = Table().find(name);
    ASSERT_TEXT(found != Table().end(), "obj");
    NameRec* rec = found->second;
    const uint32_t prevCount = rec->count.fetch_sub(1);
    ASSERT_TEXT(prevCount, "prevCount");
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (prevCount > 1) return;
    // The key points into the record's string, so the entry must go before the record is deleted.
    Table().erase(found);
    delete rec;
}

}  // namespace

const char16_t* MapSoundIntern(const char16_t* name) {
    if (!name) return nullptr;
    auto found = Table().find(name);
    NameRec* rec = nullptr;
    if (found != Table().end()) {
        rec = found->second;
    } else {
        rec = new NameRec{};
        rec->name = name;
        // The key is the record's own copy, since the caller's string may not outlive the call.
        // The first spelling stays: interning "Wind" and then "WIND" returns the same pointer to
        // "Wind" with a count of 2.
        Table().emplace(rec->name.c_str(), rec);
    }
    rec->count.fetch_add(1);
    return rec->name.c_str();
}

void MapSoundReleasePair(const char16_t* first, const char16_t* second) {
    Release(first);
    Release(second);
}

uint32_t MapSoundInternedCount() { return (uint32_t)Table().size(); }
