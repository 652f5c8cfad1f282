/*
 * Chooses the match that automatic observing goes to next, working on keys alone. An update drops
 * the keys that left the visible list and adds new ones as candidates; a pick moves a candidate
 * over to the watched list, or steps a cursor down through that list once no candidate can be
 * used. Both share the lists and the cursor, so an update has to shift the cursor when it erases
 * below it. Excluded keys stay in their lists and are merely passed over.
 */
#include "Game/Ui/Game/Observe/ObAutoPicker.h"

#include <algorithm>
#include <cstddef>

#include "Base/Rtl/Rand.h"

namespace {

bool Contains(const std::vector<uint32_t>& keys, uint32_t key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool IsExcluded(const ObAutoPicker* picker, uint32_t key) {
    return std::binary_search(picker->excluded.begin(), picker->excluded.end(), key);
}

// Every element may land anywhere: element n - 1 - i swaps with a random one.
void Shuffle(std::vector<uint32_t>* keys) {
    const size_t n = keys->size();
    for (size_t i = 0; i < n; ++i) std::swap((*keys)[n - 1 - i], (*keys)[RandUnsigned() % n]);
}

}  // namespace

ObAutoPicker* ObAutoPickerGet() {
    static ObAutoPicker s_picker;
    return &s_picker;
}

void ObAutoPickerSetExcluded(ObAutoPicker* picker, const uint32_t* keys, uint32_t count) {
    picker->excluded.assign(keys, keys + count);
    std::sort(picker->excluded.begin(), picker->excluded.end());
}

void ObAutoPickerUpdate(ObAutoPicker* picker, const uint32_t* visible, uint32_t count) {
    const std::vector<uint32_t> keys(visible, visible + count);
    std::vector<uint32_t>& candidates = picker->candidates;
    for (size_t i = 0; i < candidates.size();) {
        if (Contains(keys, candidates[i])) {
            ++i;
        } else {
            // The last element fills the gap, so i stays put to test it; the order is free because
            // of the shuffle below.
            candidates[i] = candidates.back();
            candidates.pop_back();
        }
    }
    std::vector<uint32_t>& watched = picker->watched;
    for (size_t i = 0; i < watched.size();) {
        if (Contains(keys, watched[i])) {
            ++i;
            continue;
        }
        watched.erase(watched.begin() + (std::ptrdiff_t)i);
        // Keeps the cursor on the same key: with the cursor at 3, erasing index 1 moves it to 2.
        if (i < picker->cursor) --picker->cursor;
    }
    for (uint32_t key : keys)
        if (!Contains(candidates, key) && !Contains(watched, key)) candidates.push_back(key);
    Shuffle(&candidates);
}

uint32_t ObAutoPickerPick(ObAutoPicker* picker) {
    std::vector<uint32_t>& candidates = picker->candidates;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const uint32_t key = candidates[i];
        if (IsExcluded(picker, key)) continue;
        candidates[i] = candidates.back();
        candidates.pop_back();
        picker->watched.push_back(key);
        picker->lastPick = key;
        return key;
    }
    std::vector<uint32_t>& watched = picker->watched;
    const uint32_t n = (uint32_t)watched.size();
    if (n == 0) return 0;
    // The cursor may sit past the end after games left the list.
    if (picker->cursor > n) picker->cursor = n;
    // With 3 keys and the cursor at 2, indices 1 and 0 are still ahead, so no wrap is allowed;
    // from 1, index 0 is tried and then a reshuffled pass starts at 2.
    bool reshuffle = !(n == 1 || picker->cursor >= n - 1);
    for (;;) {
        if (picker->cursor > 0) {
            --picker->cursor;
        } else if (reshuffle) {
            picker->cursor = n - 1;
            Shuffle(&watched);
            reshuffle = false;
        }
        const uint32_t key = watched[picker->cursor];
        if (key != picker->lastPick && !IsExcluded(picker, key)) {
            picker->lastPick = key;
            return key;
        }
        if (picker->cursor == 0 && !reshuffle) return 0;
    }
}
