/*
 * Translation clears the event, picks a case by message number and lets small helpers fill the
 * fields, returning true only when there is an event to hand out. It is not a pure conversion:
 * button, leave and screen-size messages update the state kept in OsInputMouse.cpp, focus messages
 * notify the input method, and a close request destroys the window. Each message should therefore
 * be translated once and in arrival order, even when the caller has no use for the event. Key
 * messages go to OsInputTranslateKey and input-method messages to the Ime functions.
 */
#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsInputInternal.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/Window.h"

// One window message into one input event. x and y are the signed 16-bit halves of
// lParam unless a message says otherwise; messages not named here give nothing.

namespace {

// The program's own messages.
constexpr uint32_t MSG_APP2 = 0x8001;
constexpr uint32_t MSG_IME_LANGUAGE = 0x8002;
constexpr uint32_t MSG_IME_CHAR = 0x8003;
constexpr uint32_t MSG_IME_FIRST = 0x8004;
constexpr uint32_t MSG_IME_LAST = 0x800A;
// This number and the three touch numbers are defined again in OsInputMouse.cpp, which builds the
// records, so both copies must change together.
constexpr uint32_t MSG_RAW_MOTION = 0x800B;
constexpr uint32_t MSG_TOUCH_DOWN = 0x800C;
constexpr uint32_t MSG_TOUCH_UP = 0x800D;
constexpr uint32_t MSG_TOUCH_MOVE = 0x800E;

// The 16-bit cast carries the sign, which matters while a captured pointer is left of or above the
// client area: lParam 0xFFF60014 gives x = 0x0014 = 20 and y = 0xFFF6 = -10.
int32_t LowX(intptr_t lParam) { return (int16_t)(uint16_t)((uint64_t)lParam & 0xFFFF); }
int32_t HighY(intptr_t lParam) { return (int16_t)(uint16_t)(((uint64_t)lParam >> 16) & 0xFFFF); }
uint32_t HighWord(uintptr_t w) { return (uint32_t)(w >> 16) & 0xFFFF; }

void SetPoint(OsInputEvent* event, uint32_t kind, intptr_t lParam) {
    event->kind = kind;
    event->x = LowX(lParam);
    event->y = HighY(lParam);
}

// Any high word other than XBUTTON1 counts as the second extra button.
uint32_t XButton(uintptr_t wParam) { return HighWord(wParam) == XBUTTON1 ? OS_INPUT_BUTTON_X1 : OS_INPUT_BUTTON_X2; }

// OsInputButtonDown takes the window capture on the first button held, so a drag that leaves the
// window still delivers its moves and its release here.
bool ButtonDown(const OsInputMsg& m, uint32_t button, bool doubleClick, OsInputEvent* event) {
    SetPoint(event, OS_INPUT_KIND_BUTTON_DOWN, m.lParam);
    event->value = button;
    event->flag = doubleClick;
    IOs::OsInputButtonDown(m.window, button);
    return true;
}

// Capture is given up only when the last held button goes up; with left and right down, releasing
// left keeps it.
bool ButtonUp(const OsInputMsg& m, uint32_t button, OsInputEvent* event) {
    SetPoint(event, OS_INPUT_KIND_BUTTON_UP, m.lParam);
    event->value = button;
    IOs::OsInputButtonUp(button);
    return true;
}

bool Character(const OsInputMsg& m, uint32_t kind, OsInputEvent* event) {
    uint32_t unit = (uint32_t)m.wParam & 0xFFFF;
    // Control characters are dropped, so Return (13), Tab (9) and Backspace (8) reach the reader
    // only as key events. A character outside the 16-bit range arrives as two surrogate units, one
    // event each.
    if (unit < 32 || unit == 127) return false;
    event->kind = kind;
    event->value = unit;
    event->flag = ((uint64_t)m.lParam & KF_REPEAT) ? 1 : 0;
    return true;
}

// The input method's record, when it gave one.
bool FromIme(bool produced, const ImeInputRecord& ime, OsInputEvent* event) {
    // The record is read only after this test, because the caller leaves it uninitialised when
    // nothing was produced.
    if (!produced) return false;
    *event = {ime.kind, ime.x, ime.y, ime.value, ime.flag, ime.data};
    return true;
}

bool Simple(OsInputEvent* event, uint32_t kind, uint32_t value = 0) {
    event->kind = kind;
    event->value = value;
    return true;
}

}  // namespace

