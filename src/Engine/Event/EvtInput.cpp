// The OS input of the game window into events of the interactive context: once per run the
// window messages are pumped, the OS input layer's records are converted, the gamepads are
// compared with their last state and the input providers report. The conversion keeps its
// own picture of what is held (keys, buttons, touches, pads), so that every up event
// answers a down event and nothing stays held when the focus, the capture or a pad goes.
// The game thread only.
#include <cmath>
#include <cstring>

#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Event/EvtInternal.h"

namespace {

constexpr uint32_t EVT_OS_TOUCHES = 32;  // contacts are bits of one word
constexpr uint32_t EVT_OS_AXIS_LEFT_STICK = 0;
constexpr uint32_t EVT_OS_AXIS_RIGHT_STICK = 1;
constexpr uint32_t EVT_OS_AXIS_LEFT_TRIGGER = 2;
constexpr uint32_t EVT_OS_AXIS_RIGHT_TRIGGER = 3;
// Headers of the input method's attached blocks: the candidate list's 8 words (word 7 the
// string bytes), the reading's 4 words (word 3 the string bytes) and the composition's 8
// words (words 6 and 7 the text and clause bytes).
constexpr uint32_t EVT_OS_CAND_HEADER = 32;
constexpr uint32_t EVT_OS_READING_HEADER = 16;
constexpr uint32_t EVT_OS_COMPOSITION_HEADER = 32;
constexpr uint32_t EVT_OS_MAX_PAYLOAD = 0xFFFF;  // a queue record's 16-bit count

struct EvtOsPosition {
    float x;
    float y;
};

BitArray s_keysDown;
uint32_t s_modifiers;
uint32_t s_buttonsDown;
uint32_t s_captureButtons;
EvtOsPosition s_mousePos;
uint32_t s_clientSize[2];
uint32_t s_touchesDown;
OsInputGamepad s_pads[OS_INPUT_MAX_GAMEPADS];
uint32_t s_padConnected[OS_INPUT_MAX_GAMEPADS];
uint32_t s_inputPair[2];

void EvtOsPost(EvtQueue* queue, uint32_t id, uint32_t bytes = 0, const void* payload = nullptr) {
    EvtQueuePost(queue, id, bytes, payload);
}

void EvtOsPostWords(EvtQueue* queue, uint32_t id, uint32_t a, uint32_t b) {
    uint32_t words[2] = {a, b};
    EvtOsPost(queue, id, sizeof(words), words);
}

void EvtOsPostWords(EvtQueue* queue, uint32_t id, uint32_t a, uint32_t b, uint32_t c) {
    uint32_t words[3] = {a, b, c};
    EvtOsPost(queue, id, sizeof(words), words);
}

uint32_t EvtOsRepeat(uint32_t flag) { return flag ? EVENT_KEY_REPEAT : 0; }

// --- Positions -------------------------------------------------------------------------

// Client pixels to fractions of the client area, origin bottom left.
EvtOsPosition EvtOsNormalise(int32_t px, int32_t py) {
    EvtOsPosition p{0.0f, 0.0f};
    if (s_clientSize[0]) p.x = (float)((double)px / s_clientSize[0]);
    if (s_clientSize[1]) p.y = (float)(1.0 - ((double)py + 1.0) / s_clientSize[1]);
    return p;
}

// A relative move in pixels to fractions of the client area, y up.
EvtOsPosition EvtOsRelative(int32_t dx, int32_t dy) {
    EvtOsPosition p{0.0f, 0.0f};
    if (s_clientSize[0]) p.x = (float)((double)dx / s_clientSize[0]);
    if (s_clientSize[1]) p.y = (float)(-(double)dy / s_clientSize[1]);
    return p;
}

// --- Keys ------------------------------------------------------------------------------

void EvtOsKeyDown(EvtQueue* queue, uint32_t key, uint32_t extra) {
    if (key >= OS_INPUT_KEYS) return;
    s_keysDown.SetBit(key);
    if (key <= OS_INPUT_KEY_SHIFT) s_modifiers |= 1u << key;
    EvtOsPostWords(queue, EVENT_KEY_DOWN, key, extra, s_modifiers);
}

void EvtOsKeyUp(EvtQueue* queue, uint32_t key, uint32_t extra) {
    if (key >= OS_INPUT_KEYS) return;
    if (!s_keysDown.Test(key)) {
        // The system reports only the release of Print Screen; the press is made up.
        if (key != OS_INPUT_KEY_PRINT_SCREEN) return;
        EvtOsKeyDown(queue, key, 0);
    }
    s_keysDown.Clear(key);
    if (key <= OS_INPUT_KEY_SHIFT) s_modifiers &= ~(1u << key);
    EvtOsPostWords(queue, EVENT_KEY_UP, key, extra, s_modifiers);
}

// The window lost the activation: every key held is released, so none stays down while
// the window cannot see its release.
void EvtOsReleaseKeys(EvtQueue* queue) {
    for (uint32_t key = 0; key < OS_INPUT_KEYS; ++key)
        if (s_keysDown.Test(key)) EvtOsPostWords(queue, EVENT_KEY_UP, key, 0, 0);
    s_keysDown.SetCount(0);
    s_modifiers = 0;
}

// --- Mouse -----------------------------------------------------------------------------

bool EvtOsCaptured() { return s_captureButtons != 0; }

void EvtOsPostMouse(EvtQueue* queue, uint32_t id, uint32_t button, uint32_t extra, EvtOsPosition p) {
    EventMouse mouse{button, extra, p.x, p.y, s_buttonsDown, s_modifiers};
    EvtOsPost(queue, id, sizeof(mouse), &mouse);
}

void EvtOsRelativeMove(EvtQueue* queue, int32_t dx, int32_t dy) {
    EvtOsPostMouse(queue, EVENT_MOUSE_RELATIVE, EVENT_MOUSE_NO_BUTTON, 0, EvtOsRelative(dx, dy));
}

void EvtOsEndCapture(EvtQueue* queue) {
    s_captureButtons = 0;
    OsInputReleaseMouse();
    uint32_t ended = 1;
    EvtOsPost(queue, EVENT_CAPTURE, sizeof(ended), &ended);
}

void EvtOsButtonDown(EvtQueue* queue, const OsInputEvent* in) {
    uint32_t button = in->value;
    if (button >= OS_INPUT_BUTTONS || (s_buttonsDown & 1u << button)) return;
    EvtOsPosition p;
    if (EvtOsCaptured()) {
        // The pointer is hidden and held still: where it is says nothing.
        p = {INFINITY, s_mousePos.y};
    } else {
        p = s_mousePos = EvtOsNormalise(in->x, in->y);
    }
    s_buttonsDown |= 1u << button;
    EvtOsPostMouse(queue, EVENT_BUTTON_DOWN, button, in->flag, p);
}

void EvtOsButtonUp(EvtQueue* queue, const OsInputEvent* in) {
    uint32_t button = in->value;
    if (button >= OS_INPUT_BUTTONS || !(s_buttonsDown & 1u << button)) return;
    if (s_captureButtons & 1u << button) {
        // The release puts the pointer back where the capture found it, which is the
        // position remembered then.
        s_captureButtons &= ~(1u << button);
        if (!s_captureButtons) EvtOsEndCapture(queue);
    } else {
        s_mousePos = EvtOsNormalise(in->x, in->y);
    }
    s_buttonsDown &= ~(1u << button);
    EvtOsPostMouse(queue, EVENT_BUTTON_UP, button, 0, s_mousePos);
}

void EvtOsCaptureLost(EvtQueue* queue) {
    if (EvtOsCaptured()) EvtOsEndCapture(queue);
    for (uint32_t button = 0; button < OS_INPUT_BUTTONS; ++button) {
        if (!(s_buttonsDown & 1u << button)) continue;
        s_buttonsDown &= ~(1u << button);
        EvtOsPostMouse(queue, EVENT_BUTTON_UP, button, 0, s_mousePos);
    }
}

void EvtOsMouseMove(EvtQueue* queue, const OsInputEvent* in) {
    if (EvtOsCaptured()) {
        EvtOsRelativeMove(queue, in->x, in->y);
        return;
    }
    EvtOsPosition p = EvtOsNormalise(in->x, in->y);
    if (p.x == s_mousePos.x && p.y == s_mousePos.y) return;
    s_mousePos = p;
    EvtOsPostMouse(queue, EVENT_MOUSE_MOVE, EVENT_MOUSE_NO_BUTTON, 0, p);
}

void EvtOsWheel(EvtQueue* queue, const OsInputEvent* in) {
    if (EvtOsCaptured()) return;
    EvtOsPosition p = EvtOsNormalise(in->x, in->y);
    EventWheel wheel{(float)(int32_t)in->value, 0, p.x, p.y, s_buttonsDown, s_modifiers};
    EvtOsPost(queue, EVENT_WHEEL, sizeof(wheel), &wheel);
}

// --- Touch -----------------------------------------------------------------------------

void EvtOsPostTouch(EvtQueue* queue, uint32_t id, uint32_t contact, EvtOsPosition p, uint32_t extra) {
    EventTouch touch{contact, p.x, p.y, extra, s_touchesDown};
    EvtOsPost(queue, id, sizeof(touch), &touch);
}

void EvtOsTouch(EvtQueue* queue, const OsInputEvent* in) {
    uint32_t contact = in->value;
    if (contact >= EVT_OS_TOUCHES) return;
    uint32_t bit = 1u << contact;
    EvtOsPosition p = EvtOsNormalise(in->x, in->y);
    switch (in->kind) {
        case OS_INPUT_KIND_TOUCH_DOWN:
            if (s_touchesDown & bit) return;
            s_touchesDown |= bit;
            EvtOsPostTouch(queue, EVENT_TOUCH_DOWN, contact, p, in->flag);
            return;
        case OS_INPUT_KIND_TOUCH_MOVE: EvtOsPostTouch(queue, EVENT_TOUCH_MOVE, contact, p, 0); return;
        default:
            if (!(s_touchesDown & bit)) return;
            s_touchesDown &= ~bit;
            EvtOsPostTouch(queue, EVENT_TOUCH_UP, contact, p, 0);
            return;
    }
}

void EvtOsTouchCancel(EvtQueue* queue) {
    for (uint32_t contact = 0; contact < EVT_OS_TOUCHES; ++contact) {
        if (!(s_touchesDown & 1u << contact)) continue;
        s_touchesDown &= ~(1u << contact);
        EvtOsPostTouch(queue, EVENT_TOUCH_UP, contact, {INFINITY, INFINITY}, 0);
    }
}

// --- Input-method blocks ---------------------------------------------------------------

uint32_t EvtOsLoad32(const uint8_t* block, uint32_t offset) {
    uint32_t value;
    memcpy(&value, block + offset, sizeof(value));
    return value;
}

// An attached block becomes the event's payload: its header, then (with a composition)
// the data length, then its data. The block is the input method's, freed here whether or
// not it fits; one whose header names more data than it holds, or more than a queue
// record carries, gives no event.
void EvtOsBlock(EvtQueue* queue, uint32_t id, const OsInputEvent* in) {
    uint8_t* block = (uint8_t*)in->reserved;
    if (!block) return;
    uint64_t size = MemSize(block);
    uint32_t header = id == EVENT_IME_READING       ? EVT_OS_READING_HEADER
                      : id == EVENT_IME_COMPOSITION ? EVT_OS_COMPOSITION_HEADER
                                                    : EVT_OS_CAND_HEADER;
    if (size >= header) {
        uint64_t data = id == EVENT_IME_READING       ? EvtOsLoad32(block, 12)
                        : id == EVENT_IME_COMPOSITION ? (uint64_t)EvtOsLoad32(block, 24) + EvtOsLoad32(block, 28)
                                                      : EvtOsLoad32(block, 28);
        uint32_t lengthWord = id == EVENT_IME_COMPOSITION ? 4 : 0;
        if (header + data <= size && header + lengthWord + data <= EVT_OS_MAX_PAYLOAD) {
            uint8_t head[EVT_OS_COMPOSITION_HEADER + 4];
            memcpy(head, block, header);
            uint32_t dataBytes = (uint32_t)data;
            if (lengthWord) memcpy(head + header, &dataBytes, sizeof(dataBytes));
            EvtQueuePost(queue, id, header + lengthWord, head, dataBytes, block + header);
        }
    }
    MemFree(block);
}

// --- Records ---------------------------------------------------------------------------

void EvtOsConvert(EvtQueue* queue, const OsInputEvent* in) {
    switch (in->kind) {
        case OS_INPUT_KIND_CHAR:
            EvtOsPostWords(queue, EVENT_CHAR, in->value & 0xFFFF, EvtOsRepeat(in->flag), s_modifiers);
            return;
        case OS_INPUT_KIND_APP_MSG: EvtOsPost(queue, EVENT_APP_MSG); return;
        case OS_INPUT_KIND_APP_MSG2: EvtOsPost(queue, EVENT_APP_MSG2); return;
        case OS_INPUT_KIND_DPI_CHANGED: EvtOsPostWords(queue, EVENT_DPI, (uint32_t)in->x, (uint32_t)in->y); return;
        case OS_INPUT_KIND_IME_CAND_CHANGE: EvtOsBlock(queue, EVENT_IME_CAND_CHANGE, in); return;
        case OS_INPUT_KIND_IME_CAND_OPEN: EvtOsBlock(queue, EVENT_IME_CAND_OPEN, in); return;
        case OS_INPUT_KIND_IME_CAND_CLOSE: EvtOsPost(queue, EVENT_IME_CAND_CLOSE); return;
        case OS_INPUT_KIND_IME_CHAR:
            EvtOsPostWords(queue, EVENT_IME_CHAR, in->value & 0xFFFF, EvtOsRepeat(in->flag), s_modifiers);
            return;
        case OS_INPUT_KIND_IME_STATE:
            // The input method's state record carries its three words in x, y and value.
            s_inputPair[0] = (uint32_t)in->y;
            s_inputPair[1] = in->value;
            EvtOsPostWords(queue, EVENT_IME_STATE, (uint32_t)in->x, (uint32_t)in->y, in->value);
            return;
        case OS_INPUT_KIND_IME_READING: EvtOsBlock(queue, EVENT_IME_READING, in); return;
        case OS_INPUT_KIND_IME_READING_CLOSE: EvtOsPost(queue, EVENT_IME_READING_CLOSE); return;
        case OS_INPUT_KIND_IME_SELECTION:
            EvtOsPostWords(queue, EVENT_IME_SELECTION, (uint32_t)in->x, in->value, in->flag);
            return;
        case OS_INPUT_KIND_IME_COMPOSITION: EvtOsBlock(queue, EVENT_IME_COMPOSITION, in); return;
        case OS_INPUT_KIND_KEY_DOWN: EvtOsKeyDown(queue, in->value, EvtOsRepeat(in->flag)); return;
        case OS_INPUT_KIND_KEY_UP: EvtOsKeyUp(queue, in->value, EvtOsRepeat(in->flag)); return;
        case OS_INPUT_KIND_FOCUS_LOST: EvtOsPost(queue, EVENT_FOCUS_LOST); return;
        case OS_INPUT_KIND_RAW_MOTION: EvtOsRelativeMove(queue, in->x, in->y); return;
        case OS_INPUT_KIND_BUTTON_DOWN: EvtOsButtonDown(queue, in); return;
        case OS_INPUT_KIND_MOUSE_LEAVE: EvtOsPost(queue, EVENT_MOUSE_LEAVE); return;
        case OS_INPUT_KIND_MOUSE_MOVE: EvtOsMouseMove(queue, in); return;
        case OS_INPUT_KIND_BUTTON_UP: EvtOsButtonUp(queue, in); return;
        case OS_INPUT_KIND_CAPTURE_LOST: EvtOsCaptureLost(queue); return;
        case OS_INPUT_KIND_WHEEL: EvtOsWheel(queue, in); return;
        case OS_INPUT_KIND_WINDOW_MOVE:
            EvtOsPostWords(queue, EVENT_WINDOW_MOVE, (uint32_t)in->x, (uint32_t)in->y);
            return;
        case OS_INPUT_KIND_TEXT_INPUT_CLOSED: EvtOsPost(queue, EVENT_TEXT_INPUT_CLOSED); return;
        case OS_INPUT_KIND_APP_ACTIVATE: {
            uint32_t active = in->value != 0;
            EvtOsPost(queue, EVENT_ACTIVATE, sizeof(active), &active);
            return;
        }
        case OS_INPUT_KIND_WINDOW_ACTIVATE:
            if (!in->value) EvtOsReleaseKeys(queue);
            return;
        case OS_INPUT_KIND_FOCUS_GAINED: EvtOsPost(queue, EVENT_FOCUS_GAINED); return;
        case OS_INPUT_KIND_SIZE:
            s_clientSize[0] = in->x > 0 ? (uint32_t)in->x : 0;
            s_clientSize[1] = in->y > 0 ? (uint32_t)in->y : 0;
            EvtOsPostWords(queue, EVENT_CLIENT_SIZE, s_clientSize[0], s_clientSize[1]);
            return;
        case OS_INPUT_KIND_TOUCH_CANCEL: EvtOsTouchCancel(queue); return;
        case OS_INPUT_KIND_TOUCH_DOWN:
        case OS_INPUT_KIND_TOUCH_MOVE:
        case OS_INPUT_KIND_TOUCH_UP: EvtOsTouch(queue, in); return;
        default: return;  // device changes and timers give no event
    }
}

void EvtOsSink(void* param, const OsInputEvent* event) { EvtOsConvert((EvtQueue*)param, event); }

// --- Gamepads --------------------------------------------------------------------------

void EvtOsPostAxis(EvtQueue* queue, uint32_t pad, uint32_t axis, float x, float y) {
    struct {
        uint32_t pad;
        uint32_t axis;
        float x;
        float y;
    } payload{pad, axis, x, y};
    EvtOsPost(queue, EVENT_PAD_AXIS, sizeof(payload), &payload);
}

// Reports what changed since the pad's last state and keeps the new one.
void EvtOsPadCompare(EvtQueue* queue, uint32_t pad, const OsInputGamepad& now) {
    OsInputGamepad& last = s_pads[pad];
    if (now.leftX != last.leftX || now.leftY != last.leftY)
        EvtOsPostAxis(queue, pad, EVT_OS_AXIS_LEFT_STICK, now.leftX, now.leftY);
    if (now.rightX != last.rightX || now.rightY != last.rightY)
        EvtOsPostAxis(queue, pad, EVT_OS_AXIS_RIGHT_STICK, now.rightX, now.rightY);
    if (now.leftTrigger != last.leftTrigger) EvtOsPostAxis(queue, pad, EVT_OS_AXIS_LEFT_TRIGGER, now.leftTrigger, 0.0f);
    if (now.rightTrigger != last.rightTrigger)
        EvtOsPostAxis(queue, pad, EVT_OS_AXIS_RIGHT_TRIGGER, now.rightTrigger, 0.0f);
    uint32_t changed = now.buttons ^ last.buttons;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (!(changed & 1u << bit)) continue;
        EvtOsPostWords(queue, (now.buttons & 1u << bit) ? EVENT_PAD_BUTTON_DOWN : EVENT_PAD_BUTTON_UP, pad, bit);
    }
    last = now;
}

