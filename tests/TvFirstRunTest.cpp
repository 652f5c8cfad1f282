// The client program run as a new player runs it: the built program in a folder of its own,
// fresh user folders, a display of its own (Xvfb) and no game server anywhere, so the start
// ends at the connection-failure window. The player presses its button, or the system asks
// the program to quit; either way the run must end cleanly. The program is the one this
// build made, or the one TV_CLIENT names (./test.sh runs the release build this way too).
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "support/ClientRun.h"
#include "support/Xvfb.h"

namespace {

// The lookups of every file-server name come first; the system's resolver is held to one
// short try per name (RES_OPTIONS), so a machine whose name server does not answer gets
// there too.
constexpr int FAILURE_WINDOW_MS = 120000;
constexpr int EXIT_MS = 60000;

// The install window's layout: 512 x 360, its OK button centred at (256, 314).
constexpr int32_t WINDOW_DESIGN_W = 512, WINDOW_DESIGN_H = 360;
constexpr int32_t OK_X = 256, OK_Y = 314;

CXvfb& Screen() {
    static CXvfb s_screen;  // one for the whole run; it ends with the process
    return s_screen;
}

// The program this build made, with no server to reach.
class ClientRun : public CClientRun {
public:
    ClientRun() : CClientRun(TV_CLIENT_DEFAULT) {}
    bool Start() { return CClientRun::Start(Screen().Display()); }
};

// What every run that reached the connection-failure window must leave.
void ExpectCleanEnd(ClientRun& run, int status) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << run.Errors();
    EXPECT_EQ(run.Errors().find("Assertion"), std::string::npos) << run.Errors();
    EXPECT_EQ(run.Errors().find("Crash report"), std::string::npos) << run.Errors();
    EXPECT_FALSE(std::filesystem::exists(run.UserData("Ostrelan.log"))) << ClientRunReadFile(run.UserData("Ostrelan.log"));
    EXPECT_FALSE(std::filesystem::exists(run.BesideTheProgram("Tv.tmp")));
    // The log tells what happened, in order.
    std::string log = run.Log();
    size_t at = 0;
    for (const char* line :
         {"Debug: Start: build 38092, log file ", "Debug: Start: user-data folder ", "Debug: Start: data archive open",
          "Debug: Start: checking the data with the file servers", "Debug: Window shown: the install window",
          "Error: Window shown: Unable To Connect", "Debug: Quit: ending the game's modules", "Debug: Shutdown\n"}) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
        if (found != std::string::npos) at = found;
    }
    // Every file-server name was tried, and each failure says why.
    for (int number = 1; number <= 12; ++number) {
        std::string tried = "Error: Lookup of File" + std::to_string(number) + ".";
        size_t line = log.find(tried);
        ASSERT_NE(line, std::string::npos) << tried << "\n" << log;
        EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(" failed: "), std::string::npos);
    }
    EXPECT_EQ(log.find("every user"), std::string::npos) << log;
}

TEST(TvFirstRun, TheConnectionFailureWindowsButtonEndsTheRun) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    ClientRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForLog("Window shown: Unable To Connect", FAILURE_WINDOW_MS)) << run.Log() << run.Errors();
    XvfbRect rect{};
    uint64_t window = XvfbFindWindow(Screen().Display(), run.Pid(), &rect);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XvfbClick(Screen().Display(), window, OK_X * rect.width / WINDOW_DESIGN_W,
                          OK_Y * rect.height / WINDOW_DESIGN_H));
    ExpectCleanEnd(run, run.WaitForExit(EXIT_MS));
}

TEST(TvFirstRun, SigtermAtTheConnectionFailureWindowEndsTheRun) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    ClientRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForLog("Window shown: Unable To Connect", FAILURE_WINDOW_MS)) << run.Log() << run.Errors();
    kill(run.Pid(), SIGTERM);
    ExpectCleanEnd(run, run.WaitForExit(EXIT_MS));
}

}  // namespace
