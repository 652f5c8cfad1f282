// The keyboard part of the frame system in its least form until key dispatch comes: only
// the input method's language and the key focus are kept.

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"

namespace {

uint32_t s_imeLanguage;
uint32_t s_modifiers;
uint32_t s_keyFocus;  // an id: a focus frame that died is simply no longer found

// The focus frame, or null when it died (its id may name a newer frame: that one lacks the
// focus bit).
Frame* KeyFocusFrame() {
    Frame* frame = IFrame::FrameFromIdOrNull(s_keyFocus);
    return frame && frame->state.Test(FRAME_STATE_KEY_FOCUS) ? frame : nullptr;
}

}  // namespace

void FrKeyOnEvent(const EventRecord* event, const void* payload) {
    // The driver has checked the size of the input method's state record.
    if (event->id == EVENT_IME_STATE) s_imeLanguage = ((const uint32_t*)payload)[2];
}

uint32_t FrKeyGetImeLanguage() { return s_imeLanguage; }

uint32_t FrKeyGetModifiers() { return s_modifiers; }
void FrKeySetModifiers(uint32_t modifiers) { s_modifiers = modifiers; }
void FrKeyPressCode(uint32_t) {}
void FrKeyReleaseCode(uint32_t) {}

uint32_t FrameGetKeyFocus() { return KeyFocusFrame() ? s_keyFocus : 0; }

void FrameSetKeyFocus(uint32_t frameId) {
    Frame* next = frameId ? IFrame::FrameFromId(frameId) : nullptr;
    Frame* old = KeyFocusFrame();
    if (old == next) return;
    s_keyFocus = frameId;
    if (old) IFrame::FrameSetState(old, 0, FRAME_STATE_KEY_FOCUS, 0);
    if (next) IFrame::FrameSetState(next, FRAME_STATE_KEY_FOCUS, 0, 0);
}

namespace IFrame {

void FrameKeyConstruct(Frame*) {}
void FrameKeyInit(Frame*) {}
void FrameKeyStateChanged(Frame*, uint32_t, uint32_t) {}
void FrameKeyTeardown(Frame*) {}
void FrameKeyFree(Frame*) {}

}  // namespace IFrame
