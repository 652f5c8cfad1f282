/*
 * Checks how file requests are held back, joined, resent and cancelled, when listeners run, and
 * how the archive file is opened. Requests go in through DownloadRequestFiles and are read back
 * from the fake file client's call log, where each one ends with its task number. The archive
 * tests lock a real file in a fresh folder and follow the retries through test hooks. The layer
 * keeps its state per process, so tests run in a child or as death tests.
 */
#include "Game/Download/Download.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DnTestSupport.h"
#include "Game/Const/Const.h"
#include "Game/Param/Param.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/fakes/FakeFileCli.h"

namespace {

// The log prints these in decimal, as 8193, 8194 and 8195. Passing IDS + i with count 1 requests a
// single one of them.
const uint32_t IDS[] = {0x2001, 0x2002, 0x2003};

// Keeps only the request and cancel calls, in order. Taking the log empties it, so each call
// returns what happened since the last one, and the calls it filters out are gone too.
std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const std::string& call : CallLogTake())
        if (call.rfind("FileCliRequestFiles", 0) == 0 || call.rfind("FileCliCancel", 0) == 0) out.push_back(call);
    return out;
}

// Counts across the whole test; the listener test compares running totals, not runs per step.
int s_runs;
void Listener() { ++s_runs; }

}  // namespace

// Task numbers keep rising, so a resent request gets a new one: tasks 1 and 2 come before the
// suspension, 3 passes during it, and 4 and 5 are sent on resume. The final clear cancels 4 and 5
// but not 3, which was not asked for as cancelable.
TEST(Download, SuspendHoldsCancelableRequestsAndResendsThemOnResume) {
    EXPECT_IN_CHILD({
        DownloadRequestFiles(1, IDS, DOWNLOAD_FLAG_CANCELABLE);            // task 1, unfinished
        DownloadRequestFiles(1, IDS + 1, DOWNLOAD_FLAG_CANCELABLE_EXTRA);  // task 2, finished
        g_fileCli.taskState[2] = FILECLI_STATE_COMPLETE;
        CallLogTake();
        DownloadSuspend(true);
        EXPECT_EQ(Requests(), std::vector<std::string>{"FileCliCancel(1)"});
        DownloadRequestFiles(1, IDS + 2, DOWNLOAD_FLAG_CANCELABLE);  // held back
        DownloadRequestFiles(1, IDS + 2, 0);                         // not cancelable: goes through
        EXPECT_EQ(Requests(), std::vector<std::string>{"FileCliRequestFiles(8195 n=1 f=1)=3"});
        DownloadSuspend(false);  // the unfinished and the held-back one, not the finished one
        EXPECT_EQ(Requests(), (std::vector<std::string>{"FileCliRequestFiles(8193 n=1 f=1)=4",
                                                        "FileCliRequestFiles(8195 n=1 f=1)=5"}));
        DownloadClearRequests();
        EXPECT_EQ(Requests(), (std::vector<std::string>{"FileCliCancel(4)", "FileCliCancel(5)"}));
    });
}

// In mode 2 the three high-priority requests wait and become one with n=3. The request with other
// flags pushes them out and then waits itself until DownloadUpdate. In mode 0 a request goes out
// at once, with no update in between.
TEST(Download, BatchModeJoinsEqualRequestsAndFlushesOnOtherFlags) {
    EXPECT_IN_CHILD({
        DownloadSetMode(2);
        EXPECT_EQ(g_fileCli.mode, 0x40000002u);
        CallLogTake();
        for (uint32_t i = 0; i < 3; ++i) DownloadRequestFiles(1, IDS + i, DOWNLOAD_FLAG_HIGH_PRIORITY);
        EXPECT_TRUE(Requests().empty());
        DownloadRequestFiles(1, IDS, DOWNLOAD_FLAG_NO_DEPENDENCIES);
        EXPECT_EQ(Requests(), std::vector<std::string>{"FileCliRequestFiles(8193,8194,8195 n=3 f=2)=1"});
        DownloadUpdate();  // the frame flushes what waits
        EXPECT_EQ(Requests(), std::vector<std::string>{"FileCliRequestFiles(8193 n=1 f=33)=2"});
        DownloadSetMode(4);
        EXPECT_EQ(g_fileCli.mode, 0xC0000002u);
        DownloadSetMode(0);
        EXPECT_EQ(g_fileCli.mode, 1u);
        DownloadRequestFiles(2, IDS, DOWNLOAD_FLAG_ALL_FILES | DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE);
        EXPECT_EQ(Requests(), std::vector<std::string>{"FileCliRequestFiles(8193,8194 n=2 f=64)=3"});
    });
    // A death test runs its statement in a process of its own, so it needs no child around it and
    // the bad mode does not stay set here.
    EXPECT_DEATH(DownloadSetMode(5), "No valid case for switch variable 'mode'");
}

