#include "Game/Main/MainCli.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/fakes/Fakes.h"

namespace {

using Calls = std::vector<std::string>;

// The start asks for a display; SDL's dummy driver, named explicitly, stands for one.
void OnADesktop() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

// The first thread's part and the context's, as the executive and the event loop run them.
Calls RunProgram(const char16_t* commandLine, uint32_t frames = 2) {
    OnADesktop();
    OsTestSetCommandLine(commandLine);
    MainCliStart();
    FakeEventRun(frames);
    MainCliShutdown();
    return CallLogTake();
}

// True when `order` appears in `calls` in that order; other calls may come between.
testing::AssertionResult InOrder(const Calls& calls, const Calls& order) {
    size_t at = 0;
    for (const std::string& want : order) {
        while (at < calls.size() && calls[at] != want) ++at;
        if (at == calls.size())
            return testing::AssertionFailure() << "missing, or out of order: " << want << "\nin:\n" << CallLogText(calls);
        ++at;
    }
    return testing::AssertionSuccess();
}

bool Has(const Calls& calls, const std::string& prefix) {
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0) return true;
    return false;
}

// The order a start must keep: the single-instance rule before the event loop exists, the
// data checked before any game module starts, the network client before the preferences
// that read its server blocks, the interface on those preferences, and the splash closed
// only once the screens are up.
const Calls START_ORDER = {"InInstallInit", "DownloadCheckInstance", "EventCreate"};
const Calls GAME_ORDER = {"CpsInit", "AvInit", "NetGameClientInit(6112)", "PrInitialize",
                          "UiStart(ann@example.com,Ann)", "UiCreateRoot", "DownloadCloseSplash"};
const Calls SOUND_ORDER = {"SndLoadCategories", "SndLoadReverbPresets", "SndInitialize(0)"};
// And at the end: the preferences written while the interface still holds them, every
// module down before the I/O engine stops, the download layer after it, the relaunch last.
const Calls QUIT_ORDER = {"EventQuit", "PrFlushPending", "UiStop", "IoQuit", "DownloadDestroy", "InRelaunchElevated"};
const Calls SHUTDOWNS = {"AvShutdown", "NetGameClientShutdown", "CpsShutdown", "ModelReleaseUnused",
                         "SndShutdown"};

// A game that ran: started in order, and every module it started is down before IoQuit.
void ExpectGameRanAndEnded(const Calls& calls, const std::string& dataCheck) {
    EXPECT_TRUE(InOrder(calls, START_ORDER));
    Calls game = {dataCheck};
    game.insert(game.end(), GAME_ORDER.begin(), GAME_ORDER.end());
    EXPECT_TRUE(InOrder(calls, game));
    EXPECT_TRUE(InOrder(calls, SOUND_ORDER));
    EXPECT_TRUE(InOrder(calls, QUIT_ORDER));
    for (const std::string& down : SHUTDOWNS) EXPECT_TRUE(InOrder(calls, {"UiStop", down, "IoQuit"}));
    EXPECT_EQ(calls.back(), "InRelaunchElevated");
}

// A start that ended before the game: no game module started, and none is shut down
// beyond what holds no game state.
void ExpectNoGame(const Calls& calls) {
    for (const char* module : {"CpsInit", "AvInit", "NetGameClientInit", "PrInitialize", "UiStart", "SndInitialize"})
        EXPECT_FALSE(Has(calls, module)) << module;
    EXPECT_FALSE(Has(calls, "PrFlushPending"));  // no preferences to write yet
    EXPECT_TRUE(InOrder(calls, {"EventQuit", "IoQuit", "DownloadDestroy", "InRelaunchElevated"}));
}

TEST(MainCliStart, NormalStartRunsTheGameAndShutsDownInOrder) {
    EXPECT_IN_CHILD({
        Calls calls = RunProgram(u"Tv -email=ann@example.com -character=Ann");
        ExpectGameRanAndEnded(calls, "DownloadStart(10000)");
    });
}

TEST(MainCliStart, ExitSwitchStopsAfterTheLogIsOpen) {
    EXPECT_IN_CHILD({
        char16_t logPath[PATH_MAX_CHARS];
        PathGetExeDir(logPath, PATH_MAX_CHARS);
        StrCat(logPath, u"Tv.log", PATH_MAX_CHARS);
        char native[PATH_MAX_CHARS * 3];
        PathToNative(logPath, native, sizeof(native));
        unlink(native);
        Calls calls = RunProgram(u"Tv -exit -log");
        EXPECT_EQ(CallLogText(calls),
                  CallLogText({"ExeThreadSetWatchFlags(1,0)", "EventQuit", "IoQuit", "InRelaunchElevated"}));
        // The log says what ran.
        std::ifstream file(native);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_NE(text.str().find("Debug: Start: build 38092, log file "), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("Debug: Start: switch \"exit\""), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("Debug: Shutdown\n"), std::string::npos) << text.str();
        unlink(native);
    });
}

TEST(MainCliStart, WithoutADisplayTheStartEndsAsAFailure) {
    EXPECT_IN_CHILD({
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        OsTestSetCommandLine(u"Tv");
        MainCliStart();
        MainCliShutdown();
        EXPECT_EQ(CallLogText(CallLogTake()), CallLogText({"ExeThreadSetWatchFlags(1,0)", "ExeSetExitCode(1)",
                                                           "EventQuit", "IoQuit", "InRelaunchElevated"}));
    });
}

