#include "Game/Ui/Game/GmLevelProgress.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Pref/Pref.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeCharAttribReads.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The level progress bar: the experience step it shows, the level-up button that follows flag
// preference 49, and the click that selects the character.

namespace {

struct Bar {
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0, bar = 0;
    Bar() {
        FakeUiRegisterTextFilesOnce();
        FakeCharAttribReset();
        g_fakeUiPrefs.flags.erase(GM_LEVEL_PROGRESS_PREF_LEVEL_UP);
        g_fakeCharAttrib.experienceSteps = {0, 1000, 3000};
        g_fakeCharAttrib.stats[0] = 1400;
        g_fakeCharAttrib.stats[9] = 4;
        parent = FrameCreate(0, FRAME_STYLE_FILL, 7, CFrameHarness::Proc(0), nullptr, u"Hud");
    }
    ~Bar() {
        FrameDestroy(parent);
        g_fakeUiPrefs.flags.erase(GM_LEVEL_PROGRESS_PREF_LEVEL_UP);
        FakeCharAttribReset();
    }
    void Make() { bar = FrameCreate(parent, 0, 85, GmLevelProgressProc, nullptr, u"LevelProgress"); }
    uint32_t Progress() const { return FrameGetChild(bar, GM_LEVEL_PROGRESS_CHILD_BAR); }
    uint32_t Button() const { return FrameGetChild(bar, GM_LEVEL_PROGRESS_CHILD_BUTTON); }
    std::pair<uint32_t, uint32_t> Shown() const {
        uint32_t value = 0, max = 0;
        FrameSendMsg(Progress(), CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &value);
        FrameSendMsg(Progress(), CTL_PROGRESS_MSG_GET_MAX, nullptr, &max);
        return {value, max};
    }
};

}  // namespace

TEST(GmLevelProgress, FillsTheStepHoldingTheExperience) {
    struct Case {
        uint32_t experience, start, next;
        GmLevelProgressFill want;
    };
    const Case cases[] = {
        {1400, 1000, 3000, {2000, 400}},
        {1000, 1000, 3000, {2000, 0}},  // exactly at a step boundary: an empty bar of the new step
        {3000, 1000, 3000, {2000, 2000}},
        {999, 1000, 3000, {1, 1}},  // outside the step: a full bar
        {3001, 1000, 3000, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experience);
        const GmLevelProgressFill got = GmLevelProgressGetFill(c.experience, c.start, c.next);
        EXPECT_EQ(got.range, c.want.range);
        EXPECT_EQ(got.value, c.want.value);
    }
}

// The bar follows experience changes; a new level sets flag 49, which brings the button;
// pressing it tells the parent and takes the button away.
TEST(GmLevelProgress, ALevelUpOffersTheButtonUntilPressed) {
    Bar b;
    b.Make();
    EXPECT_EQ(b.Shown(), std::make_pair(400u, 2000u));
    EXPECT_FALSE(b.Button());

    g_fakeCharAttrib.stats[0] = 3000;  // exactly at the next step's start
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)0, nullptr);
    EXPECT_EQ(b.Shown(), std::make_pair(1u, 1u));  // no step after the last: a full bar
    g_fakeCharAttrib.experienceSteps.push_back(6000);
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)0, nullptr);
    EXPECT_EQ(b.Shown(), std::make_pair(0u, 3000u));
    EXPECT_FALSE(b.Button());

    g_fakeCharAttrib.stats[9] = 5;
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)9, nullptr);
    EXPECT_EQ(PrGetFlag(GM_LEVEL_PROGRESS_PREF_LEVEL_UP), 1u);
    ASSERT_TRUE(b.Button());

    b.driver.Frames().LogOnly({FRAME_MSG_NOTIFY});
    FrameNotifyParent(b.Button(), 7, nullptr, nullptr);
    EXPECT_EQ(PrGetFlag(GM_LEVEL_PROGRESS_PREF_LEVEL_UP), 0u);
    EXPECT_FALSE(b.Button());
    EXPECT_NE(b.driver.Frames().Take().find("FRAME_MSG_NOTIFY 7"), std::string::npos);
}

// Spending the last attribute point clears a pending level-up; a set flag at creation
// shows the button at once.
TEST(GmLevelProgress, NoPointsLeftClearsThePendingLevelUp) {
    Bar b;
    PrSetFlag(GM_LEVEL_PROGRESS_PREF_LEVEL_UP, 1);
    b.Make();
    ASSERT_TRUE(b.Button());
    uint32_t points[2] = {5, 2};
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTES, points, nullptr);
    EXPECT_TRUE(b.Button());
    points[1] = 0;
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTES, points, nullptr);
    EXPECT_FALSE(b.Button());
}

// A left click on the bar selects the controlled character when its view exists; the bar's
// mouse-down notification carries the mouse record, as the frame system sends it.
TEST(GmLevelProgress, AClickSelectsTheCharacter) {
    Bar b;
    FakeGmSkReset();
    g_fakeUi.controlled = 42;
    g_fakeGmCamMode.agents.erase(42);  // no view of the agent yet, whatever ran before
    b.Make();
    FrameMouseMsg left = {}, right = {};
    left.button = FRAME_BUTTON_LEFT;
    right.button = FRAME_BUTTON_RIGHT;
    auto press = [&](FrameMouseMsg* m) {
        IFrame::FrameNotify(IFrame::FrameFromId(b.Progress()), FRAME_NOTIFY_MOUSE_DOWN, m, nullptr);
    };
    press(&left);
    EXPECT_EQ(g_fakeGmSk.manual, 0u);  // no view of the agent
    g_fakeGmCamMode.agents[42] = {};
    press(&right);
    EXPECT_EQ(g_fakeGmSk.manual, 0u);
    press(&left);
    EXPECT_EQ(g_fakeGmSk.manual, 42u);
    g_fakeGmCamMode.agents.erase(42);
    g_fakeUi.controlled = 0;
    FakeGmSkReset();
}
