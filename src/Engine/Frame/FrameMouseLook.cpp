// Mouse look: while a button stays held, the pointer is captured and its moves arrive as
// relative motion. Kept apart from the pointer paths so that a program without mouse look
// does not take in the event loop's capture.

#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameMouseInternal.h"

using namespace IFrame;

int32_t FrameBeginMouseLook(uint32_t button) {
    switch (FrameMouseGetState().inputMode) {
        case FRAME_INPUT_MOUSE: return EventCaptureMouse(button) ? 1 : 0;
        case FRAME_INPUT_GAMEPAD: return 1;
        default: return FrTouchBeginMouseLook(button);
    }
}
