// The test program played as a player plays it (support/TvProgramRun.h, support/TvPlayServers.h):
// it logs in by its switches through the real login screen and the web gate, the
// authentication server lists the account's character, the select screen plays it, the
// authentication server's play answer sends the program to the scripted game server on a
// serving thread of this process, and that loads the test map until the game view shows.
// From there the program ends cleanly every way a player ends it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Secret/Secret.h"
#include "support/TvPlayServers.h"

namespace {

constexpr int GAME_VIEW_MS = TV_PLAY_WAIT_MS;

// The game view's exit menu (its key in the default bindings, F12) and its buttons, in the
// window's pixels: a column in the middle of the 1280 x 800 window.
constexpr TvPlayPoint EXIT_MENU_CHAR_SELECT = {640, 390}, EXIT_MENU_QUIT = {640, 458};
// On the select screen the menu has no character select: Close, Log out and Quit.
constexpr TvPlayPoint SELECT_EXIT_MENU_LOG_OUT = {640, 407}, SELECT_EXIT_MENU_QUIT = {640, 441};
// The button of the dialog that tells of a lost connection, over the select screen.
constexpr TvPlayPoint DIALOG_BUTTON = {745, 444};
constexpr const char* LOGIN_SHOWN = "Window shown: the login screen";
constexpr uint32_t PREF_LOCAL_FILE = 3;  // the archive's file of the machine's own preferences

// The exit menu's Quit button is violet: more blue than green or red, where the map's ground is
// green and the select screen's figure pink.
bool Violet(uint32_t rgb) { return (rgb & 0xFF) > ((rgb >> 8) & 0xFF) + 24 && (rgb & 0xFF) > ((rgb >> 16) & 0xFF); }

constexpr const char* PASSWORD_BASE64 = "R3IzeS1SaWRnZSE=";  // as the web login sends it
constexpr uint32_t AUTH_LOGIN = 56, AUTH_PLAY = 41;          // the client's messages to the authentication server

// Text as UTF-16LE bytes: how the program keeps a password in memory and the credential store.
std::string Utf16Le(const char* text) {
    std::string bytes;
    for (const char* c = text; *c; ++c) bytes += std::string{*c, '\0'};
    return bytes;
}

// Saves the login as an earlier run would have, in a child process: libsecret's GDBus threads
// then never start in this one, whose later Secret Services fork from it. It runs while the
// process has no other thread (TvPlayServers' `alone`): the child goes on without exec, and
// a lock some serving thread held at the fork would be held in the child for ever.
bool SaveTheLogin() {
    const pid_t child = fork();
    if (child == 0) {
        const std::string secret = Utf16Le(TV_PLAY_PASSWORD);
        std::_Exit(SecretWrite("Torvane", TV_PLAY_EMAIL, secret.data(), (uint32_t)secret.size()) == SECRET_OK ? 0 : 1);
    }
    if (child < 0) return false;
    const int ended = (int)syscall(SYS_pidfd_open, child, 0);
    pollfd entry = {ended, POLLIN, 0};
    const bool done = ended >= 0 && poll(&entry, 1, (int)LOOPBACK_WAIT_MS) == 1;
    if (ended >= 0) close(ended);
    if (!done) kill(child, SIGKILL);
    int status = 0;
    return waitpid(child, &status, 0) == child && done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where the password must never be: the program's log, its error output and every file of its
// user folders.
void ExpectThePasswordNowhere(CTvRun& run) {
    EXPECT_EQ(run.Log().find(TV_PLAY_PASSWORD), std::string::npos);
    EXPECT_EQ(run.Errors().find(TV_PLAY_PASSWORD), std::string::npos);
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.Folder("xdg"), error)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = ClientRunReadFile(entry.path().string());
        EXPECT_EQ(bytes.find(TV_PLAY_PASSWORD), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(Utf16Le(TV_PLAY_PASSWORD)), std::string::npos) << entry.path();
    }
}

// The run's own display, or the shared one.
struct Display {
    std::unique_ptr<CXvfb> own;
    CXvfb& Screen() { return own ? *own : TvRunScreen(); }
};

// A release the test gives the serving thread once its own part is done.
class CGo {
public:
    void Give() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_given = true;
        m_changed.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS), [this] { return m_given; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_given = false;
};

}  // namespace

