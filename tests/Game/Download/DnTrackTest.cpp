/*
 * Feeds the progress tracker hand-made FileCliProgress records and a test clock, so its value,
 * rate and state depend only on the numbers given. Each test begins a track in its own child
 * process, changes the record or the clock, and reads the result through Get. The tracker
 * remembers earlier readings, so the order and timing of the reads are part of each test.
 */
#include <gtest/gtest.h>

#include <random>

#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Game/Download/Download.h"
#include "Net/FileCli/FileCli.h"
#include "support/InChild.h"

namespace {

// What one DownloadTrackGetInfo call hands back, in the order of its out-parameters.
struct Info {
    // value runs up to 4096 and percent up to 100. files is what is left to convert, or all bits
    // set while the track waits. key differs when the shown numbers do.
    uint32_t key, percent, value, state, bytes, rate, files;
};

// A read also feeds the tracker's rate samples, so an extra call in a test can change later
// results.
Info Get(uint32_t fcState, const FileCliProgress& p) {
    Info i{};
    DownloadTrackGetInfo(fcState, p, &i.key, &i.percent, &i.value, &i.state, &i.bytes, &i.rate, &i.files);
    return i;
}

}  // namespace

// A download of 200 files, simulated with seeded sizes and arrival times: the value never
// falls and reaches the maximum only once the last file is converted.
TEST(DnTrack, ValueRisesMonotonicallyToTheMaximumOnlyAtTheEnd) {
    // downloadIndex counts the files fetched and bloatIndex the files converted. The loop runs
    // until all 200 are converted, with conversion trailing the download.
    EXPECT_IN_CHILD({
        uint32_t now = 50000;
        ExeTestSetTimeMs(now);
        DownloadTrackBegin(false, false);
        std::mt19937 random(1234);
        FileCliProgress p{};
        p.totalFileCount = 200;
        uint32_t last = 0;
        while (p.bloatIndex < p.totalFileCount) {
            // Once the last file is fetched, the remaining turns only convert.
            if (p.downloadIndex < p.totalFileCount) {
                // Sizes range from 1000 to 60999 bytes.
                uint32_t size = 1000 + random() % 60000;
                p.currentTotal = size;
                for (uint32_t part = 1; part <= 3; ++part) {
                    // Multiplying before dividing makes the third part land on the full size: 1000
                    // bytes give 333, 666 and 1000.
                    p.currentBytes = size * part / 3;
                    p.totalBytes += size / 3;
                    // The step is 0 to 39 ms, so two reads may fall on the same time.
                    now += random() % 40;
                    ExeTestSetTimeMs(now);
                    Info i = Get(FILECLI_STATE_CONNECTED, p);
                    ASSERT_GE(i.value, last);
                    // The file being fetched cannot be converted yet, so the maximum would be too
                    // early here.
                    ASSERT_LT(i.value, 4096u);
                    last = i.value;
                }
                // The file is counted and its byte counters are cleared without a read in between;
                // a read halfway would see its bytes either twice or not at all.
                ++p.downloadIndex;
                p.currentBytes = p.currentTotal = 0;
            }
            // Converts in about two of three turns while files still arrive, and in each turn
            // afterwards, so the loop is sure to end.
            if (random() % 3 || p.downloadIndex == p.totalFileCount) ++p.bloatIndex;
            // A file can't be converted before it is fetched; when both counts were equal, the
            // step above went one too far.
            if (p.bloatIndex > p.downloadIndex) p.bloatIndex = p.downloadIndex;
            Info i = Get(FILECLI_STATE_CONNECTED, p);
            ASSERT_GE(i.value, last);
            last = i.value;
            // The turn that converts the last file may reach 4096, so it is left out of this
            // check.
            if (p.bloatIndex < p.totalFileCount) {
                ASSERT_LT(i.value, 4096u);
                EXPECT_EQ(i.files, p.totalFileCount - p.bloatIndex);
            }
        }
        Info end = Get(FILECLI_STATE_COMPLETE, p);
        EXPECT_EQ(end.value, 4096u);
        EXPECT_EQ(end.percent, 100u);
        EXPECT_EQ(end.state, (uint32_t)DOWNLOAD_TRACK_LOADING);
        EXPECT_EQ(end.files, 0u);
    });
}

