/*
 * Checks the loading screen from its pure rules up to its whole life: the status line, picture and
 * snapshot size as plain functions, then creation, updates, closing and the choice of background.
 * Screen prepares the device metrics, the fakes and a frozen clock before it creates the frame,
 * because the background and the present rate are decided during creation. After that, time moves
 * only through Run, and the tests change the fake tracker between runs and read the child texts.
 * Calls made by the screen are looked up in the call log, and errors in the captured log.
 */
#include "Game/Ui/Loading/LdFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Ddi/GrDdiRecords.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Game/Download/Download.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeDdi.h"
#include "support/fakes/FakeUiNeighbours.h"

// The loading screen as the game root's child 0 under a recording parent, on the recording
// device, fed by the download tracker's knobs (FakeLoadingKnobs) on a fixed process clock.

namespace {

// One tracker reading and the text expected for it; want holds the text id, the count of numbers
// used and the numbers.
struct StatusCase {
    uint32_t state, bytes, rate;
    LdFrameStatus want;
};
// From 1000 kilobytes on, the text changes to megabytes, counted as 1000 kilobytes with one
// truncated decimal: 12345 gives 12 and 3. At the top, 0xFFFFFFFF bytes are 4194303 kilobytes, so
// 4194 and 3, while the same rate rounds up to 4194304; adding 512 to it in 32 bits would wrap
// around.
constexpr StatusCase STATUS_CASES[] = {
    {0, 5000, 100, {LD_TEXT_CONNECTING, 0, {}}},
    {2, 999 * 1024, 511, {LD_TEXT_KILOBYTES, 2, {999, 0, 0}}},        // rate rounds to the nearest kilobyte
    {2, 999 * 1024 + 1023, 512, {LD_TEXT_KILOBYTES, 2, {999, 1, 0}}},  // kilobytes truncate
    {2, 1000 * 1024, 2048, {LD_TEXT_MEGABYTES, 3, {1, 0, 2}}},
    {2, 12345 * 1024, 0, {LD_TEXT_MEGABYTES, 3, {12, 3, 0}}},
    {2, 0xFFFFFFFF, 0xFFFFFFFF, {LD_TEXT_MEGABYTES, 3, {4194, 3, 4194304}}},  // no overflow at the top
    {3, 1, 1, {LD_TEXT_DECOMPRESSING, 0, {}}},
    {4, 1, 1, {LD_TEXT_LOADING, 0, {}}},
    {5, 1, 1, {LD_TEXT_FAILED, 0, {}}},
};

TEST(LdFrame, StatusLineByTrackerState) {
    for (const StatusCase& c : STATUS_CASES) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.bytes));
        const LdFrameStatus got = LdFrameStatusFor(c.state, c.bytes, c.rate);
        EXPECT_EQ(got.text, c.want.text);
        // Stops the test on a mismatch, because the loop below takes its bound from this count.
        ASSERT_EQ(got.count, c.want.count);
        for (uint32_t i = 0; i < got.count; ++i) EXPECT_EQ(got.numbers[i], c.want.numbers[i]) << i;
    }
}

TEST(LdFrame, PictureTable) {
    // 26 is the last number here with a picture of its own; 27 and the largest value fall back to
    // the picture of 0.
    const uint32_t cases[][2] = {{0, 0x20E69},  {1, 0x20E6F},  {8, 0x282AA},         {17, 0x45541},
                                 {26, 0x5A2C8}, {27, 0x20E69}, {0xFFFFFFFF, 0x20E69}};
    for (const auto& c : cases) EXPECT_EQ(LdFramePictureFile(c[0]), c[1]) << c[0];
}

