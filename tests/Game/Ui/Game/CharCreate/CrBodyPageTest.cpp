// The body page of character creation over its screen: the height slider placed beside the
// figure from the two projected heights the pre-game answers, faded out while the span is
// invalid, moved only past a tenth of change; the colour groups' swatches and the context's
// colours both ways (a server colour outside the list selects nothing), their opacity by
// profession and the head check box; and the page drawn against a checked-in image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/CharCreate/CrBodyScale.h"
#include "Game/Ui/Game/CharCreate/CrItemColor.h"
#include "Game/Ui/Game/GmCtlColorPick.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/UiGame.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "CrBodyFixture.h"

namespace {

constexpr uint32_t START_COLOURS = 8;

struct HeightScreen : CrBodyScreen {
    uint32_t page = 0;
    HeightScreen() {
        CrContextSetState(context, CREATE_STATE_BODY);
        page = Page(1, CrBodyScaleProc, u"BodyScale");
    }
    uint32_t Slider() const { return FrameGetChild(page, CR_BODY_SCALE_CHILD_SLIDER); }
    FramePosition Pos(uint32_t frame) const {
        FramePosition p = {};
        FrameGetPosition(frame, &p);
        return p;
    }
    // Where the slider stands for a span: A and B are the span's ends in the screen's units.
    void ExpectPlacedFor(float low, float high) const {
        const MathVec2 ndcA = {0.0f, low}, ndcB = {0.0f, high};
        MathVec2 a = {}, b = {}, screenSize = {};
        FrameNdcToClient(&a, screen, &ndcA);
        FrameNdcToClient(&b, screen, &ndcB);
        FrameGetScreenSize(&screenSize);
        const float half = screenSize.x * 0.5f;
        const FramePosition slider = Pos(Slider());
        EXPECT_FLOAT_EQ(slider.left, 0.0f);
        EXPECT_FLOAT_EQ(slider.bottom, a.y - 48.0f);
        EXPECT_FLOAT_EQ(slider.right - slider.left, half);
        EXPECT_FLOAT_EQ(slider.top - slider.bottom, b.y - a.y + 32.0f);
        const FramePosition marker = Pos(FrameGetChild(page, CR_BODY_SCALE_CHILD_MARKER));
        EXPECT_FLOAT_EQ(marker.left, half - 32.0f);
        EXPECT_FLOAT_EQ(marker.bottom, a.y - 32.0f);
        EXPECT_FLOAT_EQ(marker.top - marker.bottom, b.y - a.y);
        EXPECT_FLOAT_EQ(Pos(FrameGetChild(page, CR_BODY_SCALE_CHILD_LABEL)).bottom, a.y + 82.0f);
    }
};

int32_t Height(const CrContext* context) {
    return (int32_t)(CrContextGetProperty(context, CHAR_APPEARANCE_HEIGHT) << 28) >> 28;
}

struct ColourScreen : CrBodyScreen {
    uint32_t page = 0;
    void Open(uint32_t profession) {
        context->m_profession = profession;
        CrContextSetState(context, CREATE_STATE_BODY);
        page = Page(5, CrItemColorProc, u"ItemColor");
    }
    uint32_t Group(uint32_t slot) const { return FrameGetChild(page, slot); }
    uint32_t Colors(uint32_t slot) const { return FrameGetChild(Group(slot), CR_ITEM_GROUP_CHILD_COLORS); }
    uint32_t ShowHead() const { return FrameGetChild(Group(0), CR_ITEM_GROUP_CHILD_SHOW_HEAD); }
    void Pick(uint32_t slot, uint32_t swatch) {
        FrameNotifyParent(Colors(slot), GMCTL_COLOR_PICK_NOTIFY_PICKED, (void*)(uintptr_t)swatch, nullptr);
    }
    bool HeadChecked() const {
        uint32_t checked = 0;
        FrameSendMsg(ShowHead(), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        return checked != 0;
    }
};

}  // namespace

// --- Height --------------------------------------------------------------------------------------

TEST(CrBodyScale, SpanRules) {
    struct Case {
        float low, high;
        bool valid;
    } spans[] = {{0, 0, false}, {-0.5f, 0.5f, true}, {-0.5f, 1.01f, false}, {-1.01f, 0.5f, false},
                 {-1, 1, true},  {0, 0.3f, true}};
    for (const Case& k : spans) EXPECT_EQ(CrBodyScaleSpanValid(k.low, k.high), k.valid) << k.low << " " << k.high;
    // A tenth of the last placed high either way holds the slider, unless it has faded.
    struct Move {
        float high, last;
        bool dim, moves;
    } moves[] = {{0.5f, 0.5f, false, false}, {0.54f, 0.5f, false, false}, {0.56f, 0.5f, false, true},
                 {0.46f, 0.5f, false, false}, {0.44f, 0.5f, false, true}, {0.5f, 0.5f, true, true},
                 {0.5f, 1.0f, false, true}};
    for (const Move& k : moves)
        EXPECT_EQ(CrBodyScaleSpanMoves(k.high, k.last, k.dim), k.moves) << k.high << " after " << k.last;
}

TEST(CrBodyScale, StandsBesideTheFigureAndHoldsWithinATenth) {
    EXPECT_IN_CHILD({
        HeightScreen s;
        s.span[0] = -0.5f;
        s.span[1] = 0.5f;
        s.Settle(3);
        s.ExpectPlacedFor(-0.5f, 0.5f);
        MathVec2 screenSize = {};
        FrameGetScreenSize(&screenSize);
        const FramePosition page = s.Pos(s.page);
        EXPECT_FLOAT_EQ(page.left, screenSize.x / 2);
        EXPECT_FLOAT_EQ(page.top - page.bottom, screenSize.y);
        // 8 % more: held; 12 % more than the placed high: moved.
        s.span[1] = 0.54f;
        s.Settle(2);
        s.ExpectPlacedFor(-0.5f, 0.5f);
        s.span[1] = 0.56f;
        s.Settle(2);
        s.ExpectPlacedFor(-0.5f, 0.56f);
    });
}

TEST(CrBodyScale, FadesOutWhileTheSpanIsInvalidAndBackWhenItReturns) {
    EXPECT_IN_CHILD({
        HeightScreen s;
        s.Settle(3);
        ASSERT_FLOAT_EQ(FrameGetOpacity(s.Slider()), 1.0f);
        for (const auto& bad : {std::make_pair(0.0f, 0.0f), std::make_pair(-0.2f, 1.2f)}) {
            s.span[0] = bad.first;
            s.span[1] = bad.second;
            s.Settle(80);  // past the fade's second
            EXPECT_FLOAT_EQ(FrameGetOpacity(s.Slider()), 0.0f);
            s.ExpectPlacedFor(-0.5f, 0.5f);  // not moved
            s.span[0] = -0.5f;
            s.span[1] = 0.5f;
            s.Settle(80);
            EXPECT_FLOAT_EQ(FrameGetOpacity(s.Slider()), 1.0f);
        }
        // Faded and back at another span: placed there even within a tenth.
        s.span[0] = 0.0f;
        s.span[1] = 0.0f;
        s.Settle(80);
        s.span[0] = -0.4f;
        s.span[1] = 0.52f;
        s.Settle(80);
        s.ExpectPlacedFor(-0.4f, 0.52f);
    });
}

// Every value reached while dragging is stored, and once more at the end, each with the
// slider's sound; a new look of another sex sends its own height to the slider.
TEST(CrBodyScale, StoresTheDraggedHeightBothEnds) {
    EXPECT_IN_CHILD({
        HeightScreen s;
        CallLogTake();
        for (int32_t value : {-8, 3, 7}) {
            FrameNotifyParent(s.Slider(), CTL_SLIDER_NOTIFY_CHANGE, (void*)(intptr_t)value, nullptr);
            EXPECT_EQ(Height(s.context), value);
        }
        FrameNotifyParent(s.Slider(), CTL_SLIDER_NOTIFY_RELEASE, (void*)(intptr_t)-8, nullptr);
        EXPECT_EQ(Height(s.context), -8);
        const std::vector<std::string> calls = CallLogTake();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& c) { return c.rfind("Sound(175332,", 0) == 0; }),
                  4);
        EXPECT_EQ(CtlSliderGetValue(s.Slider()), -8);
        CrContextSetSex(s.context, 1 - CrContextGetSex(s.context));
        EXPECT_EQ(CtlSliderGetValue(s.Slider()), Height(s.context));
    });
}

