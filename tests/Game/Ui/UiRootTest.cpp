#include "Game/Ui/Ui.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlTextMlLang.h"
#include "Engine/Event/Event.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Gr.h"
#include "Game/Main/MainCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Param/Param.h"
#include "Game/Ui/UiTestHooks.h"
#include "Game/Ui/UiUrl.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Platform/Window/WindowPlace.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/GameArchiveFolder.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/MesaDriver.h"
#include "support/TempDir.h"
#include "support/Xvfb.h"

// The whole program as its entry runs it: the first thread starts it and waits for the
// quit event, the game runs frame by frame on one worker with the graphics device's window
// cleared every frame (EGL without a display under SDL's dummy driver), and the user
// closes the game window. Each test is a process of its own.

namespace {

std::mutex s_lock;
std::vector<std::string> s_steps;
HWindow s_window;
int s_frames;

void Step(const std::string& step) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_steps.push_back(step);
}

// After the shell's own quit handler, which ends the UI root.
void OnQuit(const EventRecord*, const void*) { Step(WindowIsValid(s_window) ? "quit, window alive" : "quit"); }

void OnContextEnd() { Step("context ended"); }

// The user closes the window once the game has run a few frames with it.
void CloseOnThirdFrame(const EventRecord*, const void*) {
    if (++s_frames != 3) return;
    Step("close requested");
    SdlEvents::WindowEvent(s_window, SDL_WINDOWEVENT_CLOSE);
}

void OnWindowCreated(HWindow window) {
    s_window = window;
    // The root draws its window buttons: the GL driver's blocks outlive the device.
    MesaKeepTheDriverLoaded();
    // Direct3D is absent here: the device runs on OpenGL ES 3.
    Step(GrDeviceGetInterface(nullptr) == GR_INTERFACE_GLES3 ? "window" : "window of another back end");
    EventAddHandler(EVENT_QUIT, OnQuit, -1);
    EventAddHandler(EVENT_FRAME, CloseOnThirdFrame, 0);
    EventSetExitCallback(OnContextEnd);
}

// On a real display: a few frames in, the screen shows the window's colour, and the user
// presses the window manager's close box.
std::string s_display;
uint32_t s_shown;
void LookThenClose(const EventRecord*, const void*) {
    if (++s_frames != 5) return;
    uint64_t xid = WindowGetNativeId(s_window);
    if (!XvfbPixel(s_display, xid, 512, 384, &s_shown)) Step("no pixel");
    Step("close requested");
    XvfbClose(s_display, xid);
}

void OnX11WindowCreated(HWindow window) {
    OnWindowCreated(window);
    EventRemoveHandler(EVENT_FRAME, CloseOnThirdFrame);
    EventAddHandler(EVENT_FRAME, LookThenClose, 0);
}

void Shutdown() {
    Step("shutdown");
    MainCliShutdown();
}

// A private home for what the program writes.
void UsePrivateFolders(const CTempDir& folder) {
    setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    OsTestSetCommandLine(u"Tv");
    UseGameArchiveFolder(folder);
    // No file server answers here: the data are taken as they are.
    ParamSetFlag(PARAM_FLAG_NO_DOWNLOAD, 1);
}

TEST(UiRoot, ClosingTheGameWindowQuitsTheProgram) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        CTempDir folder;
        UsePrivateFolders(folder);
        UiTestSetWindowCreated(OnWindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 0);
        EXPECT_EQ(s_steps,
                  (std::vector<std::string>{"window", "close requested", "quit", "context ended", "shutdown"}));
        EXPECT_FALSE(WindowIsValid(s_window));
    });
}

// The password of the start record lives in the UI's copy only until it has been handed on:
// it is there while the UI starts and gone by the end.
std::u16string s_passwordAtStart;
void OnPasswordWindowCreated(HWindow window) {
    s_passwordAtStart = UiGetStartRecord()->password;
    OnWindowCreated(window);
}

TEST(UiRoot, StartRecordPasswordIsWipedOnceUsed) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        CTempDir folder;
        UsePrivateFolders(folder);
        OsTestSetCommandLine(u"Tv -password=secret -email=ann@example.com -character=Ann");
        UiTestSetWindowCreated(OnPasswordWindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 0);
        EXPECT_EQ(s_passwordAtStart, u"secret");
        EXPECT_EQ(UiGetStartRecord()->password[0], 0);
    });
}

// The marked-up texts' list bullet is the archive's picture from the UI's start, and is let
// go at its stop, while the device that holds its material is still there.
bool s_bulletAtStart;
void OnBulletWindowCreated(HWindow window) {
    s_bulletAtStart = CtlTextMlGetBullet()->material != nullptr;
    OnWindowCreated(window);
}

TEST(UiRoot, MarkedUpTextsHaveTheirBulletWhileTheUiRuns) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        CTempDir folder;
        UsePrivateFolders(folder);
        UiTestSetWindowCreated(OnBulletWindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 0);
        EXPECT_TRUE(s_bulletAtStart);
        EXPECT_EQ(CtlTextMlGetBullet()->material, nullptr);
    });
}

