/*
 * Runs the observe window from opening to closing, with a fake table in place of the server's list
 * and a fake record of the requests it makes. A test fills the table, opens the window and
 * broadcasts the list notification, at which the window brings its list up to date and selects a
 * game. Clicks then go to the real child buttons, and the tests compare the requests and the
 * enabled state of Observe. Simulated time drives the repeated list request and the automatic
 * countdown.
 */
#include "Game/Ui/Game/Observe/ObGameSelect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Observe/ObAutoPicker.h"
#include "Game/Ui/Game/Observe/ObGameList.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeObReads.h"
#include "support/fakes/FakeUiPrefs.h"

// The selection window over an observe table of the test's own: the list follows the table at
// each list notification, Observe asks only for a listed game and waits for the answer, and
// automatic observing counts 15 seconds down before it picks.

namespace {

struct Select {
    CFrameDriverHarness driver{1024, 768};
    uint32_t window = 0;
    // Does not open the window, so a test can fill the table first.
    explicit Select(bool autoOn = false) {
        FakeObReset();
        g_fakeUiPrefs = FakeUiPrefKnobs();
        // Set after the reset above, which would clear it, and before Open creates the window.
        if (autoOn) g_fakeUiPrefs.flags[OB_PREF_FLAG_AUTO] = 1;
        *ObAutoPickerGet() = ObAutoPicker();
        RandSeed(5, 6);
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
    }
    ~Select() {
        // A test that closed the window itself leaves 0 here, and there is nothing to destroy.
        if (window) FrameDestroy(window);
        FakeObReset();
    }
    void Open() {
        window = FrameCreate(0, FRAME_STYLE_FILL, 45, ObGameSelectProc, nullptr, u"ObserveSelect");
        FrameLayoutRun();
    }
    // Changing the fake table does not tell the window anything; it catches up at this broadcast.
    void ListArrives() { FrameBroadcastMsg(MISSION_NOTIFY_OBSERVE_LIST, nullptr, nullptr); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(window, code); }
    bool ObserveEnabled() const { return FrameIsEnabled(Child(OB_SELECT_CHILD_OBSERVE)); }
    void ClickObserve() { FrameSendMsg(Child(OB_SELECT_CHILD_OBSERVE), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // Reports a selection in the list's name without going through the list, whose own selection
    // is not changed by this call.
    void ListSelects(uint32_t key) {
        FrameNotifyParent(Child(OB_SELECT_CHILD_LIST), OB_GAME_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)key, nullptr);
    }
    std::vector<uint32_t> Keys() const {
        Array<uint32_t> keys(8);
        FrameSendMsg(Child(OB_SELECT_CHILD_LIST), OB_GAME_LIST_MSG_GET_KEYS, (void*)(uintptr_t)OB_GAME_KEYS_ALL, &keys);
        return std::vector<uint32_t>(keys.Ptr(), keys.Ptr() + keys.Count());
    }
    std::string Countdown() const {
        Array<char16_t> coded(64);
        CtlTextGetCodedText(FrameGetChild(Child(OB_SELECT_CHILD_AUTO), OB_AUTO_CHILD_TEXT), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
    }
};

}  // namespace

TEST(ObGameSelect, AnEmptyTableShowsTheNoMatchTextAndNoObserve) {
    Select s;
    s.Open();
    // Opening the window makes the first request by itself; the 15000 ms run below adds the
    // second.
    EXPECT_EQ(g_fakeOb.listRequests, 1u);
    s.ListArrives();
    EXPECT_FALSE(FrameIsShown(s.Child(OB_SELECT_CHILD_LIST)));
    EXPECT_TRUE(FrameIsShown(s.Child(OB_SELECT_CHILD_EMPTY)));
    EXPECT_FALSE(s.ObserveEnabled());
    s.driver.Run(15000);  // the list is asked for again every 15 s
    EXPECT_EQ(g_fakeOb.listRequests, 2u);
}

TEST(ObGameSelect, APendingRequestKeepsObserveDisabledUntilTheAnswer) {
    Select s;
    FakeObAddGame(8, 2, 0);
    FakeObAddGame(4, 3, 0);
    s.Open();
    s.ListArrives();
    EXPECT_TRUE(FrameIsShown(s.Child(OB_SELECT_CHILD_LIST)));
    ASSERT_TRUE(s.ObserveEnabled());  // the first visible game is selected
    s.ClickObserve();
    EXPECT_EQ(g_fakeOb.observed, (std::vector<uint32_t>{8}));
    EXPECT_FALSE(s.ObserveEnabled());
    // A new selection must not enable Observe while the request for game 8 is unanswered; the
    // broadcast below is what releases it.
    s.ListSelects(4);
    EXPECT_FALSE(s.ObserveEnabled());
    FrameBroadcastMsg(MISSION_NOTIFY_OBSERVE_DONE, nullptr, nullptr);
    EXPECT_TRUE(s.ObserveEnabled());
}

TEST(ObGameSelect, RefreshesFollowTheTableAndChangeNothingWhenItDidNot) {
    Select s;
    FakeObAddGame(8, 2, 0);
    FakeObAddGame(4, 3, 0);
    s.Open();
    s.ListArrives();
    // The frame id is kept to tell an update in place from a rebuild: it has to be the same after
    // games have come and gone.
    const uint32_t entries = FrameGetChild(s.Child(OB_SELECT_CHILD_LIST), OB_GAME_LIST_CHILD_CATEGORIES);
    EXPECT_EQ(s.Keys(), (std::vector<uint32_t>{8, 4}));
    s.ListArrives();
    EXPECT_EQ(s.Keys(), (std::vector<uint32_t>{8, 4}));
    FakeObRemoveGame(8);
    FakeObAddGame(6, 3, 0);
    s.ListArrives();
    EXPECT_EQ(FrameGetChild(s.Child(OB_SELECT_CHILD_LIST), OB_GAME_LIST_CHILD_CATEGORIES), entries);
    std::vector<uint32_t> keys = s.Keys();
    // Games 4 and 6 share a category and their order is not the point here, so the keys are sorted
    // before the comparison.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<uint32_t>{4, 6}));
    EXPECT_TRUE(s.ObserveEnabled());  // the removed selection made way for the first game
}

TEST(ObGameSelect, ObserveSendsNothingForAGameThatLeftTheTable) {
    Select s;
    FakeObAddGame(8, 2, 0);
    s.Open();
    s.ListArrives();
    FakeObRemoveGame(8);  // the list arrives after the click
    CLogCapture log;
    // No list notification followed the removal, so game 8 is still selected and the button still
    // works. The click finds the game missing from the table, logs it and requests nothing.
    s.ClickObserve();
    EXPECT_TRUE(g_fakeOb.observed.empty());
    EXPECT_TRUE(log.Contains("left the list"));
}

TEST(ObGameSelect, AutomaticObservingCountsDownFifteenSecondsThenObserves) {
    Select s(true);
    FakeObAddGame(8, 2, 0);
    s.Open();
    s.ListArrives();
    EXPECT_EQ(s.Countdown(), "50511{}+8{\" \"}+1130{\"00\",\"15\"}");
    s.driver.Run(1000);
    EXPECT_EQ(s.Countdown(), "50511{}+8{\" \"}+1130{\"00\",\"14\"}");
    // With the second already run this makes 14, one short of the limit, so nothing may have been
    // requested yet. The next second completes the 15 and picks game 8, the only one.
    for (int i = 0; i < 13; ++i) s.driver.Run(1000);
    EXPECT_TRUE(g_fakeOb.observed.empty());
    s.driver.Run(1000);
    EXPECT_EQ(g_fakeOb.observed, (std::vector<uint32_t>{8}));
    EXPECT_EQ(s.Countdown(), "50511{}+8{\" \"}+1130{\"00\",\"00\"}");
}

// Close closes the window inside its own click: nothing reads the window's state after that.
TEST(ObGameSelect, CloseEndsTheWindowInsideItsClick) {
    Select s;
    s.Open();
    s.ListArrives();
    FrameSendMsg(s.Child(OB_SELECT_CHILD_CLOSE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // Lets a frame pass after the click, so that work still pending for the closed window would
    // run now.
    s.driver.Run(16);
    EXPECT_FALSE(FrameIsValid(s.window));
    // The window is already gone; clearing the id keeps the destructor from destroying it a second
    // time.
    s.window = 0;
}