// --- Colours ------------------------------------------------------------------------------------

TEST(CrItemColor, SwatchesAndColoursBothWays) {
    EXPECT_IN_CHILD({
        ColourScreen s;
        s.context->m_slotColour[2].colour = ConstStartColorGet(5);
        s.Open(1);
        // Each group starts on its slot's colour.
        for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot)
            EXPECT_EQ(GmCtlColorPickGetSelected(s.Colors(slot)),
                      CrItemColorSwatchOf(CrContextGetSlotColour(s.context, slot)));
        EXPECT_EQ(GmCtlColorPickGetSelected(s.Colors(2)), 5);
        for (uint32_t i = 0; i < START_COLOURS; ++i) {
            SCOPED_TRACE(testing::Message() << "swatch " << i);
            const uint32_t colour = ConstStartColorGet(i);
            EXPECT_EQ(CrItemColorSwatchOf(colour), (int32_t)i);
            FrameSendMsg(s.Group(2), CR_ITEM_GROUP_MSG_COLOUR, (void*)(uintptr_t)colour, nullptr);
            EXPECT_EQ(GmCtlColorPickGetSelected(s.Colors(2)), (int32_t)i);
            s.Pick(3, i);
            EXPECT_EQ(CrContextGetSlotColour(s.context, 3), colour);
        }
        EXPECT_EQ(GmCtlColorPickGetCount(s.Colors(0)), START_COLOURS);
    });
}

