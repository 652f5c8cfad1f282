#include "support/Xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int XVFB_START_MS = 20000;

}  // namespace

CXvfb::CXvfb() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset",
                          nullptr};
    m_owner = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The server ends with the test that started it, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        dup2(fds[1], 3);  // without the close-on-exec mark
        execvp("Xvfb", (char* const*)argv);
        _exit(127);
    }
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        return;
    }
    // The server writes its display number once it takes clients.
    std::string number;
    pollfd entry = {fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&entry, 1, XVFB_START_MS) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (c == '\n' && !number.empty()) m_display = ":" + number;
}

CXvfb::~CXvfb() {
    if (m_pid <= 0 || getpid() != m_owner) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

bool XvfbClose(const std::string& display, uint64_t window) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent e;
    memset(&e, 0, sizeof(e));
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window)window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(d, (Window)window, False, NoEventMask, &e) != 0;
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

bool XvfbPixel(const std::string& display, uint64_t window, int32_t x, int32_t y, uint32_t* rgb) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // The screen's pixels where the window lies: what a screenshot would show.
    Window child;
    int rootX = 0, rootY = 0;
    Window root = DefaultRootWindow(d);
    bool ok = XTranslateCoordinates(d, (Window)window, root, x, y, &rootX, &rootY, &child);
    XImage* image = ok ? XGetImage(d, root, rootX, rootY, 1, 1, AllPlanes, ZPixmap) : nullptr;
    if (image) {
        *rgb = (uint32_t)XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return image != nullptr;
}
