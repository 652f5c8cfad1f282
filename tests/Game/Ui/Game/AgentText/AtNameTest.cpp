#include "Game/Ui/Game/AgentText/AtName.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/AgentText/AtBase.h"
#include "Engine/Text/Text.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakePlayerBadge.h"
#include "support/fakes/FakeUiPrefs.h"

// The name tag on the real frame system: its fade with the camera distance, the preference
// that stops it, the description line and the badges of the agent's player, and names shown
// as written.

namespace {

constexpr uint32_t AGENT = 4, PLAYER = 9;

struct Tags {
    CFrameDriverHarness h{1024, 768};
    uint32_t view = 0;
    Array<char16_t> coded;  // a coded text that waits: the lines' content is not looked at here
    Tags() {
        FrameTestWaitingTexts();
        TextCodeToBuffer(&coded, 4);
        g_fakeGmCamMode = FakeGmCamModeKnobs{};
        g_fakeUiPrefs = FakeUiPrefKnobs{};
        g_fakeGmKeys = FakeGmKeysKnobs{};
        g_fakePlayerBadges.clear();
        FrameKit::PlaceRoot();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameLayoutRun();
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        AtInitialize();
    }
    ~Tags() {
        AtShutdown();
        FrameDestroy(view);
    }
    // The agent stands at that distance from the camera, on its x axis.
    void AgentAt(float distance) { g_fakeGmCamMode.agents[AGENT].position[0] = distance; }
    // With a description line or without.
    uint32_t Tag(bool description) {
        AtNameNote note = {AGENT, 1, 1, coded.Ptr(), 0, 0, 0, 0, description ? coded.Ptr() : nullptr, 0, 0};
        return FrameCreate(view, 0x100, 0x3000000 + AGENT, AtNameProc, &note, nullptr);
    }
};

// A frame's tick to every subscriber.
void Tick() {
    FrameTickMsg tick = {0.016f, 0.016f};
    IFrame::FrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
}

MathVec2 Desired(uint32_t frame) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 unbounded = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, frame, &unbounded);
    return size;
}

}  // namespace

TEST(AtName, OpacityFallsFromOneThousandToThreeThousandUnits) {
    const struct {
        float distance, opacity;
    } CASES[] = {{0.0f, 1.0f}, {1000.0f, 1.0f}, {2000.0f, 0.83125f}, {3000.0f, 0.55f}, {9000.0f, 0.55f}};
    for (const auto& c : CASES) EXPECT_NEAR(AtNameOpacity(c.distance * c.distance), c.opacity, 1e-6f) << c.distance;
}

// The tag fades at once and on every frame; preference 60 holds it opaque, and clearing it
// starts the fade again at once.
TEST(AtName, FadesWithDistanceUntilThePreferenceStopsIt) {
    Tags t;
    t.AgentAt(2000.0f);
    const uint32_t tag = t.Tag(false);
    EXPECT_NEAR(FrameGetOpacity(tag), 0.83125f, 1e-5f);
    t.AgentAt(1000.0f);
    Tick();
    EXPECT_FLOAT_EQ(FrameGetOpacity(tag), 1.0f);

    PrSetFlag(AT_NAME_PREF_NO_FADE, 1);
    t.AgentAt(3000.0f);
    Tick();
    EXPECT_FLOAT_EQ(FrameGetOpacity(tag), 1.0f);
    PrSetFlag(AT_NAME_PREF_NO_FADE, 0);
    EXPECT_NEAR(FrameGetOpacity(tag), 0.55f, 1e-5f);

    // A tag made while the preference is set starts opaque.
    PrSetFlag(AT_NAME_PREF_NO_FADE, 1);
    FrameDestroy(tag);
    EXPECT_FLOAT_EQ(FrameGetOpacity(t.Tag(false)), 1.0f);
}

