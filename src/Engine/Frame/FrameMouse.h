// The pointer part of the frame system: it finds the frame under the pointer in drawing
// order, keeps the mouse focus (the hovered frame), remembers which frame took each held
// button so that the release and the moves in between reach it, runs drag and drop between
// frames and closes ephemeral frames. The mouse, the gamepad cursor and touches drive the
// one pointer. Interactive thread only; frame ids are checked as everywhere (0 is fatal
// "frameId", an id of no live frame is fatal "Validate(id)").
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct Frame;

// A frame's mouse flags: a search finds a frame only when its flags hold every bit the
// search asks for. A new frame has FRAME_MOUSE_DEFAULT.
constexpr uint32_t FRAME_MOUSE_LEFT = 0x01;    // presses and releases of the left button
constexpr uint32_t FRAME_MOUSE_MIDDLE = 0x02;  // of the middle button
constexpr uint32_t FRAME_MOUSE_RIGHT = 0x04;   // of the right button
constexpr uint32_t FRAME_MOUSE_DROP = 0x08;    // the drop-target search during a drag
constexpr uint32_t FRAME_MOUSE_HOVER = 0x10;   // the hover search on every move
constexpr uint32_t FRAME_MOUSE_WHEEL = 0x20;
constexpr uint32_t FRAME_MOUSE_HWHEEL = 0x40;  // horizontal scroll (gamepad)
constexpr uint32_t FRAME_MOUSE_DEFAULT = FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER;

// Pointer buttons. The two extra buttons never reach frames as buttons: they become key
// presses of FRAME_KEY_OF_BUTTON + button (110 and 111).
enum FrameButton : uint32_t {
    FRAME_BUTTON_LEFT = 0,
    FRAME_BUTTON_MIDDLE = 1,
    FRAME_BUTTON_RIGHT = 2,
    FRAME_BUTTON_X1 = 3,
    FRAME_BUTTON_X2 = 4,
    FRAME_BUTTONS = 5,
    FRAME_BUTTON_NONE = 5  // the button word of moves
};
constexpr uint32_t FRAME_KEY_OF_BUTTON = 107;

// Source flags of pointer messages.
constexpr uint32_t FRAME_POINTER_DOUBLE_CLICK = 1;
constexpr uint32_t FRAME_POINTER_GAMEPAD = 2;  // the gamepad cursor drives the pointer
constexpr uint32_t FRAME_POINTER_TOUCH = 4;    // a touch drives the pointer

// Which device drives the pointer.
enum FrameInputMode : uint32_t {
    FRAME_INPUT_MOUSE = 0,
    FRAME_INPUT_GAMEPAD = 1,
    FRAME_INPUT_TOUCH = 2,
    FRAME_INPUT_MODES = 3
};

// FrameBeginDrag's flags: the drag ends at the next press of its button rather than at the
// button's release.
constexpr uint32_t FRAME_DRAG_END_ON_PRESS = 1;

// p1 of FRAME_MSG_MOUSE_DOWN, _MOVE, _UP, _LOOK, _WHEEL and _HWHEEL. x and y are in the
// receiving frame's client space (normalised -1..1 with FRAME_STYLE_RENDER_3D), or the raw
// motion in frame units for FRAME_MSG_MOUSE_LOOK.
struct FrameMouseMsg {
    union {
        uint32_t button;  // FrameButton
        float delta;      // the wheels: 120 a notch
    };
    uint32_t source;  // FRAME_POINTER_* bits
    float x, y;
    uint32_t over;         // 1 when the pointer is over the receiving frame
    uint32_t buttonState;  // the buttons the receiving frame holds, after this event
    uint32_t modifiers;    // bit 0 Alt, bit 1 Ctrl, bit 2 Shift
};

// p1 of the drag messages. Messages to the source (FRAME_MSG_DRAG_MOVE, _END) carry the drop
// result; messages to the target (FRAME_MSG_DRAG_OVER, FRAME_MSG_DROP) a pointer to it, where
// a target writes non-zero to accept the drop.
struct FrameDragMsg {
    float x, y;  // the pointer in the receiving frame's client (or normalised) space
    uint32_t value;
    const void* data;
    union {
        int32_t result;
        int32_t* resultOut;
    };
    uint32_t modifiers;
    uint32_t doubleClick;  // 1 when the pointer event was a double click
};