// A colour the server gives that the list lacks (0, undyed, is the end of the list, not a
// swatch) selects nothing and is logged; the picker never gets an index past its swatches.
TEST(CrItemColor, AServerColourOutsideTheListSelectsNothing) {
    EXPECT_IN_CHILD({
        ColourScreen s;
        s.Open(1);
        FrameSendMsg(s.Group(1), CR_ITEM_GROUP_MSG_COLOUR, (void*)(uintptr_t)ConstStartColorGet(3), nullptr);
        CLogCapture log;
        for (uint32_t colour : {0u, 1u, 13u, 0x10000u}) {
            SCOPED_TRACE(testing::Message() << "colour " << colour);
            EXPECT_EQ(CrItemColorSwatchOf(colour), -1);
            FrameSendMsg(s.Group(1), CR_ITEM_GROUP_MSG_COLOUR, (void*)(uintptr_t)colour, nullptr);
            EXPECT_EQ(GmCtlColorPickGetSelected(s.Colors(1)), 3);
            EXPECT_TRUE(log.Contains("colour " + std::to_string(colour) + " of slot 1 is not a starting colour"));
        }
        // Through the context's own path: a slot colour of 0 refreshes the group without a swatch.
        s.context->m_slotColour[1].colour = 0;
        FrameBroadcastMsg(CR_MSG_SLOT_ITEM, (void*)1, nullptr);
        EXPECT_EQ(GmCtlColorPickGetSelected(s.Colors(1)), 3);
    });
}

TEST(CrItemColor, OneGroupLitByProfession) {
    struct Case {
        uint32_t profession;
        uint32_t lit;
    } cases[] = {{1, 0}, {6, 1}, {9, 0}, {10, 0}};
    for (const Case& k : cases) {
        for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot)
            EXPECT_FLOAT_EQ(CrItemColorOpacity(k.profession, slot), slot == k.lit ? 1.0f : 0.1f);
    }
    EXPECT_IN_CHILD({
        ColourScreen s;
        s.Open(6);
        s.Settle(2);
        for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot)
            EXPECT_FLOAT_EQ(FrameGetOpacity(s.Group(slot)), slot == 1 ? 1.0f : 0.1f) << "slot " << slot;
        // The pointer on a group's child lights that group; on a label, nothing changes (the
        // frame system tells its subscribers, the page among them).
        FrameMouseFocusMsg onIcon = {FrameGetChild(s.Group(3), CR_ITEM_GROUP_CHILD_ICON), 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(s.page), FRAME_MSG_MOUSE_FOCUS_CHANGED, &onIcon, nullptr);
        s.Settle(30);
        FrameMouseFocusMsg onLabel = {FrameGetChild(s.page, CR_ITEM_COLOR_CHILD_LABEL), 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(s.page), FRAME_MSG_MOUSE_FOCUS_CHANGED, &onLabel, nullptr);
        s.Settle(30);
        for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot)
            EXPECT_FLOAT_EQ(FrameGetOpacity(s.Group(slot)), slot == 3 ? 1.0f : 0.1f) << "slot " << slot;
    });
}

