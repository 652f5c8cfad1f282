// The observed parties: the team parties the switch offers, the strip's roster count and the
// list updates it takes, on the frame system with the mission client's teams as knobs.
#include "Game/Ui/Game/Party/PtObserved.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Party/PtObservedInternal.h"
#include "PtUiFixture.h"
#include "support/LogCapture.h"

namespace {

using PtObservedTest = PtUiFixture;

uint32_t Checked(uint32_t button) {
    uint32_t checked = 0;
    FrameSendMsg(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked;
}

TEST(PtObserved, StripShowsOneRosterPerStarted220Units) {
    struct Case {
        float width;
        uint32_t parties, want;
    };
    const Case cases[] = {{440, 5, 2}, {441, 5, 3}, {1000, 2, 2}, {0, 3, 0}, {1, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(IPtObserved::ShownCount(c.width, c.parties), c.want);
    }
}

TEST_F(PtObservedTest, StripListChangesOnlyWithNewIdsOrOrder) {
    g_fakePt.teams = {{10, 7}, {11, 8}, {12, 0}};
    IPtObserved::CList list;
    const uint32_t keys[] = {10, 11, 12};
    EXPECT_TRUE(list.Update(3, keys, false));
    EXPECT_EQ(list.Parties(), (std::vector<uint32_t>{7, 8}));  // the key without a party is skipped
    EXPECT_FALSE(list.Update(2, keys, false));                 // the same parties in the same order
    const uint32_t swapped[] = {11, 10};
    EXPECT_FALSE(list.Update(2, swapped, true));  // dropped while the mouse is over the strip
    EXPECT_TRUE(list.Update(2, swapped, false));
    EXPECT_EQ(list.Parties(), (std::vector<uint32_t>{8, 7}));
    EXPECT_TRUE(list.Update(0, nullptr, false));
    EXPECT_TRUE(list.Parties().empty());
}

TEST_F(PtObservedTest, StripAppearsWithItsFirstKnownParty) {
    g_fakePt.teams = {{10, 7}};
    const uint32_t strip = FrameCreate(m_parent, 0x300, 0, PtObservedPartiesProc, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(strip));
    EXPECT_EQ(g_fakePt.observerPosts, 1u);  // asked for the ranking again
    const uint32_t keys[] = {10};
    struct {
        uint32_t count;
        const uint32_t* keys;
    } teams = {1, keys};
    FrameBroadcastMsg(0x1000010E, &teams, nullptr);
    EXPECT_TRUE(FrameIsShown(strip));
}

// A team key without a party was fatal in the switch; it is skipped as in the strip.
TEST_F(PtObservedTest, SwitchOffersTeamsWithPartiesAndChoosesTheFirst) {
    g_fakePt.teams = {{10, 7}, {11, 0}, {12, 9}};
    CLogCapture log;
    const uint32_t sw = FrameCreate(m_parent, 0x300, 0, PtObserveSwitchProc, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("team key 11 has no party"));
    EXPECT_NE(FrameGetChild(sw, 8), 0u);
    EXPECT_NE(FrameGetChild(sw, 10), 0u);
    EXPECT_NE(FrameGetChild(sw, PT_SWITCH_TEAR_OFF), 0u);
    uint32_t chosen = 0;
    FrameSendMsg(sw, PT_SWITCH_MSG_CHOSEN, nullptr, &chosen);
    EXPECT_EQ(chosen, 7u);
    std::vector<uint32_t> told;
    m_harness.On(0, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
        if (note->notifyId == PT_SWITCH_NOTIFY_CHOSEN) told.push_back((uint32_t)(uintptr_t)note->p1);
    });
    PtSpawnRequest request = {0, 0, 24, 24, 9};
    FrameSendMsg(sw, PT_SWITCH_MSG_SPAWN, &request, nullptr);
    FrameSendMsg(sw, PT_SWITCH_MSG_SPAWN, &request, nullptr);  // chosen already
    EXPECT_EQ(told, std::vector<uint32_t>{9});
    EXPECT_EQ(Checked(FrameGetChild(sw, 10)), 1u);
    EXPECT_EQ(Checked(FrameGetChild(sw, 8)), 0u);
}

// The switch's rows: 24-unit buttons 1 apart, 8 before the tear-off button, a new row 25 lower
// when a button would pass (width - 24); the measured size holds the rows as placed.
TEST(PtObserved, SwitchRowsSeparateTheTearOffButton) {
    struct Case {
        std::vector<uint32_t> tearOff;
        float width;
        std::vector<MathVec2> places;  // in a client 100 high
        MathVec2 size;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0, {{0, 76}, {25, 76}, {57, 76}}, {81, 24}},
        {{0, 0, 1}, 60, {{0, 76}, {25, 76}, {0, 51}}, {49, 49}},
        {{0, 1}, 56, {{0, 76}, {32, 76}}, {56, 24}},
        {{0, 1}, 55, {{0, 76}, {0, 51}}, {24, 49}},
        {{}, 100, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tearOff.size() << " buttons in " << c.width);
        const std::vector<MathVec2> places = IPtObserved::SwitchPlaces(c.tearOff, c.width, 100);
        ASSERT_EQ(places.size(), c.places.size());
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].x, c.places[i].x) << i;
            EXPECT_EQ(places[i].y, c.places[i].y) << i;
        }
        const MathVec2 size = IPtObserved::SwitchSize(c.tearOff, c.width);
        EXPECT_EQ(size.x, c.size.x);
        EXPECT_EQ(size.y, c.size.y);
    }
}

