/*
 * Wraps a platform window in a Win32Window object and turns its messages into events for the
 * owner's callback. DeviceWindowProc receives the messages, raises the events and then passes the
 * message on to the input layer; the functions below it act on the window through its handle. A
 * mode switch takes a round trip: the procedure only raises a request, and the mode changes when
 * Win32WindowSetMode is called. The object is created by Win32WindowCreate and freed by the
 * procedure on WM_DESTROY. Creation, mode changes and destruction together keep the count of
 * windows that are not hidden.
 */
#include "Engine/Gr/Window/Win32Window.h"

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Window/Win32WindowInternal.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowPlace.h"
#include "Platform/Window/WindowSurface.h"

// The window system places windows by their client area, so every rectangle here is a
// client rectangle; the frame sizes only keep a framed window's caption on the screen.

namespace {

// Device windows whose mode is not hidden: the last one to go ends the message loop.
uint32_t s_liveWindows;

// Calls the owner directly, before the message is finished. The event lives on this stack frame,
// so the callback must copy what it wants to keep.
void Raise(Win32Window* window, uint32_t code, int32_t a = 0, int32_t b = 0) {
    Win32WindowEvent event = {code, a, b};
    window->callback(&event, window->context);
}

void LiveWindowGone() {
    // The count is unsigned: one decrement too many would wrap it to a huge number and the quit
    // would never be posted.
    ASSERT(s_liveWindows);
    if (--s_liveWindows == 0) WindowPostQuitMessage(0);
}

// Alt+Enter toggles between windowed and full screen; the hidden mode ignores it.
void RaiseModeSwitch(Win32Window* window) {
    if (window->mode == WIN32_WINDOW_MODE_WINDOWED) Raise(window, WIN32_WINDOW_TO_FULLSCREEN);
    else if (window->mode == WIN32_WINDOW_MODE_FULLSCREEN) Raise(window, WIN32_WINDOW_TO_WINDOWED);
}

// param is the Win32Window given to WindowCreate. Cases that break go on to the input layer below
// the switch; WM_DESTROY returns at once because its object is gone by then.
intptr_t DeviceWindowProc(void* param, const WindowMsg* msg) {
    Win32Window* window = (Win32Window*)param;
    intptr_t result = 0;
    switch (msg->message) {
        case WM_DESTROY:
            // Win32WindowSetMode has already taken a hidden window out of the count, so only a
            // window in another mode is counted down here.
            if (window->mode != WIN32_WINDOW_MODE_HIDDEN) {
                window->mode = WIN32_WINDOW_MODE_HIDDEN;
                LiveWindowGone();
            }
            ImeInputShutdown(msg->window);
            // The callback still gets a complete object here; after it returns the pointer must
            // not be used again, since the delete follows.
            Raise(window, WIN32_WINDOW_DESTROYED);
            WindowClipCursor(nullptr);
            delete window;
            return 0;
        case WM_MOVE:
            // The coordinates are signed 16-bit halves, as a window can lie left of or above the
            // origin: lParam 0x0014FFF6 means x = -10, y = 20.
            Raise(window, WIN32_WINDOW_MOVED, (int16_t)(msg->lParam & 0xFFFF), (int16_t)((msg->lParam >> 16) & 0xFFFF));
            break;
        case WM_SIZE:
            // Only a plain size change is reported. Win32WindowSetClientRect relies on this: its
            // SIZE_MAXIMIZED message raises no event here.
            if (msg->wParam != SIZE_MINIMIZED && msg->wParam != SIZE_MAXIMIZED)
                Raise(window, WIN32_WINDOW_SIZED, (int32_t)(msg->lParam & 0xFFFF),
                      (int32_t)((msg->lParam >> 16) & 0xFFFF));
            break;
        case WM_DISPLAYCHANGE: Raise(window, WIN32_WINDOW_DISPLAY_CHANGED); break;
        // Deactivation, or any mode but full screen, passes null and so lets the pointer go again.
        case WM_ACTIVATEAPP:
            // A full-screen window keeps the pointer while it is the active one.
            WindowClipCursor(msg->wParam && window->mode == WIN32_WINDOW_MODE_FULLSCREEN ? msg->window : nullptr);
            break;
        case WM_CHAR:
            // The high bit of the key state means the key is down, so the event carries 1 for
            // Shift+Tab and 0 for Tab alone.
            if (msg->wParam == '\t') Raise(window, WIN32_WINDOW_TAB, (WindowGetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0);
            break;
        case WM_SYSCHAR: Raise(window, WIN32_WINDOW_SYSCHAR, (int32_t)(msg->wParam & 0xFF)); break;
        case WM_SYSKEYDOWN:
            // The window system sends Alt+Enter as a key only; it is the keyboard's
            // full-screen switch all the same.
            if (msg->wParam == VK_RETURN && !(msg->lParam & KF_REPEAT)) RaiseModeSwitch(window);
            break;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam itself, so they are masked off before
            // comparing. Maximizing is turned into a request for full screen, and a minimized
            // window is restored before the owner hears of it.
            if ((msg->wParam & 0xFFF0) == SC_MAXIMIZE) {
                if (WindowIsMinimized(msg->window)) WindowRestore(msg->window);
                Raise(window, WIN32_WINDOW_TO_FULLSCREEN);
            } else if ((msg->wParam & 0xFFF0) == SC_KEYMENU && msg->lParam == '\r') {
                RaiseModeSwitch(window);
            }
            break;
        case WM_DPICHANGED: {
            // wParam carries a value for each axis; the smaller one is kept, so 144 and 120 give
            // 120.
            uint32_t x = (uint32_t)(msg->wParam & 0xFFFF), y = (uint32_t)((msg->wParam >> 16) & 0xFFFF);
            window->dpi = x < y ? x : y;
            break;
        }
        default: break;
    }
    // The input layer sees every message (the close request included) while the window is
    // in use; its answer only matters to messages nobody else handled.
    if (window->mode != WIN32_WINDOW_MODE_HIDDEN)
        OsInputHandleMessage(msg->window, msg->message, msg->wParam, msg->lParam);
    return result;
}

}  // namespace

// Works from its arguments alone, without asking the window system. The size is limited first and
// the position after it, because the left limit depends on the final width.
Win32WindowRect IWin32Window::Place(uint32_t style, const Win32WindowRect& requested, bool toCorner, bool hasMonitor,
                                    const Win32WindowRect& monitorWork, const Win32WindowRect& monitorFull,
                                    const Win32WindowRect& systemWork, int32_t topFrame) {
    // These two styles fill a given area exactly; the requested rectangle and the corner flag play
    // no part.
    if (style == WIN32_WINDOW_STYLE_WORK_AREA) return monitorWork;
    if (style == WIN32_WINDOW_STYLE_MONITOR) return monitorFull;
    int32_t r = topFrame;
    int32_t workWidth = monitorWork.right - monitorWork.left;
    int32_t systemWidth = systemWork.right - systemWork.left;
    // The width may reach that of the wider work area, while the height is held to this monitor,
    // less the caption. With both work areas 1920 x 1040 and r = 30, a request for 2000 x 1100
    // becomes 1920 x 1010.
    int32_t widest = workWidth > systemWidth ? workWidth : systemWidth;
    int32_t width = requested.right - requested.left;
    if (width > widest) width = widest;
    int32_t height = requested.bottom - requested.top;
    if (height > monitorWork.bottom - monitorWork.top - r) height = monitorWork.bottom - monitorWork.top - r;
    int32_t left, top;
    if (toCorner) {
        left = monitorWork.left;
        // The client area starts below the caption, so the frame's top edge, not the client's,
        // meets the corner.
        top = monitorWork.top + r;
    } else {
        left = requested.left;
        top = requested.top;
        // Without a monitor there is nothing to hold the window to, and the requested position
        // stands. With one starting at 0, r = 30 and a width of 800, left may go down to -770,
        // which leaves 30 columns in view.
        if (hasMonitor) {
            // The caption stays on the screen, and at least r pixels of the window
            // stay within reach on either side.
            if (left < monitorWork.left + r - width) left = monitorWork.left + r - width;
            if (left > monitorWork.right - r) left = monitorWork.right - r;
            if (top < monitorWork.top + r) top = monitorWork.top + r;
            // The client area may start right at the bottom edge, because the caption is the r
            // rows above it and is still visible.
            if (top > monitorWork.bottom) top = monitorWork.bottom;
        }
    }
    return Win32WindowRect{left, top, left + width, top + height};
}

// Builds a 32 x 32 ARGB image from colour and a separate alpha array of one byte per pixel. Format
// 0 is read as 32-bit pixels and 5 as 16-bit 5:6:5; another format returns false with out
// untouched.
bool IWin32Window::CursorImage(uint32_t format, const void* colorBits, const uint8_t* alpha, uint32_t out[32 * 32]) {
    if (format != 0 && format != 5) return false;
    for (uint32_t i = 0; i < 32 * 32; ++i) {
        uint32_t rgb;
        if (format == 0) {
            // The top byte of the source pixel is dropped, as opacity comes from the alpha array
            // alone.
            rgb = ((const uint32_t*)colorBits)[i] & 0xFFFFFF;
        } else {
            uint32_t c = ((const uint16_t*)colorBits)[i];
            uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
            // The top bits of each channel are repeated in its low bits, so that 0 stays 0 and
            // full intensity becomes 255 instead of 248. 0x8410 (16, 32, 16) becomes 0x848284.
            rgb = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
        }
        // Alpha below 128 is a hole in the pointer's mask.
        out[i] = alpha[i] < 128 ? 0 : 0xFF000000 | rgb;
    }
    return true;
}

Win32Window* Win32WindowCreate(const char* title, uint32_t flags, Win32WindowCallback callback, void* context) {
    WindowRect full, work;
    // Both calls come before anything is allocated or counted, so this failure has nothing to
    // undo.
    if (!WindowVideoStart() || !WindowGetDisplayRects(1, &full, &work)) return nullptr;
    OsInputImeStart();
    Win32Window* window = new Win32Window{};
    window->flags = flags;
    window->callback = callback;
    window->context = context;
    window->mode = WIN32_WINDOW_MODE_WINDOWED;
    window->style = WIN32_WINDOW_STYLE_FRAMED;
    window->dpi = 96;
    // Counted, and given its callback and mode, before WindowCreate receives the object, so a
    // message delivered during creation finds it complete.
    ++s_liveWindows;
    int32_t width = work.right - work.left, height = work.bottom - work.top;
    HWindow handle =
        WindowCreate(title, width > 0 ? width : 1, height > 0 ? height : 1, false, DeviceWindowProc, window);
    // Counts down directly and not through LiveWindowGone, so a failed creation does not post a
    // quit.
    if (!handle) {
        // A window that never existed was never live.
        --s_liveWindows;
        delete window;
        return nullptr;
    }
    WindowSetPosition(handle, work.left, work.top);
    // Stored before WIN32_WINDOW_CREATED is raised, so the callback can already use functions that
    // need the handle. The frame sizes and the real dpi are read only after that event.
    window->handle = handle;
    // An invisible pointer until the game gives the window one of its own.
    WindowSetCursorImage(handle, nullptr, 0, 0, 0, 0);
    Raise(window, WIN32_WINDOW_CREATED);
    ImeInputAttachWindow(handle);
    OsInputRegisterRawMouse();
    WindowRect frame;
    WindowGetFrameSizes(handle, &frame);
    // Win32WindowGetPlacementRect uses the top size as the height of the caption.
    window->frame = Win32WindowRect{frame.left, frame.top, frame.right, frame.bottom};
    window->dpi = WindowGetDpi();
    // Tells the input layer the starting dpi in the form of a change message, with the value in
    // both halves of wParam: 144 is sent as 0x00900090.
    OsInputMsg dpi = {handle, WM_DPICHANGED, (uintptr_t)(window->dpi | window->dpi << 16), 0, 0};
    OsInputQueueEvent(&dpi);
    return window;
}

void Win32WindowDestroy(Win32Window* window) {
    // Has to come first, while the object and its handle still exist.
    Win32WindowReleaseCursor(window);
    // The window procedure frees the object on WM_DESTROY.
    WindowDestroy(window->handle);
}

WindowHandle* Win32WindowGetHandle(Win32Window* window) { return window->handle; }
uint32_t Win32WindowGetMonitor(Win32Window* window) { return WindowGetDisplay(window->handle); }
bool Win32WindowIsMinimized(Win32Window* window) { return WindowIsMinimized(window->handle); }

void Win32WindowGetClientRect(Win32Window* window, Win32WindowRect* rect) {
    // Reports the size set by Win32WindowSetFullscreenSize, at the origin, and not the area the
    // window really covers.
    if (window->mode == WIN32_WINDOW_MODE_FULLSCREEN) {
        *rect = Win32WindowRect{0, 0, (int32_t)window->fullscreenWidth, (int32_t)window->fullscreenHeight};
        return;
    }
    int32_t x, y, width, height;
    WindowGetPosition(window->handle, &x, &y);
    WindowGetClientSize(window->handle, &width, &height);
    *rect = Win32WindowRect{x, y, x + width, y + height};
}

void Win32WindowGetPlacementRect(Win32Window* window, Win32WindowRect* out, const Win32WindowRect* requested,
                                 uint32_t toCorner) {
    WindowRect full, work, systemFull, systemWork;
    WindowGetDisplayRects(1, &systemFull, &systemWork);
    uint32_t monitor = WindowGetDisplay(window->handle);
    // full and work stay unset when there is no monitor, so the block below must fill both before
    // they are used.
    bool hasMonitor = monitor && WindowGetDisplayRects(monitor, &full, &work);
    if (!hasMonitor) {
        work = systemWork;
        full = WindowRect{0, 0, (int32_t)window->fullscreenWidth, (int32_t)window->fullscreenHeight};
    }
    *out = IWin32Window::Place(window->style, *requested, toCorner != 0, hasMonitor,
                               Win32WindowRect{work.left, work.top, work.right, work.bottom},
                               Win32WindowRect{full.left, full.top, full.right, full.bottom},
                               Win32WindowRect{systemWork.left, systemWork.top, systemWork.right, systemWork.bottom},
                               window->frame.top);
}

// Only records the size: it neither resizes the window nor changes its mode.
void Win32WindowSetFullscreenSize(Win32Window* window, uint32_t width, uint32_t height) {
    window->fullscreenWidth = width;
    window->fullscreenHeight = height;
}

void Win32WindowSetMode(Win32Window* window, uint32_t mode, uint32_t style, WindowHandle* parent) {
    ASSERT_TEXT(!parent, "parent == NULL");
    // Hiding a window takes it out of the count without ending anything: only its
    // destruction can post the quit.
    if (window->mode != WIN32_WINDOW_MODE_HIDDEN) --s_liveWindows;
    // The count above was lowered by the old mode and is raised below by the new one, so the
    // assignment has to stay between the two.
    window->mode = mode;
    window->style = style;
    // Windowed to full screen goes down and up by one. With a single window the count touches 0 on
    // the way, which is harmless as no quit is posted here.
    if (mode != WIN32_WINDOW_MODE_HIDDEN) ++s_liveWindows;
    if (mode == WIN32_WINDOW_MODE_FULLSCREEN) {
        WindowSetStyle(window->handle, WINDOW_STYLE_FULLSCREEN);
    } else if (mode == WIN32_WINDOW_MODE_WINDOWED) {
        // Undoes the hold on the pointer that WM_ACTIVATEAPP may have set up in full screen.
        WindowClipCursor(nullptr);
        WindowSetStyle(window->handle,
                       style == WIN32_WINDOW_STYLE_FRAMED ? WINDOW_STYLE_FRAMED : WINDOW_STYLE_BORDERLESS);
    }
}

void Win32WindowSetClientRect(Win32Window* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (window->mode == WIN32_WINDOW_MODE_FULLSCREEN) {
        // The window covers its display already; the input layer learns the size it renders at.
        WindowMsg size = {window->handle, WM_SIZE, SIZE_MAXIMIZED,
                          (intptr_t)((uint32_t)(height & 0xFFFF) << 16 | (uint32_t)(width & 0xFFFF))};
        // Width is in the low half and height in the high half: 1920 x 1080 is sent as 0x04380780.
        WindowDispatchMessage(&size);
        return;
    }
    WindowSetPosition(window->handle, x, y);
    WindowSetClientSize(window->handle, width > 0 ? width : 1, height > 0 ? height : 1);
}

void Win32WindowSetTitle(Win32Window* window, const char* title) { WindowSetTitle(window->handle, title); }

// Visibility follows the mode, and Win32WindowSetMode does not show or hide anything itself, so
// this is called after it for a change to or from hidden to be seen.
void Win32WindowShow(Win32Window* window) { WindowShow(window->handle, window->mode != WIN32_WINDOW_MODE_HIDDEN); }

void Win32WindowReleaseCursor(Win32Window* window) {
    // The flag makes a second call do nothing, so callers may release without knowing whether an
    // image is set.
    if (!window->customCursor) return;
    window->customCursor = false;
    WindowSetCursorImage(window->handle, nullptr, 0, 0, 0, 0);
}

void Win32WindowSetCursorImage(Win32Window* window, uint32_t format, const void* colorBits, const uint8_t* alpha,
                               const int32_t hotspot[2]) {
    // The old image goes first, so an unsupported format leaves the invisible pointer and not the
    // previous image.
    Win32WindowReleaseCursor(window);
    uint32_t argb[32 * 32];
    if (!IWin32Window::CursorImage(format, colorBits, alpha, argb)) return;
    // The flag follows the result: if the image was not accepted, there is nothing to release
    // later.
    window->customCursor = WindowSetCursorImage(window->handle, argb, 32, 32, hotspot[0], hotspot[1]);
}

uint32_t Win32WindowGetLiveCount() { return s_liveWindows; }

// Disable, enable, cancel and complete ignore both arguments, closing candidates takes only arg1,
// and the two selections take both. An unknown operation is fatal.
void Win32WindowImeCommand(Win32Window* window, uint32_t operation, uint32_t arg1, uint32_t arg2) {
    HWindow handle = Win32WindowGetHandle(window);
    switch (operation) {
        case IME_CMD_DISABLE: ImeInputDisable(handle); return;
        case IME_CMD_ENABLE: ImeInputEnable(handle); return;
        case IME_CMD_CLOSE_CANDIDATES: ImeInputCloseCandidates(handle, arg1); return;
        case IME_CMD_SELECT_CANDIDATE: ImeInputSelectCandidate(handle, arg1, arg2); return;
        case IME_CMD_SELECT_CANDIDATE_PAGE: ImeInputSelectCandidatePage(handle, arg1, arg2); return;
        case IME_CMD_CANCEL: ImeInputCancelComposition(handle); return;
        case IME_CMD_COMPLETE: ImeInputCompleteComposition(handle); return;
        default: ErrAssertFailed("No valid case for switch variable 'command'", __FILE__, __LINE__);
    }
}
