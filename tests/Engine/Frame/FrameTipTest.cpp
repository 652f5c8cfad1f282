#include "Engine/Frame/FrameTip.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "FrameMouseKit.h"
#include "support/FrameHarness.h"

// Tooltips as the pointer shows them: A and B side by side, B with a tooltip of class "F"
// that measures 40 x 20.

namespace {

constexpr int TIP_CLASS = 5;

struct TipScene {
    CPointerKit kit;
    uint32_t a = kit.Make(0, 0, {100, 100, 200, 200});
    uint32_t b = kit.Make(1, 0, {300, 300, 600, 600});
    uint32_t param = 0x1234;
    uint32_t created = 0;  // what the tip frame's class found as its parameter
    TipScene() {
        CFrameHarness& f = kit.H().Frames();
        f.On(TIP_CLASS, FRAME_MSG_CREATE, [this](const FrameMsgHdr*, void* p1, void*) { created = **(uint32_t**)p1; });
        f.On(TIP_CLASS, FRAME_MSG_MEASURE, [](const FrameMsgHdr*, void* p1, void*) {
            *((FrameMeasureMsg*)p1)->result = {40.0f, 20.0f};
        });
        FrameSetTip(b, 0x100, CFrameHarness::Proc(TIP_CLASS), &param, sizeof(param));
    }
    uint32_t Tip() { return FrameGetChild(0, FRAME_CHILD_CODE_TOOLTIP); }
    // The tip frame's lower-left corner after a layout pass.
    MathVec2 TipCorner() {
        FrameLayoutRun();
        MathVec2 off = {-1.0f, -1.0f};
        FrameGetPlacement(Tip(), &off, nullptr, nullptr, nullptr);
        return off;
    }
};

// Vetoes every tooltip and counts the questions.
uint32_t s_asked;
void VetoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_TIP_SHOW) {
        ++s_asked;
        *((FrameTipShowMsg*)p1)->veto = 1;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

TEST(FrameTip, ShownOnHoverAndGoneOnTheNextFrame) {
    TipScene s;
    EXPECT_TRUE(FrameIsTipActive(s.b));
    EXPECT_FALSE(FrameIsTipActive(s.a));
    s.kit.Move(350, 350);
    uint32_t tip = s.Tip();
    ASSERT_NE(tip, 0u);
    EXPECT_TRUE(FrameTestStyles(tip, FRAME_STYLE_POPUP | 0x100) == (FRAME_STYLE_POPUP | 0x100));
    EXPECT_EQ(s.created, 0x1234u);  // the record's own copy of the parameter
    EXPECT_EQ(FrameGetMouseFlags(tip), 0u);
    s.kit.Move(351, 351);  // the same frame: the same tip
    EXPECT_EQ(s.Tip(), tip);
    s.kit.Move(150, 150);
    EXPECT_EQ(s.Tip(), 0u);
    EXPECT_FALSE(FrameIsValid(tip));
}

TEST(FrameTip, AVetoStopsTheTipForThatHoverOnly) {
    TipScene s;
    uint32_t listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, VetoProc, nullptr, nullptr);
    FrameSubscribeMsg(listener, FRAME_MSG_TIP_SHOW);
    s_asked = 0;
    s.kit.Move(350, 350);
    s.kit.Move(360, 360);
    EXPECT_EQ(s.Tip(), 0u);
    EXPECT_EQ(s_asked, 1u);
    s.kit.Move(150, 150);
    s.kit.Move(350, 350);  // back again: asked again
    EXPECT_EQ(s_asked, 2u);
    FrameDestroy(listener);
    s.kit.Move(150, 150);
    s.kit.Move(350, 350);
    EXPECT_NE(s.Tip(), 0u);
}