// A team button's face sinks while it is pushed or checked; the tear-off button has no insets.
TEST_F(PtObservedTest, ObserveButtonInsetsFollowPushedAndChecked) {
    const uint32_t team = FrameCreate(m_parent, 0, 1, PtObserveButtonProc, nullptr, nullptr);
    const uint32_t tearOff = FrameCreate(m_parent, PT_OBSERVE_STYLE_TEAR_OFF, 2, PtObserveButtonProc, nullptr, nullptr);
    auto insets = [](uint32_t button) {
        MathRect r = {};
        FrameGetInsets(&r, button);
        return std::vector<float>{r.x0, r.y0, r.x1, r.y1};
    };
    auto mouse = [](uint32_t button, uint32_t msgId) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        m.over = 1;
        IFrame::FrameSendRecord(IFrame::FrameFromId(button), msgId, &m, nullptr);
    };
    const std::vector<float> plain = {2, 2, 2, 2}, down = {2, 1, 2, 3}, none = {0, 0, 0, 0};
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<float> team, tearOff;
    };
    const Step steps[] = {
        {"at rest", [] {}, plain, none},
        {"checked", [&] { for (uint32_t b : {team, tearOff}) FrameSendMsg(b, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr); },
         down, none},
        {"unchecked", [&] { for (uint32_t b : {team, tearOff}) FrameSendMsg(b, CTL_BTN_MSG_SET_CHECKED, nullptr, nullptr); },
         plain, none},
        {"pressed", [&] { for (uint32_t b : {team, tearOff}) mouse(b, FRAME_MSG_MOUSE_DOWN); }, down, none},
        {"released", [&] { for (uint32_t b : {team, tearOff}) mouse(b, FRAME_MSG_MOUSE_UP); }, plain, none},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(insets(team), step.team);
        EXPECT_EQ(insets(tearOff), step.tearOff);
    }
    EXPECT_EQ(Checked(team), 0u);
}

