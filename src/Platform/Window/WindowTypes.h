// The message catalogue of the window stand-in: the Windows message numbers, virtual keys
// and parameter layouts its message records use, so that input code written against the
// Windows messages reads them unchanged. Values are the Windows ones.
#pragma once

#include <cstdint>

// Messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;   // sent by WindowDestroy, before the window goes
constexpr uint32_t WM_MOVE = 0x0003;      // lParam: client-area screen position, signed 16-bit x | y << 16
constexpr uint32_t WM_SIZE = 0x0005;      // wParam SIZE_*; lParam: client width | height << 16
constexpr uint32_t WM_ACTIVATE = 0x0006;  // wParam WA_*
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;            // the window asks to be painted (WindowSurface.h)
constexpr uint32_t WM_CLOSE = 0x0010;            // the user asked to close; the window stays until destroyed
constexpr uint32_t WM_QUIT = 0x0012;             // no window; wParam the exit code
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;      // wParam 1 activated, 0 deactivated
constexpr uint32_t WM_INPUTLANGCHANGE = 0x0051;  // the keyboard layout changed
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;    // wParam bits per pixel; lParam width | height << 16
constexpr uint32_t WM_INPUT = 0x00FF;            // raw mouse motion: WindowGetRawMouse
constexpr uint32_t WM_KEYDOWN = 0x0100;          // wParam virtual key; lParam the key bits below
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;        // wParam one UTF-16 code unit; lParam bit 30: key repeat
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;  // a key with Alt (without Ctrl), F10, or Alt itself
constexpr uint32_t WM_SYSKEYUP = 0x0105;
// Never sent by this layer (SDL tells no Alt-typed characters and has no system menu);
// windows that act on them as Windows sends them understand them when another sender does.
constexpr uint32_t WM_SYSCHAR = 0x0106;     // wParam a character typed with Alt
constexpr uint32_t WM_SYSCOMMAND = 0x0112;  // wParam SC_*; lParam for SC_KEYMENU the key
constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x010D;
constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x010E;
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;  // wParam MK_*; lParam client x | y << 16 (signed 16-bit)
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;   // wParam MK_* | delta << 16; lParam *screen* x | y << 16
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;  // wParam MK_* | XBUTTON* << 16
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_XBUTTONDBLCLK = 0x020D;
constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;     // as WM_MOUSEWHEEL, positive to the right
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;  // the window lost the mouse capture
constexpr uint32_t WM_DEVICECHANGE = 0x0219;    // wParam DBT_*: a game controller came or went
constexpr uint32_t WM_TOUCH = 0x0240;           // one touch point: WindowGetTouchPoint
constexpr uint32_t WM_IME_SETCONTEXT = 0x0281;
constexpr uint32_t WM_IME_NOTIFY = 0x0282;
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;  // once per WindowTrackMouseLeave
constexpr uint32_t WM_DPICHANGED = 0x02E0;  // wParam dpi x | dpi y << 16; lParam 0 (no suggested rectangle)
constexpr uint32_t WM_APP = 0x8000;         // the first of the program's own messages

// Key message lParam: bits 0-15 repeat count (1), 16-23 the key's scan code (PC set 1),
// 24 extended key (the E0 prefix), 29 Alt held (system keys), 30 the key was down before,
// 31 released. The 32 bits are zero-extended.
constexpr uint32_t KF_EXTENDED = 1u << 24;
constexpr uint32_t KF_ALTDOWN = 1u << 29;
constexpr uint32_t KF_REPEAT = 1u << 30;
constexpr uint32_t KF_UP = 1u << 31;

constexpr uint32_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr uint32_t SC_MAXIMIZE = 0xF030, SC_KEYMENU = 0xF100;
constexpr uint32_t WA_INACTIVE = 0, WA_ACTIVE = 1;
constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000, DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr uint32_t MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10,
                   MK_XBUTTON1 = 0x20, MK_XBUTTON2 = 0x40;
constexpr uint32_t XBUTTON1 = 1, XBUTTON2 = 2;
constexpr int32_t WHEEL_DELTA = 120;  // one notch

// Virtual keys: the key a message names, as the US layout names that key position.
constexpr uint32_t VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                   VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_KANA = 0x15, VK_KANJI = 0x19,
                   VK_ESCAPE = 0x1B, VK_CONVERT = 0x1C, VK_NONCONVERT = 0x1D, VK_SPACE = 0x20, VK_PRIOR = 0x21,
                   VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                   VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_LWIN = 0x5B,
                   VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
                   VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F4 = 0x73, VK_F10 = 0x79,
                   VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
                   VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5, VK_OEM_1 = 0xBA,
                   VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF,
                   VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
                   VK_OEM_102 = 0xE2, VK_PROCESSKEY = 0xE5;
// Digits and letters are their ASCII codes ('0' to '9', 'A' to 'Z'); F1 to F12 run from
// VK_F1 up, numeric-pad 0 to 9 from VK_NUMPAD0 up.
constexpr uint32_t WINDOW_VIRTUAL_KEYS = 256;

// WM_INPUT: one raw mouse record, packed in the message (wParam bits 0-7 the record type,
// 0 = mouse; bits 8-15 the mouse flags; lParam x in the low 32 bits, y in the high ones).
// Relative records carry the motion, absolute ones the position in 0..65535 units.
constexpr uint32_t RAW_TYPE_MOUSE = 0;
constexpr uint32_t MOUSE_MOVE_ABSOLUTE = 1;
struct WindowRawMouse {
    uint32_t flags;  // MOUSE_MOVE_ABSOLUTE or 0
    int32_t x;
    int32_t y;
};

// WM_TOUCH: one touch point, packed in the message (wParam the contact id in the low 32
// bits and the TOUCHEVENTF_* flags in the high ones; lParam x in the low 32 bits, y in the
// high ones, in hundredths of a screen pixel).
constexpr uint32_t TOUCHEVENTF_MOVE = 1, TOUCHEVENTF_DOWN = 2, TOUCHEVENTF_UP = 4;
struct WindowTouchPoint {
    int32_t x;
    int32_t y;
    uint32_t id;
    uint32_t flags;
};

// Packing and unpacking of the two records above. The get calls return false for a
// record of another type.
void WindowPackRawMouse(const WindowRawMouse& raw, uintptr_t* wParam, intptr_t* lParam);
bool WindowGetRawMouse(uintptr_t wParam, intptr_t lParam, WindowRawMouse* out);
void WindowPackTouchPoint(const WindowTouchPoint& point, uintptr_t* wParam, intptr_t* lParam);
bool WindowGetTouchPoint(uintptr_t wParam, intptr_t lParam, WindowTouchPoint* out);
