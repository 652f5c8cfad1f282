#include "Game/Ui/Game/AgentText/AtParty.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/AgentText/AtBase.h"
#include "Game/Ui/Game/Controls/GmPosseLabel.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The party marker: the player's name label for a party without a number, the number and the
// party icon beside it for a numbered one.

namespace {

constexpr uint32_t AGENT = 4, PLAYER = 9;

struct Markers {
    CFrameDriverHarness h{1024, 768};
    uint32_t view = 0;
    Markers() {
        FrameTestWaitingTexts();
        g_fakeGmCamMode = FakeGmCamModeKnobs{};
        g_fakeUiPrefs = FakeUiPrefKnobs{};
        g_fakeGmView = {};
        g_fakeGmView.playerAgent = AGENT;
        FrameKit::PlaceRoot();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameLayoutRun();
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        AtInitialize();
    }
    ~Markers() {
        AtShutdown();
        FrameDestroy(view);
    }
    uint32_t Marker(uint32_t number) {
        AtPartyParam param = {PLAYER, number, 0xFF80C0FF};
        const uint32_t marker = FrameCreate(view, 0x100, 0x4000000 + AGENT, AtPartyProc, &param, nullptr);
        // As the text pass shows it once its agent is on screen.
        FrameShow(marker, true);
        const MathVec2 pos = {100.0f, 100.0f}, size = {80.0f, 24.0f};
        FrameSetRect(marker, &pos, &size);
        FrameLayoutRun();
        return marker;
    }
};

MathVec2 Desired(uint32_t frame) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 limit = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, frame, &limit);
    return size;
}

}  // namespace

TEST(AtParty, WithoutANumberItShowsThePlayersNameOnly) {
    for (uint32_t number : {0u, 1u}) {
        SCOPED_TRACE(number);
        Markers m;
        const uint32_t marker = m.Marker(number);
        EXPECT_NE(FrameGetChild(marker, AT_PARTY_CHILD_NAME), 0u);
        EXPECT_EQ(FrameGetChild(marker, AT_PARTY_CHILD_NUMBER), 0u);
        EXPECT_EQ(FrameGetChild(marker, AT_PARTY_CHILD_ICON), 0u);
    }
}

// The number at the left and the 16 x 16 icon after it: the marker measures both, with a
// margin of 4.
TEST(AtParty, ANumberedPartyShowsTheNumberAndTheIcon) {
    Markers m;
    const uint32_t marker = m.Marker(3);
    EXPECT_EQ(FrameGetChild(marker, AT_PARTY_CHILD_NAME), 0u);
    const uint32_t number = FrameGetChild(marker, AT_PARTY_CHILD_NUMBER);
    ASSERT_NE(number, 0u);
    ASSERT_NE(FrameGetChild(marker, AT_PARTY_CHILD_ICON), 0u);
    const MathVec2 text = Desired(number), size = Desired(marker);
    EXPECT_FLOAT_EQ(size.x, text.x + 17.0f + 4.0f);
    EXPECT_FLOAT_EQ(size.y, std::fmax(text.y, 16.0f) + 4.0f);
}
