// The floating frame that follows the pointer during drag and drop.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameCursorInternal.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouseInternal.h"
#include "Engine/Frame/FramePlace.h"

namespace {

using namespace IFrame;

constexpr uint32_t DRAG_ANCHORS = 6;

struct DragFrameState {
    uint32_t frameId = 0;
    MathVec2 grab = {0, 0};
    MathVec2 size = {0, 0};
};

DragFrameState s_drag;

void Place(const MathVec2* pos) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    MathVec2 at = {pos->x * screen.x - s_drag.grab.x, pos->y * screen.y - s_drag.grab.y};
    FrameSetRectAnchored(s_drag.frameId, &at, &s_drag.size, DRAG_ANCHORS);
}

}  // namespace

uint32_t FrameCreateDragFrame(uint32_t style, FrameProc frameProc, void* param, const MathVec2* size,
                              const MathVec2* grabOffset) {
    // A frame that is gone without this part knowing (destroyed by its owner) is forgotten.
    if (s_drag.frameId && !FrameIsValid(s_drag.frameId)) s_drag.frameId = 0;
    ASSERT_TEXT(frameProc && !s_drag.frameId, "frameProc && !s_dragFrame");
    Frame* frame = FrameCreateOnRecord(FrameGetRoot(), style | FRAME_STYLE_POPUP, FRAME_CHILD_CODE_DRAG, frameProc,
                                       param, nullptr);
    uint32_t id = frame->msg.m_id;
    if (!FrameIsValid(id)) return 0;
    // Pointer searches never find it: it is always under the pointer.
    FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
    s_drag.frameId = id;
    s_drag.grab = *grabOffset;
    s_drag.size = *size;
    const FramePointerEvt& last = FrameMouseGetState().lastPointer;
    MathVec2 pos = {last.x, last.y};
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) pos = {0.5f, 0.5f};  // no move seen yet
    Place(&pos);
    return id;
}

void FrameDestroyDragFrame() {
    uint32_t id = s_drag.frameId;
    s_drag.frameId = 0;
    if (id && FrameIsValid(id)) FrameCloseRecord(FrameFromId(id));
}

void IFrame::FrCursorDragFollow(const MathVec2* pos) {
    if (!s_drag.frameId) return;
    if (!FrameIsValid(s_drag.frameId)) {
        s_drag.frameId = 0;
        return;
    }
    Place(pos);
}
