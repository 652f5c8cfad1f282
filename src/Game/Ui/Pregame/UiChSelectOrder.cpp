#include <algorithm>

#include "Game/Pref/Pref.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/UiChSummary.h"

// The order of the select screen's list. The stored slot order is a user-editable
// preference: its bytes are checked against the list, never trusted as indexes.

namespace {

bool HasName(const UiChSelectEntry& e) { return e.record.name[0] != 0; }

// Names are the server's 20 units, not always terminated.
int CompareNames(const char16_t* a, const char16_t* b) {
    for (uint32_t i = 0; i < NET_CHARACTER_NAME_CHARS; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (!a[i]) return 0;
    }
    return 0;
}

}  // namespace

void UiChSelectSortByName(std::vector<UiChSelectEntry>* list, uint32_t slotCount) {
    std::stable_sort(list->begin(), list->end(), [](const UiChSelectEntry& a, const UiChSelectEntry& b) {
        return CompareNames(a.record.name, b.record.name) < 0;
    });
    while (list->size() < slotCount) list->push_back(UiChSelectEntry{-1, NetCharacterEntry{}});
}

bool UiChSelectApplyOrder(std::vector<UiChSelectEntry>* list, const std::vector<uint8_t>& stored) {
    const size_t count = list->size();
    std::vector<bool> taken(count, false);
    // An order that leaves a character out (a new account, a character made elsewhere) is
    // written back as well, so the stored order always covers the list.
    size_t named = 0;
    for (const UiChSelectEntry& e : *list) named += HasName(e);
    bool bad = stored.size() < named;
    const size_t n = std::min(stored.size(), count);
    for (size_t i = 0; i < n; ++i) {
        // Byte 0 would be position -1: like a byte past the list, it places nothing.
        const int32_t p = (int32_t)stored[i] - 1;
        if (p >= 0 && (size_t)p < count && !taken[p]) {
            (*list)[i].index = p;
            taken[p] = true;
        } else {
            bad = true;
        }
    }
    size_t next = 0;
    for (UiChSelectEntry& e : *list) {
        if (e.index >= 0) continue;
        while (next < count && taken[next]) ++next;
        if (next >= count) break;
        e.index = (int32_t)next;
        taken[next] = true;
    }
    return bad;
}

std::vector<uint8_t> UiChSelectOrderBytes(const std::vector<UiChSelectEntry>& list) {
    std::vector<uint8_t> bytes;
    for (const UiChSelectEntry& e : list) {
        if (!HasName(e)) break;
        // Positions come from UiChSelectApplyOrder and stay inside the list.
        bytes.push_back((uint8_t)(e.index + 1));
    }
    return bytes;
}

std::vector<uint8_t> UiChSelectOrderRead(const char16_t* stored) {
    std::vector<uint8_t> bytes;
    if (!stored) return bytes;
    for (uint32_t i = 0; i + 1 < PREF_STRING_CHARS; ++i) {
        const uint8_t lo = (uint8_t)(stored[i] & 0xFF), hi = (uint8_t)(stored[i] >> 8);
        if (!lo) break;
        bytes.push_back(lo);
        if (!hi) break;
        bytes.push_back(hi);
    }
    return bytes;
}

std::vector<char16_t> UiChSelectOrderPack(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> padded(bytes);
    padded.resize((bytes.size() + 2 + 1) & ~size_t(1), 0);
    std::vector<char16_t> units(padded.size() / 2);
    for (size_t i = 0; i < units.size(); ++i) units[i] = (char16_t)(padded[2 * i] | (padded[2 * i + 1] << 8));
    return units;
}

bool UiChSelectIsLater(const UiChSelectEntry& a, const UiChSelectEntry& b) {
    if (!HasName(a)) return HasName(b);
    if (!HasName(b)) return false;
    UiChSummary sa, sb;
    uint32_t outdatedA = 0, outdatedB = 0;
    const bool okA = sa.Decode(std::min(a.record.summaryBytes, NET_CHARACTER_SUMMARY_MAX), a.record.summary, &outdatedA);
    if (!okA || outdatedA) return true;
    const bool okB = sb.Decode(std::min(b.record.summaryBytes, NET_CHARACTER_SUMMARY_MAX), b.record.summary, &outdatedB);
    // An undecodable or outdated summary goes last on either side, so the comparison stays
    // a strict order for the sort.
    if (!okB || outdatedB) return false;
    if (!sa.pvp == !sb.pvp) return CompareNames(a.record.name, b.record.name) > 0;
    return !sa.pvp;
}
