// The edit box and the system clipboard on a real X display (Xvfb): what it copies is what
// another program (xclip) reads, what it pastes comes back from the X selection, and a
// password edit leaves the clipboard as it was. SDL's state lives once per process, so the
// test runs in a child.
#include "Engine/Controls/CtlEdit.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "support/CtlEditKit.h"
#include "Engine/Event/EventInput.h"
#include "Platform/Window/Window.h"
#include "support/InChild.h"
#include "support/Xvfb.h"

extern char** environ;

using namespace EditKit;

namespace {

constexpr uint32_t KEY_C = OS_INPUT_KEY_A + 2, KEY_V = OS_INPUT_KEY_A + 21;

// What xclip reads from the clipboard selection. The selection's owner is this process, so
// its window events are pumped while xclip waits for the answer; bounded by 60 s of real
// time (a loaded machine starves the X server and xclip too).
std::string XclipRead() {
    // The copy claims the selection with a request that waits in the X connection's output
    // until the next pump sends it, as the program's frame loop does a moment later. Sent
    // now, before xclip exists, the server has it ahead of xclip's question; left unsent, a
    // loaded machine can run xclip first, which then finds no owner and fails.
    WindowMsg msg;
    while (WindowPeekMessage(&msg)) WindowGetMessage(&msg);
    int out[2];
    if (pipe(out) != 0) return "<pipe>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {(char*)"xclip", (char*)"-selection", (char*)"clipboard", (char*)"-o", nullptr};
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return "<no xclip>";
    }
    std::string text;
    char buffer[256];
    bool eof = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!eof && std::chrono::steady_clock::now() < deadline) {
        while (WindowPeekMessage(&msg)) WindowGetMessage(&msg);  // the pump answers xclip's request
        pollfd p = {out[0], POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n > 0) text.append(buffer, (size_t)n);
        else eof = true;
    }
    close(out[0]);
    int status = 0;
    if (!eof) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return "<xclip hung>";
    }
    // Its output ended: it is exiting.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<xclip failed>";
    return text;
}

}  // namespace

TEST(CtlEditClipboard, CopiesReachOtherProgramsAndPasswordsNever) {
    EXPECT_IN_CHILD({
        CXvfb xvfb;
        ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", xvfb.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
        {
            Edit e(0);
            e.Type(u"gr\u00FC\u00DF dich");
            e.Key(OS_INPUT_KEY_A, EVENT_MOD_CTRL);
            e.Key(KEY_C, EVENT_MOD_CTRL);
            EXPECT_EQ(XclipRead(), "gr\u00FC\u00DF dich");
            // Back through the selection into the edit, at its end.
            e.Key(OS_INPUT_KEY_END);
            e.Type(u" ");
            e.Key(KEY_V, EVENT_MOD_CTRL);
            EXPECT_EQ(e.Text(), "gr\u00FC\u00DF dich gr\u00FC\u00DF dich");
        }
        {
            Edit p(CTL_EDIT_STYLE_PASSWORD);
            p.Type(u"hunter2");
            p.Key(OS_INPUT_KEY_A, EVENT_MOD_CTRL);
            p.Key(KEY_C, EVENT_MOD_CTRL);
            EXPECT_EQ(XclipRead(), "gr\u00FC\u00DF dich") << "the password did not replace it";
        }
    });
}
