// The event loop's pointer events, the per-frame re-check of the frame under the pointer,
// and the switch between the devices that drive the pointer.

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameMouseInternal.h"

namespace {

using namespace IFrame;

// What every mouse event does first: unless the gamepad was used a moment ago, mouse use
// ends the gamepad cursor and counts as mouse activity, which shows the mouse cursor that
// the gamepad or a touch hid.
void MousePreamble(const EventMouse* record) {
    FrameMouseState& mouse = FrameMouseGetState();
    FrKeySetModifiers(record->modifiers);
    if (FrGamepadIsRecent()) return;
    FrGamepadEndCursorMode();
    mouse.lastActivityMs = mouse.lastTickMs;
    FrMouseShowCursor();
}

}  // namespace

void FrMouseOnEvent(const EventRecord* event, const void* payload) {
    FrameMouseState& mouse = FrameMouseGetState();
    if (event->id == EVENT_MOUSE_LEAVE) {
        if (mouse.inputMode == FRAME_INPUT_MOUSE && mouse.focus) FrMouseSetFocus(nullptr);
        return;
    }
    // Every other pointer event carries the mouse record; the wheel's shares its layout.
    if (event->bytes < sizeof(EventMouse)) return;
    const EventMouse* record = (const EventMouse*)payload;
    MousePreamble(record);
    MathVec2 pos = {record->x, record->y};
    switch (event->id) {
        case EVENT_BUTTON_DOWN:
            // A button the pointer does not have (a damaged recording) has no receiver.
            if (record->button >= FRAME_BUTTONS) return;
            if (mouse.inputMode == FRAME_INPUT_GAMEPAD) return;
            FrMouseSetInputMode(FRAME_INPUT_MOUSE);
            mouse.parked = false;
            mouse.lastTickMs = TimeGetMs();
            FrMousePress(&pos, record->button, record->extra != 0);
            return;
        case EVENT_BUTTON_UP:
            if (record->button >= FRAME_BUTTONS) return;
            FrameDragGetState().result = 0;
            if (mouse.inputMode != FRAME_INPUT_MOUSE) return;
            FrMouseRelease(&pos, record->button);
            return;
        case EVENT_MOUSE_MOVE: FrMouseMove(&pos); return;
        case EVENT_WHEEL: FrMouseWheel(((const EventWheel*)payload)->delta); return;
        case EVENT_MOUSE_RELATIVE: FrMouseRelativeMove(&pos); return;
        default: return;
    }
}

void FrMouseTick() {
    FrameMouseState& mouse = FrameMouseGetState();
    if (mouse.recheck) {
        MathVec2 at = {mouse.lastPointer.x, mouse.lastPointer.y};
        FrMouseMove(&at);
    }
    mouse.lastTickMs = TimeGetMs();
}

void FrMouseSetInputMode(uint32_t mode) {
    ASSERT_TEXT(mode < FRAME_INPUT_MODES, "mode < FRAME_INPUT_MODES");
    FrameMouseState& mouse = FrameMouseGetState();
    if (mode == mouse.inputMode) return;
    // Every held button is let go first, lowest first, where the pointer last was.
    for (uint32_t button = 0; button < FRAME_BUTTONS; ++button) {
        if (!((mouse.buttons | mouse.extraButtons) & (1u << button))) continue;
        MathVec2 at = {mouse.lastPointer.x, mouse.lastPointer.y};
        FrMouseRelease(&at, button);
    }
    mouse.inputMode = mode;
}

// Here beside the switch between devices, not with the mouse part every frame record takes
// in: what links frames without their pointer events does not take in the cursor (and the
// graphics device behind it).
void FrMouseHideCursor() {
    FrameMouseState& mouse = FrameMouseGetState();
    if (mouse.cursorHidden) return;
    mouse.cursorHidden = true;
    FrameShowCursor(false);
}

void FrMouseShowCursor() {
    FrameMouseState& mouse = FrameMouseGetState();
    if (!mouse.cursorHidden) return;
    mouse.cursorHidden = false;
    FrameShowCursor(true);
}
