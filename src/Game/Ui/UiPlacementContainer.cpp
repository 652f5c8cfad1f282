// The placement container: children stacked in the corner nearest to the container's place.
#include "Game/Ui/UiPlacementContainer.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiAnchor.h"

namespace {

// Each child is placed on its own at its desired size, so several share the same corner and can
// overlap. y counts from the bottom. In a 400 by 300 client area a 100 by 50 child lands at (300,
// 250) for right and top, and at (150, 125) with no flags.
void Arrange(uint32_t frameId, uint32_t flags, const FrameSizedMsg* m) {
    const MathVec2 max = {m->clientW, m->clientH};
    for (uint32_t child = FrameGetRelated(frameId, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frameId, FRAME_RELATION_CHILD_NEXT, child)) {
        MathVec2 size = {};
        FrameGetDesiredSize(&size, child, &max);
        MathVec2 offset;
        offset.x = (flags & FRAME_ANCHOR_LEFT)    ? 0.0f
                   : (flags & FRAME_ANCHOR_RIGHT) ? m->clientW - size.x
                                                  : (m->clientW - size.x) * 0.5f;
        offset.y = (flags & FRAME_ANCHOR_BOTTOM) ? 0.0f
                   : (flags & FRAME_ANCHOR_TOP)  ? m->clientH - size.y
                                                 : (m->clientH - size.y) * 0.5f;
        FrameSetRect(child, &offset, &size);
    }
}

}  // namespace

// The slot behind hdr->param holds anchor flags, not an instance pointer: PLACED writes them and
// SIZED reads them.
void UiPlacementContainerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frameId = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // 0 is no anchor, so children are centred until PLACED has chosen a corner.
            if (hdr->param) *hdr->param = 0;
            FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
            break;
        case FRAME_MSG_PLACED: {
            const FramePlacedMsg* m = (const FramePlacedMsg*)p1;
            const MathVec2 offset = {m->x, m->y}, size = {m->outerW, m->outerH};
            const MathVec2 parent = {m->parentClientW, m->parentClientH};
            const uint32_t flags = UiChooseAnchor(&offset, &size, &parent, false);
            // The layout is invalidated only when the anchor changes, so a move that keeps the
            // same corner asks for no new layout.
            if (hdr->param && *hdr->param != flags) {
                *hdr->param = flags;
                FrameInvalidateLayout(frameId);
            }
            break;
        }
        case FRAME_MSG_SIZED: Arrange(frameId, hdr->param ? (uint32_t)*hdr->param : 0, (const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The container asks for all the space on offer, whatever its children need.
            if (m->result) *m->result = {m->availW, m->availH};
            return;
        }
        case UI_PLACEMENT_MSG_ADD: {
            const UiPlacementItem* item = (const UiPlacementItem*)p1;
            const uint32_t child = FrameCreate(frameId, item->style | UI_PLACEMENT_ITEM_STYLE, item->childCode,
                                               item->proc, item->createParam, nullptr);
            // ADD accepts a null p2 from a caller that does not want the new frame; GET writes
            // through p2 and needs it.
            if (p2) *(uint32_t*)p2 = child;
            return;
        }
        case UI_PLACEMENT_MSG_REMOVE: {
            const uint32_t child = FrameGetChild(frameId, (uint32_t)(uintptr_t)p1);
            // The child code must belong to an item that is present; an unknown one is fatal, not
            // ignored.
            ASSERT_TEXT(child, "itemFrame");
            FrameDestroy(child);
            return;
        }
        case UI_PLACEMENT_MSG_GET: {
            const uint32_t child = FrameGetChild(frameId, (uint32_t)(uintptr_t)p1);
            ASSERT_TEXT(child, "itemFrame");
            *(uint32_t*)p2 = child;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// item and child live on this stack frame, so the message must be handled before FrameSendMsg
// returns. child starts at 0, which is the answer if nothing is written.
uint32_t UiPlacementAddItem(uint32_t container, uint32_t style, uint32_t childCode, FrameProc proc, void* createParam) {
    UiPlacementItem item = {style, childCode, proc, createParam};
    uint32_t child = 0;
    FrameSendMsg(container, UI_PLACEMENT_MSG_ADD, &item, &child);
    return child;
}

// The item must have been added before, as the handler asserts on the code; this is no way to ask
// whether one exists.
uint32_t UiPlacementGetItem(uint32_t container, uint32_t childCode) {
    uint32_t child = 0;
    FrameSendMsg(container, UI_PLACEMENT_MSG_GET, (void*)(uintptr_t)childCode, &child);
    return child;
}