TEST(LdFrame, SnapshotSideIsTheNextPowerOfTwoUpTo1024) {
    // Exact powers stay as they are, and 5 already goes up to 8. Beyond 1024 the side is capped,
    // so 1920 gives a side smaller than the screen.
    const uint32_t cases[][2] = {{1, 1}, {4, 4}, {5, 8}, {300, 512}, {512, 512}, {768, 1024}, {1024, 1024}, {1920, 1024}};
    for (const auto& c : cases) EXPECT_EQ(LdFrameSnapshotSide(c[0]), c[1]) << c[0];
}

// The screen under a recording parent filling a 1024 x 768 screen, the process clock fixed.
struct Screen {
    // Declared before the harness, so it is built first and destroyed last, when the frames and
    // the device no longer need its files.
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h;
    LdFrameParam param;
    uint32_t parent = 0, frame = 0;
    uint32_t ms = 0;
    // caps: the device's capability metric, as its back end reports it.
    explicit Screen(LdFrameParam p, uint32_t caps = 0, FakeLoadingKnobs knobs = {}, bool refuseMaterials = false,
                    uint32_t width = 1024)
        : param(p) {
        // The first screen starts at 100000 ms, the next at 200000 and so on. A test must
        // therefore advance its screen by less than 100000 ms, or the next one would start in its
        // past.
        static uint32_t s_start = 0;
        ms = s_start += 100000;  // the screen's clock of its last text goes on from screen to screen
        HGrDevice device = FrameGetDevice();
        // The metrics are set before the frame exists, because creation reads them to choose
        // between snapshot and picture.
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_CAPS, caps);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 768);
        // The fakes are global and would otherwise carry an address or a tracker state over from
        // an earlier screen.
        g_fakeUi = {};
        g_fakeLoading = knobs;
        if (refuseMaterials) g_fakeDdi.hook = RefuseMaterials;
        FakeUiRegisterTextFilesOnce();
        FrameKit::PlaceRoot();
        TimeTestSetProcessMs(true, ms);
        parent = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        // Removes the parent's own creation from the log, so what the constructor leaves there
        // comes from the loading screen alone.
        CallLogTake();
        frame = FrameCreate(parent, FRAME_STYLE_FILL, 0, LdFrameProc, &param, nullptr);
    }
    ~Screen() {
        // Destroying the parent takes the screen with it, and also works when the fade has already
        // removed the screen.
        FrameDestroy(parent);
        TimeTestSetProcessMs(false, 0);
    }
    // A back end that cannot draw any material it is asked to prepare.
    static uint32_t RefuseMaterials(uint32_t, uint32_t, const uint8_t* records, uint32_t bytes) {
        for (uint32_t at = 0; at + sizeof(DdiCommand) <= bytes;) {
            const DdiCommand head = DdiRecordLoad<DdiCommand>(records + at);
            if (head.command == DDI_CMD_VALIDATE_MATERIAL) return DDI_RESULT_OK + 1;
            // A draw batch is longer than its header's size says, so the step to the next record
            // comes from its own batchBytes.
            const uint32_t size = head.command == DDI_CMD_DRAW_BATCH
                                      ? DdiRecordLoad<DdiCmdDrawBatch>(records + at).batchBytes
                                      : head.size;
            // A size smaller than a header cannot lead to a next record, and a size of 0 would
            // keep the loop in place for ever.
            if (size < sizeof(DdiCommand)) break;
            at += size;
        }
        return DDI_RESULT_OK;
    }
    void Run(uint32_t step) {
        // The process clock moves before the harness runs, so the screen sees the new time during
        // the same step.
        ms += step;
        TimeTestSetProcessMs(true, ms);
        h.Run(step);
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    // Gives the text id with its arguments in braces, such as 681{10,2}, so the tests need no
    // string files.
    std::string Text(uint32_t code) const {
        Array<char16_t> coded;
        CtlTextGetCodedText(Child(code), &coded);
        return FrameTestReadableText(coded.Ptr());
    }
};

uint32_t Rate(uint32_t mode) { return GrDeviceGetModeMetric(FrameGetDevice(), mode, GR_METRIC_REFRESH_LIMIT); }

