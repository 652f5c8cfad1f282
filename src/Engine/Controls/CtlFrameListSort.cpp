// Keeping a frame list sorted. The order is the frame tree's child order, so every step
// walks and moves children in place; there is no index beside it, and the handler is the
// only comparison.

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameListInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

namespace ICtlFrameList {

namespace {

enum : uint32_t { CTL_MOVE_AFTER = 0, CTL_MOVE_BEFORE = 1 };

uint32_t Next(uint32_t list, uint32_t item) { return FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, item); }
uint32_t Prev(uint32_t list, uint32_t item) { return FrameGetRelated(list, FRAME_RELATION_CHILD_PREV, item); }

// Up to `steps` children on from item, stopping at the end (0).
uint32_t Advance(uint32_t list, uint32_t item, uint32_t steps) {
    for (; item && steps; --steps) item = Next(list, item);
    return item;
}

}  // namespace

void CtlFrameListSortAll(const CtlFrameListState* state) {
    ASSERT_TEXT(state->m_sortHandler, "m_sortHandler");
    const uint32_t list = state->frameId;
    const CtlFrameListSortProc after = state->m_sortHandler;
    bool changed = false;
    // Bottom-up merge sort of runs of width 1, 2, 4, ...: a run's element moves before the
    // left run's current one only when it must come first, so equal items keep their order.
    uint32_t merges;
    uint32_t width = 1;
    do {
        merges = 0;
        for (uint32_t c = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); c;) {
            uint32_t d = Advance(list, c, width);
            const uint32_t e = Advance(list, d, width);
            while (c != d && d != e) {
                if (after(c, d)) {
                    const uint32_t nextD = Next(list, d);
                    FrameMoveChild(d, CTL_MOVE_BEFORE, c);
                    d = nextD;
                    changed = true;
                } else {
                    c = Next(list, c);
                }
            }
            c = e;
            ++merges;
        }
        width *= 2;
    } while (merges > 1);
    if (changed) FrameInvalidateLayout(list);
}

void CtlFrameListSortOne(const CtlFrameListState* state, uint32_t item) {
    ASSERT_TEXT(item, "itemFrameId");
    ASSERT_TEXT(state->m_sortHandler, "m_sortHandler");
    const uint32_t list = state->frameId;
    const CtlFrameListSortProc after = state->m_sortHandler;
    uint32_t n = Next(list, item);
    if (n && after(item, n)) {
        // Forward past every item it must follow.
        for (uint32_t m = Next(list, n); m && after(item, m); m = Next(list, m)) n = m;
        FrameMoveChild(item, CTL_MOVE_AFTER, n);
    } else {
        uint32_t p = Prev(list, item);
        if (!p || !after(p, item)) return;  // in place already
        for (uint32_t q = Prev(list, p); q && after(q, item); q = Prev(list, q)) p = q;
        FrameMoveChild(item, CTL_MOVE_BEFORE, p);
    }
    FrameInvalidateLayout(list);
}

void CtlFrameListSortNew(const CtlFrameListState* state, uint32_t item) {
    ASSERT_TEXT(item, "itemFrameId");
    const uint32_t list = state->frameId;
    const CtlFrameListSortProc after = state->m_sortHandler;
    // The two ends first: lists are mostly filled in order or in reverse order.
    const uint32_t first = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0);
    if (first && first != item && !after(item, first)) {
        FrameMoveChild(item, CTL_MOVE_BEFORE, first);
        FrameInvalidateLayout(list);
        return;
    }
    const uint32_t last = FrameGetRelated(list, FRAME_RELATION_CHILD_LAST, 0);
    if (last && last != item && !after(last, item)) {
        FrameMoveChild(item, CTL_MOVE_AFTER, last);
        FrameInvalidateLayout(list);
        return;
    }
    CtlFrameListSortOne(state, item);
}

}  // namespace ICtlFrameList