// An unplugged pad compares as a pad at rest, so its sticks return to the centre and its
// held buttons go up before it is reported gone.
void EvtOsPollPads(EvtQueue* queue) {
    for (uint32_t pad = 0; pad < OS_INPUT_MAX_GAMEPADS; ++pad) {
        OsInputGamepad state;
        bool connected = OsInputGamepadRead(pad, &state);
        if (connected && !s_padConnected[pad]) {
            MemZero(&s_pads[pad], sizeof(s_pads[pad]));
            EvtOsPost(queue, EVENT_PAD_CONNECTED, sizeof(pad), &pad);
            s_padConnected[pad] = 1;
        }
        if (!connected) MemZero(&state, sizeof(state));
        EvtOsPadCompare(queue, pad, state);
        if (!connected && s_padConnected[pad]) {
            EvtOsPost(queue, EVENT_PAD_DISCONNECTED, sizeof(pad), &pad);
            s_padConnected[pad] = 0;
        }
    }
}

}  // namespace

void EvtOsPump(EvtQueue* queue) {
    bool quit = false;
    while (!quit && OsPumpOneMessage(&quit)) {
    }
    OsInputEvent event;
    while (OsInputPopEvent(&event)) EvtOsConvert(queue, &event);
    EvtOsPollPads(queue);
    OsInputBroadcast(EvtOsSink, queue);
    // Last, so the input that came before the quit message is still delivered.
    if (quit) EvtOsPost(queue, EVENT_QUIT);
}

