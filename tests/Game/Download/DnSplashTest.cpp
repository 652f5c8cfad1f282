/*
 * Runs the splash loop against a fake file client and scripted windows, and checks what it
 * returns, which link states it showed and which requests it made. Each test opens an archive in a
 * fresh folder, presets g_fileCli with the state the loop will find, and then calls
 * DownloadSplashRun. The fake client, the script and the error list are globals that are not reset
 * here, so each test runs in a child process. The archive has to be open before the run and is
 * released at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DnTestSupport.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnSplash.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/fakes/FakeFileCli.h"

namespace {

// The loop's window, scripted: it records the link states it was shown and "presses OK"
// after a number of turns showing a connection failure.
struct Script {
    // One entry per Update call, in order, so a test can also prove that no other state was shown.
    std::vector<uint32_t> states;
    // The number of the failure turn that answers OK; a test may overwrite it before the run.
    uint32_t failureTurnsBeforeOk = 5;
    uint32_t failureTurns = 0;
    uint32_t windows = 0;
};
// Shared by MakeWindow and the window it creates. A test sees the defaults because it runs in its
// own process.
Script s_script;

class ScriptWindow : public CDnLoopWindow {
public:
    // False tells the loop that the window is done; true asks for another turn.
    bool Update(uint32_t fcState, const FileCliProgress&) override {
        s_script.states.push_back(fcState);
        // The count rises before the comparison: with failureTurnsBeforeOk = 7, turns one to six
        // return true and the seventh returns false, leaving failureTurns at 7. Turns with other
        // states are not counted.
        if (fcState == FILECLI_STATE_CONNECT_FAILURE) return ++s_script.failureTurns < s_script.failureTurnsBeforeOk;
        return true;
    }
    bool Ready() override { return true; }
};

// The window is not remembered here, so the caller of the factory holds the only pointer to it.
// The count lets a test prove that one run made one window.
CDnLoopWindow* MakeWindow(bool) {
    ++s_script.windows;
    return new ScriptWindow;
}

// Error windows the loop showed, by their text.
std::vector<std::string> s_errors;

// Needs a constructed DnTestDir, whose constructor sets the archive folder. It returns void
// because ASSERT_TRUE leaves a function with a plain return.
void OpenArchive(DnTestDir& dir) {
    // Puts the user-data folder inside the temporary one, where the refused-update test looks for
    // the saved image and where it is removed with the rest. The 1 replaces a value already in the
    // environment.
    setenv("XDG_DATA_HOME", (dir.dir + "data").c_str(), 1);
    ASSERT_TRUE(DownloadArchiveOpen(true));
    DownloadTestSetWindowFactory(MakeWindow);
    DownloadTestSetErrorProc([](const char* text) { s_errors.push_back(text); });
}

// Taking the log empties it, so a second call sees only what was logged in between. A call must be
// checked with one prefix, not with several calls in a row.
bool Called(const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start, so the prefix is not found
    // in the middle of a call.
    for (const std::string& call : CallLogTake())
        if (call.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

// A program id equal to ConstProgramFileId counts as current, so the run goes straight to the
// manifest. The fake numbers its tasks from 1, as the logged "=1" shows; that is why taskState[1]
// can be set to complete before the request exists.
TEST(DnSplash, CurrentExecutableDownloadsTheManifestAndStarts) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        OpenArchive(dir);
        g_fileCli.programFileId = ConstProgramFileId();
        g_fileCli.programState = FILECLI_STATE_COMPLETE;
        g_fileCli.taskState[1] = FILECLI_STATE_COMPLETE;
        EXPECT_TRUE(DownloadSplashRun(false, false, false, false));
        EXPECT_TRUE(Called("FileCliRequestFiles(13290,206255,175192,175191,... n=4940 f=2)=1"));
        EXPECT_EQ(s_script.windows, 1u);
        DownloadCloseSplash();
        DownloadArchiveRelease();
    });
}

// The same 4940 files are asked for as in a normal start, but with f=66, which is the 2 from there
// plus 64. The result is false although everything arrived: this run only fetches and must not go
// on to the game.
TEST(DnSplash, AllFilesRequestsTheWholeTableAndStops) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        OpenArchive(dir);
        g_fileCli.programFileId = ConstProgramFileId();
        g_fileCli.programState = FILECLI_STATE_COMPLETE;
        g_fileCli.taskState[1] = FILECLI_STATE_COMPLETE;
        EXPECT_FALSE(DownloadSplashRun(false, true, false, false));
        EXPECT_TRUE(Called("FileCliRequestFiles(13290,206255,175192,175191,... n=4940 f=66)=1"));
        DownloadCloseSplash();
        DownloadArchiveRelease();
    });
}

// 0x777 differs from the built-in program id, so the program is requested instead of the manifest.
// Its bytes are put into the archive beforehand, since the fake only reports completion; "the new
// program" has 15 characters, the size found in the log.
TEST(DnSplash, OutdatedExecutableIsDownloadedAndHandedToTheSelfUpdate) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        OpenArchive(dir);
        DnTestPut(0x777, "the new program");
        g_fileCli.programFileId = 0x777;
        g_fileCli.programState = FILECLI_STATE_COMPLETE;
        g_fileCli.taskState[1] = FILECLI_STATE_COMPLETE;
        EXPECT_FALSE(DownloadSplashRun(false, false, false, true));
        EXPECT_TRUE(Called("FileCliRequestProgram=1"));
        // The self-update took the image (and, downloaded code never running here, refused it).
        EXPECT_TRUE(dir.log.Contains("executable image of 15 bytes"));
        DownloadArchiveRelease();
    });
}

// A refused update is no silent quit: the image is kept in the user-data folder and the
// player is told that a newer version is required and where it was saved.
TEST(DnSplash, RefusedUpdateTellsThePlayerWhereItWasSaved) {
    // The file name carries the program id as eight hex digits, so 0x777 becomes Tv-00000777. The
    // file is read back in binary and compared whole, which shows that the path in the message
    // leads to the complete image.
    EXPECT_IN_CHILD({
        DnTestDir dir;
        OpenArchive(dir);
        DnTestPut(0x777, "the new program");
        g_fileCli.programFileId = 0x777;
        g_fileCli.programState = FILECLI_STATE_COMPLETE;
        g_fileCli.taskState[1] = FILECLI_STATE_COMPLETE;
        EXPECT_FALSE(DownloadSplashRun(false, false, false, true));
        const std::string saved = dir.dir + "data/Torvane/Updates/Tv-00000777";
        ASSERT_EQ(s_errors.size(), 1u);
        EXPECT_NE(s_errors[0].find("A newer version of Torvane is required"), std::string::npos) << s_errors[0];
        EXPECT_NE(s_errors[0].find(saved), std::string::npos) << s_errors[0];
        EXPECT_TRUE(dir.log.Contains("saved to"));
        std::ifstream file(saved, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the new program");
        DownloadArchiveRelease();
    });
}

// A failure does not end the run by itself; the loop keeps calling Update until the window returns
// false. Each recorded state must be the failure, so it was shown from the first turn on.
TEST(DnSplash, ConnectionFailureKeepsThePanelUntilOk) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        OpenArchive(dir);
        g_fileCli.programState = FILECLI_STATE_LOOKUP;
        s_script.failureTurnsBeforeOk = 7;
        // Looking up, then every server failed.
        g_fileCli.programState = FILECLI_STATE_CONNECT_FAILURE;
        EXPECT_FALSE(DownloadSplashRun(false, false, false, false));
        EXPECT_EQ(s_script.failureTurns, 7u);  // shown until the seventh turn pressed OK
        for (uint32_t state : s_script.states) EXPECT_EQ(state, (uint32_t)FILECLI_STATE_CONNECT_FAILURE);
        DownloadArchiveRelease();
    });
}

// A nonzero failure ends the run even though the program is current and complete. The prefix has
// no arguments, so a manifest request of whatever size would be noticed.
TEST(DnSplash, FileClientThatCannotGoOnEndsTheUpdate) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        OpenArchive(dir);
        g_fileCli.programFileId = ConstProgramFileId();
        g_fileCli.programState = FILECLI_STATE_COMPLETE;
        g_fileCli.failure = 6;  // its dependency table did not parse
        EXPECT_FALSE(DownloadSplashRun(false, false, false, false));
        EXPECT_FALSE(Called("FileCliRequestFiles"));
        DownloadArchiveRelease();
    });
}

// Without a program id the loop can't tell whether the executable is current, so it may request
// neither. The prefix "FileCliRequest" covers both the program and the manifest request.
TEST(DnSplash, WaitsWhileTheProgramIdIsUnknown) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        OpenArchive(dir);
        g_fileCli.programState = FILECLI_STATE_CONNECTING;
        s_script.failureTurnsBeforeOk = 1;
        // The window is closed by the user on the third turn.
        struct Closing : CDnLoopWindow {
            uint32_t turns = 0;
            // Turns one and two return true and the third returns false, which ends the run
            // although the link is still connecting.
            bool Update(uint32_t fcState, const FileCliProgress&) override {
                EXPECT_EQ(fcState, (uint32_t)FILECLI_STATE_CONNECTING);
                return ++turns < 3;
            }
            // Stays unready throughout, so this run has to end through Update alone.
            bool Ready() override { return false; }
        };
        DownloadTestSetWindowFactory([](bool) -> CDnLoopWindow* { return new Closing; });
        EXPECT_FALSE(DownloadSplashRun(false, false, false, false));
        EXPECT_FALSE(Called("FileCliRequest"));
        DownloadArchiveRelease();
    });
}