// The login by switches: the web gate hears the account and the password and hands out the
// token, the authentication server the login and the play request of the character, the
// game server the connection whose preamble names the account's character; the map loads and
// the game view shows. The password reaches no file of the program's.
TEST(TvPlayRun, TheSwitchesLogInAndTheCharacterEntersTheTestMap) {
    ASSERT_FALSE(TvRunScreen().Display().empty()) << "Xvfb did not start";
    TvPlayServers servers;
    std::string preamble;
    servers.Serve([&](FakeGameSessionServer& game) {
        preamble = game.Preamble();
        game.WaitClosed();
    });
    CTvRun run(servers.run);
    ASSERT_TRUE(run.FillFolder());
    double ms = 0;
    ASSERT_TRUE(TvPlayToTheGameView(run, TvRunScreen().Display(), &ms)) << run.Log() << run.Errors();
    printf("the game view after %.0f ms\n", ms);
    kill(run.Pid(), SIGTERM);
    TvRunExpectCleanEnd(run, run.WaitForExit(TV_RUN_EXIT_MS));
    servers.Join();
    const std::vector<FakeWebRequest> requests = servers.GateRequests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_NE(requests[1].body.find(std::string("<LoginName>") + TV_PLAY_EMAIL), std::string::npos) << requests[1].body;
    EXPECT_NE(requests[1].body.find(std::string("<Password>") + PASSWORD_BASE64), std::string::npos);
    const std::vector<uint32_t> heard = servers.run.auth.Received();
    EXPECT_NE(std::find(heard.begin(), heard.end(), AUTH_LOGIN), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), AUTH_PLAY), heard.end());
    ASSERT_EQ(preamble.size(), 64u);
    EXPECT_EQ(preamble.substr(40, 5), "Thorn");  // the character's id
    ExpectThePasswordNowhere(run);
}

// A login saved on an earlier run (the preference to save it on, the password in the Secret
// Service under the product's name): with "autologin" and no password the program reads it
// through libsecret from the tests' Secret Service on its private bus and logs in with it.
// Without a Secret Service the read finds nothing: no login goes out, the login dialog waits
// for the player, and the password is nowhere.
TEST(TvPlayRun, AutologinTakesTheSavedPasswordFromTheSecretService) {
    ASSERT_FALSE(TvRunScreen().Display().empty()) << "Xvfb did not start";
    for (const bool service : {true, false}) {
        SCOPED_TRACE(service ? "with a Secret Service" : "without a Secret Service");
        bool saved = false;
        TvPlayServers servers(service, [&] { saved = service && SaveTheLogin(); });
        if (service) {
            ASSERT_TRUE(saved);
        }
        CTvRun run(servers.run);
        ASSERT_TRUE(run.FillFolder());
        ASSERT_TRUE(run.Put(PREF_LOCAL_FILE, TvRunProfile("[Prefs]\r\nSavePassword=1\r\n\r\n")));
        std::vector<std::string> switches = TvPlaySwitches(false);
        switches.push_back("-autologin");
        double ms = 0;
        if (service) {
            ASSERT_TRUE(run.StartUntil(TV_PLAY_SELECT_SHOWN, GAME_VIEW_MS, &ms, TvRunScreen().Display(), switches))
                << run.Log() << run.Errors();
            const std::vector<FakeWebRequest> requests = servers.GateRequests();
            ASSERT_GE(requests.size(), 2u);
            EXPECT_NE(requests[1].body.find(std::string("<Password>") + PASSWORD_BASE64), std::string::npos)
                << requests[1].body;  // the saved one
        } else {
            ASSERT_TRUE(run.StartUntil("Credential read:", GAME_VIEW_MS, &ms, TvRunScreen().Display(), switches,
                                       {TV_PLAY_NO_BUS}))
                << run.Log() << run.Errors();
            // The read's answer came and the dialog took it: nothing went out, nothing moved on.
            EXPECT_TRUE(run.WaitForLog(LOGIN_SHOWN, GAME_VIEW_MS));
            EXPECT_TRUE(servers.GateRequests().empty());
            EXPECT_EQ(run.Log().find(TV_PLAY_SELECT_SHOWN), std::string::npos);
        }
        kill(run.Pid(), SIGTERM);
        TvRunExpectCleanEnd(run, run.WaitForExit(TV_RUN_EXIT_MS));
        ExpectThePasswordNowhere(run);
    }
}