bool EventCaptureMouse(uint32_t button) {
    EventContext* context = EventContextGetActive();
    if (context->m_flags.load() & EVT_FLAG_PLAYBACK) return true;
    bool delivered = false;
    for (uint32_t b = 0; b < OS_INPUT_BUTTONS; ++b) delivered |= EventIsButtonDown(b);
    ASSERT_TEXT(delivered, "s_asyncState.buttonState");
    // Held as far as the conversion knows: a button whose release is already queued would
    // never end the capture.
    if (button >= OS_INPUT_BUTTONS || !(s_buttonsDown & 1u << button)) return false;
    if (s_captureButtons & 1u << button) return true;
    // The OS layer captures to the window that has the focus.
    if (!OsInputCaptureMouse(nullptr)) return false;
    bool first = !s_captureButtons;
    s_captureButtons |= 1u << button;
    if (first) {
        uint32_t started = 0;
        EvtOsPost(&context->m_queue, EVENT_CAPTURE, sizeof(started), &started);
    }
    return true;
}

void EventSetInputPair(uint32_t first, uint32_t second) {
    s_inputPair[0] = first;
    s_inputPair[1] = second;
}

uint32_t EventGetInputPairFirst() { return s_inputPair[0]; }

uint32_t EventGetInputPairSecond() { return s_inputPair[1]; }
