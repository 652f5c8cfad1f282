// A private X display for tests that need a real window system: an Xvfb server of its own
// (1280 x 800, no window manager), what a window manager would send, and what the screen
// shows. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

class CXvfb {
public:
    // Starts the server on the first free display and waits until it takes clients; the
    // display name is empty when it could not start. The process that started it stops it.
    CXvfb();
    ~CXvfb();
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;

    const std::string& Display() const { return m_display; }  // ":<n>"

private:
    pid_t m_pid = -1;
    pid_t m_owner = -1;  // a forked child that ends leaves the server to its parent
    std::string m_display;
};

// What a window manager sends when its close box is pressed (WM_DELETE_WINDOW).
bool XvfbClose(const std::string& display, uint64_t window);
// The colour the screen shows at a point of a window's client area as 0xRRGGBB; false when
// the window or the point is not on the screen.
bool XvfbPixel(const std::string& display, uint64_t window, int32_t x, int32_t y, uint32_t* rgb);
