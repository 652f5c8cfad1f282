// Drag and drop between frames: the source starts a drag, every move asks the frame under
// the pointer that takes drops whether it accepts, and a press or release of the drag
// button drops on the target that accepted last.

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameMouseInternal.h"

namespace {

using namespace IFrame;

FrameDragState s_drag;

FrameDragMsg DragMsg(const Frame* frame, const FramePointerEvt* evt) {
    FrameDragMsg msg;
    MathVec2 p = FrMouseClientPoint(frame, evt);
    msg.x = p.x;
    msg.y = p.y;
    msg.value = s_drag.value;
    msg.data = s_drag.data;
    msg.result = 0;
    msg.modifiers = evt->modifiers;
    msg.doubleClick = (evt->source & FRAME_POINTER_DOUBLE_CLICK) ? 1 : 0;
    return msg;
}

}  // namespace

namespace IFrame {

FrameDragState& FrameDragGetState() { return s_drag; }

// Messages to the target carry a pointer to the drop result, where it accepts.
void FrDragSendToTarget(uint32_t msgId, const FramePointerEvt* evt) {
    ASSERT_TEXT(s_drag.target, "s_dragTarget");
    FrameDragMsg msg = DragMsg(s_drag.target, evt);
    msg.resultOut = &s_drag.result;
    FrameSendRecord(s_drag.target, msgId, &msg, nullptr);
}

void FrDragSendToSource(uint32_t msgId, const FramePointerEvt* evt) {
    ASSERT_TEXT(s_drag.source, "s_dragSource");
    FrameDragMsg msg = DragMsg(s_drag.source, evt);
    msg.result = s_drag.result;
    FrameSendRecord(s_drag.source, msgId, &msg, nullptr);
}

void FrMouseSetDragTarget(Frame* next) {
    Frame* old = s_drag.target;
    if (old == next) return;
    uint32_t nextId = FrMouseIdOf(next);
    s_drag.target = nullptr;
    if (old) {
        FrameSetState(old, 0, FRAME_STATE_DRAG_TARGET, 0);
        FrameSendRecord(old, FRAME_MSG_DRAG_TARGET, (void*)0, nullptr);
    }
    if (!next || s_drag.target || !FrMouseAlive(nextId, next)) return;
    s_drag.target = next;
    FrameSetState(next, FRAME_STATE_DRAG_TARGET, 0, 0);
    FrameSendRecord(next, FRAME_MSG_DRAG_TARGET, (void*)1, nullptr);
}

bool FrDragDropCheck(const FramePointerEvt* evt) {
    bool held = FrameMouseGetState().buttons & (1u << s_drag.button);
    bool ends = (s_drag.flags & FRAME_DRAG_END_ON_PRESS) ? held : !held;
    if (!ends) return false;
    s_drag.result = 0;
    if (s_drag.target) {
        FrDragSendToTarget(FRAME_MSG_DRAG_OVER, evt);
        if (s_drag.result && s_drag.target) FrDragSendToTarget(FRAME_MSG_DROP, evt);
    }
    if (s_drag.source) FrDragEnd();
    return true;
}

void FrDragEnd() {
    ASSERT_TEXT(s_drag.source, "s_dragSource");
    FrameMouseState& mouse = FrameMouseGetState();
    // The drag is over before the source hears of it, so a source that starts another
    // drag from FRAME_MSG_DRAG_END does not end this one twice. The target stays marked
    // until then: a new drag moves it on by itself.
    Frame* source = s_drag.source;
    uint8_t* owned = s_drag.owned;
    FrameDragMsg msg = DragMsg(source, &mouse.lastPointer);
    msg.result = s_drag.result;
    s_drag.source = nullptr;
    s_drag.owned = nullptr;
    FrameSendRecord(source, FRAME_MSG_DRAG_END, &msg, nullptr);
    delete[] owned;
    if (s_drag.source) return;
    s_drag.data = nullptr;
    FrameDestroyDragFrame();
    FrMouseSetDragTarget(nullptr);
    mouse.recheck = true;
}

}  // namespace IFrame

using namespace IFrame;

void FrameCancelDrag() {
    if (!s_drag.source) return;
    s_drag.result = 0;
    FrDragEnd();
}

uint32_t FrameGetDragSource() { return FrMouseIdOf(s_drag.source); }
uint32_t FrameGetDragTarget() { return FrMouseIdOf(s_drag.target); }

bool FrMouseOnEscape() {
    if (s_drag.source) {
        FrameCancelDrag();
        return true;
    }
    Frame* ephemeral = FrameMouseGetState().ephemeral;
    if (!ephemeral) return false;
    if (ephemeral->state.Test(FRAME_STATE_CREATED)) FrameFree(ephemeral);
    return true;
}
