#include "Game/Ui/Game/GmSkBar.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "GmHudKit.h"
#include "support/fakes/FakeGmSkNeighbours.h"

using namespace GmHudKit;

// The bar's grid by aspect, the gamepad's gap, and the edge with its art and tooltips.

struct GridCase {
    float w, h;
    bool lockedRow, gamepad;
    uint32_t columns, rows;
    float icon;
};
constexpr GridCase GRID_CASES[] = {
    {100, 0, false, false, 8, 1, 0},       // no height: one row of nothing
    {64, 64, false, false, 2, 4, 16},      // square: errors 0.875, 0.5, 1, 7
    {128, 64, false, false, 4, 2, 32},     // ratio 2
    {512, 64, false, false, 8, 1, 64},     // ratio 8
    {8, 64, false, false, 1, 8, 8},        // ratio 0.125
    {518, 64, false, true, 8, 1, 64},      // one row keeps room for the gap
    {8, 70, false, true, 1, 8, 8},         // one column too
    {128, 64, false, true, 4, 2, 32},      // a grid has no gap
    {256, 64, true, true, 8, 1, 31.25f},   // the locked row ignores the aspect
    {256, 200, true, false, 8, 1, 32},
};

TEST(GmSkBar, GridFollowsTheAspect) {
    for (const GridCase& c : GRID_CASES) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " locked " << c.lockedRow << " pad " << c.gamepad);
        GmSkBarLayout layout = GmSkBarGetLayout(c.w, c.h, c.lockedRow, c.gamepad);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_FLOAT_EQ(layout.icon, c.icon);
    }
}

struct OffsetCase {
    float w, h;
    bool gamepad;
    uint32_t slot;
    float x, y;
};
constexpr OffsetCase OFFSET_CASES[] = {
    {64, 64, false, 0, 0, 48},  // 2 x 4: slots 0 and 1 on top, 6 and 7 at the bottom
    {64, 64, false, 1, 16, 48},
    {64, 64, false, 6, 0, 0},
    {64, 64, false, 7, 16, 0},
    {518, 64, true, 3, 192, 0},  // one row: slots 4-7 move right past the gap
    {518, 64, true, 4, 262, 0},
    {518, 64, true, 7, 454, 0},
    {8, 70, true, 3, 0, 38},  // one column: the gap below slot 3
    {8, 70, true, 4, 0, 24},
    {128, 64, true, 4, 0, 0},  // 4 x 2: no gap
    {128, 64, true, 3, 96, 32},
};

TEST(GmSkBar, SlotsFillRowsFromTheTopAndSplitAtTheGamepadGap) {
    for (const OffsetCase& c : OFFSET_CASES) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " pad " << c.gamepad << " slot " << c.slot);
        float x, y;
        GmSkBarGetSlotOffset(GmSkBarGetLayout(c.w, c.h, false, c.gamepad), c.h, c.slot, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
}

struct EdgeCase {
    float x, y, w, h;
    uint32_t edge;
};
constexpr EdgeCase EDGE_CASES[] = {
    {300, 10, 400, 50, 0},   // wide, low
    {300, 700, 400, 50, 3},  // wide, high
    {10, 300, 50, 400, 1},   // tall, left
    {950, 300, 50, 400, 2},  // tall, right
};

TEST(GmSkBar, EdgeIsTheNearestSideOfTheParent) {
    for (const EdgeCase& c : EDGE_CASES) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(GmSkBarChooseEdge(c.x, c.y, c.w, c.h, 1024, 768), c.edge);
    }
}

