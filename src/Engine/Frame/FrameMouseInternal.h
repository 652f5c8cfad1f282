// What the pointer files share: the pointer's global state, the drag's, and the steps that
// the event side, the drag and the release paths call of each other. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"

namespace IFrame {

struct FrameMouseState {
    uint32_t inputMode = FRAME_INPUT_MOUSE;
    uint32_t buttons = 0;       // held buttons 0..2, as the pointer events carry them
    uint32_t extraButtons = 0;  // held buttons 3 and 4, released as keys on a mode change
    Frame* focus = nullptr;     // FRAME_STATE_MOUSE_FOCUS
    Frame* nonclientFocus = nullptr;
    Frame* ephemeral = nullptr;
    FramePointerEvt lastPointer{};  // of the last move; x infinite until the first one
    bool recheck = false;           // run the move again at the next tick
    bool parked = false;            // mouse moves are ignored (a touch took the pointer)
    bool cursorHidden = false;      // another device hid the mouse cursor (one counted hide)
    uint32_t lastActivityMs = 0;
    uint32_t lastTickMs = 0;
    List<FrameCaptureNode> captures;  // every frame's, in press order
    FrameMouseState();
};

struct FrameDragState {
    Frame* source = nullptr;
    Frame* target = nullptr;  // FRAME_STATE_DRAG_TARGET
    uint32_t button = 0;
    uint32_t flags = 0;
    uint32_t value = 0;
    const void* data = nullptr;
    uint8_t* owned = nullptr;  // the copy FrameBeginDrag made, or null
    int32_t result = 0;
};

FrameMouseState& FrameMouseGetState();
FrameDragState& FrameDragGetState();

// The point of the event in root space (frame units).
MathVec2 FrMouseRootPoint(const FramePointerEvt* evt);
// The message for a frame: the event's point in its client space, its held buttons.
FrameMouseMsg FrMouseMsgFor(const Frame* frame, const FramePointerEvt* evt, bool over);
// The frame takes the button: a capture node, and the bit in its button state.
void FrMouseAddCapture(Frame* frame, uint32_t button);
// The pointer event at a position with the current held buttons, modifiers and the source
// flags of the input mode.
FramePointerEvt FrMouseMakeEvt(uint32_t button, float x, float y);
// The search a pointer path uses: near the point in the gamepad mode, under it otherwise.
Frame* FrMouseSearch(const FramePointerEvt* evt, uint32_t flags, int32_t* element);
// The point of the event in the frame's client space (normalised with FRAME_STYLE_RENDER_3D).
MathVec2 FrMouseClientPoint(const Frame* frame, const FramePointerEvt* evt);
// Mouse focus and drop target changes (each must differ from the current one for the focus).
void FrMouseSetFocus(Frame* next);
void FrMouseSetDragTarget(Frame* next);
// The frames that hold a button of the event's mask get `msgId` once each, in the order of
// their first press, with over = (it is `under`); with motion, x and y carry it in place of
// the point (mouse look).
void FrMouseSendToCaptures(uint32_t msgId, const FramePointerEvt* evt, Frame* under, const MathVec2* motion = nullptr);
// Removes every capture node of button, in press order, each frame getting
// FRAME_MSG_MOUSE_UP with over = (it is `under`; none gives over 0).
void FrMouseReleaseCaptures(uint32_t button, const FramePointerEvt* evt, Frame* under);
// Sends a frame that is disabled or dies its releases and takes it out of the drag, the
// focus and the non-client focus.
void FrMouseReleaseFrame(Frame* frame);
// The wheel at the last move's position.
void FrMouseWheel(float delta);
// The non-client focus follows the frame under the pointer (leave, then enter).
void FrMouseSetNonclientFocus(Frame* next);

// Drag steps: the drop-target step of a move, the drop check of presses and releases (true
// when it ended the drag) and the end of a drag with the current drop result.
void FrDragMove(const FramePointerEvt* evt);
bool FrDragDropCheck(const FramePointerEvt* evt);
void FrDragEnd();
// Drag messages for the event: to the target with a pointer to the drop result, to the
// source with its value.
void FrDragSendToTarget(uint32_t msgId, const FramePointerEvt* evt);
void FrDragSendToSource(uint32_t msgId, const FramePointerEvt* evt);
// Whether a frame lives at this address under this id still.
inline bool FrMouseAlive(uint32_t id, const Frame* frame) { return frame && FrameFromIdOrNull(id) == frame; }
inline uint32_t FrMouseIdOf(const Frame* frame) { return frame ? frame->msg.m_id : 0; }

}  // namespace IFrame