// Looks for a part of a line, so a call is found whatever its arguments are.
bool Logged(const std::vector<std::string>& lines, const std::string& what) {
    for (const std::string& line : lines)
        if (line.find(what) != std::string::npos) return true;
    return false;
}

TEST(LdFrame, CreationBuildsTheScreenAndStartsTracking) {
    CLogCapture log;
    Screen s({2, 0, 1});
    for (uint32_t code : {LD_CHILD_BAND, LD_CHILD_SERVER, LD_CHILD_PROGRESS, LD_CHILD_MAP_NAME, LD_CHILD_STATUS,
                          LD_CHILD_FILES_LEFT, LD_CHILD_BACKGROUND, LD_CHILD_BAR})
        EXPECT_NE(s.Child(code), 0u) << code;
    EXPECT_FALSE(FrameIsShown(s.Child(LD_CHILD_SERVER)));
    // This is the connecting text, set by the creation itself before any run.
    EXPECT_EQ(s.Text(LD_CHILD_STATUS), "680{}");
    const std::vector<std::string> calls = CallLogTake();
    EXPECT_TRUE(Logged(calls, "DownloadClearRequests"));
    EXPECT_TRUE(Logged(calls, "DownloadResetUrgent"));
    EXPECT_TRUE(Logged(calls, "DownloadTrackBegin"));
    EXPECT_FALSE(Logged(calls, "MapRenderView"));  // no keep-view: the picture
    EXPECT_EQ(Rate(GR_MODE_FULLSCREEN), LD_PRESENT_RATE);
    EXPECT_EQ(Rate(GR_MODE_WINDOWED), LD_PRESENT_RATE);
    // With position 0, rfind matches only at the start, so this demands that no captured line
    // begins with "2 ".
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.rfind("2 ", 0), std::string::npos) << line;
}

TEST(LdFrame, TextsFollowTheTrackerAtMostEvery100Ms) {
    Screen s({2, 0, 0});
    g_fakeLoading = {2, 40, DOWNLOAD_TRACK_DOWNLOADING, 10 * 1024, 2048, 7};
    // The text set at creation does not start the waiting time, so the first reading shows after
    // only 16 ms.
    s.Run(16);
    EXPECT_EQ(s.Text(LD_CHILD_STATUS), "681{10,2}");
    EXPECT_EQ(s.Text(LD_CHILD_FILES_LEFT), "686{7}");
    uint32_t value = 0;
    FrameSendMsg(s.Child(LD_CHILD_PROGRESS), CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &value);
    uint32_t max = 0;
    FrameSendMsg(s.Child(LD_CHILD_PROGRESS), CTL_PROGRESS_MSG_GET_MAX, nullptr, &max);
    // The value is compared as a share of the maximum, so the bar's own scale does not matter; a
    // maximum of 0 is replaced to avoid dividing by it.
    EXPECT_EQ(value * 100 / (max ? max : 1), 40u);

    // A new picture within 100 ms waits; once 100 ms have passed it shows.
    g_fakeLoading = {3, 60, DOWNLOAD_TRACK_DECOMPRESSING, 0, 0, 0xFFFFFFFF};
    s.Run(50);
    EXPECT_EQ(s.Text(LD_CHILD_STATUS), "681{10,2}");
    // Now exactly 100 ms have passed since the last text, so the limit itself is enough.
    s.Run(50);
    EXPECT_EQ(s.Text(LD_CHILD_STATUS), "683{}");
    // A count of 0xFFFFFFFF is not printed as a number; the line falls back to a text without
    // arguments.
    EXPECT_EQ(s.Text(LD_CHILD_FILES_LEFT), "1{}");

    // The same signature changes nothing, however long it lasts.
    g_fakeLoading.state = DOWNLOAD_TRACK_LOADING;
    // The state alone has changed, and it would read 684{}. As 500 ms is far past the limit, only
    // the unchanged signature holds the text back.
    s.Run(500);
    EXPECT_EQ(s.Text(LD_CHILD_STATUS), "683{}");
}

