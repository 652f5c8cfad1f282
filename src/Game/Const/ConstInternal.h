// What the constant module's files share: the generated tables, the bounds-checked row
// macro and the quicksort of the start-up indexes.
#pragma once

#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Game/Const/ConstTables.h"

// A pointer to row `id` of a table; an id out of range fails "index < arrsize(<table>)".
#define CONST_ROW(table, id)                \
    ([](uint32_t index) {                   \
        ASSERT(index < arrsize(table));     \
        return &(table)[index];             \
    }(id))

namespace IConst {

// Sorts an array of row pointers in place by `less`, as the start-up indexes are sorted:
// the middle element is swapped to the front as the pivot; a left cursor moves up over
// elements not greater than the pivot and a right cursor down over elements not less than
// it, swapping while they have not crossed; the pivot goes to the right cursor; the range
// left of it and the range from the left cursor on are pending (the elements between equal
// the pivot and stay), the larger on an explicit stack while the smaller goes on. Not
// stable: the order it leaves equal keys in is part of what the indexes give.
template <typename T, typename Less>
void QuickSort(const T** items, uint32_t count, Less less) {
    struct Range {
        uint32_t lo;
        uint32_t hi;  // inclusive
    };
    Range stack[64];  // the smaller part goes on first, so the depth stays below log2(count) + 1
    uint32_t depth = 0;
    if (count < 2) return;
    Range range = {0, count - 1};
    for (;;) {
        if (range.hi > range.lo) {
            uint32_t lo = range.lo;
            uint32_t hi = range.hi;
            uint32_t mid = lo + (hi - lo + 1) / 2;
            const T* swap = items[mid];
            items[mid] = items[lo];
            items[lo] = swap;
            const T* pivot = items[lo];
            uint32_t left = lo;
            uint32_t right = hi + 1;
            for (;;) {
                do ++left;
                while (left <= hi && !less(pivot, items[left]));
                do --right;
                while (right > lo && !less(items[right], pivot));
                if (right < left) break;
                swap = items[left];
                items[left] = items[right];
                items[right] = swap;
            }
            items[lo] = items[right];
            items[right] = pivot;
            // [lo, right - 1] and [left, hi] are pending.
            Range low = {lo, right ? right - 1 : 0};
            Range high = {left, hi};
            bool lowEmpty = right == lo;
            bool highEmpty = left > hi;
            if (lowEmpty && highEmpty) {
                range = {1, 0};
                continue;
            }
            if (lowEmpty) {
                range = high;
                continue;
            }
            if (highEmpty) {
                range = low;
                continue;
            }
            bool lowLarger = low.hi - low.lo >= high.hi - high.lo;
            ASSERT(depth < arrsize(stack));
            stack[depth++] = lowLarger ? low : high;
            range = lowLarger ? high : low;
            continue;
        }
        if (!depth) return;
        range = stack[--depth];
    }
}

}  // namespace IConst
