// The proximity pass's sort: every frame over every registered shadow, so it works in
// place with a fixed stack rather than allocating or recursing.
#include <cstdint>
#include <utility>

#include "Game/AgentView/AvShadowInternal.h"

namespace {

constexpr uint32_t INSERTION_RUN = 12;  // shorter runs are sorted by insertion
constexpr uint32_t STACK_DEPTH = 64;    // the smaller half is sorted first: log2 of any count

void InsertionSort(IAvShadow::Shadow** a, int64_t lo, int64_t hi) {
    for (int64_t i = lo + 1; i <= hi; ++i) {
        IAvShadow::Shadow* item = a[i];
        int64_t j = i - 1;
        for (; j >= lo && a[j]->key > item->key; --j) a[j + 1] = a[j];
        a[j + 1] = item;
    }
}

}  // namespace

void IAvShadow::SortByKey(Shadow** a, uint32_t count) {
    if (count < 2) return;
    int64_t stack[STACK_DEPTH][2];
    uint32_t top = 0;
    stack[top][0] = 0;
    stack[top][1] = (int64_t)count - 1;
    ++top;
    while (top) {
        --top;
        int64_t lo = stack[top][0], hi = stack[top][1];
        while (hi - lo >= (int64_t)INSERTION_RUN) {
            const float pivot = a[lo + (hi - lo) / 2]->key;
            int64_t i = lo, j = hi;
            while (i <= j) {
                while (a[i]->key < pivot) ++i;
                while (a[j]->key > pivot) --j;
                if (i <= j) std::swap(a[i++], a[j--]);
            }
            // Push the larger side and go on with the smaller, so the stack stays shallow.
            if (j - lo < hi - i) {
                if (i < hi) {
                    stack[top][0] = i;
                    stack[top][1] = hi;
                    ++top;
                }
                hi = j;
            } else {
                if (lo < j) {
                    stack[top][0] = lo;
                    stack[top][1] = j;
                    ++top;
                }
                lo = i;
            }
        }
        InsertionSort(a, lo, hi);
    }
}