// A team button shows its face on layer 0, its frame image on layer 1 and, under the mouse,
// its highlight on layer 8; the tear-off button shows only its art on layer 0.
TEST_F(PtObservedTest, ObserveButtonDrawsInItsLayers) {
    g_fakePt.teams = {{10, 7}};
    const MathVec2 origin = {0.0f, 0.0f}, screen = {1024.0f, 768.0f}, side = {32.0f, 32.0f};
    FrameSetRect(m_parent, &origin, &screen);
    const uint32_t team = FrameCreate(m_parent, 0, 1, PtObserveButtonProc, nullptr, nullptr);
    const uint32_t tearOff = FrameCreate(m_parent, PT_OBSERVE_STYLE_TEAR_OFF, 2, PtObserveButtonProc, nullptr, nullptr);
    FrameSendMsg(team, PT_OBSERVE_BUTTON_MSG_SET_PARTY, (void*)(uintptr_t)7, nullptr);
    // Both across the screen's middle line, where the pointer goes.
    const MathVec2 teamAt = {100.0f, 368.0f}, tearOffAt = {200.0f, 368.0f};
    FrameSetRect(team, &teamAt, &side);
    FrameSetRect(tearOff, &tearOffAt, &side);
    auto layers = [](uint32_t button) {
        Frame* frame = IFrame::FrameFromId(button);
        std::vector<uint32_t> counts;
        for (uint32_t layer : {0u, 1u, 8u})
            counts.push_back(IFrame::FrameContentLayerCount(frame) > layer ? IFrame::FrameContentLayer(frame, layer).Count()
                                                                           : 0u);
        return counts;
    };
    struct Case {
        const char* what;
        float pointerX;  // fraction of the screen's width
        std::vector<uint32_t> team, tearOff;
    };
    const Case cases[] = {
        {"nothing under the mouse", 0.9f, {1, 1, 0}, {1, 0, 0}},
        {"team button under the mouse", 116.0f / 1024.0f, {1, 1, 1}, {1, 0, 0}},
        {"tear-off button under the mouse", 216.0f / 1024.0f, {1, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventMouse move = {EVENT_MOUSE_NO_BUTTON, 0, c.pointerX, 0.5f, 0, 0};
        FrameEventPost(EVENT_MOUSE_MOVE, &move, sizeof(move));
        m_driver.Run(16);
        EXPECT_EQ(layers(team), c.team);
        EXPECT_EQ(layers(tearOff), c.tearOff);
    }
}

// The HUD holder makes its strip once, on a translucent framed panel.
TEST_F(PtObservedTest, HudHolderMakesItsStripOnceOnATranslucentPanel) {
    const uint32_t holder = FrameCreate(m_parent, 0, 98, PtObservedPartiesHudProc, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(holder, 0), 0u);
    FrameBroadcastMsg(0x1000012B, nullptr, nullptr);
    const uint32_t strip = FrameGetChild(holder, 0);
    ASSERT_NE(strip, 0u);
    EXPECT_TRUE(FrameHasClass(strip, PtObservedPartiesProc));
    uint32_t panelFlags = 0, panels = 0;
    const auto& classes = IFrame::FrameFromId(strip)->msg.m_classes;
    for (uint32_t i = 0; i < classes.Count(); ++i)
        if (classes[i].proc == UiCtlFrameArtProc) panelFlags = classes[i].flags & ~CLASS_FLAG_DISPATCHABLE, ++panels;
    EXPECT_EQ(panels, 1u);
    EXPECT_EQ(panelFlags, UI_CTL_FRAME_ART_C | UI_CTL_FRAME_ART_TRANSLUCENT);
    FrameBroadcastMsg(0x1000012B, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(holder, 0), strip);
}

// A click on a team's button chooses that team; one on the tear-off button asks for a further
// window showing the chosen team. A guild emblem past the table (the server's word) is left out.
TEST_F(PtObservedTest, SwitchClicksChooseAndTearOff) {
    g_fakePt.teams = {{10, 7}, {12, 9}};
    g_fakePt.capes = {{7, {0, 0, 0, 0, 0, 3, 0}}, {9, {0, 0, 0, 0, 0, 0xFFFF, 0}}};
    CLogCapture log;
    const uint32_t sw = FrameCreate(m_parent, 0x300, 0, PtObserveSwitchProc, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("party 9 has emblem 65535, past the table"));
    std::vector<std::pair<uint32_t, uint32_t>> told;  // {notification, party}
    m_harness.On(0, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
        if (note->notifyId == PT_SWITCH_NOTIFY_CHOSEN) told.push_back({7, (uint32_t)(uintptr_t)note->p1});
        if (note->notifyId == PT_SWITCH_NOTIFY_SPAWN) told.push_back({8, ((const PtSpawnRequest*)note->p1)->partyId});
    });
    FrameSendMsg(FrameGetChild(sw, 10), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(sw, PT_SWITCH_TEAR_OFF), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(told, (std::vector<std::pair<uint32_t, uint32_t>>{{7, 9}, {8, 9}}));
    EXPECT_EQ(Checked(FrameGetChild(sw, 10)), 1u);
    EXPECT_EQ(Checked(FrameGetChild(sw, 8)), 0u);
}

// The observe panel: the switch's row across the top, the chosen team's roster 8 below it.
TEST_F(PtObservedTest, ObservePanelPutsTheSwitchAboveTheRoster) {
    g_fakePt.teams = {{10, 7}, {12, 9}};
    g_fakePt.capes = {{9, {0, 0, 0, 0, 0, 3, 0}}};
    Build(7, {20});
    Build(9, {30});
    const uint32_t panel = FrameCreate(m_parent, 0x300, 2, PtObserveProc, nullptr, nullptr);
    const MathVec2 at = {0.0f, 0.0f}, size = {200.0f, 300.0f}, whole = {400.0f, 400.0f};
    FrameSetRect(m_parent, &at, &whole);
    FrameSetRect(panel, &at, &size);
    FrameLayoutRun();
    auto placed = [](uint32_t frame) {
        MathVec2 offset{}, extent{};
        FrameGetPlacement(frame, &offset, &extent, nullptr, nullptr);
        return std::vector<float>{offset.x, offset.y, extent.x, extent.y};
    };
    const uint32_t sw = FrameGetChild(panel, 0), view = FrameGetChild(panel, 1);
    EXPECT_EQ(placed(sw), (std::vector<float>{0, 276, 200, 24}));
    EXPECT_EQ(placed(view), (std::vector<float>{0, 0, 200, 268}));
    EXPECT_EQ(placed(FrameGetChild(sw, 10)), (std::vector<float>{25, 0, 24, 24}));
    EXPECT_EQ(placed(FrameGetChild(sw, PT_SWITCH_TEAR_OFF)), (std::vector<float>{57, 0, 24, 24}));
    m_driver.Run(50);  // the buttons draw: the team colours, an emblem, the tear-off art
}

// The strip shows as many rosters as started 220 units of its width allow, side by side in
// equal widths 4 apart, and hides the others.
TEST_F(PtObservedTest, StripPutsItsRostersSideBySide) {
    g_fakePt.teams = {{10, 7}, {11, 8}, {12, 9}};
    for (uint32_t party : {7u, 8u, 9u}) Build(party, {party * 10});
    const uint32_t strip = FrameCreate(m_parent, 0x300, 0, PtObservedPartiesProc, nullptr, nullptr);
    const uint32_t keys[] = {10, 11, 12};
    struct {
        uint32_t count;
        const uint32_t* keys;
    } teams = {3, keys};
    FrameBroadcastMsg(0x1000010E, &teams, nullptr);
    struct Case {
        float width;
        std::vector<std::vector<float>> rosters;  // {x, width} of each shown roster, in order
    };
    const Case cases[] = {
        {500, {{0, 164}, {168, 164}, {336, 164}}},
        {440, {{0, 218}, {222, 218}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const MathVec2 at = {0, 0}, size = {c.width, 100};
        FrameSetRect(strip, &at, &size);
        FrameLayoutRun();
        std::vector<std::vector<float>> shown;
        for (uint32_t party : {7u, 8u, 9u}) {
            const uint32_t roster = FrameGetChild(strip, party + PT_STRIP_ROSTER_CODE);
            if (!roster || !FrameIsShown(roster)) continue;
            MathVec2 offset{}, extent{};
            FrameGetPlacement(roster, &offset, &extent, nullptr, nullptr);
            shown.push_back({offset.x, extent.x});
        }
        EXPECT_EQ(shown, c.rosters);
    }
}

}  // namespace