TEST(LdFrame, ServerAddressShowsOnceKnown) {
    Screen s({2, 0, 0});
    s.Run(16);
    // Screen has cleared the address, and the line stays hidden while it is all zero.
    EXPECT_FALSE(FrameIsShown(s.Child(LD_CHILD_SERVER)));
    const uint8_t address[8] = {2, 0, 0x1F, 0x90, 10, 1, 2, 3};  // IPv4 10.1.2.3, a port that is not shown
    memcpy(g_fakeUi.missionAddress, address, sizeof(address));
    s.Run(16);
    EXPECT_TRUE(FrameIsShown(s.Child(LD_CHILD_SERVER)));
    EXPECT_EQ(s.Text(LD_CHILD_SERVER), "8{\"10.1.2.3\"}");
    // Once shown it stays as it was.
    g_fakeUi.missionAddress[7] = 9;
    s.Run(16);
    EXPECT_EQ(s.Text(LD_CHILD_SERVER), "8{\"10.1.2.3\"}");
}

TEST(LdFrame, FilesLeftLineGivesWayToAWideStatusLine) {
    Screen s({2, 0, 0});
    s.Run(16);  // the first texts are in; the signature stays, so they stay
    CtlTextSetText(s.Child(LD_CHILD_FILES_LEFT), u"12 files");
    CtlTextSetText(s.Child(LD_CHILD_STATUS), u"short");
    s.Run(16);
    EXPECT_TRUE(FrameIsShown(s.Child(LD_CHILD_FILES_LEFT)));
    std::u16string wide(400, u'W');
    CtlTextSetText(s.Child(LD_CHILD_STATUS), wide.c_str());
    // The run lets the screen weigh the two lines against each other again; the files line is the
    // one that gives way.
    s.Run(16);
    EXPECT_FALSE(FrameIsShown(s.Child(LD_CHILD_FILES_LEFT)));
}

TEST(LdFrame, CloseFreezesTextsFadesAndRestoresThePresentRate) {
    const uint32_t earlier = 30;
    {
        Screen s({2, 0, 0});
        s.Run(16);
        CallLogTake();
        // Starts the closing. The frame lives on while it fades, so it is still there after the
        // next run and gone only later.
        FrameSendMsg(s.frame, LD_FRAME_MSG_MAP_READY, nullptr, nullptr);
        g_fakeLoading = {9, 100, DOWNLOAD_TRACK_LOADING, 0, 0, 0};
        // The signature is new and more than 100 ms pass, so an open screen would change its text
        // here; the closing one keeps it.
        s.Run(200);
        EXPECT_EQ(s.Text(LD_CHILD_STATUS), "680{}");
        EXPECT_NE(FrameGetChild(s.parent, 0), 0u);
        // Another 2 seconds in steps of 100 ms, enough for the fade to finish.
        for (int i = 0; i < 20; ++i) s.Run(100);
        EXPECT_EQ(FrameGetChild(s.parent, 0), 0u);  // the fade ended and took the frame
        EXPECT_TRUE(Logged(CallLogTake(), "DownloadTrackEnd"));
        EXPECT_EQ(Rate(GR_MODE_WINDOWED), 0u);  // the harness's device had no cap before
        EXPECT_EQ(Rate(GR_MODE_FULLSCREEN), 0u);
        // A second screen starts from the cap that stood before it.
        GrDeviceSetModeMetric(FrameGetDevice(), GR_MODE_WINDOWED, GR_METRIC_REFRESH_LIMIT, earlier);
        const uint32_t again = FrameCreate(s.parent, FRAME_STYLE_FILL, 0, LdFrameProc, &s.param, nullptr);
        EXPECT_EQ(Rate(GR_MODE_WINDOWED), LD_PRESENT_RATE);
        // Destroying the screen without a fade must put the old cap back as well, so the restoring
        // cannot depend on the closing message.
        FrameDestroy(again);
        EXPECT_EQ(Rate(GR_MODE_WINDOWED), earlier);
    }
}

