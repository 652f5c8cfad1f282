#include <cmath>

#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsInputInternal.h"
#include "Base/Rtl/Array.h"
#include "Platform/Window/Window.h"

// The mouse: button capture while buttons are held, the relative capture of
// OsInputCaptureMouse with raw motion, and touch slots. Raw absolute positions come in
// 0..65535 units across the screen.

namespace {

constexpr uint32_t MSG_RAW_MOTION = 0x800B;
constexpr uint32_t MSG_TOUCH_DOWN = 0x800C;
constexpr uint32_t MSG_TOUCH_UP = 0x800D;
constexpr uint32_t MSG_TOUCH_MOVE = 0x800E;
constexpr double RAW_UNITS = 65535.0;
// The event loop keeps touch contacts as bits of one word; a 33rd finger at once is dropped.
constexpr uint32_t MAX_TOUCHES = 32;

struct TouchSlot {
    uint32_t inUse;
    uint32_t touchId;
};

uint32_t s_buttons;  // bit per OsInputButton held
bool s_captured;
int32_t s_savedX, s_savedY;
int32_t s_lastAbsX, s_lastAbsY;
int32_t s_screenWidth, s_screenHeight;
bool s_leaveArmed;
Array<TouchSlot> s_touches;

int32_t Delta(int32_t position, int32_t last, int32_t screen) {
    return (int32_t)lround((double)(position - last) * screen / RAW_UNITS);
}

int32_t ToRaw(int32_t pixel, int32_t screen) { return screen ? (int32_t)lround(pixel * RAW_UNITS / screen) : 0; }

// Motion beyond what 16 bits hold is cut to the largest step rather than wrapping round.
uint32_t Word(int32_t v) { return (uint16_t)(int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

bool IOs::OsInputRawToMotion(OsInputMsg* record) {
    WindowRawMouse raw;
    if (!WindowGetRawMouse(record->wParam, record->lParam, &raw)) return false;
    int32_t dx = raw.x, dy = raw.y;
    if (raw.flags & MOUSE_MOVE_ABSOLUTE) {
        dx = Delta(raw.x, s_lastAbsX, s_screenWidth);
        dy = Delta(raw.y, s_lastAbsY, s_screenHeight);
        s_lastAbsX = raw.x;
        s_lastAbsY = raw.y;
    }
    record->message = MSG_RAW_MOTION;
    record->wParam = 0;
    record->lParam = (intptr_t)(Word(dy) << 16 | Word(dx));
    return true;
}

uint32_t IOs::OsInputHandleTouch(HWindow window, uintptr_t wParam, intptr_t lParam) {
    WindowTouchPoint point;
    if (!WindowGetTouchPoint(wParam, lParam, &point)) return 0;
    int32_t x = point.x / 100, y = point.y / 100;
    if (!WindowScreenToClient(window, &x, &y)) return 1;
    uint32_t slot = 0, message;
    uint32_t count = s_touches.Count();
    if (point.flags & TOUCHEVENTF_DOWN) {
        while (slot < count && s_touches[slot].inUse) ++slot;
        if (slot == count) {
            if (count == MAX_TOUCHES) return 1;
            s_touches.Add({0, 0});
        }
        s_touches[slot] = {1, point.id};
        message = MSG_TOUCH_DOWN;
    } else if (point.flags & (TOUCHEVENTF_UP | TOUCHEVENTF_MOVE)) {
        while (slot < count && !(s_touches[slot].inUse && s_touches[slot].touchId == point.id)) ++slot;
        if (slot == count) return 1;  // never went down, or went up already
        if (point.flags & TOUCHEVENTF_UP) {
            s_touches[slot].inUse = 0;
            message = MSG_TOUCH_UP;
        } else {
            message = MSG_TOUCH_MOVE;
        }
    } else {
        return 1;
    }
    OsInputMsg record = {window, message, slot, (intptr_t)(Word(y) << 16 | Word(x)), 0};
    OsInputQueueEvent(&record);
    return 1;
}

bool IOs::OsInputIsCaptured() { return s_captured; }

void IOs::OsInputSetScreenSize(int32_t width, int32_t height) {
    s_screenWidth = width;
    s_screenHeight = height;
}

void IOs::OsInputButtonDown(HWindow window, uint32_t button) {
    if (!s_buttons) WindowSetCapture(window);
    s_buttons |= 1u << button;
}

void IOs::OsInputButtonUp(uint32_t button) {
    s_buttons &= ~(1u << button);
    if (!s_buttons) WindowReleaseCapture();
}

bool IOs::OsInputClearButtons() {
    bool any = s_buttons != 0;
    s_buttons = 0;
    return any;
}

void IOs::OsInputArmLeave(HWindow window) {
    if (s_leaveArmed) return;
    WindowTrackMouseLeave(window);
    s_leaveArmed = true;
}

void IOs::OsInputDisarmLeave() { s_leaveArmed = false; }

void OsInputRegisterRawMouse() {
    WindowGetScreenSize(&s_screenWidth, &s_screenHeight);
    WindowRegisterRawMouse();
}

bool OsInputCaptureMouse(HWindow) {
    if (s_captured) return true;
    HWindow focus = WindowGetFocus();
    if (!focus || !WindowGetCursorPos(&s_savedX, &s_savedY)) return false;
    // Relative mode hides the pointer, keeps it in the window and reports motion without
    // bounds; drivers without it still deliver raw motion, only unclipped.
    WindowSetRelativeMouse(focus);
    s_lastAbsX = ToRaw(s_savedX, s_screenWidth);
    s_lastAbsY = ToRaw(s_savedY, s_screenHeight);
    s_captured = true;
    return true;
}

void OsInputReleaseMouse() {
    if (!s_captured) return;
    // Relative mode ends first: a pointer placed while it runs would not stay put.
    WindowSetRelativeMouse(nullptr);
    WindowSetCursorPos(s_savedX, s_savedY);
    s_captured = false;
}
