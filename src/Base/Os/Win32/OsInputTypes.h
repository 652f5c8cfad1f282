// The records and numbers of the OS input layer: the raw window-message record it queues,
// the input event it hands out, the event kinds and the key ids.
#pragma once

#include <cstdint>

// The platform window's handle (Platform/Window/Window.h).
struct WindowHandle;
typedef WindowHandle* HWindow;

// A window message as the layer queues it.
struct OsInputMsg {
    HWindow window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uintptr_t reserved;  // 0
};

// What a pop hands out. Positions are client pixels unless a kind says otherwise.
struct OsInputEvent {
    uint32_t kind;  // OS_INPUT_KIND_*
    int32_t x;
    int32_t y;
    uint32_t value;
    uint32_t flag;
    void* reserved;  // the input method's attached block for its own kinds, else null
};

// Event kinds, with their fields.
enum OsInputKind : uint32_t {
    OS_INPUT_KIND_CHAR = 0,             // value UTF-16 code unit, flag repeat
    OS_INPUT_KIND_DEVICE_CHANGE = 1,    // value 1 arrival, 0 removal
    OS_INPUT_KIND_APP_MSG = 2,          // message 0x8000
    OS_INPUT_KIND_APP_MSG2 = 3,         // message 0x8001
    OS_INPUT_KIND_DPI_CHANGED = 4,      // x, y dpi
    OS_INPUT_KIND_IME_CAND_CHANGE = 5,  // kinds 5 to 13 come from the input method
    OS_INPUT_KIND_IME_CAND_OPEN = 6,
    OS_INPUT_KIND_IME_CAND_CLOSE = 7,
    OS_INPUT_KIND_IME_CHAR = 8,  // as OS_INPUT_KIND_CHAR
    OS_INPUT_KIND_IME_STATE = 9,
    OS_INPUT_KIND_IME_READING = 10,
    OS_INPUT_KIND_IME_READING_CLOSE = 11,
    OS_INPUT_KIND_IME_SELECTION = 12,
    OS_INPUT_KIND_IME_COMPOSITION = 13,
    OS_INPUT_KIND_KEY_DOWN = 14,  // value key id, flag the key was already down
    OS_INPUT_KIND_KEY_UP = 15,
    OS_INPUT_KIND_FOCUS_LOST = 16,
    OS_INPUT_KIND_RAW_MOTION = 17,   // x, y relative motion while captured
    OS_INPUT_KIND_BUTTON_DOWN = 18,  // x, y; value button; flag double click
    OS_INPUT_KIND_MOUSE_LEAVE = 19,
    OS_INPUT_KIND_MOUSE_MOVE = 20,  // x, y
    OS_INPUT_KIND_BUTTON_UP = 21,   // x, y; value button
    OS_INPUT_KIND_CAPTURE_LOST = 22,
    OS_INPUT_KIND_WHEEL = 23,              // x, y; value signed wheel delta (120 a notch)
    OS_INPUT_KIND_WINDOW_MOVE = 24,        // x, y
    OS_INPUT_KIND_TEXT_INPUT_CLOSED = 25,  // an on-screen keyboard went away
    OS_INPUT_KIND_APP_ACTIVATE = 26,       // value 1 activated, 0 deactivated
    OS_INPUT_KIND_WINDOW_ACTIVATE = 27,    // value 1 activated, 0 deactivated
    OS_INPUT_KIND_FOCUS_GAINED = 28,
    OS_INPUT_KIND_SIZE = 29,  // x width, y height
    OS_INPUT_KIND_TIMER = 30,
    OS_INPUT_KIND_TOUCH_CANCEL = 31,
    OS_INPUT_KIND_TOUCH_DOWN = 32,  // x, y; value touch slot
    OS_INPUT_KIND_TOUCH_MOVE = 33,
    OS_INPUT_KIND_TOUCH_UP = 34,
    OS_INPUT_KINDS
};

// Mouse buttons of the button kinds.
enum OsInputButton : uint32_t {
    OS_INPUT_BUTTON_LEFT = 0,
    OS_INPUT_BUTTON_MIDDLE = 1,
    OS_INPUT_BUTTON_RIGHT = 2,
    OS_INPUT_BUTTON_X1 = 3,
    OS_INPUT_BUTTON_X2 = 4,
    OS_INPUT_BUTTONS
};

// Key ids: the position of a key on a US keyboard, whatever layout the user has. Digits
// and letters are their ASCII codes ('0' to '9', 'A' to 'Z'); F1 to F12 and the numeric
// pad's 0 to 9 run up from their first id. 44 to 47, 58 to 64 and 107 to 111 are unused.
enum OsInputKey : uint32_t {
    OS_INPUT_KEY_ALT = 0,
    OS_INPUT_KEY_CTRL = 1,
    OS_INPUT_KEY_SHIFT = 2,
    OS_INPUT_KEY_QUOTE = 3,
    OS_INPUT_KEY_BACKSLASH = 4,
    OS_INPUT_KEY_CAPS_LOCK = 5,
    OS_INPUT_KEY_COMMA = 6,
    OS_INPUT_KEY_MINUS = 7,
    OS_INPUT_KEY_EQUALS = 8,
    OS_INPUT_KEY_ESCAPE = 9,
    OS_INPUT_KEY_LEFT_BRACKET = 10,
    OS_INPUT_KEY_NUM_LOCK = 11,
    OS_INPUT_KEY_PERIOD = 12,
    OS_INPUT_KEY_RIGHT_BRACKET = 13,
    OS_INPUT_KEY_SEMICOLON = 14,
    OS_INPUT_KEY_SLASH = 15,
    OS_INPUT_KEY_PRINT_SCREEN = 16,
    OS_INPUT_KEY_BACK_QUOTE = 17,
    OS_INPUT_KEY_BACKSPACE = 18,
    OS_INPUT_KEY_DELETE = 19,
    OS_INPUT_KEY_RETURN = 20,
    OS_INPUT_KEY_SPACE = 21,
    OS_INPUT_KEY_TAB = 22,
    OS_INPUT_KEY_END = 23,
    OS_INPUT_KEY_HOME = 24,
    OS_INPUT_KEY_INSERT = 25,
    OS_INPUT_KEY_PAGE_DOWN = 26,
    OS_INPUT_KEY_PAGE_UP = 27,
    OS_INPUT_KEY_DOWN = 28,
    OS_INPUT_KEY_LEFT = 29,
    OS_INPUT_KEY_RIGHT = 30,
    OS_INPUT_KEY_UP = 31,
    OS_INPUT_KEY_F1 = 32,  // to F12 = 43
    OS_INPUT_KEY_F4 = 35,
    OS_INPUT_KEY_0 = 48,  // to 9 = 57
    OS_INPUT_KEY_A = 65,  // to Z = 90
    OS_INPUT_KEY_PAD_ADD = 91,
    OS_INPUT_KEY_PAD_DECIMAL = 92,
    OS_INPUT_KEY_PAD_DIVIDE = 93,
    OS_INPUT_KEY_PAD_MULTIPLY = 94,
    OS_INPUT_KEY_PAD_0 = 95,  // to pad 9 = 104
    OS_INPUT_KEY_PAD_ENTER = 105,
    OS_INPUT_KEY_PAD_SUBTRACT = 106,
    OS_INPUT_KEY_KANA = 112,
    OS_INPUT_KEY_KANJI = 113,
    OS_INPUT_KEY_RIGHT_ALT = 114,
    OS_INPUT_KEY_RIGHT_CTRL = 115,
    OS_INPUT_KEY_UNKNOWN = 116,  // any key not in the table
    OS_INPUT_KEYS
};
