// A private X display for tests that run the client as a player does: an Xvfb server of its
// own (1280 x 800, no window manager) and the player's hands on it: the pointer and keys
// through the XTEST extension (xdotool), the window manager's close request, another
// program destroying a window, and what the
// screen shows. Windows are found by the process that owns them. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class CXvfb {
public:
    // Starts the server on the first free display and waits until it takes clients; the
    // display name is empty when it could not start. The process that started it stops it.
    CXvfb();
    ~CXvfb();
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;

    const std::string& Display() const { return m_display; }  // ":<n>"
    // The server's process, for tests of a display that goes away under the program.
    pid_t ServerPid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    pid_t m_owner = -1;  // a forked child that ends leaves the server to its parent
    std::string m_display;
};

struct XvfbRect {
    int32_t x, y, width, height;  // the window's client area on the screen
};

// The newest top-level window that `pid` shows on the display (its _NET_WM_PID), and where
// it lies; 0 when it shows none.
uint64_t XvfbFindWindow(const std::string& display, pid_t pid, XvfbRect* rect);

// A click of the first button at (x, y) of the window's client area. The pointer comes
// from elsewhere first, as a hand moves it: a window that appeared under a resting pointer
// has heard of no position yet.
bool XvfbClick(const std::string& display, uint64_t window, int32_t x, int32_t y);
// The window takes the input focus and the key (an X key name, "Return") is pressed and let go.
bool XvfbKey(const std::string& display, uint64_t window, const char* key);
// What a window manager sends when its close box is pressed (WM_DELETE_WINDOW).
bool XvfbClose(const std::string& display, uint64_t window);
// Another program destroys the window outright, as `xdotool windowclose` does.
bool XvfbDestroy(const std::string& display, uint64_t window);
// The colour the screen shows at a point of a window's client area as 0xRRGGBB: what a
// screenshot would show there. False when the window or the point is not on the screen.
bool XvfbPixel(const std::string& display, uint64_t window, int32_t x, int32_t y, uint32_t* rgb);
// What the screen shows of a window's client area (width x height from its top-left), as
// opaque ARGB words row by row. False when the area is not wholly on the screen.
bool XvfbCapture(const std::string& display, uint64_t window, int32_t width, int32_t height,
                 std::vector<uint32_t>* argb);