TEST(UiRoot, OnAnX11DisplayTheGameWindowShowsTheClearedFrameUntilClosed) {
    EXPECT_IN_CHILD({
        CXvfb xvfb;
        ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
        s_display = xvfb.Display();
        setenv("DISPLAY", s_display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        CTempDir folder;
        UsePrivateFolders(folder);
        UiTestSetWindowCreated(OnX11WindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 0);
        EXPECT_EQ(s_steps,
                  (std::vector<std::string>{"window", "close requested", "quit", "context ended", "shutdown"}));
        EXPECT_EQ(s_shown, 0x284060u) << std::hex << s_shown;  // the UI root's clear colour
    });
}

// With the game's screens the mission client hears the network client: a play result it
// cannot use (a mission past the tables) is its to log, and the game view is then closed.
bool s_playHeard;
void OnLogLine(uint32_t, const char16_t* text) {
    const std::u16string line = text;
    std::lock_guard<std::mutex> hold(s_lock);
    if (line.find(u"MissionCliOnPlayResult: mission") != std::u16string::npos) s_playHeard = true;
}

void PlayResultOnSecondFrame(const EventRecord*, const void*) {
    ++s_frames;
    if (s_frames == 2) {
        NetPlayResult play = {};
        play.mission = 0xFFFF;
        play.address.family = EXE_ADDR_FAMILY_IPV4;
        play.address.address = htonl(0x7F000001);
        EventPost(EventContextGetActive(), 0, NET_RESULT_PLAY, &play, sizeof(play));
    }
    if (s_frames == 5) SdlEvents::WindowEvent(s_window, SDL_WINDOWEVENT_CLOSE);
}

void OnPlayWindowCreated(HWindow window) {
    s_window = window;
    MesaKeepTheDriverLoaded();
    EventAddHandler(EVENT_FRAME, PlayResultOnSecondFrame, 0);
}

TEST(UiRoot, TheGamesScreensStartTheMissionClient) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        CTempDir folder;
        UsePrivateFolders(folder);
        GcTestSetDefaultPort(1);  // the connection it then tries is refused at once
        LogAddSink(OnLogLine);
        UiTestSetWindowCreated(OnPlayWindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 0);
        LogRemoveSink(OnLogLine);
        std::lock_guard<std::mutex> hold(s_lock);
        EXPECT_TRUE(s_playHeard);
    });
}

// The root as the player first meets it, over the screens' clear colour: the window buttons
// in the top-right corner (the stored window is borderless) and, once a window asks to open
// an address, the warning dialog before it. The picture is taken once the art has been read
// and a second of frames has passed over the open dialog (nothing in it moves), averaged 2 x 2
// into 512 x 384, against goldens/Root.png (its README says how it was made).
constexpr uint32_t PICTURE_W = 1024, PICTURE_H = 768, PICTURE_SCALE = 2;
std::vector<uint32_t> s_picture;
uint32_t s_sinceWarningMs;

void PictureFrames(const EventRecord*, const void* payload) {
    ++s_frames;
    if (s_frames == 3) FrameBroadcastMsg(UI_MSG_OPEN_URL, (void*)"https://example.com/", nullptr);
    if (s_frames < 4) return;
    GrTextureTestFinishFiles();
    s_sinceWarningMs += *(const uint32_t*)payload;
    if (s_sinceWarningMs < 1000 || !s_picture.empty()) return;
    s_picture.resize(PICTURE_W * PICTURE_H);
    if (!GrDeviceReadBackBuffer(FrameGetDevice(), GR_FORMAT_ARGB8888, PICTURE_W, PICTURE_H, s_picture.data()))
        s_picture.clear();
    SdlEvents::WindowEvent(s_window, SDL_WINDOWEVENT_CLOSE);
}

void OnPictureWindowCreated(HWindow window) {
    s_window = window;
    MesaKeepTheDriverLoaded();
    EventAddHandler(EVENT_FRAME, PictureFrames, 0);
}

TEST(UiRoot, TheRootShowsItsWindowButtonsAndTheAddressWarning) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        CTempDir folder;
        UsePrivateFolders(folder);
        UiTestSetWindowCreated(OnPictureWindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 0);
        ASSERT_EQ(s_picture.size(), size_t(PICTURE_W * PICTURE_H)) << "no picture was read back";
        constexpr uint32_t W = PICTURE_W / PICTURE_SCALE, H = PICTURE_H / PICTURE_SCALE;
        const std::vector<uint32_t> small = Golden::BoxScale(s_picture, PICTURE_W, PICTURE_H, PICTURE_SCALE);
        Golden::ExpectMatches(small, W, H, std::string(TV_GOLDEN_DIR) + "/Root.png", {3, 1, 48});
    });
}

TEST(UiRoot, WithoutAWindowTheGameEndsAtOnce) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        setenv("SDL_VIDEODRIVER", "none-such", 1);
        CTempDir folder;
        UsePrivateFolders(folder);
        UiTestSetWindowCreated(OnWindowCreated);
        // With no window to be had the start fails before the game: a failed run.
        EXPECT_EQ(ExeMain(MainCliStart, Shutdown, EventQuit), 1);
        EXPECT_EQ(s_steps, std::vector<std::string>{"shutdown"});
    });
}

}  // namespace