TEST(LdFrame, OneScreenAtATime) {
    // The statement runs in a child process, so the failed assertion does not end the test
    // program. The second screen gets child code 1 so that it does not share code 0 with the
    // first.
    EXPECT_DEATH(
        {
            Screen s({2, 0, 0});
            FrameCreate(s.parent, FRAME_STYLE_FILL, 1, LdFrameProc, &s.param, nullptr);
        },
        "!count\\+\\+");
}

// --- The background ---------------------------------------------------------------------------

constexpr uint32_t READ_BACK_CAPS = LD_CAP_READ_BACK;

// One combination of the conditions for a snapshot and what should follow; width stands last with
// a default, so only the row that needs it names it.
struct BackgroundCase {
    const char* what;
    uint32_t map, keepView;
    bool mapCreated;
    uint32_t caps;
    bool snapshot;  // else the region's picture
    bool logged;    // an error line says why the picture shows
    uint32_t width = 1024;  // the back buffer's
};
// Only the second row meets all conditions for a snapshot. Each other row differs from it in a
// single one, so a failure points to the condition that was missed. Only the missing map counts as
// an error worth a log line.
constexpr BackgroundCase BACKGROUND_CASES[] = {
    {"a new map", 2, 0, true, READ_BACK_CAPS, false, false},
    {"the same map again", 2, 1, true, READ_BACK_CAPS, true, false},
    {"the map that never snapshots", LD_NO_PICTURE_MAP, 1, true, READ_BACK_CAPS, false, false},
    {"no read-back", 2, 1, true, 0, false, false},
    {"keep-view with no map", 2, 1, false, READ_BACK_CAPS, false, true},
    {"a back buffer of no size", 2, 1, true, READ_BACK_CAPS, false, false, 0},
};

TEST(LdFrame, SnapshotOrPicture) {
    for (const BackgroundCase& c : BACKGROUND_CASES) {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        FakeLoadingKnobs knobs;
        knobs.mapCreated = c.mapCreated;
        // Created within the loop and destroyed at the end of each turn, because two loading
        // screens must not exist at once.
        Screen s({c.map, c.keepView, 0}, c.caps, knobs, false, c.width);
        const std::vector<std::string> calls = CallLogTake();
        // Drawing the map, suspending and resuming sound, and reading back the device belong
        // together: all of them happen for a snapshot and none for a picture.
        EXPECT_EQ(Logged(calls, "MapRenderView"), c.snapshot);
        EXPECT_EQ(Logged(calls, "AvSuspendAll"), c.snapshot);
        EXPECT_EQ(Logged(calls, "AvResumeAll"), c.snapshot);
        EXPECT_EQ(s.h.TakeDevice().find("read back") != std::string::npos, c.snapshot);
        EXPECT_EQ(Logged(log.Lines(), "kept the view with no map"), c.logged);
        EXPECT_NE(s.Child(LD_CHILD_BACKGROUND), 0u);
    }
}

// A device that cannot draw the picture leaves the flat fill and the rest of the screen.
TEST(LdFrame, RefusedBackgroundFallsBackToTheFlatFill) {
    CLogCapture log;
    // No read-back and no kept view lead to the picture, whose material the device then refuses.
    Screen s({2, 0, 0}, 0, {}, true);
    EXPECT_TRUE(Logged(log.Lines(), "refused the background material"));
    EXPECT_NE(s.Child(LD_CHILD_BACKGROUND), 0u);
    g_fakeLoading = {2, 10, DOWNLOAD_TRACK_LOADING, 0, 0, 0};
    // The refusal must not stop the updates: the status still follows the tracker.
    s.Run(16);
    EXPECT_EQ(s.Text(LD_CHILD_STATUS), "684{}");
}

}  // namespace
