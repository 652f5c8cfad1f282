// The client program's first run as a new player makes it, against the tests' servers on
// loopback in this process (support/TvProgramRun.h), up to the pre-game screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Net/Msg/MsgKeyData.h"
#include "support/GoldenImage.h"
#include "support/TvProgramRun.h"

namespace {

constexpr int PREGAME_MS = 120000;  // a sanitizer build under load draws its first frames slowly
constexpr const char* PREGAME_SHOWN = "Window shown: the pre-game screen";

using Servers = TvRunServers;
using PregameRun = CTvRun;

CXvfb& Screen() { return TvRunScreen(); }

bool StartToThePregame(PregameRun& run, double* ms, const std::string& display = Screen().Display()) {
    return run.StartUntil(PREGAME_SHOWN, PREGAME_MS, ms, display);
}

void ExpectCleanEnd(PregameRun& run, int status) { TvRunExpectCleanEnd(run, status); }

// The pre-game window as the X server shows it, box-scaled to 256 pixels wide, once the
// picture has settled: the chapter scene fades and loads in over the first seconds (longer
// on a loaded machine), then only drifts slowly, so two pictures 2 s apart that differ by at
// most SETTLED anywhere mark the steady scene. The loading screen before it is steady too
// while a loaded machine reads the scene, so a settled picture that is not yet the golden
// one is waited past, up to SETTLE_MS; the last picture taken goes to the comparison.
constexpr uint32_t GOLDEN_SCALE = 5;  // 1280 x 800 -> 256 x 160
constexpr uint32_t SETTLED = 100;
constexpr int SETTLE_MS = 90000;
constexpr Golden::Tolerance PREGAME_TOLERANCE = {64, 2, 128};
const char* const PREGAME_GOLDEN = TV_GOLDEN_DIR "/Pregame.png";

uint32_t LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    uint32_t largest = 0;
    for (size_t p = 0; p < a.size() && p < b.size(); ++p)
        for (uint32_t c = 0; c < 3; ++c) {
            const int32_t d = (int32_t)((a[p] >> (8 * c)) & 0xFF) - (int32_t)((b[p] >> (8 * c)) & 0xFF);
            largest = std::max(largest, (uint32_t)(d < 0 ? -d : d));
        }
    return largest;
}

bool SettledPicture(const std::string& display, uint64_t window, const XvfbRect& rect, std::vector<uint32_t>* small) {
    const char* update = getenv("TV_GOLDEN_UPDATE");
    const bool updating = update && *update == '1';
    std::vector<uint32_t> before;
    bool settled = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(SETTLE_MS);
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint32_t> argb;
        if (!XvfbCapture(display, window, rect.width, rect.height, &argb)) return false;
        *small = Golden::BoxScale(argb, (uint32_t)rect.width, (uint32_t)rect.height, GOLDEN_SCALE);
        settled = !before.empty() && LargestDifference(before, *small) <= SETTLED;
        if (settled && (updating || Golden::Matches(*small, 1280 / GOLDEN_SCALE, 800 / GOLDEN_SCALE, PREGAME_GOLDEN,
                                                    PREGAME_TOLERANCE)))
            return true;
        before = *small;
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    return settled;
}

}  // namespace

// The test program carries the public value of the pair whose private value the fake holds.
TEST(TvPregameRun, TheTestKeyPairMatches) {
    FakeGcServer auth(TV_RUN_AUTH_SEED, FAKE_GC_AUTH, FAKE_MSG_KEY_PRIVATE);
    EXPECT_EQ(std::string((const char*)auth.KeyRecord(), 136), std::string((const char*)MSG_KEY_RECORD, 136));
}

// From an empty folder: the start-up update fetches what it needs from the fake, the network
// client connects to the fake authentication server, and the pre-game screen comes up.
TEST(TvPregameRun, AnEmptyFolderUpdatesAndReachesThePregame) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    Servers servers;
    PregameRun run(servers);
    ASSERT_TRUE(run.RegisterInstalled());
    ASSERT_TRUE(run.PutPort());
    double ms = 0;
    ASSERT_TRUE(StartToThePregame(run, &ms)) << run.Log() << run.Errors() << TvRunRequests(servers.files);
    EXPECT_TRUE(servers.auth.WaitReceived(0));  // connected: its first keep-alive came
    EXPECT_FALSE(servers.files.Served().empty());
    printf("empty folder: pre-game after %.0f ms, peak memory %llu KiB\n", ms, (unsigned long long)run.PeakMemoryKiB());
    kill(run.Pid(), SIGTERM);
    ExpectCleanEnd(run, run.WaitForExit(TV_RUN_EXIT_MS));
}

