// What a press, move and release on a frame's non-client elements do. The pointer part calls
// these hooks with the frame under the pointer and the element found; a drag runs from the
// press to the release, and the pointer part keeps the non-client frame fixed while buttons
// are held. Apart from FrameTitle.cpp, so that a frame's teardown (which reaches only that
// file) does not pull the cursor and placement code into programs that need neither.

#include "Engine/Frame/FrameTitle.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitleInternal.h"

namespace {

using namespace IFrame;

// A drag must go further than this (frame units, squared: 4 units) before it moves or
// resizes anything, so a click on a caption never nudges the window.
constexpr float FRAME_TITLE_DRAG_THRESHOLD_SQ = 16.0f;
// Resizing never makes a frame this narrow or less.
constexpr float FRAME_TITLE_MIN_SIDE = 10.0f;

struct TitleState {
    MathVec2 press = {0.0f, 0.0f};  // pointer at the press, fractions of the screen
    MathVec2 startOffset = {0.0f, 0.0f};
    MathVec2 startSize = {0.0f, 0.0f};
    bool dragStarted = false;
    uint32_t cursor = 0;  // the shared cursor index last chosen
};
TitleState s_title;

bool IsSizeElement(uint32_t e) { return e >= FRAME_ELEMENT_SIZE_TOPLEFT && e <= FRAME_ELEMENT_SIZE_LEFT; }
bool IsLeftSide(uint32_t e) {
    return e == FRAME_ELEMENT_SIZE_TOPLEFT || e == FRAME_ELEMENT_SIZE_BOTTOMLEFT || e == FRAME_ELEMENT_SIZE_LEFT;
}
bool IsRightSide(uint32_t e) {
    return e == FRAME_ELEMENT_SIZE_TOPRIGHT || e == FRAME_ELEMENT_SIZE_BOTTOMRIGHT || e == FRAME_ELEMENT_SIZE_RIGHT;
}
bool IsTopSide(uint32_t e) {
    return e == FRAME_ELEMENT_SIZE_TOPLEFT || e == FRAME_ELEMENT_SIZE_TOPRIGHT || e == FRAME_ELEMENT_SIZE_TOP;
}
bool IsBottomSide(uint32_t e) {
    return e == FRAME_ELEMENT_SIZE_BOTTOMRIGHT || e == FRAME_ELEMENT_SIZE_BOTTOMLEFT || e == FRAME_ELEMENT_SIZE_BOTTOM;
}

bool Alive(uint32_t id, Frame* frame) { return FrameFromIdOrNull(id) == frame; }

void SelectCursor(uint32_t element) {
    uint32_t index = 0;
    switch (element) {
        case FRAME_ELEMENT_SIZE_TOPLEFT:
        case FRAME_ELEMENT_SIZE_BOTTOMRIGHT: index = 5; break;
        case FRAME_ELEMENT_SIZE_TOPRIGHT:
        case FRAME_ELEMENT_SIZE_BOTTOMLEFT: index = 4; break;
        case FRAME_ELEMENT_SIZE_TOP:
        case FRAME_ELEMENT_SIZE_BOTTOM: index = 3; break;
        case FRAME_ELEMENT_SIZE_RIGHT:
        case FRAME_ELEMENT_SIZE_LEFT: index = 2; break;
        default: break;
    }
    if (index == s_title.cursor) return;
    s_title.cursor = index;
    FrCursorSetSystemIndex(index);
}

// The pointer's motion since the press in frame units, y growing upwards.
MathVec2 Motion(const FramePointerEvt* evt) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    float x = std::clamp(evt->x, 0.0f, 1.0f), y = std::clamp(evt->y, 0.0f, 1.0f);
    return {(x - s_title.press.x) * screen.x, (y - s_title.press.y) * screen.y};
}

// False while the motion stays within the threshold; the first larger one starts the drag
// (state bit, then the begin message). False as well when the frame died of the message.
bool PassThreshold(Frame* frame, MathVec2 d, uint32_t state, uint32_t beginMsg) {
    if (s_title.dragStarted) return true;
    if (d.x * d.x + d.y * d.y <= FRAME_TITLE_DRAG_THRESHOLD_SQ) return false;
    s_title.dragStarted = true;
    uint32_t id = frame->msg.m_id;
    FrameSetState(frame, state, 0, 0);
    FrameSendRecord(frame, beginMsg, nullptr, nullptr);
    return Alive(id, frame);
}

void Resize(Frame* frame, uint32_t c, MathVec2 d) {
    if (!PassThreshold(frame, d, FRAME_STATE_SIZING, FRAME_MSG_SIZE_BEGIN)) return;
    float w = s_title.startSize.x, h = s_title.startSize.y;
    if (IsLeftSide(c)) w = s_title.startSize.x - d.x;
    if (IsRightSide(c)) w = s_title.startSize.x + d.x;
    if ((IsLeftSide(c) || IsRightSide(c)) && w <= FRAME_TITLE_MIN_SIDE) w = FRAME_TITLE_MIN_SIDE;
    if (IsTopSide(c)) h = s_title.startSize.y + d.y;
    if (IsBottomSide(c)) h = s_title.startSize.y - d.y;
    if ((IsTopSide(c) || IsBottomSide(c)) && h <= FRAME_TITLE_MIN_SIDE) h = FRAME_TITLE_MIN_SIDE;
    uint32_t id = frame->msg.m_id;
    MathVec2 minSize;
    FrameGetDefSize(&minSize, id);
    if (minSize.x != 0.0f) w = std::max(w, minSize.x);
    if (minSize.y != 0.0f) h = std::max(h, minSize.y);
    if (frame->rect.m_maxSize[0]) w = std::min(w, (float)frame->rect.m_maxSize[0]);
    if (frame->rect.m_maxSize[1]) h = std::min(h, (float)frame->rect.m_maxSize[1]);
    // The opposite edges stay where they were.
    MathVec2 offset = s_title.startOffset;
    if (IsLeftSide(c)) offset.x -= w - s_title.startSize.x;
    if (IsTopSide(c)) offset.y += s_title.startSize.y - h;
    FrameSetTopDownPos(frame, &offset);
    MathVec2 size = {w, h};
    FrameSetSize(id, &size);
}

