#include "Engine/Frame/FrameMouse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Main/MainCli.h"
#include "Game/Param/Param.h"
#include "Game/Ui/UiTestHooks.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowPlace.h"
#include "support/GameArchiveFolder.h"
#include "support/InChild.h"
#include "support/MesaDriver.h"
#include "support/TempDir.h"
#include "support/Xvfb.h"

// A player's click, end to end: the whole program on an X display of the test's own, a
// frame over the game window, and a click of the X server's pointer on it. The click travels
// through SDL, the window stand-in, the event loop and the frame system's driver to the
// frame's procedure.

namespace {

std::mutex s_lock;
std::vector<std::string> s_steps;
std::string s_display;
HWindow s_window;
int s_frames;

void Step(const std::string& step) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_steps.push_back(step);
}

void Close() { XvfbClose(s_display, WindowGetNativeId(s_window)); }

void ClickProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
    if (hdr->msgId == FRAME_MSG_MOUSE_DOWN) Step("down " + std::to_string(m->button));
    if (hdr->msgId == FRAME_MSG_MOUSE_UP) {
        Step("up " + std::to_string(m->button) + " over " + std::to_string(m->over));
        Close();
    }
    FrameDefProc(hdr, p1, p2);
}

// A few frames in, a popup over the whole screen; a few more, the click on the window's
// middle. A click that never arrives ends the run all the same.
void Script(const EventRecord*, const void*) {
    ++s_frames;
    if (s_frames == 2) {
        uint32_t frame = FrameCreate(0, FRAME_STYLE_POPUP, 0, ClickProc, nullptr, nullptr);
        MathVec2 origin = {0.0f, 0.0f}, screen;
        FrameGetScreenSize(&screen);
        FrameSetRect(frame, &origin, &screen);
    }
    if (s_frames == 6 && !XvfbClick(s_display, WindowGetNativeId(s_window), 512, 384)) Step("no click sent");
    if (s_frames == 600) {
        Step("no click arrived");
        Close();
    }
}

void OnWindowCreated(HWindow window) {
    s_window = window;
    // The root draws now: Mesa's blocks stay visible to the leak check with its driver kept.
    MesaKeepTheDriverLoaded();
    EventAddHandler(EVENT_FRAME, Script, 0);
}

void Shutdown() { MainCliShutdown(); }

}  // namespace

TEST(FrameMouseSdl, AClickOnTheScreenReachesTheFrameUnderIt) {
    EXPECT_IN_CHILD({
        CXvfb xvfb;
        ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
        s_display = xvfb.Display();
        setenv("DISPLAY", s_display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        CTempDir folder;
        setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        UseGameArchiveFolder(folder);
        OsTestSetCommandLine(u"Tv");
        ParamSetFlag(PARAM_FLAG_NO_DOWNLOAD, 1);  // no file server answers here
        UiTestSetWindowCreated(OnWindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 0);
        EXPECT_EQ(s_steps, (std::vector<std::string>{"down 0", "up 0 over 1"}));
    });
}
