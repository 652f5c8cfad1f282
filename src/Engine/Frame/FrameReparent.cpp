// Moving a frame to another parent (FrameReparent.h). Apart from the tree's own file because
// it lays out and applies opacity: a binary that never moves a frame does not link those.
#include "Engine/Frame/FrameReparent.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentInternal.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTreePart.h"

using namespace IFrame;

void FrameSetParent(uint32_t frameId, uint32_t parentId, uint32_t childCode) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    Frame* parent = parentId ? FrameFromId(parentId) : FrameGetRoot();
    ASSERT_TEXT(frame->relation.m_keyCode.m_parent, "parent");
    ASSERT_TEXT(!(frame->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)), "style");
    ASSERT_TEXT(!FrameIsAncestorRecord(frame, parent), "!FrameIsAncestor(frameId, parentId)");
    ASSERT_TEXT(!frame->state.Test(FRAME_STATE_DESTROYING) && frame->state.m_destroyPhase == FRAME_DESTROY_NONE &&
                    !parent->state.Test(FRAME_STATE_DESTROYING) && parent->state.m_destroyPhase == FRAME_DESTROY_NONE,
                "destroying");
    const float opacity = FrameGetEffectiveOpacity(frame);
    // The old parent measures and places what is left, as when a child dies.
    FrameNotifyParentOfSize(frame);
    ASSERT_TEXT(FrameFromIdOrNull(frameId) == frame && FrameFromIdOrNull(parent->msg.m_id) == parent, "Validate(id)");
    FrameTreeMoveUnder(frame, parent, childCode);
    if (FrameGetEffectiveOpacity(frame) != opacity) FrameApplyOpacity(frame, FrameGetEffectiveOpacity(frame));
    if (FrameFromIdOrNull(frameId) != frame) return;
    // Its rects follow the new parent's; the new parent measures it in turn.
    FrameLayoutQueue(frame);
    FrameNotifyParentOfSize(frame);
}