void Move(Frame* frame, MathVec2 d) {
    if (!PassThreshold(frame, d, FRAME_STATE_MOVING, FRAME_MSG_MOVE_BEGIN)) return;
    // The offset is measured down from the parent's top edge.
    MathVec2 offset = {s_title.startOffset.x + d.x, s_title.startOffset.y - d.y};
    FrameSetTopDownPos(frame, &offset);
}

void EndDrag(Frame* frame, uint32_t state, uint32_t endMsg) {
    if (!s_title.dragStarted) return;
    s_title.dragStarted = false;
    FrameSetState(frame, 0, state, 0);
    FrameSendRecord(frame, endMsg, nullptr, nullptr);
}

}  // namespace

namespace IFrame {

void FrameTitleBarPress(const FramePointerEvt* evt, int32_t element) {
    Frame* frame = FrameTitleGetFocus();
    if (!frame || evt->buttons != 1) return;  // the left button alone
    uint32_t e = (uint32_t)element;
    s_title.press = {evt->x, evt->y};
    s_title.dragStarted = false;
    if (IsSizeElement(e)) {
        FrameGetTopLeftOffset(&s_title.startOffset, frame);
        MathRectGetSize(&s_title.startSize, &frame->rect.m_outer);
        const FramePosition& p = frame->rect.m_position;
        if ((e == FRAME_ELEMENT_SIZE_TOP || e == FRAME_ELEMENT_SIZE_BOTTOM) && p.left == p.right) s_title.startSize.x = 0;
        if ((e == FRAME_ELEMENT_SIZE_RIGHT || e == FRAME_ELEMENT_SIZE_LEFT) && p.top == p.bottom) s_title.startSize.y = 0;
    } else if (e == FRAME_ELEMENT_CAPTION) {
        FrameGetTopLeftOffset(&s_title.startOffset, frame);
    } else if (e != FRAME_ELEMENT_CLOSE && e != FRAME_ELEMENT_TOGGLE) {
        return;
    }
    SelectCursor(e);
    FrameTitleTrack(e, e, evt->source);
}

void FrameTitleBarMove(const FramePointerEvt* evt, int32_t element) {
    Frame* frame = FrameTitleGetFocus();
    if (!frame) return;
    uint32_t e = (uint32_t)element, c = FrameTitleGetClick();
    if (IsSizeElement(c)) {
        uint32_t id = frame->msg.m_id;
        Resize(frame, c, Motion(evt));
        if (Alive(id, frame)) FrameTitleTrack(c, c, evt->source);
    } else if (c == FRAME_ELEMENT_CLOSE) {
        FrameTitleTrack(FRAME_ELEMENT_CLOSE, e, evt->source);
    } else if (c == FRAME_ELEMENT_CAPTION) {
        uint32_t id = frame->msg.m_id;
        Move(frame, Motion(evt));
        if (Alive(id, frame)) FrameTitleTrack(c, c, evt->source);
    } else if (c == 0) {
        SelectCursor(e);
        FrameTitleTrack(0, e, evt->source);
    }
}

void FrameTitleBarRelease(const FramePointerEvt* evt, int32_t element) {
    Frame* frame = FrameTitleGetFocus();
    if (!frame) return;
    uint32_t e = (uint32_t)element, c = FrameTitleGetClick();
    uint32_t id = frame->msg.m_id;
    if (IsSizeElement(c)) {
        EndDrag(frame, FRAME_STATE_SIZING, FRAME_MSG_SIZE_END);
    } else if (c == FRAME_ELEMENT_CLOSE) {
        if (e == FRAME_ELEMENT_CLOSE && FrameCloseRecord(frame) && !Alive(id, frame)) return;
    } else if (c == FRAME_ELEMENT_CAPTION) {
        EndDrag(frame, FRAME_STATE_MOVING, FRAME_MSG_MOVE_END);
    } else if (c == FRAME_ELEMENT_TOGGLE) {
        FramePosition position;
        FrameGetPosition(id, &position);
        position.flags ^= FRAME_ANCHOR_KEEP_20;
        FrameSetPosition(id, &position);
        FrameNonclientToggleMsg msg = {id, (position.flags & FRAME_ANCHOR_KEEP_20) ? 1u : 0u};
        FrameSendRecord(frame, FRAME_MSG_NONCLIENT_TOGGLE, &msg, nullptr);
    }
    if (!Alive(id, frame)) return;
    s_title.dragStarted = false;
    SelectCursor(e);
    FrameTitleTrack(0, e, evt->source);
}

}  // namespace IFrame
