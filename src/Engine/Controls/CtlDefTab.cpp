// The Tab walk over the frame tree, and enabling a dialog's contents as a whole.

#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"

namespace {

bool CtlDefIsOffered(uint32_t frameId) {
    return FrameHasClass(frameId, CtlDefProc) && FrameIsEnabledInTree(frameId) && FrameIsVisible(frameId);
}

// Offers frame to the callback; true when the walk ends.
bool CtlDefOffer(uint32_t frameId, CtlDefWalkProc callback, void* userData, uint32_t* result) {
    if (!CtlDefIsOffered(frameId)) return false;
    uint32_t answer = callback(frameId, userData);
    if (!answer) return false;
    *result = answer;
    return true;
}

// The children of frameId in walk order. Taken before any callback runs: a callback may
// move the focus, and the focus handlers may create or destroy frames.
std::vector<uint32_t> CtlDefChildren(uint32_t frameId, uint32_t firstRelation, uint32_t nextRelation) {
    std::vector<uint32_t> children;
    for (uint32_t c = FrameGetRelated(frameId, firstRelation, 0); c; c = FrameGetRelated(frameId, nextRelation, c))
        children.push_back(c);
    return children;
}

bool CtlDefWalkChildren(uint32_t frameId, uint32_t stop, uint32_t firstRelation, uint32_t nextRelation,
                        CtlDefWalkProc callback, void* userData, uint32_t* result) {
    for (uint32_t child : CtlDefChildren(frameId, firstRelation, nextRelation)) {
        if (!FrameIsValid(child)) continue;
        if (CtlDefWalkSubtree(child, stop, firstRelation, nextRelation, callback, userData, result)) return true;
    }
    return false;
}

}  // namespace

uint32_t CtlDefWalkSubtree(uint32_t frameId, uint32_t stop, uint32_t firstRelation, uint32_t nextRelation,
                           CtlDefWalkProc callback, void* userData, uint32_t* result) {
    ASSERT_TEXT(frameId, "frameId");
    uint32_t ignored = 0;
    if (!result) result = &ignored;
    if (frameId == stop) return 1;
    if (CtlDefWalkChildren(frameId, stop, firstRelation, nextRelation, callback, userData, result)) return 1;
    return FrameIsValid(frameId) && CtlDefOffer(frameId, callback, userData, result) ? 1 : 0;
}

uint32_t CtlDefWalkTabOrder(uint32_t start, uint32_t flags, CtlDefWalkProc callback, void* userData) {
    ASSERT_TEXT(start, "frameId");
    bool backward = flags & CTL_WALK_BACKWARD;
    uint32_t first = backward ? FRAME_RELATION_CHILD_LAST : FRAME_RELATION_CHILD_FIRST;
    uint32_t next = backward ? FRAME_RELATION_CHILD_PREV : FRAME_RELATION_CHILD_NEXT;
    uint32_t result = 0;
    if (!(flags & CTL_WALK_SKIP_START) && CtlDefWalkSubtree(start, 0, first, next, callback, userData, &result))
        return result;
    // Each step is looked up afresh from the live tree: a callback that declined may still
    // have changed it.
    for (uint32_t cur = start; FrameIsValid(cur);) {
        uint32_t parent = FrameGetParent(cur);
        if (!parent) return 0;
        uint32_t sib = FrameGetRelated(parent, next, cur);
        if (!sib) {
            if (!FrameHasClass(parent, CtlDefDlgProc)) {
                cur = parent;  // out of a plain container, on to its next sibling
                continue;
            }
            sib = FrameGetRelated(parent, first, 0);
            ASSERT_TEXT(sib, "frameId");
        }
        if (sib == start) return 0;  // round the whole dialog: nothing else takes the focus
        if (CtlDefWalkChildren(sib, start, first, next, callback, userData, &result)) return result;
        if (FrameIsValid(sib) && CtlDefOffer(sib, callback, userData, &result)) return result;
        cur = sib;
    }
    return 0;
}

uint32_t CtlDefFocusIfTabStop(uint32_t frameId, void*) {
    if (!FrameTestStyles(frameId, CTL_STYLE_TAB_STOP)) return 0;
    FrameSetKeyFocus(frameId);
    return 1;
}

void CtlDefEnableTree(uint32_t frameId, bool enable) {
    for (uint32_t child : CtlDefChildren(frameId, FRAME_RELATION_CHILD_FIRST, FRAME_RELATION_CHILD_NEXT)) {
        // A popup child keeps its own state, and so does everything below it.
        if (!FrameIsValid(child) || FrameTestStyles(child, FRAME_STYLE_POPUP)) continue;
        FrameEnable(child, enable);
        if (FrameIsValid(child)) CtlDefEnableTree(child, enable);
    }
}