TEST(DnTrack, WaitingFreezesTheValueUntilCommitted) {
    // The first argument makes the track wait for DownloadTrackCommit, the second marks a loading
    // screen. All three files are done from the start, yet the value stays 0 and the file count
    // unknown until the commit; the same record then gives 4096 and 0.
    EXPECT_IN_CHILD({
        ExeTestSetTimeMs(1000);
        DownloadTrackBegin(true, true);
        EXPECT_TRUE(DownloadIsLoadingScreen());
        FileCliProgress p{};
        p.totalFileCount = p.bloatIndex = p.downloadIndex = 3;
        Info i = Get(FILECLI_STATE_COMPLETE, p);
        EXPECT_EQ(i.value, 0u);
        EXPECT_EQ(i.files, (uint32_t)-1);
        DownloadTrackCommit();
        i = Get(FILECLI_STATE_COMPLETE, p);
        EXPECT_EQ(i.value, 4096u);
        EXPECT_EQ(i.files, 0u);
        DownloadTrackEnd();
        EXPECT_FALSE(DownloadIsLoadingScreen());
    });
}

// The rate is the byte growth over the ring of samples; a stall lowers it.
TEST(DnTrack, RateRingAveragesAndDecaysWhenStalled) {
    // Eight samples span seven steps: 70000 bytes in 700 ms are 100000 bytes/s. After the stall,
    // 175 of the 900 ms are tolerated and 725 are added to the span, so 70000 bytes over 1425 ms
    // round to 49123 bytes/s.
    EXPECT_IN_CHILD({
        uint32_t now = 10000;
        ExeTestSetTimeMs(now);
        DownloadTrackBegin(false, false);
        FileCliProgress p{};
        p.totalFileCount = 10;
        p.currentTotal = 1u << 30;
        Info i{};
        for (int step = 0; step < 12; ++step) {  // 10 KB every 100 ms: 100 KB/s
            p.totalBytes += 10000;
            // One file of 2^30 bytes carries all the growth, so no step finishes it and the state
            // stays at downloading.
            p.currentBytes = p.totalBytes;
            // The clock moves before the read, so each sample is a full 100 ms after the last.
            now += 100;
            ExeTestSetTimeMs(now);
            i = Get(FILECLI_STATE_CONNECTED, p);
        }
        EXPECT_EQ(i.rate, 100000u);
        EXPECT_EQ(i.state, (uint32_t)DOWNLOAD_TRACK_DOWNLOADING);
        EXPECT_EQ(i.bytes, 120000u);
        // 8 samples 100 ms apart: a silence longer than 2 x 700 / 8 ms counts beyond that.
        now += 900;
        ExeTestSetTimeMs(now);
        i = Get(FILECLI_STATE_CONNECTED, p);
        const uint32_t dT = 700 + (900 - 175);
        EXPECT_EQ(i.rate, (70000u * 1000 + dT / 2) / dT);
        uint32_t bytes = 0;
        DownloadTrackGetBytes(FILECLI_STATE_LOOKUP, p, &bytes);
        EXPECT_EQ(bytes, 0u);
        DownloadTrackGetBytes(FILECLI_STATE_COMPLETE, p, &bytes);
        EXPECT_EQ(bytes, 120000u);
    });
}

TEST(DnTrack, StatesFollowTheLink) {
    // With all four files fetched and two converted, the link alone decides between connecting,
    // decompressing and failed. One file still to fetch then outranks those waiting for
    // conversion. Raising bloatIndex from 2 to 3 lowers the files left from 2 to 1, which must
    // change the key.
    EXPECT_IN_CHILD({
        ExeTestSetTimeMs(1000);
        DownloadTrackBegin(false, false);
        FileCliProgress p{};
        p.totalFileCount = 4;
        p.downloadIndex = 4;
        p.bloatIndex = 2;
        EXPECT_EQ(Get(FILECLI_STATE_LOOKUP, p).state, (uint32_t)DOWNLOAD_TRACK_CONNECTING);
        EXPECT_EQ(Get(FILECLI_STATE_CONNECTED, p).state, (uint32_t)DOWNLOAD_TRACK_DECOMPRESSING);
        EXPECT_EQ(Get(FILECLI_STATE_CONNECT_FAILURE, p).state, (uint32_t)DOWNLOAD_TRACK_FAILED);
        p.downloadIndex = 3;
        Info a = Get(FILECLI_STATE_CONNECTED, p);
        EXPECT_EQ(a.state, (uint32_t)DOWNLOAD_TRACK_DOWNLOADING);
        p.bloatIndex = 3;
        EXPECT_NE(Get(FILECLI_STATE_CONNECTED, p).key, a.key);  // one file less to show
    });
}
