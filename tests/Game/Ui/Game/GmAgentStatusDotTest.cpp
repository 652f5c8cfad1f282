#include "Game/Ui/Game/GmAgentStatusDot.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"

// The status dots and the combo marker of one agent: which show for its status word and
// combo state, the row's size, and the one marker at a time.

namespace {

constexpr uint32_t CHAR = 219, GADGET = 512;

struct Dots {
    CFrameDriverHarness h{1024, 768};
    Dots() {
        g_fakeGmCamMode = FakeGmCamModeKnobs{};
        g_fakeGmAction = FakeGmActionKnobs{};
        FrameKit::PlaceRoot();
    }
    void Agent(uint32_t agent, uint32_t type, uint32_t flags, uint32_t combo) {
        g_fakeGmCamMode.agents[agent].flags = flags;
        g_fakeGmCamMode.agents[agent].combo = combo;
        g_fakeGmAction.agents[agent].type = type;
    }
    uint32_t Row(uint32_t code, uint32_t agent) {
        return FrameCreate(0, 0x100, code, GmAgentStatusDotProc, &agent, nullptr);
    }
};

MathVec2 Desired(uint32_t frame, float h) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 limit = {200.0f, h};
    FrameGetDesiredSize(&size, frame, &limit);
    return size;
}

bool Shown(uint32_t row, uint32_t child) { return FrameIsShown(FrameGetChild(row, child)); }

void Combo(uint32_t agent, uint32_t state) {
    const uint32_t note[2] = {agent, state};
    FrameBroadcastMsg(GM_AGENT_STATUS_DOT_UI_MSG_COMBO_STATE, (void*)note, nullptr);
}

}  // namespace

// Dots for 0x80, 0x2, 0x800 and 0x8000, the marker for states 1 to 3, each 16 pixels square
// (or the height when lower), placed from the right edge; a gadget shows neither.
TEST(GmAgentStatusDot, ShowsTheDotsAndMarkerOfACharacter) {
    Dots d;
    d.Agent(1, CHAR, 0x8882, 0);
    d.Agent(2, CHAR, 0x8080, 2);
    d.Agent(3, GADGET, 0x8882, 1);
    const uint32_t all = d.Row(1, 1), two = d.Row(2, 2), gadget = d.Row(3, 3);
    EXPECT_EQ(Desired(all, 20.0f).x, 64.0f);
    EXPECT_EQ(Desired(all, 10.0f).x, 40.0f);
    EXPECT_FALSE(Shown(all, 0));
    EXPECT_TRUE(Shown(two, 0) && Shown(two, 1) && Shown(two, 4));
    EXPECT_FALSE(Shown(two, 2) || Shown(two, 3));
    EXPECT_EQ(Desired(two, 16.0f).x, 48.0f);
    EXPECT_EQ(Desired(gadget, 16.0f).x, 0.0f);

    const MathVec2 pos = {0.0f, 0.0f}, size = {100.0f, 20.0f};
    FrameSetRect(two, &pos, &size);
    FrameLayoutRun();
    MathVec2 offset;
    for (const auto& [child, x] : {std::pair{0u, 84.0f}, {1u, 68.0f}, {4u, 52.0f}}) {
        FrameGetPlacement(FrameGetChild(two, child), &offset, nullptr, nullptr, nullptr);
        EXPECT_EQ(offset.x, x) << child;
        EXPECT_EQ(offset.y, 2.0f) << child;
    }

    // A status change outside the four bits leaves the row; one inside redraws it.
    const uint32_t other[3] = {2, 0x10, 0x10};
    FrameBroadcastMsg(GM_AGENT_STATUS_DOT_UI_MSG_CHAR_CHANGED, (void*)other, nullptr);
    EXPECT_TRUE(Shown(two, 1));
    const uint32_t cleared[3] = {2, 0, 0x8080};
    FrameBroadcastMsg(GM_AGENT_STATUS_DOT_UI_MSG_CHAR_CHANGED, (void*)cleared, nullptr);
    EXPECT_FALSE(Shown(two, 1) || Shown(two, 4));
}

// A combo posted for one agent takes every other row's marker away; a state past the last,
// which only the server can send, is logged and leaves the marker as it was.
TEST(GmAgentStatusDot, OneComboMarkerAtATime) {
    Dots d;
    d.Agent(1, CHAR, 0, 0);
    d.Agent(2, CHAR, 0, 0);
    const uint32_t first = d.Row(1, 1), second = d.Row(2, 2);
    Combo(1, 1);
    EXPECT_TRUE(Shown(first, 0));
    EXPECT_FALSE(Shown(second, 0));
    Combo(2, 3);
    EXPECT_FALSE(Shown(first, 0));
    EXPECT_TRUE(Shown(second, 0));

    CLogCapture log;
    Combo(2, CHAR_COMBO_STATES);
    EXPECT_TRUE(log.Contains("combo state 4 of agent 2"));
    EXPECT_TRUE(Shown(second, 0));
    Combo(2, 0);
    EXPECT_FALSE(Shown(second, 0));
}
