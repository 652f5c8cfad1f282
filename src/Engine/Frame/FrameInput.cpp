#include "Engine/Frame/FrameInput.h"

#include "Engine/Frame/Frame.h"

// Least form until the input parts exist: the events are dropped, as events without a
// receiver are.

namespace {

uint32_t s_imeLanguage;

}  // namespace

void FrKeyOnEvent(const EventRecord* event, const void* payload) {
    // The driver has checked the size of the input method's state record.
    if (event->id == EVENT_IME_STATE) s_imeLanguage = ((const uint32_t*)payload)[2];
}

uint32_t FrKeyGetImeLanguage() { return s_imeLanguage; }

void FrMouseOnEvent(const EventRecord*, const void*) {}
void FrMouseTick() {}
void FrGamepadOnEvent(const EventRecord*, const void*) {}
void FrGamepadTick(uint32_t) {}
uint32_t FrameIsGamepadActive() { return 0; }
void FrTouchOnEvent(const EventRecord*, const void*) {}
void FrCursorShowRequest(bool) {}
void FrCursorOnScreenSize() {}
void FrCursorUpdate() {}
void FrCursorDraw(float) {}
