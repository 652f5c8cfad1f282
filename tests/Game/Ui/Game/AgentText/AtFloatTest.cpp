#include "Game/Ui/Game/AgentText/AtFloat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/AgentText/AtBase.h"
#include "Game/Ui/Game/AgentText/AtFloatInternal.h"
#include "Game/Ui/Game/AgentText/AtNumber.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeUiIcon.h"
#include "support/fakes/FakeUiPrefs.h"

// Rising number models on the real frame system, identity camera transforms (an agent's body
// anchor at w = 1 lands at the normalised point of its x and y): their size, the sideways
// spread of texts born together and their end.

namespace {

constexpr float HEIGHT = 100.0f;
constexpr uint32_t PREF_FLOATER_SCALE = 7;

struct Rising {
    CFrameDriverHarness h{1024, 768};
    uint32_t view = 0;
    Rising() {
        g_fakeGmCamMode = FakeGmCamModeKnobs{};
        g_fakeGmAction = FakeGmActionKnobs{};
        g_fakeUiPrefs = FakeUiPrefKnobs{};
        FrameKit::PlaceRoot();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameLayoutRun();
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        AtInitialize();
    }
    ~Rising() {
        AtShutdown();
        FrameDestroy(view);
    }
    void AgentAt(uint32_t agent, float x, float y) {
        FakeGmCamModeAgent& a = g_fakeGmCamMode.agents[agent];
        a.height = HEIGHT;
        a.position[0] = x;
        a.position[1] = y;
        a.position[2] = 1.0f + HEIGHT * 0.75f + 12.0f;  // the body anchor at w = 1
    }
    uint32_t Number(uint32_t code, uint32_t agent, int32_t value, uint32_t source = 0) {
        AtModelNumberRecord record = {agent, 0, 0, 0, 0, 0, 0, 0, source, (uintptr_t)(uint32_t)value};
        return FrameCreate(view, 0, 0x1000000 + code, AtModelNumberProc, &record, nullptr);
    }
    void Tick(float seconds) {
        FrameAfterTickMsg tick = {seconds, seconds, nullptr};
        FrameBroadcastAfterTick(&tick);
    }
    static void FrameBroadcastAfterTick(FrameAfterTickMsg* tick) {
        // Every rising frame is a child of the view; each may destroy itself on its tick.
        for (uint32_t code = 0x1000000; code < 0x1000010; ++code)
            if (const uint32_t frame = FrameGetChild(s_view, code))
                IFrame::FrameSendRecord(IFrame::FrameFromId(frame), FRAME_MSG_AFTER_TICK, tick, nullptr);
    }
    static inline uint32_t s_view = 0;
};

MathVec2 Size(uint32_t frame) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 unbounded = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, frame, &unbounded);
    return size;
}

float PosX(uint32_t frame) {
    FrameLayoutRun();
    MathVec2 offset;
    FrameGetPlacement(frame, &offset, nullptr, nullptr, nullptr);
    return offset.x;
}

}  // namespace

// Two glyph cells of 16 pixels for -7, 52 high, times the size factor of the preference and
// the camera distance (88 units here).
TEST(AtFloat, NumberModelTakesItsSizeFromGlyphsAndFactor) {
    Rising r;
    Rising::s_view = r.view;
    g_fakeUiPrefs.values[PREF_FLOATER_SCALE] = 100;
    r.AgentAt(1, 0.0f, 0.0f);
    const uint32_t number = r.Number(0, 1, -7);
    const float factor = AtFloatSizeFactor(1.0f, 100, true, 88.0f);
    EXPECT_NEAR(Size(number).x, 32.0f * factor, 1e-3f);
    EXPECT_NEAR(Size(number).y, 52.0f * factor, 1e-3f);
    // Born hidden, it shows on its first tick on screen; 123456 has six cells.
    EXPECT_FALSE(FrameIsShown(number));
    r.Tick(0.1f);
    EXPECT_TRUE(FrameIsShown(number));
    EXPECT_NEAR(Size(r.Number(1, 1, 123456)).x, 96.0f * factor, 1e-3f);
}

