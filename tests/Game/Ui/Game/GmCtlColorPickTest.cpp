// The colour picker on the real frame system and OpenGL ES 3 device headless, its swatch art
// from the test archive: the grid (bottom row first), picks by click and by the owner's
// message, the spring that grows a hovered swatch, and a picture of guild colours against a
// checked-in image (goldens/README.md says what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Game/GmCtlColorPick.h"
#include "Game/Ui/Game/GmCtlColorSwatch.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t BACKDROP = 0xFF283040;

struct PickScreen {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h{Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H};
    uint32_t parent = 0;
    std::vector<uint32_t> picked;  // the parent's notifications 7, p1 each

    PickScreen() {
        g_fakeUi = {};
        FakeUiRegisterTextFilesOnce();
        parent = FrameGolden::ScreenParent(h, BACKDROP);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == GM_CTL_COLOR_NOTIFY_PICKED) picked.push_back((uint32_t)(uintptr_t)n->p1);
        });
    }
    ~PickScreen() { FrameDestroy(parent); }
    uint32_t Create(const std::vector<uint32_t>& colors, uint32_t kind, uint32_t rows, int32_t selected, MathVec2 at,
                    MathVec2 size, uint32_t firstUntinted = 0) {
        GmCtlColorPickParams params = {colors.data(), kind, firstUntinted, (uint32_t)colors.size(), rows, selected};
        const uint32_t pick = FrameCreate(parent, 0, 1, GmCtlColorPickProc, &params, nullptr);
        FrameSetRect(pick, &at, &size);
        Run(2);
        return pick;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            h.Run(16);
            GrTextureTestFinishFiles();
        }
    }
    static float Scale(uint32_t swatch) {
        float scale = 0.0f;
        FrameSendMsg(swatch, GM_CTL_COLOR_SWATCH_MSG_GET_SCALE, nullptr, &scale);
        return scale;
    }
    static uint32_t Checked(uint32_t pick) {
        uint32_t mask = 0;
        for (uint32_t i = 0; uint32_t swatch = FrameGetChild(pick, i); ++i) mask |= CtlGetMsg87(swatch) ? 1u << i : 0;
        return mask;
    }
};

std::vector<uint32_t> GuildColors(uint32_t count) {
    std::vector<uint32_t> colors;
    for (uint32_t i = 0; i < count; ++i) colors.push_back(i * 16 + 12);  // hue i, a bright shade
    return colors;
}

}  // namespace