bool OsInputTranslateMessage(const OsInputMsg* osMsg, OsInputEvent* event) {
    ASSERT(osMsg);
    ASSERT(event);
    const OsInputMsg& m = *osMsg;
    // Cases set only the fields their kind uses; the rest, the reserved pointer included, read as
    // zero.
    MemZero(event, sizeof(*event));
    ImeInputRecord ime;
    switch (m.message) {
        case WM_CHAR: return Character(m, OS_INPUT_KIND_CHAR, event);
        case MSG_IME_CHAR: return Character(m, OS_INPUT_KIND_IME_CHAR, event);
        case WM_DEVICECHANGE:
            if (m.wParam == DBT_DEVICEARRIVAL) return Simple(event, OS_INPUT_KIND_DEVICE_CHANGE, 1);
            if (m.wParam == DBT_DEVICEREMOVECOMPLETE) return Simple(event, OS_INPUT_KIND_DEVICE_CHANGE, 0);
            return false;
        case WM_APP: return Simple(event, OS_INPUT_KIND_APP_MSG);
        case MSG_APP2: return Simple(event, OS_INPUT_KIND_APP_MSG2);
        case WM_DPICHANGED:
            event->kind = OS_INPUT_KIND_DPI_CHANGED;
            event->x = (int32_t)(m.wParam & 0xFFFF);
            event->y = (int16_t)(uint16_t)HighWord(m.wParam);
            return true;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: return IOs::OsInputTranslateKey(m, event);
        case WM_KILLFOCUS: ImeInputKillFocus(m.window); return Simple(event, OS_INPUT_KIND_FOCUS_LOST);
        case MSG_RAW_MOTION:
            // Raw records are queued whether or not the mouse is captured, so those arriving
            // outside a capture, or left over after its release, are dropped here.
            if (!IOs::OsInputIsCaptured()) return false;
            SetPoint(event, OS_INPUT_KIND_RAW_MOTION, m.lParam);
            return true;
        case WM_LBUTTONDOWN: return ButtonDown(m, OS_INPUT_BUTTON_LEFT, false, event);
        case WM_LBUTTONDBLCLK: return ButtonDown(m, OS_INPUT_BUTTON_LEFT, true, event);
        case WM_RBUTTONDOWN: return ButtonDown(m, OS_INPUT_BUTTON_RIGHT, false, event);
        case WM_RBUTTONDBLCLK: return ButtonDown(m, OS_INPUT_BUTTON_RIGHT, true, event);
        case WM_MBUTTONDOWN: return ButtonDown(m, OS_INPUT_BUTTON_MIDDLE, false, event);
        case WM_MBUTTONDBLCLK: return ButtonDown(m, OS_INPUT_BUTTON_MIDDLE, true, event);
        case WM_XBUTTONDOWN: return ButtonDown(m, XButton(m.wParam), false, event);
        case WM_XBUTTONDBLCLK: return ButtonDown(m, XButton(m.wParam), true, event);
        case WM_LBUTTONUP: return ButtonUp(m, OS_INPUT_BUTTON_LEFT, event);
        case WM_RBUTTONUP: return ButtonUp(m, OS_INPUT_BUTTON_RIGHT, event);
        case WM_MBUTTONUP: return ButtonUp(m, OS_INPUT_BUTTON_MIDDLE, event);
        case WM_XBUTTONUP: return ButtonUp(m, XButton(m.wParam), event);
        // Leave tracking reports once, so the flag is cleared here and the next mouse move arms it
        // again.
        case WM_MOUSELEAVE: IOs::OsInputDisarmLeave(); return Simple(event, OS_INPUT_KIND_MOUSE_LEAVE);
        case WM_MOUSEMOVE:
            // Relative capture reports motion through raw records only.
            if (IOs::OsInputIsCaptured()) return false;
            IOs::OsInputArmLeave(m.window);
            SetPoint(event, OS_INPUT_KIND_MOUSE_MOVE, m.lParam);
            return true;
        // OsInputButtonUp clears the last bit before it releases capture, so a normal release
        // finds no buttons here and gives no event. Only capture lost with a button still held is
        // reported.
        case WM_CAPTURECHANGED: return IOs::OsInputClearButtons() ? Simple(event, OS_INPUT_KIND_CAPTURE_LOST) : false;
        case WM_MOUSEWHEEL: {
            // The wheel comes with a screen position.
            int32_t x = LowX(m.lParam), y = HighY(m.lParam);
            // The point is converted in place; if that fails the wheel step is dropped.
            if (!WindowScreenToClient(m.window, &x, &y)) return false;
            event->kind = OS_INPUT_KIND_WHEEL;
            event->x = x;
            event->y = y;
            // The delta is sign-extended before it is stored unsigned: 0xFF88 becomes 0xFFFFFF88,
            // which reads as -120 once cast back to int32_t.
            event->value = (uint32_t)(int32_t)(int16_t)(uint16_t)HighWord(m.wParam);
            return true;
        }
        case WM_MOVE: SetPoint(event, OS_INPUT_KIND_WINDOW_MOVE, m.lParam); return true;
        case WM_ACTIVATEAPP: return Simple(event, OS_INPUT_KIND_APP_ACTIVATE, (uint32_t)m.wParam);
        // The low word holds the activation state and the high word the minimised state, so the
        // mask keeps a minimised window that is being deactivated from counting as active.
        case WM_ACTIVATE: return Simple(event, OS_INPUT_KIND_WINDOW_ACTIVATE, (m.wParam & 0xFFFF) ? 1 : 0);
        case WM_SETFOCUS: ImeInputSetFocus(m.window); return Simple(event, OS_INPUT_KIND_FOCUS_GAINED);
        case WM_SIZE: SetPoint(event, OS_INPUT_KIND_SIZE, m.lParam); return true;
        case WM_TIMER: return Simple(event, OS_INPUT_KIND_TIMER);
        case MSG_TOUCH_DOWN:
        case MSG_TOUCH_MOVE:
        case MSG_TOUCH_UP:
            SetPoint(event,
                     m.message == MSG_TOUCH_DOWN   ? OS_INPUT_KIND_TOUCH_DOWN
                     : m.message == MSG_TOUCH_MOVE ? OS_INPUT_KIND_TOUCH_MOVE
                                                   : OS_INPUT_KIND_TOUCH_UP,
                     m.lParam);
            // This is the slot index from OsInputHandleTouch, 0 to 31, not the system's touch id;
            // a slot freed by a touch up is reused by a later finger.
            event->value = (uint32_t)m.wParam;
            return true;
        case WM_CLOSE:
            // The close request is honoured as it is read, so the reader saw it first.
            WindowDestroy(m.window);
            return false;
        case WM_DISPLAYCHANGE:
            // OsInputRawToMotion scales absolute raw positions by this size, so it must follow a
            // change of display mode.
            IOs::OsInputSetScreenSize((int32_t)((uint64_t)m.lParam & 0xFFFF),
                                      (int32_t)(((uint64_t)m.lParam >> 16) & 0xFFFF));
            return false;
        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
        // The record is passed on by reference, so FromIme sees what the call has just written to
        // it.
        case MSG_IME_LANGUAGE: return FromIme(ImeInputTranslate(m.window, m.message, m.wParam, m.lParam, &ime), ime, event);
        default:
            // MSG_IME_LANGUAGE and MSG_IME_CHAR lie just below this range and have cases of their
            // own; MSG_RAW_MOTION follows directly after it.
            if (m.message >= MSG_IME_FIRST && m.message <= MSG_IME_LAST)
                return FromIme(ImeInputTranslateInternal(m.message, m.wParam, m.lParam, &ime), ime, event);
            return false;
    }
}

const char* OsInputKindName(uint32_t kind) {
    // Names are indexed by kind, so their order must match OsInputKind. A kind added without a
    // name would leave a null entry at the end, which the range check below does not catch.
    static const char* const NAMES[OS_INPUT_KINDS] = {
        "char",          "device change",     "app message",  "app message 2",   "dpi changed",  "ime candidates",
        "ime cand open", "ime cand close",    "ime char",     "ime state",       "ime reading",  "ime reading close",
        "ime selection", "ime composition",   "key down",     "key up",          "focus lost",   "raw motion",
        "button down",   "mouse leave",       "mouse move",   "button up",       "capture lost", "wheel",
        "window move",   "text input closed", "app activate", "window activate", "focus gained", "size",
        "timer",         "touch cancel",      "touch down",   "touch move",      "touch up",
    };
    return kind < OS_INPUT_KINDS ? NAMES[kind] : "?";
}
