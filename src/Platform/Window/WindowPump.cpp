#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowImeInternal.h"
#include "Platform/Window/WindowInternal.h"
#include "Platform/Utf8/Utf8.h"
#include "Platform/Window/WindowSurface.h"

// SDL's events become message records here, in arrival order; one event may give several
// messages (a focus change gives the three Windows sends). Messages wait in one queue
// until the window thread takes them.

namespace {

struct Queued {
    WindowMsg msg;
    IWindow::KeyNote note;
};

std::deque<Queued> s_queue;
uint32_t s_buttons;  // MK_* mouse buttons the pump has seen held
// A posted quit is a flag, as on Windows: it arrives once nothing else is waiting.
bool s_quitPosted;
int32_t s_quitCode;
// The system's quit request; set from any thread.
std::atomic<bool> s_quitRequested;

// Repaint requests and timers are states, not queued messages, as on Windows: they turn
// into a message only when the window thread finds nothing else to do, so a busy window
// never piles them up.
std::vector<HWindow> s_invalid;
struct Timer {
    HWindow window;
    uint32_t id;
    uint32_t elapseMs;
    uint64_t due;  // SDL ticks
};
std::vector<Timer> s_timers;

// A WM_PAINT for the first window still asking; false when none asks.
bool PostPaint() {
    while (!s_invalid.empty()) {
        HWindow window = s_invalid.front();
        s_invalid.erase(s_invalid.begin());
        if (!WindowIsValid(window)) continue;
        IWindow::Post(window, WM_PAINT, 0, 0);
        return true;
    }
    return false;
}

// A WM_TIMER for the first timer that is due; drops timers of windows that are gone.
bool PostTimer() {
    uint64_t now = SDL_GetTicks64();
    for (size_t i = 0; i < s_timers.size();) {
        Timer& t = s_timers[i];
        if (!WindowIsValid(t.window)) {
            s_timers.erase(s_timers.begin() + (ptrdiff_t)i);
            continue;
        }
        if (now >= t.due) {
            t.due = now + t.elapseMs;
            IWindow::Post(t.window, WM_TIMER, t.id, 0);
            return true;
        }
        ++i;
    }
    return false;
}

// Milliseconds until the next timer is due (0 when one is), or -1 without timers.
int32_t NextTimerMs() {
    if (s_timers.empty()) return -1;
    uint64_t now = SDL_GetTicks64(), next = UINT64_MAX;
    for (const Timer& t : s_timers) next = t.due < next ? t.due : next;
    return next <= now ? 0 : (int32_t)(next - now < 0x7FFFFFFF ? next - now : 0x7FFFFFFF);
}

intptr_t PackPoint(int32_t x, int32_t y) { return (intptr_t)(((uint32_t)(uint16_t)y << 16) | (uint16_t)x); }

// An event's window, or the focus window for events SDL gives without one.
HWindow WindowOf(uint32_t windowId) {
    HWindow window = IWindow::FromSdlId(windowId);
    return window ? window : IWindow::Focus();
}

// UTF-8 text to WM_CHAR code units, a character past U+FFFF as its surrogate pair.
void PostText(HWindow window, const char* text) {
    intptr_t lParam = 1 | (IWindow::LastKeyRepeated() ? (intptr_t)KF_REPEAT : 0);
    for (const char* p = text; *p;) {
        Utf8Step step = Utf8Decode(p, SIZE_MAX, UTF8_RULE_STRICT);
        p += step.bytes;
        uint32_t c = step.cp;
        if (c == UTF8_NONE) continue;
        if (c >= 0x10000) {
            c -= 0x10000;
            IWindow::Post(window, WM_CHAR, 0xD800 | (c >> 10), lParam);
            IWindow::Post(window, WM_CHAR, 0xDC00 | (c & 0x3FF), lParam);
        } else {
            IWindow::Post(window, WM_CHAR, c, lParam);
        }
    }
}

uint32_t ButtonBit(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MK_LBUTTON;
        case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
        case SDL_BUTTON_RIGHT: return MK_RBUTTON;
        case SDL_BUTTON_X1: return MK_XBUTTON1;
        case SDL_BUTTON_X2: return MK_XBUTTON2;
        default: return 0;
    }
}

