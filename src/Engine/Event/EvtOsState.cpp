// The input state the rest of the program queries, kept from the events as they are
// delivered (live or replayed), never from the operating system, so handlers see the state
// their own events describe. Payloads may come from a recording: a short one changes
// nothing, and keys and buttons out of range are ignored. The game thread only.
#include <cstring>

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Err.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Event/EvtInternal.h"

namespace {

// Windows' own figure for a display that reports none.
constexpr uint32_t EVT_OS_DEFAULT_DPI = 96;

struct EvtOsAsyncState {
    uint32_t dpi[2] = {EVT_OS_DEFAULT_DPI, EVT_OS_DEFAULT_DPI};
    BitArray keys;
    uint32_t modifiers = 0;  // of the last key event
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    uint32_t buttonState = 0;
    uint32_t clientSize[2] = {0, 0};
};

EvtOsAsyncState s_asyncState;

uint32_t EvtOsWord(const void* payload, uint32_t index) {
    uint32_t value;
    memcpy(&value, (const uint8_t*)payload + index * 4, sizeof(value));
    return value;
}

float EvtOsFloat(const void* payload, uint32_t index) {
    float value;
    memcpy(&value, (const uint8_t*)payload + index * 4, sizeof(value));
    return value;
}

}  // namespace

void EvtOsDeliver(uint32_t id, uint32_t bytes, const void* payload) {
    switch (id) {
        case EVENT_DPI:
            if (bytes < 8) return;
            s_asyncState.dpi[0] = EvtOsWord(payload, 0);
            s_asyncState.dpi[1] = EvtOsWord(payload, 1);
            return;
        case EVENT_KEY_DOWN:
        case EVENT_KEY_UP: {
            if (bytes < 12) return;
            uint32_t key = EvtOsWord(payload, 0);
            if (key >= OS_INPUT_KEYS) return;
            if (id == EVENT_KEY_DOWN) s_asyncState.keys.SetBit(key);
            else s_asyncState.keys.Clear(key);
            s_asyncState.modifiers = EvtOsWord(payload, 2);
            return;
        }
        case EVENT_BUTTON_DOWN:
        case EVENT_MOUSE_MOVE:
        case EVENT_BUTTON_UP:
        case EVENT_WHEEL:
            if (bytes < sizeof(EventMouse)) return;
            s_asyncState.mouseX = EvtOsFloat(payload, 2);
            s_asyncState.mouseY = EvtOsFloat(payload, 3);
            s_asyncState.buttonState = EvtOsWord(payload, 4);
            return;
        case EVENT_CLIENT_SIZE:
            if (bytes < 8) return;
            s_asyncState.clientSize[0] = EvtOsWord(payload, 0);
            s_asyncState.clientSize[1] = EvtOsWord(payload, 1);
            return;
        default: return;
    }
}

void EventGetDpi(uint32_t* x, uint32_t* y) {
    *x = s_asyncState.dpi[0];
    *y = s_asyncState.dpi[1];
}

void EventGetClientSize(uint32_t* width, uint32_t* height) {
    *width = s_asyncState.clientSize[0];
    *height = s_asyncState.clientSize[1];
}

bool EventIsKeyDown(uint32_t key) {
    ASSERT_TEXT(key < OS_INPUT_KEYS, "key < KEYS");
    return s_asyncState.keys.Test(key);
}

bool EventIsKeyToggled(uint32_t key) {
    ASSERT_TEXT(key < OS_INPUT_KEYS, "key < KEYS");
    return OsInputIsToggled(key);
}

bool EventIsButtonDown(uint32_t button) {
    ASSERT_TEXT(button < OS_INPUT_BUTTONS, "button < BUTTONS");
    return (s_asyncState.buttonState >> button) & 1;
}
