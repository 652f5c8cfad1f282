// A drag's start and its step on every move: the frame under the pointer that takes drops
// is asked whether it accepts, and the source hears how the drop would go.

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameMouseInternal.h"
#include "Engine/Frame/FrameTip.h"

using namespace IFrame;

namespace {

// The drag's state lives with its end (FrameDrag.cpp).
FrameDragState& s_drag = FrameDragGetState();

}  // namespace

void IFrame::FrDragMove(const FramePointerEvt* evt) {
    int32_t element = 0;
    Frame* under = FrMouseSearch(evt, FRAME_MOUSE_DROP, &element);
    uint32_t underId = FrMouseIdOf(under);
    FrTipHover(under);
    if (under && (!FrMouseAlive(underId, under) || !FrameIsEnabledInTree(underId))) under = nullptr;
    if (!s_drag.source) return;  // the tooltip's frame ended the drag
    if (under != s_drag.target) FrMouseSetDragTarget(under);
    s_drag.result = 0;
    if (s_drag.target) FrDragSendToTarget(FRAME_MSG_DRAG_OVER, evt);
    if (s_drag.source) FrDragSendToSource(FRAME_MSG_DRAG_MOVE, evt);
}

void FrameBeginDrag(uint32_t sourceFrameId, uint32_t button, uint32_t flags, uint32_t value, const void* data,
                    uint32_t bytes) {
    ASSERT_TEXT(sourceFrameId, "sourceFrameId");
    Frame* source = FrameFromId(sourceFrameId);
    ASSERT_TEXT(!bytes || data, "!bytes || data");
    if (s_drag.source) {
        s_drag.result = 0;
        FrDragEnd();
        if (!FrMouseAlive(sourceFrameId, source) || s_drag.source) return;
    }
    s_drag.button = button;
    s_drag.flags = flags;
    s_drag.value = value;
    s_drag.source = source;
    s_drag.result = -1;
    if (bytes) {
        s_drag.owned = new uint8_t[bytes];
        memcpy(s_drag.owned, data, bytes);
        s_drag.data = s_drag.owned;
    } else {
        s_drag.data = data;
    }
    FrameMouseState& mouse = FrameMouseGetState();
    if (mouse.focus != source) FrMouseSetFocus(source);
    if (!s_drag.source) return;  // the focus change ended it
    MathVec2 at = {mouse.lastPointer.x, mouse.lastPointer.y};
    FrMouseMove(&at);
}