TEST(GmSkBar, TopEdgeMirrorsTheArtAndOpensTooltipsBelow) {
    const MathRect outer = {0, 0, 100, 20};
    MathRect art;
    const GmSkBarMode* bottom = GmSkBarGetMode(0, 0);
    GmSkBarGetArtRect(*bottom, outer, &art);
    EXPECT_EQ(bottom->artFileId, 143021u);
    EXPECT_EQ((std::vector<float>{art.x0, art.y0, art.x1, art.y1}), (std::vector<float>{-16, -11, 116, 27}));
    EXPECT_EQ((std::vector<float>{(float)bottom->tipPlacement, (float)bottom->tipAlign, bottom->tipOffsetX, bottom->tipOffsetY}),
              (std::vector<float>{10, 3, 0, 18}));

    const GmSkBarMode* top = GmSkBarGetMode(1, 3);
    GmSkBarGetArtRect(*top, outer, &art);
    EXPECT_EQ(top->artFileId, 143023u);
    // 11 units beyond the top edge, drawn upside down.
    EXPECT_EQ((std::vector<float>{art.x0, art.y0, art.x1, art.y1}), (std::vector<float>{-16, 31, 116, -7}));
    EXPECT_EQ((std::vector<float>{(float)top->tipPlacement, (float)top->tipAlign, top->tipOffsetX, top->tipOffsetY}),
              (std::vector<float>{3, 10, 0, -18}));

    const GmSkBarMode* right = GmSkBarGetMode(0, 2);
    GmSkBarGetArtRect(*right, outer, &art);
    EXPECT_EQ((std::vector<float>{art.x0, art.x1}), (std::vector<float>{111, -7}));
}

TEST(GmSkBar, ModeOutOfTheTableIsFatal) { EXPECT_DEATH(GmSkBarGetMode(2, 0), "modeType < SKILL_BAR_MODE_TYPES"); }

// The bar as a frame: its slots placed, the mode told to each slot, the agent told once.
TEST(GmSkBar, FrameTellsItsSlotsTheModeAndTheAgent) {
    FakeGmSkReset();
    Hud hud;
    g_fakeGm.map = 0;  // an outpost: skills may be changed
    uint32_t bar = FrameCreate(hud.parent, GM_SK_BAR_STYLE_FRAME_ART | GM_SK_BAR_STYLE_LIVE, 112, GmSkBarProc, nullptr,
                               u"SkillBar");
    for (uint32_t i = 0; i < 8; ++i) ASSERT_NE(FrameGetChild(bar, i), 0u) << i;
    std::vector<GmSkSlotMode> modes;
    std::vector<uint32_t> agents;
    CFrameHarness& frames = hud.h.Frames();
    frames.On(1, GM_SK_SLOT_MSG_SET_MODE, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
        modes.push_back(*(const GmSkSlotMode*)p1);
        FrameDefProc(hdr, p1, p2);
    });
    frames.On(1, GM_SK_SLOT_MSG_SET_AGENT, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
        agents.push_back((uint32_t)(uintptr_t)p1);
        FrameDefProc(hdr, p1, p2);
    });
    FramePushClass(FrameGetChild(bar, 5), CFrameHarness::Proc(1), CLASS_FLAG_DISPATCHABLE);

    MathVec2 offset = {384, 0}, size = {256, 64};
    FrameSetRect(bar, &offset, &size);
    FrameLayoutRun();
    MathVec2 slotOffset, slotSize, parent;
    uint32_t anchors;
    FrameGetPlacement(FrameGetChild(bar, 5), &slotOffset, &slotSize, &parent, &anchors);
    EXPECT_EQ((std::vector<float>{slotOffset.x, slotOffset.y, slotSize.x, slotSize.y}), (std::vector<float>{32, 0, 32, 32}));
    EXPECT_TRUE(modes.empty());  // still at the bottom, as made

    offset = {384, 700};
    FrameSetRect(bar, &offset, &size);
    FrameLayoutRun();
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].edge, 3u);
    EXPECT_EQ(modes[0].type, 1u);

    FrameSendMsg(bar, GM_SK_BAR_MSG_SET_AGENT, (void*)(uintptr_t)10, nullptr);
    FrameSendMsg(bar, GM_SK_BAR_MSG_SET_AGENT, (void*)(uintptr_t)10, nullptr);
    EXPECT_EQ(agents, std::vector<uint32_t>{10});
    FrameDestroy(bar);
}
