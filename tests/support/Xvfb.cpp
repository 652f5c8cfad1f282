/*
 * Starts a private X server as a child process and acts on other programs' windows there from the
 * test process. The constructor forks the server and reads the display number it picked through a
 * pipe; that name then goes to the free functions, which find a window by its process and take its
 * id for clicks, keys, close requests and pixel reads. No connection outlives a call: the
 * functions that talk to Xlib open their own and close it again, while pointer and key input is
 * left to an xdotool child.
 */
#include "support/Xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Bounds each wait for the next byte of the display number, not the start as a whole.
constexpr int XVFB_START_MS = 20000;

// Runs a tool to its end with DISPLAY set; true when it exits with 0.
bool RunTool(const std::string& display, std::vector<std::string> args) {
    // The pointers lead into the strings of args, which is this function's own copy, so they stay
    // valid until the tool has been spawned.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // An inherited DISPLAY is left out below, since with two entries the tool could pick the wrong
    // one.
    std::vector<std::string> env = {"DISPLAY=" + display};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    // Pointers are taken only once env is complete: a push_back that moves the strings would leave
    // earlier ones dangling.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A tool ended by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Display* Open(const std::string& display) { return XOpenDisplay(display.c_str()); }

}  // namespace

CXvfb::CXvfb() {
    int fds[2];
    // Close-on-exec keeps both ends out of programs started later; a stray copy of the write end
    // would hide the server's death from the read loop. On failure m_pid stays -1 and the
    // destructor has nothing to stop.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::string fd = "3";
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                          "-noreset", nullptr};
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
        // Leaves without the test process's exit handlers, which belong to the parent. The write
        // end closes with the child, so the parent reads end of file at once.
        _exit(127);
    }
    // The parent must drop its own write end, or a server that dies early would be noticed only at
    // the timeout.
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
    // Only a number ended by a newline counts: "99" and a newline give ":99", while "9" followed
    // by end of file leaves the name empty.
    if (c == '\n' && !number.empty()) m_display = ":" + number;
}

CXvfb::~CXvfb() {
    // Without the first test, a failed fork would have kill(-1) signal every process it may reach.
    if (m_pid <= 0 || getpid() != m_owner) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

uint64_t XvfbFindWindow(const std::string& display, pid_t pid, XvfbRect* rect) {
    Display* x = Open(display);
    if (!x) return 0;
    Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned count = 0;
    uint64_t found = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        // Children come bottom first: the newest window of the process is on top.
        for (unsigned i = count; i-- > 0 && !found;) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            // Xlib hands out format 32 items as longs, eight bytes each on 64-bit Linux, hence the
            // read through unsigned long.
            if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) == Success &&
                data && items == 1 && format == 32 && (pid_t)*(const unsigned long*)data == pid) {
                found = children[i];
                int left = 0, top = 0;
                Window child;
                // The x and y in the attributes are those of the border's outer corner;
                // translating (0, 0) gives the client area itself.
                XTranslateCoordinates(x, children[i], root, 0, 0, &left, &top, &child);
                if (rect) *rect = XvfbRect{left, top, attributes.width, attributes.height};
            }
            if (data) XFree(data);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

bool XvfbClick(const std::string& display, uint64_t window, int32_t x, int32_t y) {
    Display* d = Open(display);
    if (!d) return false;
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(d, (Window)window, DefaultRootWindow(d), x, y, &left, &top, &child);
    XCloseDisplay(d);
    return RunTool(display, {"xdotool", "mousemove", "--sync", "1", "1", "mousemove", "--sync", std::to_string(left),
                             std::to_string(top), "click", "1"});
}

bool XvfbKey(const std::string& display, uint64_t window, const char* key) {
    return RunTool(display, {"xdotool", "windowfocus", "--sync", std::to_string(window), "key", key});
}

bool XvfbClose(const std::string& display, uint64_t window) {
    Display* x = Open(display);
    if (!x) return false;
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window)window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(x, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. True says the event was sent, not that the program acted on it.
    bool sent = XSendEvent(x, (Window)window, False, NoEventMask, &e) != 0;
    XFlush(x);
    XCloseDisplay(x);
    return sent;
}

bool XvfbDestroy(const std::string& display, uint64_t window) {
    Display* x = Open(display);
    if (!x) return false;
    XDestroyWindow(x, (Window)window);
    // Waits until the server has handled the request, so the window is gone when this returns.
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

bool XvfbPixel(const std::string& display, uint64_t window, int32_t x, int32_t y, uint32_t* rgb) {
    Display* d = Open(display);
    if (!d) return false;
    Window child;
    int rootX = 0, rootY = 0;
    Window root = DefaultRootWindow(d);
    bool on = XTranslateCoordinates(d, (Window)window, root, x, y, &rootX, &rootY, &child);
    XImage* image = on ? XGetImage(d, root, rootX, rootY, 1, 1, AllPlanes, ZPixmap) : nullptr;
    if (image) {
        *rgb = (uint32_t)XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return image != nullptr;
}

bool XvfbCapture(const std::string& display, uint64_t window, int32_t width, int32_t height,
                 std::vector<uint32_t>* argb) {
    Display* d = Open(display);
    if (!d) return false;
    Window child;
    int rootX = 0, rootY = 0;
    Window root = DefaultRootWindow(d);
    const int screenW = DisplayWidth(d, DefaultScreen(d)), screenH = DisplayHeight(d, DefaultScreen(d));
    // XGetImage raises an X error for an area that leaves the screen, so it is checked first: 1280
    // wide at x = 1 ends at 1281 and is refused.
    bool on = width > 0 && height > 0 &&
              XTranslateCoordinates(d, (Window)window, root, 0, 0, &rootX, &rootY, &child) && rootX >= 0 &&
              rootY >= 0 && rootX + width <= screenW && rootY + height <= screenH;
    XImage* image = on ? XGetImage(d, root, rootX, rootY, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap)
                       : nullptr;
    if (image) {
        // Resized only once an image is there, so a failed capture leaves the caller's vector as
        // it was.
        argb->resize((size_t)width * (size_t)height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                (*argb)[(size_t)y * (size_t)width + (size_t)x] = 0xFF000000u | ((uint32_t)XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return image != nullptr;
}