// From a folder whose archive already holds the fixtures: the update fetches nothing and the
// pre-game screen comes up.
TEST(TvPregameRun, AFilledFolderFetchesNothingAndShowsThePregame) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    Servers servers;
    PregameRun run(servers);
    ASSERT_TRUE(run.FillFolder());
    double ms = 0;
    ASSERT_TRUE(StartToThePregame(run, &ms)) << run.Log() << run.Errors() << TvRunRequests(servers.files);
    EXPECT_TRUE(servers.files.Served().empty()) << TvRunRequests(servers.files);
    printf("filled folder: pre-game after %.0f ms, peak memory %llu KiB\n", ms,
           (unsigned long long)run.PeakMemoryKiB());

    kill(run.Pid(), SIGTERM);
    ExpectCleanEnd(run, run.WaitForExit(TV_RUN_EXIT_MS));
}

// From the pre-game screen the program ends cleanly whichever way it is asked to: the
// signals, the window manager's close, the window destroyed, the root's exit button (the
// rightmost of the window buttons in the top-right corner) and the display going away (on a
// display of its own). The exit menu does not open on the login screens.
TEST(TvPregameRun, ThePregameEndsCleanlyEveryWay) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    struct QuitCase {
        const char* name;
        bool ownDisplay;
        bool (*quit)(pid_t pid, uint64_t window, const XvfbRect& rect, CXvfb& screen);
    };
    const QuitCase CASES[] = {
        {"SIGTERM", false, [](pid_t pid, uint64_t, const XvfbRect&, CXvfb&) { return kill(pid, SIGTERM) == 0; }},
        {"SIGINT", false, [](pid_t pid, uint64_t, const XvfbRect&, CXvfb&) { return kill(pid, SIGINT) == 0; }},
        {"the window's close", false,
         [](pid_t, uint64_t window, const XvfbRect&, CXvfb& screen) { return XvfbClose(screen.Display(), window); }},
        {"the window destroyed", false,
         [](pid_t, uint64_t window, const XvfbRect&, CXvfb& screen) { return XvfbDestroy(screen.Display(), window); }},
        {"the exit button", false,
         [](pid_t, uint64_t window, const XvfbRect& rect, CXvfb& screen) {
             return XvfbClick(screen.Display(), window, rect.width - 13, 14);
         }},
        {"the display lost", true,
         [](pid_t, uint64_t, const XvfbRect&, CXvfb& screen) { return kill(screen.ServerPid(), SIGTERM) == 0; }},
    };
    Servers servers;
    for (const QuitCase& c : CASES) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CXvfb> own = c.ownDisplay ? std::make_unique<CXvfb>() : nullptr;
        CXvfb& screen = own ? *own : Screen();
        ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
        PregameRun run(servers);
        ASSERT_TRUE(run.FillFolder());
        double ms = 0;
        ASSERT_TRUE(StartToThePregame(run, &ms, screen.Display())) << run.Log() << run.Errors();
        XvfbRect rect{};
        uint64_t window = XvfbFindWindow(screen.Display(), run.Pid(), &rect);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(c.quit(run.Pid(), window, rect, screen));
        ExpectCleanEnd(run, run.WaitForExit(TV_RUN_EXIT_MS));
    }
}

// The pre-game screen in its login state as the player sees it: the chapter scene behind the
// login frame, the message of the day and the download indicator. The scene moves on its own
// clock, so the tolerance (goldens/README.md) covers its slow drift, not a missing window.
TEST(TvPregameRun, ThePregameLooksAsItShould) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    Servers servers;
    PregameRun run(servers);
    ASSERT_TRUE(run.FillFolder());
    double ms = 0;
    ASSERT_TRUE(StartToThePregame(run, &ms)) << run.Log() << run.Errors();
    XvfbRect rect{};
    const uint64_t window = XvfbFindWindow(Screen().Display(), run.Pid(), &rect);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(rect.width, 1280);
    ASSERT_EQ(rect.height, 800);
    std::vector<uint32_t> picture;
    ASSERT_TRUE(SettledPicture(Screen().Display(), window, rect, &picture)) << "the picture did not settle";
    Golden::ExpectMatches(picture, 1280 / GOLDEN_SCALE, 800 / GOLDEN_SCALE, PREGAME_GOLDEN, PREGAME_TOLERANCE);
    kill(run.Pid(), SIGTERM);
    ExpectCleanEnd(run, run.WaitForExit(TV_RUN_EXIT_MS));
}