TEST(MainCliStart, DiagnosticsModeRunsInsteadOfTheGame) {
    EXPECT_IN_CHILD({
        Calls calls = RunProgram(u"Tv -diag");
        EXPECT_EQ(CallLogText(calls), CallLogText({"ExeThreadSetWatchFlags(1,0)", "InInstallInit", "InGetUserDataPath",
                                                   "DiagRun(/tmp/TorvaneTestUserData/NetworkDiag.log)", "EventQuit",
                                                   "IoQuit", "InRelaunchElevated"}));
    });
}

TEST(MainCliStart, FailedInstallationCheckQuits) {
    EXPECT_IN_CHILD({
        g_fake.installPath = u"/opt/Torvane/Tv";
        g_fake.isAdmin = false;
        Calls calls = RunProgram(u"Tv");
        EXPECT_EQ(CallLogText(calls),
                  CallLogText({"ExeThreadSetWatchFlags(1,0)", "InInstallInit", "InGetUserDataPath", "InGetInstallPath",
                               "InIsAdmin", "EventQuit", "IoQuit", "InRelaunchElevated"}));
    });
}

TEST(MainCliStart, FailedInstanceCheckQuitsAndEndsTheDownloadLayer) {
    EXPECT_IN_CHILD({
        g_fake.checkInstance = false;
        Calls calls = RunProgram(u"Tv");
        EXPECT_EQ(CallLogText(calls), CallLogText({"ExeThreadSetWatchFlags(1,0)", "InInstallInit", "InGetUserDataPath",
                                                   "InGetInstallPath", "DownloadEnable(1)", "DownloadCheckInstance",
                                                   "EventQuit", "IoQuit", "DownloadDestroy", "InRelaunchElevated"}));
    });
}

TEST(MainCliStart, FailedDataCheckQuitsWithoutTheGame) {
    EXPECT_IN_CHILD({
        g_fake.downloadStart = false;
        Calls calls = RunProgram(u"Tv -update -image");
        EXPECT_TRUE(InOrder(calls, {"EventCreate", "DownloadStart(11100)", "EventQuit"}));
        ExpectNoGame(calls);
    });
}

TEST(MainCliStart, HeadlessUpdatePollsUntilDone) {
    EXPECT_IN_CHILD({
        g_fake.headlessStates = {0, 2, 2, 4};  // the game starts in the third of five frames
        Calls calls = RunProgram(u"Tv -nopatchui -email=ann@example.com -character=Ann", 5);
        EXPECT_FALSE(Has(calls, "DownloadStart("));
        ExpectGameRanAndEnded(calls, "DownloadTrackBegin(00)");
        EXPECT_TRUE(InOrder(calls, {"DownloadStartHeadless(00)", "DownloadTrackBegin(00)"}));
    });
}

TEST(MainCliStart, HeadlessFailureQuits) {
    EXPECT_IN_CHILD({
        g_fake.headlessStates = {1, 5};
        Calls calls = RunProgram(u"Tv -nopatchui -image", 5);
        EXPECT_TRUE(InOrder(calls, {"DownloadStartHeadless(10)", "DownloadTrackBegin(00)", "EventQuit"}));
        ExpectNoGame(calls);
    });
}

struct SoundCase {
    const char16_t* switches;
    const char* want;
};

TEST(MainCliStart, SoundDeviceFollowsTheFirstSwitchPresent) {
    const SoundCase cases[] = {
        {u"", ""},
        {u"-nosound -mute", "SndSetDevice(4)\n"},
        {u"-mute -dsound", "SndSetDevice(3)\n"},
        {u"-dsound -qmix", "SndSetDevice(2)\n"},
        {u"-sndasio", "SndSetValue(0x30027bea,1)\nSndSetDevice(1)\n"},
        {u"-sndwinmm -qmix", "SndSetValue(0x30311cd0,1)\nSndSetDevice(1)\n"},
        {u"-sndfastbuf -qmix", "SndSetValue(0x636fff0f,1)\n"},
        {u"-qmix", "SndSetDevice(1)\n"},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(CallLogUtf8(c.switches));
        EXPECT_IN_CHILD({
            Calls calls = RunProgram((u"Tv " + std::u16string(c.switches)).c_str());
            std::string chosen;
            for (const std::string& call : calls)
                if (call.rfind("SndSetDevice", 0) == 0 || call.rfind("SndSetValue", 0) == 0) chosen += call + "\n";
            EXPECT_EQ(chosen, c.want);
        });
    }
}

TEST(MainCliStart, ForegroundChangesOnlyOnce) {
    EXPECT_IN_CHILD({
        OnADesktop();
        OsTestSetCommandLine(u"Tv");
        MainCliStart();
        MainCliOnContextStart(nullptr, nullptr);
        CallLogTake();
        FakeEventDeliver(EVENT_FOCUS_GAINED, 0);
        FakeEventDeliver(EVENT_FOCUS_GAINED, 0);
        FakeEventDeliver(EVENT_ACTIVATE, 0);  // ignored: the device is not in display mode 0
        FakeEventDeliver(EVENT_FOCUS_LOST, 0);
        EXPECT_EQ(CallLogText(CallLogTake()), CallLogText({"SndSetAppActive(1)", "UiApplyFpsLimit(0)",
                                                           "SndSetAppActive(0)", "UiApplyFpsLimit(60)"}));
    });
}

}  // namespace