// A colour picked for the head item ticks "ShowHead" and asks for the head item; a colour of
// another slot leaves the flag; the box itself sets and clears it.
TEST(CrItemColor, TheHeadCheckBox) {
    EXPECT_IN_CHILD({
        ColourScreen s;
        s.Open(1);
        ASSERT_TRUE(s.ShowHead());
        EXPECT_EQ(FrameGetChild(s.Group(1), CR_ITEM_GROUP_CHILD_SHOW_HEAD), 0u);
        CrContextClearFlags(s.context, CR_FLAG_SHOW_HEADGEAR);
        s.Pick(1, 2);
        EXPECT_EQ(CrContextTestFlags(s.context, CR_FLAG_SHOW_HEADGEAR), 0u);
        EXPECT_FALSE(s.HeadChecked());
        s.Pick(0, 2);
        EXPECT_NE(CrContextTestFlags(s.context, CR_FLAG_SHOW_HEADGEAR), 0u);
        EXPECT_TRUE(s.HeadChecked());
        EXPECT_EQ(CrContextGetSlotColour(s.context, 0), ConstStartColorGet(2));
        FrameNotifyParent(s.ShowHead(), CTL_BTN_NOTIFY_UNCHECKED, nullptr, nullptr);
        EXPECT_EQ(CrContextTestFlags(s.context, CR_FLAG_SHOW_HEADGEAR), 0u);
        FrameNotifyParent(s.ShowHead(), CTL_BTN_NOTIFY_CHECKED, nullptr, nullptr);
        EXPECT_NE(CrContextTestFlags(s.context, CR_FLAG_SHOW_HEADGEAR), 0u);
    });
}

// The head items of professions 6 and 9 take no colour: their group hides its swatches; when
// the map connection ends every icon is cleared and the swatches show again.
TEST(CrItemColor, HeadItemsWithoutColourAndTheEndOfTheConnection) {
    EXPECT_IN_CHILD({
        ColourScreen s;
        s.Equip(4, 104, 164437);
        s.Equip(2, 102, 164437);
        g_fakeCreate.professions[104] = 9;
        s.Open(9);
        EXPECT_EQ(GmCtlItemImageGetItem(FrameGetChild(s.Group(0), CR_ITEM_GROUP_CHILD_ICON)), 104u);
        EXPECT_FALSE(FrameIsShown(s.Colors(0)));
        EXPECT_TRUE(FrameIsShown(s.Colors(1)));
        const uint32_t reason = 0;
        FrameBroadcastMsg(UI_MSG_DISCONNECTED, (void*)&reason, nullptr);
        for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot) {
            EXPECT_EQ(GmCtlItemImageGetItem(FrameGetChild(s.Group(slot), CR_ITEM_GROUP_CHILD_ICON)), 0u);
            EXPECT_TRUE(FrameIsShown(s.Colors(slot)));
        }
    });
}

// --- The page's picture ------------------------------------------------------------------------

// The golden image and how it was made: goldens/README.md.
TEST(CrBodyPageGolden, HeightSliderAndColourGroups) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CrBodyScreen s;
            for (uint32_t a = 0; a < 7; ++a) s.Equip(a, 100 + a, 164437);
            CrContextSetState(s.context, CREATE_STATE_BODY);
            s.context->m_profession = 1;
            s.span[0] = -0.6f;
            s.span[1] = 0.4f;
            const uint32_t colours = s.Page(5, CrItemColorProc, u"ItemColor");
            FrameGolden::FillScreen(colours);
            s.Page(1, CrBodyScaleProc, u"BodyScale");
            s.Settle(90);
            image = Golden::ReadBack(s.h.Device(), CrBodyScreen::W, CrBodyScreen::H);
        }
        Golden::ExpectMatches(image, CrBodyScreen::W, CrBodyScreen::H, std::string(TV_GOLDEN_DIR) + "/BodyPage.png",
                              {3, 1, 64});
    });
}
