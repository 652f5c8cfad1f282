#include "Game/Ui/Game/GmLabel.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmApi.h"
#include "GmHudKit.h"
#include "support/LogCapture.h"

using namespace GmHudKit;

// Screen labels under a recording parent of the view: their timings on the frame clock, the
// one-at-a-time rule and which maps show an arrival label.

namespace {

float Opacity(uint32_t label, uint32_t child) { return FrameGetOpacity(FrameGetChild(label, child)); }

// The first plain mission (its map state its kind) of that kind, other than the one without a
// label.
uint32_t MissionOfKind(uint32_t kind) {
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        const ConstMissionClientData* d = ConstMissionGetClientData(m);
        if (m != GM_LABEL_NO_MAP_LABEL && m != GM_API_MISSION_STORY_BITS && d->region < 4 && d->kind == kind) return m;
    }
    return MISSIONS;
}

}  // namespace

// Title at 3 s, subtitle 1 s later, both fading out 6 s after the title began, over 2 s.
TEST(GmLabel, ArrivalInAnOutpostTimesTitleSubtitleAndFade) {
    Hud hud;
    g_fakeGm.mission = MissionOfKind(7);
    ASSERT_LT(g_fakeGm.mission, MISSIONS);
    GmLabelShowMap(hud.parent);
    const uint32_t label = FrameGetChild(hud.parent, 0);
    ASSERT_TRUE(label);
    EXPECT_EQ(CodedText(FrameGetChild(label, GM_LABEL_CHILD_SUBTITLE)), "818{}");
    // Frame time moves in quarter seconds: what is due at t starts within the step ending at t.
    hud.Advance(2.75f);
    EXPECT_EQ(Opacity(label, GM_LABEL_CHILD_TITLE), 0.0f);
    hud.Advance(0.25f);  // 3 s
    EXPECT_GT(Opacity(label, GM_LABEL_CHILD_TITLE), 0.0f);
    hud.Advance(0.75f);
    EXPECT_EQ(Opacity(label, GM_LABEL_CHILD_SUBTITLE), 0.0f);
    hud.Advance(0.25f);  // 4 s
    EXPECT_GT(Opacity(label, GM_LABEL_CHILD_SUBTITLE), 0.0f);
    hud.Advance(4.75f);
    EXPECT_EQ(FrameGetOpacity(label), 1.0f);
    EXPECT_EQ(Opacity(label, GM_LABEL_CHILD_TITLE), 1.0f);
    hud.Advance(0.25f);  // 9 s: the fade-out starts, over 2 s
    EXPECT_NEAR(FrameGetOpacity(label), 0.875f, 1e-4f);
    hud.Advance(1.0f);
    EXPECT_NEAR(FrameGetOpacity(label), 0.375f, 1e-4f);
    hud.Advance(1.0f);
    EXPECT_FALSE(FrameIsValid(label));
    EXPECT_EQ(GmLabelCount(), 0u);
}

TEST(GmLabel, ASecondLabelFadesTheFirstOutOverASecond) {
    Hud hud;
    const GmLabelRequest first = {TextCode(100), TextCode(101), 1, 0.0f, 0};
    const uint32_t a = GmLabelShow(hud.parent, 0, &first);
    hud.Advance(0.5f);
    const GmLabelRequest second = {TextCode(200), u"", 1, 2.0f, 0};
    const uint32_t b = GmLabelShow(hud.parent, 4, &second);
    EXPECT_EQ(GmLabelCount(), 1u);
    hud.Advance(0.5f);
    EXPECT_GT(Opacity(b, GM_LABEL_CHILD_TITLE), 0.0f);  // no delay
    EXPECT_NEAR(FrameGetOpacity(a), 0.5f, 0.01f);
    hud.Advance(0.75f);
    EXPECT_FALSE(FrameIsValid(a));
    EXPECT_TRUE(FrameIsValid(b));
}

TEST(GmLabel, RequestHoldsFourSecondsUnlessGiven) {
    Hud hud;
    const GmLabelRequest request = {TextCode(100), nullptr, 0, 0.0f, 0};
    const uint32_t label = GmLabelShow(hud.parent, 0, &request);
    hud.Advance(4.0f);
    EXPECT_EQ(FrameGetOpacity(label), 1.0f);
    hud.Advance(0.5f);
    EXPECT_LT(FrameGetOpacity(label), 1.0f);  // the fade-out began at 4 s
}

TEST(GmLabel, WhichMapsShowAnArrivalLabel) {
    struct Case {
        const char* what;
        uint32_t mission, map;
        bool shows;
    } cases[] = {
        {"game map, state 2", MissionOfKind(2), 1, true},
        {"game map, state 0", MissionOfKind(0), 1, false},
        {"outpost, state 0", MissionOfKind(0), 0, true},
        {"the mission without one", GM_LABEL_NO_MAP_LABEL, 0, false},
        {"between maps", MISSIONS, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hud hud;
        ASSERT_LE(c.mission, MISSIONS);
        g_fakeGm.mission = c.mission;
        g_fakeGm.map = c.map;
        GmLabelShowMap(hud.parent);
        EXPECT_EQ(FrameGetChild(hud.parent, 0) != 0, c.shows);
    }
}

// The own guild's hall names the guild; a guild the client does not know shows no line.
TEST(GmLabel, GuildHallSubtitleNamesTheGuild) {
    const uint32_t hall = MissionOfKind(4);
    ASSERT_LT(hall, MISSIONS);
    {
        Hud hud;
        g_fakeGm.mission = hall;
        g_fakeGm.ownGuild = 9;
        g_fakeGm.guilds[9] = {u"Iron Fist", u"IF"};
        GmLabelShowMap(hud.parent);
        EXPECT_EQ(CodedText(FrameGetChild(FrameGetChild(hud.parent, 0), GM_LABEL_CHILD_SUBTITLE)),
                  "510{\"Iron Fist\",\"IF\"}");
    }
    Hud hud;
    g_fakeGm.mission = hall;
    CLogCapture log;
    GmLabelShowMap(hud.parent);
    EXPECT_TRUE(log.Contains("guild 0 is not known"));
    EXPECT_EQ(CodedText(FrameGetChild(FrameGetChild(hud.parent, 0), GM_LABEL_CHILD_SUBTITLE)), "");
}
