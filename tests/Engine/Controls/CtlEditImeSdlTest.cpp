#include "Engine/Controls/CtlEdit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Main/MainCli.h"
#include "Game/Param/Param.h"
#include "Game/Ui/UiTestHooks.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/CallLog.h"
#include "support/GameArchiveFolder.h"
#include "support/InChild.h"
#include "support/MesaDriver.h"
#include "support/TempDir.h"

// Composition end to end: the whole program on SDL's offscreen display with a Japanese
// locale, an edit box with the input method on, and a daemon's pre-edit and commit pushed as
// SDL events. They travel through the window stand-in, the input-method layer, the event
// loop and the frame system to the edit, which shows the pre-edit and then the committed text.

namespace {

std::vector<std::string> s_steps;
HWindow s_window;
uint32_t s_edit;
int s_frames;

std::string EditText() {
    char16_t buffer[64];
    CtlEditGetText(s_edit, 64, buffer);
    return CallLogUtf8(buffer);
}

void Script(const EventRecord*, const void*) {
    ++s_frames;
    if (s_frames == 2) {
        MesaKeepTheDriverLoaded();
        uint32_t popup = FrameCreate(0, FRAME_STYLE_POPUP, 0, FrameDefProc, nullptr, nullptr);
        MathVec2 origin = {0.0f, 0.0f}, screen;
        FrameGetScreenSize(&screen);
        FrameSetRect(popup, &origin, &screen);
        s_edit = FrameCreate(popup, CTL_EDIT_STYLE_ENABLE_IME, 0, CtlEditProc, nullptr, nullptr);
        MathVec2 at = {20.0f, 20.0f}, size = {300.0f, 40.0f};
        FrameSetRect(s_edit, &at, &size);
        FrameSetKeyFocus(s_edit);
    }
    if (s_frames == 4) SdlEvents::Editing(s_window, "\u304B\u3093", 2);
    if (s_frames == 8) {
        s_steps.push_back("pre-edit " + EditText());
        SdlEvents::Text(s_window, "\u6F22");
    }
    if (s_frames == 12) {
        s_steps.push_back("committed " + EditText());
        MainCliRequestQuit();
    }
    if (s_frames == 600) {
        s_steps.push_back("timed out");
        MainCliRequestQuit();
    }
}

void OnWindowCreated(HWindow window) {
    s_window = window;
    EventAddHandler(EVENT_FRAME, Script, 0);
}

void Shutdown() { MainCliShutdown(); }

}  // namespace

TEST(CtlEditImeSdl, APreEditShowsInTheEditAndItsCommitIsTyped) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("LC_ALL");
        setenv("LC_CTYPE", "ja_JP.UTF-8", 1);
        CTempDir folder;
        setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        UseGameArchiveFolder(folder);
        OsTestSetCommandLine(u"Tv");
        ParamSetFlag(PARAM_FLAG_NO_DOWNLOAD, 1);  // no file server answers here
        UiTestSetWindowCreated(OnWindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 0);
        EXPECT_EQ(s_steps, (std::vector<std::string>{"pre-edit \u304B\u3093", "committed \u6F22"}));
    });
}