// A map load starts its urgent requests over: the current manifest is asked for again, at
// once even in a batching mode, and only then are the old ones not yet in cancelled, so the
// files they share with it stay asked for.
TEST(Download, ResetUrgentAsksForTheManifestAgainThenCancelsTheUrgentRequests) {
    // No DownloadUpdate follows the reset, so seeing the manifest request in the log proves that
    // it skipped the batch. The order of the two entries matters: cancelling first would leave
    // shared files unrequested for a moment. The second reset logs one call instead of two, as
    // task 1 is no longer listed.
    EXPECT_IN_CHILD({
        uint32_t count = 0;
        const uint32_t* manifest = ConstManifestGet(1, &count);
        ASSERT_GT(count, 0u);
        DownloadRequestFiles(1, IDS, DOWNLOAD_FLAG_CANCELABLE_EXTRA);  // task 1, unfinished
        DownloadSetMode(1);
        CallLogTake();
        DownloadResetUrgent();
        const std::vector<std::string> requests = Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].rfind("FileCliRequestFiles(" + std::to_string(manifest[0]), 0), 0u) << requests[0];
        EXPECT_EQ(requests[1], "FileCliCancel(1)");
        DownloadResetUrgent();  // the cancelled one is forgotten
        EXPECT_EQ(Requests().size(), 1u);
    });
}

TEST(Download, ListenersRunOnceWhenTheFilesAreIn) {
    // The first poll finds 0 of 1 files and runs nothing. The second finds 1 of 1 and raises the
    // count from 1 to 2, not 3, because the double entry joined only once. The third stays at 2,
    // since a listener is dropped after its run. bloatIndex stays 0, so these listeners wait for
    // the download and not for the conversion.
    EXPECT_IN_CHILD({
        DownloadAddListener(Listener, false);  // nothing downloads: at once
        EXPECT_EQ(s_runs, 1);
        DownloadRequestFiles(1, IDS, 0);
        EXPECT_TRUE(DownloadIsActive());
        DownloadAddListener(Listener, false);
        DownloadAddListener(Listener, false);  // joins once
        g_fileCli.progress.totalFileCount = 1;
        uint32_t percent, value;
        DownloadPoll(&percent, &value);
        EXPECT_EQ(s_runs, 1);
        g_fileCli.progress.downloadIndex = 1;
        DownloadPoll(&percent, &value);
        EXPECT_EQ(s_runs, 2);
        EXPECT_FALSE(DownloadIsActive());
        DownloadPoll(&percent, &value);
        EXPECT_EQ(s_runs, 2);
    });
}

TEST(Download, RejectsLowPriorityRequestsThatCannotBeCancelled) {
    // A low-priority request without a cancelable flag is fatal.
    EXPECT_DEATH(DownloadRequestFiles(1, IDS, DOWNLOAD_FLAG_LOW_PRIORITY), "DOWNLOAD_FLAG_CANCELABLE_EXTRA");
    // With the flag the request passes that check, but not while a loading screen is active. The
    // track is begun inside the death test, so the loading screen exists only in that process.
    EXPECT_DEATH(
        {
            DownloadTrackBegin(false, true);
            DownloadRequestFiles(1, IDS, DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE);
        },
        "ITrackIsLoadingScreenActive");
}