// Square cells without spacing, the columns ceil(count / rows), left to right from the
// bottom row upwards; the side is the smaller fit of width and height.
TEST(GmCtlColorPick, CellsFillTheBottomRowFirst) {
    struct Case {
        uint32_t index, count, rows;
        float w, h;
        GmCtlColorCell cell;
    } cases[] = {
        {0, 10, 2, 100, 40, {0, 0, 20}},    {4, 10, 2, 100, 40, {80, 0, 20}},   {5, 10, 2, 100, 40, {0, 20, 20}},
        {9, 10, 2, 100, 40, {80, 20, 20}},  {6, 7, 2, 200, 100, {100, 50, 50}},  // 4 columns
        {2, 3, 1, 30, 50, {20, 0, 10}},     // width-bound
        {0, 3, 0, 30, 50, {0, 0, 0}},       {0, 0, 2, 30, 50, {0, 0, 0}},       {0, 3, 1, 0, 50, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        const GmCtlColorCell cell = GmCtlColorPickCell(k.index, k.count, k.rows, k.w, k.h);
        EXPECT_FLOAT_EQ(cell.x, k.cell.x) << k.index << " of " << k.count;
        EXPECT_FLOAT_EQ(cell.y, k.cell.y) << k.index << " of " << k.count;
        EXPECT_FLOAT_EQ(cell.side, k.cell.side) << k.index << " of " << k.count;
    }
}

// The layout places the swatch frames on those cells; a pick by the owner's message clicks
// the swatch, so the parent hears it like a player's click, and only that swatch stays
// checked; new colours keep the selection they bring without a notification.
TEST(GmCtlColorPick, SwatchesSitOnTheGridAndPicksReachTheParent) {
    EXPECT_IN_CHILD({
        PickScreen s;
        const uint32_t pick = s.Create(GuildColors(10), 1, 2, 3, {100, 100}, {100, 40});
        ASSERT_EQ(GmCtlColorPickGetCount(pick), 10u);
        for (uint32_t i : {0u, 4u, 5u, 9u}) {
            FramePosition p = {};
            FrameGetPosition(FrameGetChild(pick, i), &p);
            EXPECT_FLOAT_EQ(p.left, (float)(i % 5) * 20) << i;  // within the picker
            EXPECT_FLOAT_EQ(p.bottom, (float)(i / 5) * 20) << i;
            EXPECT_FLOAT_EQ(p.right - p.left, 20.0f) << i;
        }
        EXPECT_EQ(GmCtlColorPickGetSelected(pick), 3);
        EXPECT_EQ(PickScreen::Checked(pick), 1u << 3);
        EXPECT_TRUE(s.picked.empty());

        FrameSendMsg(pick, GM_CTL_COLOR_MSG_SET_SELECTION, (void*)7, nullptr);
        EXPECT_EQ(s.picked, std::vector<uint32_t>{7});
        EXPECT_EQ(GmCtlColorPickGetSelected(pick), 7);
        EXPECT_EQ(PickScreen::Checked(pick), 1u << 7);

        CtlSendMsg85(FrameGetChild(pick, 2));  // the player's click
        EXPECT_EQ(s.picked, (std::vector<uint32_t>{7, 2}));
        EXPECT_EQ(GmCtlColorPickGetSelected(pick), 2);
        EXPECT_EQ(PickScreen::Checked(pick), 1u << 2);

        const std::vector<uint32_t> other = GuildColors(10);
        GmCtlColorPickColors colors = {other.data(), 9};
        FrameSendMsg(pick, GM_CTL_COLOR_MSG_SET_COLORS, &colors, nullptr);
        EXPECT_EQ(GmCtlColorPickGetSelected(pick), 9);
        EXPECT_EQ(PickScreen::Checked(pick), 1u << 9);
        EXPECT_EQ(s.picked.size(), 2u);
    });
}

TEST(GmCtlColorPickDeathTest, ASelectionPastTheColoursIsFatal) {
    EXPECT_DEATH(
        {
            PickScreen s;
            const uint32_t pick = s.Create(GuildColors(4), 1, 1, -1, {100, 100}, {200, 50});
            FrameSendMsg(pick, GM_CTL_COLOR_MSG_SET_SELECTION, (void*)4, nullptr);
        },
        "colorIndex < m_colorCount");
}

// Swatches start at 1.0 and settle to 0.85; the one under the pointer grows back to 1.0
// over a few frames, never past it, and its neighbours stay put.
TEST(GmCtlColorPick, AHoveredSwatchGrowsWithoutOvershoot) {
    EXPECT_IN_CHILD({
        PickScreen s;
        // Three swatches of 100 across the screen's middle: the pointer at the centre is over 1.
        const uint32_t pick = s.Create(GuildColors(3), 1, 1, -1, {362, 334}, {300, 100});
        s.Run(30);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(PickScreen::Scale(FrameGetChild(pick, i)), 0.85f, 1e-3f) << i;
        EventMouse move = {EVENT_MOUSE_NO_BUTTON, 0, 0.5f, 0.5f, 0, 0};
        FrameEventPost(EVENT_MOUSE_MOVE, &move, sizeof(move));
        const uint32_t hovered = FrameGetChild(pick, 1);
        ASSERT_TRUE(FrameHasMouseFocus(hovered));
        float last = PickScreen::Scale(hovered);
        int frames = 0;
        while (last < 0.995f && frames < 60) {
            s.Run(1);
            const float now = PickScreen::Scale(hovered);
            EXPECT_GE(now, last);
            EXPECT_LE(now, 1.0f);
            last = now;
            ++frames;
        }
        EXPECT_GE(frames, 3);
        EXPECT_LE(frames, 20);
        EXPECT_NEAR(PickScreen::Scale(FrameGetChild(pick, 0)), 0.85f, 1e-3f);
        EXPECT_NEAR(PickScreen::Scale(FrameGetChild(pick, 2)), 0.85f, 1e-3f);
        EXPECT_TRUE(s.picked.empty());
    });
}

// Eight guild colours in two rows: swatch 0 untinted (frame only), swatch 5 picked (lit
// frame, grown, the selection border round it), the rest resting at 0.85 over their tints.
TEST(GmCtlColorPickGolden, GuildColoursFirstUntintedOnePicked) {
    EXPECT_IN_CHILD({
        constexpr uint32_t W = 200, H = 100;
        std::vector<uint32_t> image;
        {
            PickScreen s;
            s.Create(GuildColors(8), 1, 2, 5, {20, 10}, {160, 80}, 1);
            s.Run(30);
            image = FrameGolden::ReadCorner(s.h.Device(), SCREEN_W, SCREEN_H, W, H);
        }
        Golden::ExpectMatches(image, W, H, std::string(TV_GOLDEN_DIR) + "/ColorPick.png", {3, 1, 64});
    });
}