// From the game view the program ends cleanly every way a player ends it, each time with exit
// code 0, no assertion and no line at Error: the exit menu's quit (F12, then its button), the
// window manager's close, the signals, the display going away (a display of its own), logging
// out to the select screen and on to the login before closing, and the game server dropping
// the connection, then closing while the dialog that tells of it is up.
TEST(TvPlayRun, TheGameViewEndsCleanlyEveryWay) {
    ASSERT_FALSE(TvRunScreen().Display().empty()) << "Xvfb did not start";
    struct QuitCase {
        const char* name;
        bool ownDisplay;
        bool serverDrops;  // the game server ends the connection, and the case goes on from there
        void (*quit)(CTvRun& run, CXvfb& screen, uint64_t window);
    };
    const QuitCase CASES[] = {
        {"the exit menu's quit", false, false,
         [](CTvRun&, CXvfb& screen, uint64_t window) {
             ASSERT_TRUE(XvfbKey(screen.Display(), window, "F12"));
             ASSERT_TRUE(TvPlayWaitForColour(screen.Display(), window, EXIT_MENU_QUIT, Violet, GAME_VIEW_MS))
                 << "no menu";
             ASSERT_TRUE(XvfbClick(screen.Display(), window, EXIT_MENU_QUIT.x, EXIT_MENU_QUIT.y));
         }},
        {"the window's close", false, false,
         [](CTvRun&, CXvfb& screen, uint64_t window) { ASSERT_TRUE(XvfbClose(screen.Display(), window)); }},
        {"SIGINT", false, false, [](CTvRun& run, CXvfb&, uint64_t) { ASSERT_EQ(kill(run.Pid(), SIGINT), 0); }},
        {"SIGTERM", false, false, [](CTvRun& run, CXvfb&, uint64_t) { ASSERT_EQ(kill(run.Pid(), SIGTERM), 0); }},
        {"the display lost", true, false,
         [](CTvRun&, CXvfb& screen, uint64_t) { ASSERT_EQ(kill(screen.ServerPid(), SIGTERM), 0); }},
        {"logging out to the select screen, to the login, then closing", false, false,
         [](CTvRun& run, CXvfb& screen, uint64_t window) {
             const std::string display = screen.Display();
             ASSERT_TRUE(XvfbKey(display, window, "F12"));
             ASSERT_TRUE(TvPlayWaitForColour(display, window, EXIT_MENU_QUIT, Violet, GAME_VIEW_MS)) << "no menu";
             ASSERT_TRUE(XvfbClick(display, window, EXIT_MENU_CHAR_SELECT.x, EXIT_MENU_CHAR_SELECT.y));
             ASSERT_TRUE(run.WaitForLog(TV_PLAY_SELECT_SHOWN, GAME_VIEW_MS, 2)) << run.Log();
             ASSERT_TRUE(TvPlayWaitForColour(display, window, TV_PLAY_SELECT_PLAY, TvPlayGreen, GAME_VIEW_MS));
             ASSERT_TRUE(XvfbKey(display, window, "F12"));
             ASSERT_TRUE(TvPlayWaitForColour(display, window, SELECT_EXIT_MENU_QUIT, Violet, GAME_VIEW_MS))
                 << "no menu";
             ASSERT_TRUE(XvfbClick(display, window, SELECT_EXIT_MENU_LOG_OUT.x, SELECT_EXIT_MENU_LOG_OUT.y));
             ASSERT_TRUE(run.WaitForLog(LOGIN_SHOWN, GAME_VIEW_MS, 2)) << run.Log();
             ASSERT_TRUE(XvfbClose(display, window));
         }},
        {"the server dropping the connection, then closing from the dialog", false, true,
         [](CTvRun& run, CXvfb& screen, uint64_t window) {
             ASSERT_TRUE(run.WaitForLog(TV_PLAY_SELECT_SHOWN, GAME_VIEW_MS, 2)) << run.Log();
             ASSERT_TRUE(TvPlayWaitForColour(screen.Display(), window, DIALOG_BUTTON, TvPlayGreen, GAME_VIEW_MS))
                 << "no dialog";
             ASSERT_TRUE(XvfbClose(screen.Display(), window));
         }},
    };
    for (const QuitCase& c : CASES) {
        SCOPED_TRACE(c.name);
        Display display;
        if (c.ownDisplay) display.own = std::make_unique<CXvfb>();
        CXvfb& screen = display.Screen();
        ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
        TvPlayServers servers;
        CGo drop;
        const bool drops = c.serverDrops;
        servers.Serve([&drop, drops](FakeGameSessionServer& game) {
            if (!drops) {
                game.WaitClosed();
                return;
            }
            if (drop.Wait()) game.Close();
        });
        CTvRun run(servers.run);
        ASSERT_TRUE(run.FillFolder());
        double ms = 0;
        ASSERT_TRUE(TvPlayToTheGameView(run, screen.Display(), &ms)) << run.Log() << run.Errors();
        XvfbRect rect{};
        const uint64_t window = XvfbFindWindow(screen.Display(), run.Pid(), &rect);
        ASSERT_NE(window, 0u);
        if (drops) drop.Give();
        c.quit(run, screen, window);
        TvRunExpectCleanEnd(run, run.WaitForExit(TV_RUN_EXIT_MS));
        drop.Give();
    }
}