void TranslateButton(const SDL_MouseButtonEvent& b) {
    HWindow window = WindowOf(b.windowID);
    uint32_t bit = ButtonBit(b.button);
    if (!window || !bit || b.which == SDL_TOUCH_MOUSEID) return;
    bool down = b.type == SDL_MOUSEBUTTONDOWN;
    if (down) s_buttons |= bit;
    else s_buttons &= ~bit;
    // Windows turns every second click of a quick pair into a double click.
    uint32_t step = !down ? 1 : (b.clicks && b.clicks % 2 == 0) ? 2 : 0;
    uint32_t message;
    uintptr_t wParam = s_buttons | IWindow::ModifierButtons();
    switch (bit) {
        case MK_LBUTTON: message = WM_LBUTTONDOWN + step; break;
        case MK_RBUTTON: message = WM_RBUTTONDOWN + step; break;
        case MK_MBUTTON: message = WM_MBUTTONDOWN + step; break;
        default:
            message = WM_XBUTTONDOWN + step;
            wParam |= (uintptr_t)(bit == MK_XBUTTON1 ? XBUTTON1 : XBUTTON2) << 16;
            break;
    }
    IWindow::Post(window, message, wParam, PackPoint(b.x, b.y));
}

void TranslateMotion(const SDL_MouseMotionEvent& m) {
    HWindow window = WindowOf(m.windowID);
    if (!window || m.which == SDL_TOUCH_MOUSEID) return;
    if (IWindow::RawMouseRegistered()) {
        uintptr_t wParam;
        intptr_t lParam;
        WindowPackRawMouse({0, m.xrel, m.yrel}, &wParam, &lParam);
        IWindow::Post(window, WM_INPUT, wParam, lParam);
    }
    IWindow::Post(window, WM_MOUSEMOVE, s_buttons | IWindow::ModifierButtons(), PackPoint(m.x, m.y));
}

int32_t WheelDelta(float precise, int32_t whole) {
    float notches = precise != 0.0f ? precise : (float)whole;
    return (int32_t)lroundf(notches * WHEEL_DELTA);
}

void TranslateWheel(const SDL_MouseWheelEvent& w) {
    HWindow window = WindowOf(w.windowID);
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl || w.which == SDL_TOUCH_MOUSEID) return;
    int left = 0, top = 0;
    SDL_GetWindowPosition(sdl, &left, &top);
    intptr_t where = PackPoint(left + w.mouseX, top + w.mouseY);
    int32_t flip = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    uintptr_t mk = s_buttons | IWindow::ModifierButtons();
    if (int32_t dy = flip * WheelDelta(w.preciseY, w.y))
        IWindow::Post(window, WM_MOUSEWHEEL, mk | (uintptr_t)(uint16_t)(int16_t)dy << 16, where);
    if (int32_t dx = flip * WheelDelta(w.preciseX, w.x))
        IWindow::Post(window, WM_MOUSEHWHEEL, mk | (uintptr_t)(uint16_t)(int16_t)dx << 16, where);
}

void TranslateFinger(const SDL_TouchFingerEvent& f) {
    HWindow window = WindowOf(f.windowID);
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return;
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(sdl, &left, &top);
    SDL_GetWindowSize(sdl, &width, &height);
    WindowTouchPoint point;
    // SDL gives the point in 0..1 of the window; Windows in hundredths of a screen pixel.
    point.x = (int32_t)lroundf(((float)left + f.x * (float)width) * 100.0f);
    point.y = (int32_t)lroundf(((float)top + f.y * (float)height) * 100.0f);
    point.id = (uint32_t)f.fingerId;
    point.flags = f.type == SDL_FINGERDOWN ? TOUCHEVENTF_DOWN
                  : f.type == SDL_FINGERUP ? TOUCHEVENTF_UP
                                           : TOUCHEVENTF_MOVE;
    uintptr_t wParam;
    intptr_t lParam;
    WindowPackTouchPoint(point, &wParam, &lParam);
    IWindow::Post(window, WM_TOUCH, wParam, lParam);
}