TEST(FrameTip, PlacedAgainstTheOwner) {
    struct PlaceCase {
        const char* name;
        uint32_t place, align;
        MathVec2 offset;
        MathVec2 want;  // the tip's lower-left corner; B is {300, 300, 600, 600}, the tip 40 x 20
    };
    const PlaceCase cases[] = {
        {"default: on the upper-right corner", FRAME_TIP_PLACE_DEFAULT, FRAME_TIP_ALIGN_DEFAULT, {0, 0}, {600, 600}},
        {"upper-right corner of the tip on the lower-left one",
         FRAME_TIP_LEFT | FRAME_TIP_BOTTOM,
         FRAME_TIP_RIGHT | FRAME_TIP_TOP,
         {0, 0},
         {260, 280}},
        {"centred on the centre", 0, 0, {0, 0}, {430, 440}},
        {"with an offset", FRAME_TIP_PLACE_DEFAULT, FRAME_TIP_ALIGN_DEFAULT, {5, -5}, {605, 595}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TipScene s;
        FrameSetTipPlacement(s.b, c.place, c.align, &c.offset);
        s.kit.Move(350, 350);
        MathVec2 at = s.TipCorner();
        EXPECT_FLOAT_EQ(at.x, c.want.x);
        EXPECT_FLOAT_EQ(at.y, c.want.y);
    }
}

TEST(FrameTip, ChangesToTheShownTipTakeEffectAtOnce) {
    TipScene s;
    s.kit.Move(350, 350);
    uint32_t tip = s.Tip();
    MathVec2 offset = {0, 10};
    FrameSetTipPlacement(s.b, FRAME_TIP_PLACE_DEFAULT, FRAME_TIP_ALIGN_DEFAULT, &offset);
    EXPECT_EQ(s.Tip(), tip);
    EXPECT_FLOAT_EQ(s.TipCorner().y, 610.0f);
    // A new tooltip rebuilds the tip frame; clearing it takes the tip frame away.
    uint32_t other = 0x5678;
    FrameSetTip(s.b, 0, CFrameHarness::Proc(TIP_CLASS), &other, 0);
    EXPECT_NE(s.Tip(), 0u);
    EXPECT_FALSE(FrameIsValid(tip));
    EXPECT_EQ(s.created, 0x5678u);  // the caller's pointer, kept
    FrameClearTip(s.b);
    EXPECT_EQ(s.Tip(), 0u);
    EXPECT_FALSE(FrameIsTipActive(s.b));
}

TEST(FrameTip, ThePointerOverTheTipKeepsIt) {
    TipScene s;
    // The tip frame holds a part that takes hover, lying over A.
    s.kit.H().Frames().On(TIP_CLASS, FRAME_MSG_CREATED, [&](const FrameMsgHdr* hdr, void*, void*) {
        s.kit.Make(6, hdr->frameId, {0, 0, 40, 20});
    });
    MathVec2 offset = {-500, -500};  // the tip's corner at {100, 100}
    FrameSetTipPlacement(s.b, FRAME_TIP_PLACE_DEFAULT, FRAME_TIP_ALIGN_DEFAULT, &offset);
    s.kit.Move(350, 350);
    uint32_t tip = s.Tip();
    s.TipCorner();
    s.kit.Move(110, 110);
    EXPECT_EQ(s.Tip(), tip);
    s.kit.Move(190, 190);  // A, off the tip
    EXPECT_EQ(s.Tip(), 0u);
}

TEST(FrameTip, TheOwnersEndTakesTheTipWithIt) {
    TipScene s;
    s.kit.Move(350, 350);
    uint32_t tip = s.Tip();
    FrameDestroy(s.b);
    EXPECT_FALSE(FrameIsValid(tip));
    s.kit.Move(351, 351);
    EXPECT_EQ(s.Tip(), 0u);
}

TEST(FrameTip, MisuseIsFatal) {
    TipScene s;
    uint32_t param = 0;
    EXPECT_DEATH(FrameSetTip(s.a, 0, nullptr, &param, 0), "frameProc");
    EXPECT_DEATH(FrameSetTip(s.a, 0, CFrameHarness::Proc(TIP_CLASS), nullptr, 4), "!createBytes \\|\\| createParam");
    EXPECT_DEATH(FrameSetTip(0, 0, CFrameHarness::Proc(TIP_CLASS), nullptr, 0), "frameId");
}