// p1 of the broadcast FRAME_MSG_MOUSE_FOCUS_CHANGED.
struct FrameMouseFocusMsg {
    uint32_t newFocus;  // 0 none
    uint32_t oldFocus;  // 0 none, or when it is gone
};

// Mouse flags: flags = set | (old & ~clear).
void FrameSetMouseFlags(uint32_t frameId, uint32_t set, uint32_t clear);
uint32_t FrameGetMouseFlags(uint32_t frameId);
// The mouse focus: the frame whose client area is under the pointer; it follows the pointer
// while no button is held and stays while buttons are. 0 none.
bool FrameHasMouseFocus(uint32_t frameId);
uint32_t FrameGetMouseFocus();
// The device that drives the pointer (FrameInputMode).
uint32_t FrameGetInputMode();

// Drag and drop. FrameBeginDrag ends a running drag first (result 0), then starts one from
// the source: with bytes non-zero the data is copied and owned by the drag, else the pointer
// is kept and must stay valid until FRAME_MSG_DRAG_END. The first FRAME_MSG_DRAG_OVER and
// FRAME_MSG_DRAG_MOVE go out before the call returns. FrameCancelDrag ends a drag with
// result 0 (nothing without one).
void FrameBeginDrag(uint32_t sourceFrameId, uint32_t button, uint32_t flags, uint32_t value, const void* data,
                    uint32_t bytes);
void FrameCancelDrag();
// The running drag's source and current drop target; 0 when there is none.
uint32_t FrameGetDragSource();
uint32_t FrameGetDragTarget();

// Mouse look while `button` stays held. Mouse: the event loop's answer to capturing the
// pointer (1 captured, 0 refused); gamepad cursor: 1; touch: the index of the touch that
// plays the pointer, -1 when none. Callers test it for non-zero at most.
int32_t FrameBeginMouseLook(uint32_t button);

// --- Inside the frame system -------------------------------------------------------------------

// The pointer event every path builds. x and y are fractions 0..1 of the screen, y up.
struct FramePointerEvt {
    union {
        uint32_t button;
        float delta;
    };
    uint32_t source;
    float x, y;
    uint32_t buttons;  // the held buttons 0..4
    uint32_t modifiers;
};

// What the gamepad and touch parts drive the pointer with; positions are fractions of the
// screen. Each switches the input mode first when it differs (releasing every held button).
void FrMouseSetInputMode(uint32_t mode);
void FrMouseMove(const MathVec2* pos);
void FrMousePress(const MathVec2* pos, uint32_t button, bool doubleClick);
void FrMouseRelease(const MathVec2* pos, uint32_t button);
// A release of button 0..2 without a search (a cancelled touch): a drag ends with result 0
// and every FRAME_MSG_MOUSE_UP carries over 0.
void FrMouseReleaseNoSearch(uint32_t button);
// Relative motion as fractions of the screen, to the frames that hold a button.
void FrMouseRelativeMove(const MathVec2* motion);
// The gamepad's horizontal scroll: a wheel with `vertical`, then `horizontal` to the frame
// that takes FRAME_MOUSE_HWHEEL. Only in the gamepad input mode.
void FrMouseScroll(float vertical, float horizontal);
// The drawing order changed: the frame under the pointer is searched again at the next tick.
void FrMouseOrderChanged();
// A parked pointer (touch) ignores mouse moves until the next mouse press.
void FrMouseSetParked(bool parked);
// Another device took the pointer (the gamepad cursor, a touch): the mouse cursor is hidden,
// with one counted hide however often it is asked, until the mouse is used again or the
// device gives the pointer back (FrMouseShowCursor, which does nothing when it is not hidden).
void FrMouseHideCursor();
void FrMouseShowCursor();

namespace IFrame {
// The frame under a point in root space whose mouse flags hold all of `flags`, searched
// from the last-drawn frame down; nothing below a modal frame is ever found. *element gets
// the hit-test element (1 the client area, 0 none with a null result).
Frame* FrameFindUnderPoint(const MathVec2* point, uint32_t flags, int32_t* element);
// The same walk for the gamepad cursor: the accepting frame nearest to the point within
// `radius` (frame units).
Frame* FrameFindNearPoint(const MathVec2* point, float radius, uint32_t flags, int32_t* element);
}  // namespace IFrame