void PostSize(HWindow window, SDL_Window* sdl, uint32_t kind) {
    int width = 0, height = 0;
    if (kind != SIZE_MINIMIZED) SDL_GetWindowSize(sdl, &width, &height);
    IWindow::Post(window, WM_SIZE, kind, PackPoint(width, height));
}

uint32_t SizeKind(SDL_Window* sdl) {
    Uint32 flags = SDL_GetWindowFlags(sdl);
    return (flags & SDL_WINDOW_MINIMIZED)   ? SIZE_MINIMIZED
           : (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED
                                            : SIZE_RESTORED;
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
    HWindow window = IWindow::FromSdlId(w.windowID);
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return;
    switch (w.event) {
        case SDL_WINDOWEVENT_MOVED: IWindow::Post(window, WM_MOVE, 0, PackPoint(w.data1, w.data2)); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            IWindow::Post(window, WM_SIZE, SizeKind(sdl), PackPoint(w.data1, w.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED: PostSize(window, sdl, SIZE_MINIMIZED); break;
        case SDL_WINDOWEVENT_MAXIMIZED: PostSize(window, sdl, SIZE_MAXIMIZED); break;
        case SDL_WINDOWEVENT_RESTORED: PostSize(window, sdl, SIZE_RESTORED); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            IWindow::SetFocus(window);
            IWindow::Post(window, WM_ACTIVATEAPP, 1, 0);
            IWindow::Post(window, WM_ACTIVATE, WA_ACTIVE, 0);
            IWindow::Post(window, WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (WindowGetCapture() == window) {
                WindowReleaseCapture();
                IWindow::Post(window, WM_CAPTURECHANGED, 0, 0);
            }
            if (IWindow::Focus() == window) IWindow::SetFocus(nullptr);
            IWindow::Post(window, WM_ACTIVATE, WA_INACTIVE, 0);
            IWindow::Post(window, WM_ACTIVATEAPP, 0, 0);
            IWindow::Post(window, WM_KILLFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_ENTER: IWindow::ApplyCursor(window); break;
        case SDL_WINDOWEVENT_LEAVE:
            IWindow::ApplyCursor(nullptr);
            if (IWindow::TakeMouseLeave(window)) IWindow::Post(window, WM_MOUSELEAVE, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE: IWindow::Post(window, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_EXPOSED: WindowInvalidate(window); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
            float dpi = 0.0f;
            if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(sdl), &dpi, nullptr, nullptr) != 0 || dpi <= 0.0f)
                dpi = 96.0f;  // the Windows default when a display reports none
            uint32_t d = (uint32_t)lroundf(dpi) & 0xFFFF;
            IWindow::Post(window, WM_DPICHANGED, d | d << 16, 0);
            break;
        }
        default: break;
    }
}

void TranslateDisplayEvent() {
    int32_t width, height;
    if (WindowGetScreenSize(&width, &height)) IWindow::PostToAll(WM_DISPLAYCHANGE, 32, PackPoint(width, height));
}

void Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: IWindow::Post(nullptr, WM_QUIT, 0, 0); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: IWindow::TranslateKey(e.key); break;
        case SDL_TEXTINPUT:
            if (HWindow window = WindowOf(e.text.windowID))
                if (!IWindow::ImeTranslateText(window, e.text.text)) PostText(window, e.text.text);
            break;
        case SDL_TEXTEDITING: IWindow::ImeTranslateEditing(WindowOf(e.edit.windowID), e.edit.text, e.edit.start); break;
        case SDL_TEXTEDITING_EXT:
            // The long form hands over its text: it is freed here, whatever becomes of it.
            IWindow::ImeTranslateEditing(WindowOf(e.editExt.windowID), e.editExt.text ? e.editExt.text : "",
                                         e.editExt.start);
            SDL_free(e.editExt.text);
            break;
        case SDL_MOUSEMOTION: TranslateMotion(e.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
        case SDL_MOUSEWHEEL: TranslateWheel(e.wheel); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: TranslateFinger(e.tfinger); break;
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
        case SDL_DISPLAYEVENT: TranslateDisplayEvent(); break;
        case SDL_KEYMAPCHANGED: IWindow::PostToAll(WM_INPUTLANGCHANGE, 0, 0); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            IWindow::PadSync();
            IWindow::PostToAll(WM_DEVICECHANGE,
                               e.type == SDL_CONTROLLERDEVICEADDED ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, 0);
            break;
        default: break;
    }
}

// Translates waiting SDL events until a message is queued or SDL has none; then a posted
// quit, when nothing else waits.
void Fill() {
    SDL_Event e;
    // A lost display sends nothing more, and SDL's pump would read it as if it could.
    if (IWindow::EventsReady() && !IWindow::DisplayLost())
        while (s_queue.empty() && SDL_PollEvent(&e)) Translate(e);
    // Here, out of SDL's pump: the quit it asks for is then taken below, like any other.
    IWindow::TakeLoss();
    if (s_queue.empty() && s_quitPosted) {
        s_quitPosted = false;
        IWindow::Post(nullptr, WM_QUIT, (uintptr_t)(uint32_t)s_quitCode, 0);
    }
    if (s_queue.empty() && s_quitRequested.load()) IWindow::Post(nullptr, WM_QUIT, 0, 0);
    if (s_queue.empty() && !PostPaint()) PostTimer();
}

}  // namespace

void IWindow::Post(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam, KeyNote note) {
    s_queue.push_back(Queued{{window, message, wParam, lParam}, note});
}

void IWindow::PostToAll(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    HWindow windows[MAX_WINDOWS];
    uint32_t n = AllWindows(windows, MAX_WINDOWS);
    for (uint32_t i = 0; i < n; ++i) Post(windows[i], message, wParam, lParam);
}

bool WindowPeekMessage(WindowMsg* msg) {
    Fill();
    if (s_queue.empty()) return false;
    *msg = s_queue.front().msg;
    return true;
}

int32_t WindowGetMessage(WindowMsg* msg) {
    for (;;) {
        Fill();
        if (!s_queue.empty()) break;
        if (!IWindow::EventsReady()) return -1;
        SDL_Event e;
        int32_t timerMs = NextTimerMs();
        int32_t waitMs = timerMs < 0 || timerMs > (int32_t)IWindow::WAIT_SLICE_MS ? (int32_t)IWindow::WAIT_SLICE_MS
                         : timerMs > 0                                          ? timerMs
                                                                                : 1;
        // With the display lost only the timers and the quit can still come.
        if (IWindow::DisplayLost()) SDL_Delay((uint32_t)waitMs);
        else if (SDL_WaitEventTimeout(&e, waitMs)) Translate(e);
    }
    Queued q = s_queue.front();
    s_queue.pop_front();
    if (q.note.vk) IWindow::SetSyncKeyState(q.note);
    *msg = q.msg;
    return q.msg.message == WM_QUIT ? 0 : 1;
}

void WindowPostQuitMessage(int32_t code) {
    s_quitPosted = true;
    s_quitCode = code;
}

void WindowRequestQuit() {
    s_quitRequested.store(true);
    // Wakes whoever waits for events; SDL's queue takes events from any thread. A request
    // made before events run needs no wake: the flag is read before every wait. Nor does
    // one once the display is lost: SDL would wake the waiter through the dead server, and
    // the waiter looks at the flag after every slice of its wait.
    if (IWindow::EventsReady() && !IWindow::DisplayLost()) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
}

bool WindowQuitRequested() { return s_quitRequested.load(); }

void WindowInvalidate(HWindow window) {
    if (!WindowIsValid(window)) return;
    for (HWindow w : s_invalid)
        if (w == window) return;
    s_invalid.push_back(window);
}

bool WindowSetTimer(HWindow window, uint32_t id, uint32_t elapseMs) {
    if (!WindowIsValid(window)) return false;
    uint64_t due = SDL_GetTicks64() + elapseMs;
    for (Timer& t : s_timers) {
        if (t.window == window && t.id == id) {
            t.elapseMs = elapseMs;
            t.due = due;
            return true;
        }
    }
    s_timers.push_back(Timer{window, id, elapseMs, due});
    return true;
}

void WindowKillTimer(HWindow window, uint32_t id) {
    for (size_t i = 0; i < s_timers.size(); ++i) {
        if (s_timers[i].window == window && s_timers[i].id == id) {
            s_timers.erase(s_timers.begin() + (ptrdiff_t)i);
            return;
        }
    }
}
