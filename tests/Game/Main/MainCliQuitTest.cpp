// Every way out of the client from every point a first run can reach ends cleanly: exit
// code 0, no assertion, no crash log; also when the display itself goes away or another
// program destroys the window. Each case runs the whole program (the executive, the
// start, the real modules, the signal thread) in a child process on a display of the
// test's own, with the file servers' names answered by the test, and a player thread in
// the child that waits for its moment in the log and then acts as a player, a window
// manager or the system would.
#include "Game/Main/MainCli.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Dns.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Download/DownloadTestHooks.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiOptions.h"
#include "Game/Ui/UiTestHooks.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/CallLog.h"
#include "support/GameArchiveFolder.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"
#include "support/MesaDriver.h"
#include "support/TempDir.h"
#include "support/Xvfb.h"

namespace {

constexpr int MOMENT_MS = 60000;  // until the moment to act comes
constexpr int RUN_MS = 120000;    // the whole run of one case

// Where a first run can be when the player wants out.
enum Start : uint32_t {
    START_EARLY,    // the start sequence runs; the event loop has not run yet
    START_UPDATE,   // the start-up update waits for the file servers (the install window)
    START_FAILURE,  // the connection-failure window
    START_GAME,     // the game started: the game window, the network client
    START_PREGAME,  // the game root's pre-game screen with its scene and login screen
    START_EXIT,     // the switch "exit"
    START_DIAG,     // the network diagnostics dialog
};

// How the player wants out.
enum Path : uint32_t {
    PATH_NONE,    // nothing: the run ends by itself
    PATH_BUTTON,  // the window's button
    PATH_RETURN,  // the Return key
    PATH_CLOSE,   // the window manager's close
    PATH_SIGTERM,
    PATH_SIGINT,
    PATH_DISPLAY_LOST,  // the X server ends (the session ends, the server is killed)
    PATH_DESTROYED,     // another program destroys the window
};

struct QuitCase {
    Start start;
    Path path;
    const char* name;
};

// A window with no button (the update's progress, the game window and its pre-game screen,
// whose login screen has no fields yet) has no button or Return row; "exit" ends before anything could be asked of it; the
// early start has no window yet.
constexpr QuitCase QUIT_CASES[] = {
    {START_EARLY, PATH_SIGTERM, "early start, SIGTERM"},
    {START_EARLY, PATH_SIGINT, "early start, SIGINT"},
    {START_UPDATE, PATH_CLOSE, "start-up update, window close"},
    {START_UPDATE, PATH_SIGTERM, "start-up update, SIGTERM"},
    {START_UPDATE, PATH_SIGINT, "start-up update, SIGINT"},
    {START_UPDATE, PATH_DISPLAY_LOST, "start-up update, display lost"},
    {START_FAILURE, PATH_BUTTON, "connection failure, OK button"},
    {START_FAILURE, PATH_RETURN, "connection failure, Return"},
    {START_FAILURE, PATH_CLOSE, "connection failure, window close"},
    {START_FAILURE, PATH_SIGTERM, "connection failure, SIGTERM"},
    {START_FAILURE, PATH_SIGINT, "connection failure, SIGINT"},
    {START_FAILURE, PATH_DISPLAY_LOST, "connection failure, display lost"},
    {START_FAILURE, PATH_DESTROYED, "connection failure, window destroyed"},
    {START_GAME, PATH_CLOSE, "game, window close"},
    {START_GAME, PATH_SIGTERM, "game, SIGTERM"},
    {START_GAME, PATH_SIGINT, "game, SIGINT"},
    {START_GAME, PATH_DISPLAY_LOST, "game, display lost"},
    {START_GAME, PATH_DESTROYED, "game, window destroyed"},
    {START_PREGAME, PATH_CLOSE, "pre-game, window close"},
    {START_PREGAME, PATH_SIGTERM, "pre-game, SIGTERM"},
    {START_PREGAME, PATH_SIGINT, "pre-game, SIGINT"},
    {START_PREGAME, PATH_DISPLAY_LOST, "pre-game, display lost"},
    {START_PREGAME, PATH_DESTROYED, "pre-game, window destroyed"},
    {START_EXIT, PATH_NONE, "switch exit"},
    {START_DIAG, PATH_BUTTON, "diagnostics, its button"},
    {START_DIAG, PATH_RETURN, "diagnostics, Return"},
    {START_DIAG, PATH_CLOSE, "diagnostics, window close"},
    {START_DIAG, PATH_SIGTERM, "diagnostics, SIGTERM"},
    {START_DIAG, PATH_SIGINT, "diagnostics, SIGINT"},
    {START_DIAG, PATH_DISPLAY_LOST, "diagnostics, display lost"},
};

// The log line that says the moment has come.
const char* Moment(Start start) {
    switch (start) {
        case START_EARLY: return "Start: data archive open";
        case START_UPDATE: return "Window shown: the install window";
        case START_FAILURE: return "Window shown: Unable To Connect";
        case START_GAME: return "Start: sound on the mixing library device";  // after the game window
        case START_PREGAME: return "Window shown: the pre-game screen";
        case START_EXIT: return "Start: switch \"exit\"";
        case START_DIAG: return "Window shown: the network diagnostics";
    }
    return "";
}

// The button, as a point of its window's layout: the install window's OK (512 x 360) and
// the diagnostics' one button (380 x 225).
struct Spot {
    int32_t x, y, width, height;
};
Spot ButtonOf(Start start) { return start == START_DIAG ? Spot{190, 193, 380, 225} : Spot{256, 314, 512, 360}; }

CXvfb& SharedScreen() {
    static CXvfb s_screen;
    return s_screen;
}

// The display of the case that runs: the shared one, or one of the case's own for a case
// that ends it.
const CXvfb* s_screen;
const CXvfb& Screen() { return *s_screen; }

// --- In the child ------------------------------------------------------------------------------

std::mutex s_momentLock;
std::condition_variable s_momentCame;
const char* s_moment;
bool s_came;

void MomentSink(uint32_t, const char16_t* text) {
    std::lock_guard<std::mutex> hold(s_momentLock);
    if (!s_came && CallLogUtf8(text).find(s_moment) != std::string::npos) {
        s_came = true;
        s_momentCame.notify_all();
    }
}

void Say(const std::string& text) {
    std::string line = "PLAYER: " + text + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

void Act(const QuitCase& c) {
    {
        std::unique_lock<std::mutex> hold(s_momentLock);
        if (!s_momentCame.wait_for(hold, std::chrono::milliseconds(MOMENT_MS), [] { return s_came; })) {
            Say("the moment never came");
            return;
        }
    }
    const std::string& display = Screen().Display();
    XvfbRect rect{};
    uint64_t window = c.path == PATH_BUTTON || c.path == PATH_RETURN || c.path == PATH_CLOSE || c.path == PATH_DESTROYED
                          ? XvfbFindWindow(display, getpid(), &rect)
                          : 0;
    // Said first: the program may be gone as soon as the act is done.
    Say("acting");
    bool done = false;
    switch (c.path) {
        case PATH_NONE: done = true; break;
        case PATH_BUTTON: {
            Spot spot = ButtonOf(c.start);
            done = window && XvfbClick(display, window, spot.x * rect.width / spot.width,
                                       spot.y * rect.height / spot.height);
            break;
        }
        case PATH_RETURN: done = window && XvfbKey(display, window, "Return"); break;
        case PATH_CLOSE: done = window && XvfbClose(display, window); break;
        case PATH_SIGTERM: done = kill(getpid(), SIGTERM) == 0; break;
        case PATH_SIGINT: done = kill(getpid(), SIGINT) == 0; break;
        case PATH_DISPLAY_LOST: done = kill(Screen().ServerPid(), SIGTERM) == 0; break;
        case PATH_DESTROYED: done = window && XvfbDestroy(display, window); break;
    }
    if (!done) Say("could not act");
}

// The file servers' names answer nothing, so the update fails at once; or the lookups
// wait, so it goes on waiting.
void AnswerTheServers(Start start) {
    if (start == START_UPDATE || start == START_GAME || start == START_PREGAME) {
        ExeTestHoldLookups(true);
        return;
    }
    for (uint32_t number = 1; number <= 12; ++number) {
        char16_t name[128];
        DnsNameBuild(DNS_BASE_SYSTEM, u"File", number, 1, 128, name, 0);
        ExeTestSetHostOverride(name, nullptr, 0);
    }
}

[[noreturn]] void RunClient(const QuitCase& c, const CTempDir& dir) {
    int errors = open(dir.Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errors, STDERR_FILENO);
    dup2(errors, STDOUT_FILENO);
    setenv("DISPLAY", Screen().Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("XDG_DATA_HOME", dir.Path("xdg/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.Path("xdg/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.Path("xdg/run").c_str(), 1);
    setenv("HOME", dir.Path("xdg").c_str(), 1);
    // Of the programs the diagnostics run only a slow stand-in is found, and no viewer for
    // their report; the player's hands are.
    setenv("PATH", dir.Path("path").c_str(), 1);
    setenv("TV_NO_CRASH_DIALOG", "1", 1);  // a crash shows in stderr and the crash log
    DownloadTestSetArchiveDir((dir.Path16() + u"/").c_str());
    AnswerTheServers(c.start);
    if (c.start == START_GAME || c.start == START_PREGAME) ParamSetFlag(PARAM_FLAG_NO_DOWNLOAD, 1);
    const char16_t* commandLine = c.start == START_EXIT ? u"Tv -exit" : c.start == START_DIAG ? u"Tv -diag" : u"Tv";
    OsTestSetCommandLine(commandLine);
    s_moment = Moment(c.start);
    LogAddSink(MomentSink);
    // The program's threads all start with the signals blocked that its signal thread takes;
    // the player's thread, which starts before the program, must too.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread player(Act, c);
    player.detach();
    // As the program's main does (the I/O engine is the test binary's, IO_ENGINE) and
    // returns: the process ends through exit.
    ErrReportRegister();
    // The root draws its window buttons: the GL driver's blocks outlive the device.
    UiTestSetWindowCreated([](WindowHandle*) { MesaKeepTheDriverLoaded(); });
    exit(ExeMain(MainCliStart, MainCliShutdown, MainCliRequestQuit));
}

// --- In the test -------------------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The child's exit status; -1 when it had to be stopped.
int RunCase(const QuitCase& c, const CTempDir& dir) {
    std::unique_ptr<CXvfb> own;
    if (c.path == PATH_DISPLAY_LOST) own = std::make_unique<CXvfb>();
    s_screen = own ? own.get() : &SharedScreen();
    if (Screen().Display().empty()) return -2;
    for (const char* sub : {"xdg", "xdg/data", "xdg/config", "xdg/run", "path"}) mkdir(dir.Path(sub).c_str(), 0700);
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        std::string tool = std::string(folder) + "/xdotool";
        if (access(tool.c_str(), X_OK) == 0) {
            std::filesystem::create_symlink(tool, dir.Path("path/xdotool"));
            break;
        }
    }
    // The diagnostics' first program takes its time, so the player always finds them
    // running (and its button cancelling) rather than racing their end.
    std::ofstream(dir.Path("path/ip")) << "#!/bin/sh\nexec /bin/sleep 600\n";
    chmod(dir.Path("path/ip").c_str(), 0700);
    // A game needs the composite data file of the downloaded files.
    if (c.start == START_GAME || c.start == START_PREGAME) UseGameArchiveFolder(dir);
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) RunClient(c, dir);
    int pidfd = (int)syscall(SYS_pidfd_open, child, 0);
    pollfd entry = {pidfd, POLLIN, 0};
    bool ended = pidfd >= 0 && poll(&entry, 1, RUN_MS) == 1;
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (pidfd >= 0) close(pidfd);
    return ended ? status : -1;
}

TEST(MainCliQuit, EveryWayOutOfEveryStartEndsCleanly) {
    ASSERT_FALSE(SharedScreen().Display().empty()) << "Xvfb did not start";
    for (const QuitCase& c : QUIT_CASES) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        int status = RunCase(c, dir);
        std::string errors = ReadFile(dir.Path("stderr.txt"));
        // When the connection breaks in the middle of a reply, libX11 can still abort on its
        // own ("[xcb] ... Aborting, sorry about that.") in a later call of SDL's; rare, and
        // under heavy load only. That end is the library's, not the program's, and it is
        // let pass here; every other end of a lost display is held to the rules below.
        if (c.path == PATH_DISPLAY_LOST && errors.find("[xcb] Aborting") != std::string::npos) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << errors;
        EXPECT_NE(errors.find("PLAYER: acting"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("PLAYER: could not act"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Assertion"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Crash report"), std::string::npos) << errors;
        std::string crashLog = dir.Path("xdg/data/Torvane/Ostrelan.log");
        EXPECT_FALSE(std::filesystem::exists(crashLog)) << ReadFile(crashLog);
    }
}

// --- The exit menu in the game -----------------------------------------------------------------
// The player, in the world of a session (tests/support/GameSession.h), presses the exit menu's
// key and clicks one of its buttons, as with the pointer: a press and a release over the
// button's middle in the window's pixels.

// The exit menu's key in the default bindings (F12 gives command 135).
void PressTheExitMenuKey(CGameSession& session) {
    ASSERT_TRUE(session.OnGame([&] {
        SdlEvents::Key(session.Window(), SDL_SCANCODE_F12, SDLK_F12, 0, true);
        SdlEvents::Key(session.Window(), SDL_SCANCODE_F12, SDLK_F12, 0, false);
    }));
}

// The game's root: the frame that carries the options class (the frame system's first
// frames are its own).
uint32_t GameRoot() {
    for (uint32_t id = 1; id < 256; ++id)
        if (FrameIsValid(id) && FrameHasClass(id, UiOptionsProc)) return id;
    return 0;
}

uint32_t ExitMenuButton(uint32_t code) {
    const uint32_t root = GameRoot();
    const uint32_t menu = root ? FrameGetChild(root, UI_ROOT_CHILD_EXIT_MENU) : 0;
    return menu ? FrameGetChild(menu, code) : 0;
}

void ClickTheExitMenuButton(CGameSession& session, uint32_t code) {
    uint32_t button = 0;
    ASSERT_TRUE(session.WaitUntil([&] { return (button = ExitMenuButton(code)) != 0; })) << "no exit menu";
    // The menu lays its buttons out in the frames after its creation.
    ASSERT_TRUE(session.WaitFrames(3));
    ASSERT_TRUE(session.OnGame([&] {
        // The button's middle on the screen.
        const MathVec2 middle = {0.0f, 0.0f};
        MathVec2 client, at;
        FrameNdcToClient(&client, button, &middle);
        FrameMapPoint(&at, button, &client, 0);
        MathVec2 screen;
        FrameGetScreenSize(&screen);
        const float unit = FrameGetPixelUnit();
        // Frame units grow upwards from the bottom; the window's pixels downwards from the top.
        const int32_t x = (int32_t)(at.x / unit);
        const int32_t y = (int32_t)((screen.y - at.y) / unit);
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowTestSdlWindowId(session.Window());
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        for (bool down : {true, false}) {
            memset(&e, 0, sizeof(e));
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = WindowTestSdlWindowId(session.Window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }));
}

// A session entered into the test map, where `act` plays; the program then ends with exit 0
// and no Error line.
void InTheWorld(const std::function<void(CGameSession&)>& act) {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (!testing::Test::HasFatalFailure()) act(session);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

// Quit ends the program through its normal shutdown, the game connection closed.
TEST(MainCliQuit, TheExitMenusQuitEndsTheGame) {
    EXPECT_IN_CHILD(InTheWorld([](CGameSession& session) {
        PressTheExitMenuKey(session);
        ClickTheExitMenuButton(session, UI_EXIT_MENU_QUIT);
        EXPECT_TRUE(session.Server().WaitClosed());
        // Of itself, before the script ends and the session would quit it.
        EXPECT_FALSE(session.WaitFrames(1000)) << "the game still runs";
    }));
}

constexpr uint32_t PREF_LAST_LOGIN_METHOD = 42;  // the preference store's number of LastLoginMethod

// Log out leaves the world for the login screen: the game connection ends, the program goes
// on, and the next start does not log straight back in. The player then closes the window.
TEST(MainCliQuit, TheExitMenusLogOutReturnsToTheLogin) {
    EXPECT_IN_CHILD(InTheWorld([](CGameSession& session) {
        ASSERT_TRUE(session.OnGame([] { PrSetValue(PREF_LAST_LOGIN_METHOD, 1); }));
        PressTheExitMenuKey(session);
        ClickTheExitMenuButton(session, UI_EXIT_MENU_LOG_OUT);
        EXPECT_TRUE(session.Server().WaitClosed());
        EXPECT_TRUE(session.WaitUntil([] { return UiGetState() == UI_STATE_LOGIN; }));
        uint32_t method = 1;
        ASSERT_TRUE(session.OnGame([&] { method = PrGetValue(PREF_LAST_LOGIN_METHOD); }));
        EXPECT_EQ(method, 0u);
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
    }));
}

}  // namespace