// A request is dropped without a call to the client, and both the start and the poll report
// success at once, so code that waits for files goes on instead of hanging.
TEST(Download, DisabledLayerFetchesNothing) {
    EXPECT_IN_CHILD({
        DownloadEnable(false);
        DownloadRequestFiles(1, IDS, 0);
        EXPECT_TRUE(Requests().empty());
        EXPECT_TRUE(DownloadStart(false, false, false, false, false));
        uint32_t state, percent, files;
        DownloadPollInfo(&state, &percent, &files);
        EXPECT_EQ(percent, 100u);
    });
}

// The archive: a busy file is tried again; a further instance takes the next name.
namespace {

// The descriptor that holds the archive locked; closing it gives the lock up.
int s_lockFd = -1;
// The number of the latest pause, stored and not added up, as the hook receives a running count.
uint32_t s_attempts;
std::vector<std::string> s_errors;

// Runs between two tries. Closing the file in the third pause makes the fourth try the first that
// can succeed.
void ReleaseOnThird(uint32_t attempt) {
    s_attempts = attempt;
    if (attempt == 3) close(s_lockFd);
}
// Leaves the lock in place, so each try on the locked file fails.
void CountAttempt(uint32_t attempt) { s_attempts = attempt; }
void CaptureError(const char* text) { s_errors.push_back(text); }

// flock ties a lock to the open file and not to the process, so a lock taken here also stands
// against a second open in the same process. LOCK_NB makes a lock already held fail the test
// instead of blocking it. The caller must keep the descriptor open for as long as the archive
// should be busy.
int LockFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    return fd;
}

}  // namespace

TEST(DownloadArchive, BusyArchiveIsTriedAgain) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        s_lockFd = LockFile(dir.dir + "Tv.dat");
        DownloadTestSetRetryProc(ReleaseOnThird);
        EXPECT_TRUE(DownloadArchiveOpen(true));
        EXPECT_EQ(s_attempts, 3u);  // opened at the fourth try
        EXPECT_TRUE(DownloadArchiveGetPrimary());
        EXPECT_EQ(DownloadArchiveGetStatic(), nullptr);
        DownloadArchiveRelease();
    });
}

// Pauses lie between tries, so ten tries have nine. The error window must name the archive path.
// The release at the end is still due after a failed open: without a reference it would be fatal,
// as the last test shows.
TEST(DownloadArchive, GivesUpAfterTenTriesWithTheErrorWindow) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        s_lockFd = LockFile(dir.dir + "Tv.dat");
        DownloadTestSetRetryProc(CountAttempt);
        DownloadTestSetErrorProc(CaptureError);
        EXPECT_FALSE(DownloadArchiveOpen(true));
        EXPECT_EQ(s_attempts, 9u);  // ten tries, nine pauses
        ASSERT_EQ(s_errors.size(), 1u);
        EXPECT_NE(s_errors[0].find("Unable To Open Archive File"), std::string::npos);
        EXPECT_NE(s_errors[0].find(dir.dir + "Tv.dat"), std::string::npos);
        DownloadArchiveRelease();
    });
}

// Tv.dat stays locked throughout. With the multi-instance flag set this is no error: the layer
// goes on to Tv2.dat, which did not exist in the fresh folder, and shows no window.
TEST(DownloadArchive, FurtherInstanceOpensTheNextName) {
    EXPECT_IN_CHILD({
        DnTestDir dir;
        ParamSetFlag(PARAM_FLAG_MULTI_INSTANCE, 1);
        s_lockFd = LockFile(dir.dir + "Tv.dat");
        DownloadTestSetRetryProc(CountAttempt);
        DownloadTestSetErrorProc(CaptureError);
        EXPECT_TRUE(DownloadArchiveOpen(true));
        EXPECT_TRUE(s_errors.empty());
        EXPECT_TRUE(std::filesystem::exists(dir.dir + "Tv2.dat"));
        DownloadArchiveRelease();
    });
}

// Nothing was opened in this process, so there is no reference to give back.
TEST(DownloadArchive, ReleaseWithoutReferenceIsFatal) { EXPECT_DEATH(DownloadArchiveRelease(), "s_archiveRefCount"); }