// A name or description line hands its decoded text back quoted: markup a player typed into
// a name shows as the characters it is.
TEST(AtName, LinesQuoteTheirDecodedText) {
    Tags t;
    t.AgentAt(0.0f);
    const uint32_t tag = t.Tag(true);
    for (uint32_t code : {0u, 1u}) {
        Array<char16_t> display;
        const char16_t typed[] = u"<a=1>Guild</a>";
        display.AddN(typed, sizeof typed / sizeof typed[0]);
        FrameNotifyParent(FrameGetChild(tag, code), CTL_TEXTML_NOTIFY_FILTER, nullptr, &display);
        Array<char16_t> want;
        CtlTextMlAppendQuoted(&want, typed);
        want.Add(0);
        EXPECT_EQ(std::u16string(display.Ptr()), std::u16string(want.Ptr())) << code;
        EXPECT_EQ(std::u16string(display.Ptr()).rfind(u"<quote=", 0), 0u) << code;
    }
}

// The player's badges side by side under a description, overlapping on a one-line tag; an
// update without description hides the second line; badges 0 hide the list.
TEST(AtName, BadgesFollowThePlayerAndTheDescriptionLine) {
    Tags t;
    t.AgentAt(0.0f);
    g_fakeGmKeys.agentPlayers[AGENT] = PLAYER;
    g_fakePlayerBadges[PLAYER] = 0x5;
    const uint32_t tag = t.Tag(true);
    const uint32_t badges = FrameGetChild(tag, 7);
    ASSERT_TRUE(badges);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(tag, 1)));
    EXPECT_EQ(Desired(badges).x, 128.0f);

    AtNameNote note = {AGENT, 1, 1, t.coded.Ptr(), 0, 0, 0, 0, u"", 0, 0};
    FrameSendMsg(tag, AT_NAME_MSG_UPDATE, &note, nullptr);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(tag, 1)));
    EXPECT_EQ(Desired(badges).x, 80.0f);

    const uint32_t none[3] = {PLAYER, 0x5, 0};
    FrameSendMsg(tag, AT_NAME_UI_MSG_PLAYER_BADGE, (void*)none, nullptr);
    EXPECT_FALSE(FrameIsShown(badges));
    const uint32_t three[3] = {PLAYER, 0x7, 0x7};
    FrameSendMsg(tag, AT_NAME_UI_MSG_PLAYER_BADGE, (void*)three, nullptr);
    EXPECT_TRUE(FrameIsShown(badges));
    EXPECT_EQ(Desired(badges).x, 96.0f);
}

// The game view forwards badge message 0x3C to the tag of the agent the character client
// names for the player; the agent views may hold that agent under another player id. Such a
// badge is logged and dropped, and the tag still takes its own player's badges.
TEST(AtName, ABadgeOfAnotherPlayerIsLoggedAndDropped) {
    Tags t;
    t.AgentAt(0.0f);
    g_fakeGmKeys.agentPlayers[AGENT] = PLAYER;
    g_fakePlayerBadges[PLAYER] = 0;
    const uint32_t tag = t.Tag(false);
    const uint32_t badges = FrameGetChild(tag, 7);
    CLogCapture log;
    const uint32_t other[3] = {PLAYER + 1, 1, 1};
    FrameSendMsg(tag, AT_NAME_UI_MSG_PLAYER_BADGE, (void*)other, nullptr);
    EXPECT_TRUE(log.Contains("AtName: badges 0x1 of player " + std::to_string(PLAYER + 1) + " dropped; agent " +
                             std::to_string(AGENT) + " belongs to player " + std::to_string(PLAYER)));
    EXPECT_FALSE(badges && FrameIsShown(badges));
    const uint32_t own[3] = {PLAYER, 0x7, 0x7};
    FrameSendMsg(tag, AT_NAME_UI_MSG_PLAYER_BADGE, (void*)own, nullptr);
    ASSERT_TRUE(FrameGetChild(tag, 7));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(tag, 7)));
}