// A number with its skill's icon beside it is 42 units wider (a 32-unit icon 10 past the
// glyphs), and gives the icon's cell in the shared list back when it is destroyed, so the
// list does not grow by a cell per number.
TEST(AtFloat, SkillIconBesideANumberWidensItAndIsGivenBack) {
    Rising r;
    Rising::s_view = r.view;
    r.AgentAt(1, 0.0f, 0.0f);
    const float factor = AtFloatSizeFactor(1.0f, 0, true, 88.0f);
    AtModelNumberRecord record = {1, 0, 0, 0, 0, 0, 1, 1, 0, (uintptr_t)(uint32_t)-7};
    const uint32_t number = FrameCreate(r.view, 0, 0x1000000, AtModelNumberProc, &record, nullptr);
    EXPECT_NEAR(Size(number).x, (32.0f + 42.0f) * factor, 1e-3f);
    EXPECT_EQ(g_fakeUiIconSkills[0], 1u);  // skill 1's icon put into the first cell
    FrameDestroy(number);
    HFrameImageList icons = IAt::SkillIcons();
    const uint32_t cell = FrameImageListAllocImage(icons);
    EXPECT_EQ(cell, 0u);  // the number's own, free again
    FrameImageListFreeImage(icons, cell);
}

// Three equal numbers for one agent in one frame: the first stays centred, the others go to
// either side until they touch it, then 10 pixels further.
TEST(AtFloat, EqualNumbersBornTogetherSpreadToBothSides) {
    Rising r;
    Rising::s_view = r.view;
    r.AgentAt(1, 0.0f, 0.0f);
    const uint32_t first = r.Number(0, 1, 5);
    r.Tick(0.0f);  // on screen once, so its rectangle is known
    const uint32_t second = r.Number(1, 1, 5), third = r.Number(2, 1, 5);
    r.Tick(0.0f);  // the frames move to where the spread put them
    const float w = Size(first).x;
    const float x = PosX(first);
    EXPECT_NEAR(x, 512.0f - w / 2.0f, 1e-3f);
    const float d2 = PosX(second) - x, d3 = PosX(third) - x;
    EXPECT_NEAR(std::fabs(d2), w + 10.0f, 1e-3f);
    EXPECT_NEAR(d3, -d2, 1e-3f);
}

// A number born while the only rising text has never been on screen moves right by its own
// width plus 10 pixels, without looking at where that text is.
TEST(AtFloat, NumberBesideATextNeverShownMovesRightUnchecked) {
    Rising r;
    Rising::s_view = r.view;
    r.AgentAt(1, 0.0f, 0.0f);
    r.Number(0, 2, 5);  // agent 2 has no view: its rectangle stays all zero
    const uint32_t number = r.Number(1, 1, 5);
    r.Tick(0.0f);
    EXPECT_NEAR(PosX(number), 512.0f - Size(number).x / 2.0f + Size(number).x + 10.0f, 1e-3f);
}

// The motion ends after 1.25 s whether or not the text was ever seen.
TEST(AtFloat, NumbersEndWithTheirCurves) {
    Rising r;
    Rising::s_view = r.view;
    r.AgentAt(1, 0.0f, 0.0f);
    const uint32_t seen = r.Number(0, 1, -3), unseen = r.Number(1, 2, 8);
    for (int i = 0; i < 12; ++i) r.Tick(0.1f);
    EXPECT_TRUE(FrameIsValid(seen));
    EXPECT_TRUE(FrameIsValid(unseen));
    EXPECT_FALSE(FrameIsShown(unseen));
    r.Tick(0.1f);  // 1.3 s
    EXPECT_FALSE(FrameIsValid(seen));
    EXPECT_FALSE(FrameIsValid(unseen));
}

// A text model is laid out when the text service answers, into a model the size of the
// measured text, born hidden; it shows on its first tick and rises on the third curve set
// (1.25 s).
TEST(AtFloat, TextModelRisesOnceItsTextIsResolved) {
    Rising r;
    Rising::s_view = r.view;
    r.AgentAt(1, 0.0f, 0.0f);
    FrameTestWaitingTexts();
    Array<char16_t> coded;
    AtModelTextRecord record = {1, 0, (uintptr_t)TextCodeToBuffer(&coded, 4), 0xFFFF0000u, 0, {0, 0, 0}, 0};
    const uint32_t text = FrameCreate(r.view, 0, 0x1000000, AtModelTextProc, &record, nullptr);
    FrameTextResolvedMsg said = {0, u"Critical"};
    IFrame::FrameSendRecord(IFrame::FrameFromId(text), FRAME_MSG_TEXT_RESOLVED, &said, nullptr);
    EXPECT_GT(Size(text).x, 0.0f);
    EXPECT_FALSE(FrameIsShown(text));
    r.Tick(0.1f);
    EXPECT_TRUE(FrameIsShown(text));
    for (int i = 0; i < 11; ++i) r.Tick(0.1f);
    EXPECT_TRUE(FrameIsValid(text));
    r.Tick(0.1f);  // 1.3 s of motion
    EXPECT_FALSE(FrameIsValid(text));
}
