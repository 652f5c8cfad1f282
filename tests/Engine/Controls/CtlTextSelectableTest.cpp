#include "Engine/Controls/CtlTextSelectable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTextDecode.h"

using namespace FrameKit;

namespace {

constexpr int PARENT = 0;
constexpr int ON_TOP = 1;  // a recording class pushed on a row, to see its draw requests

constexpr char16_t V(uint32_t digit) { return (char16_t)(WORD_VALUE_BASE + digit); }
const char16_t CODED_5[] = {V(5), TERM_FINAL};  // shown by the fake text service as "5{}"

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

std::string Text(uint32_t frameId) {
    Array<char16_t> text(16);
    CtlTextSelectableGetText(frameId, &text);
    return CallLogUtf8(text.Ptr());
}

// Rows under a parent that logs their notifications and, like a selectable list, selects a
// row that asks to be selected (deselecting the one selected before).
struct Rows {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    uint32_t selected = 0;
    std::string heard;

    Rows() {
        PlaceRoot();
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId < FRAME_NOTIFY_EX) return;
            heard += std::to_string(n->notifyId) + " ";
            if (n->notifyId != CTL_TEXT_SEL_NOTIFY_SELECT) return;
            if (selected) CtlSendMsg85(selected);
            CtlSendMsg86(selected = n->frameId, 0);
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        Place(parent, {0, 0, 400, 300});
    }
    uint32_t Row(uint32_t style = 0, const char16_t* coded = nullptr) {
        uint32_t f = FrameCreate(parent, style, 0, CtlTextSelectableProc, (void*)coded, nullptr);
        Place(f, {10, 10, 210, 30});
        return f;
    }
    std::string Take() {
        std::string s = heard;
        heard.clear();
        return s;
    }
};

void Mouse(uint32_t frameId, uint32_t msgId, uint32_t button, uint32_t over) {
    FrameMouseMsg msg = {};
    msg.button = button;
    msg.over = over;
    Send(frameId, msgId, &msg);
}

uint32_t Models(uint32_t frameId, uint32_t layer) {
    if (IFrame::FrameContentLayerCount(IFrame::FrameFromId(frameId)) <= layer) return 0;
    return Layer(frameId, layer).Count();
}

}  // namespace

// Natural order: digit runs compare by decimal value, and only when what follows them is
// equal up to the next pair of runs or the end.
TEST(CtlTextSelectable, ComparesDigitRunsAsDecimalNumbers) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expect;
    } cases[] = {
        {u"item9", u"item10", -1},
        {u"b2", u"b10", -1},
        {u"x10", u"x9", 1},
        {u"x10y", u"x9z", -1},  // the text after the numbers decides
        {u"a01", u"a1", 0},
        {u"a010", u"a9", 1},    // decimal: ten, not octal eight
        {u"a08", u"a7", 1},     // 8 is not an octal digit either
        {u"v0x10", u"v9x10", -1},  // no hexadecimal reading: 0 < 9
        {u"a1b2", u"a2b1", -1}, // the first pair decides at the second
        {u"a", u"b", -1},
        {u"ab", u"a", 1},
        {u"", u"", 0},
        {u"99999999999999999999", u"100000000000000000000", -1},  // beyond 64 bits
        {u"n4294967296", u"n1", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CtlTextCompareNumeric(c.a, c.b), c.expect) << CallLogUtf8(c.a) << " vs " << CallLogUtf8(c.b);
        EXPECT_EQ(CtlTextCompareNumeric(c.b, c.a), -c.expect) << CallLogUtf8(c.b) << " vs " << CallLogUtf8(c.a);
    }
    EXPECT_DEATH(CtlTextCompareNumeric(nullptr, u""), "str1");
    EXPECT_DEATH(CtlTextCompareNumeric(u"", nullptr), "str2");

    // Rows sort by their display texts: 1 when A follows B.
    Rows r;
    uint32_t a = r.Row(), b = r.Row();
    CtlTextSelectableSetText(a, u"row 10");
    CtlTextSelectableSetText(b, u"row 9");
    EXPECT_EQ(CtlTextSelectableCompare(a, b), 1u);
    EXPECT_EQ(CtlTextSelectableCompare(b, a), 0u);
    EXPECT_EQ(CtlTextSelectableCompare(a, a), 0u);
}

// A press on an unselected row asks to be selected and then activates it; on a selected
// row it only activates; with the release style the activation comes on a release over the
// row. A row that is not selectable ignores the pointer.
TEST(CtlTextSelectable, PressesAskTheParentToSelect) {
    Rows r;
    uint32_t row = r.Row(), other = r.Row(), late = r.Row(CTL_TEXT_SEL_STYLE_ACTIVATE_ON_RELEASE);
    Mouse(row, FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_LEFT, 1);
    EXPECT_EQ(r.Take(), "8 9 ");
    EXPECT_EQ(CtlTextSelectableIsSelected(row), 1u);
    Mouse(row, FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_LEFT, 1);
    EXPECT_EQ(r.Take(), "9 ");
    Mouse(row, FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_RIGHT, 1);
    EXPECT_EQ(r.Take(), "");

    Mouse(other, FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_LEFT, 1);
    EXPECT_EQ(r.Take(), "8 9 ");
    EXPECT_EQ(CtlTextSelectableIsSelected(row), 0u) << "the parent keeps one selection";

    Mouse(late, FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_LEFT, 1);
    EXPECT_EQ(r.Take(), "8 ");
    Mouse(late, FRAME_MSG_MOUSE_UP, FRAME_BUTTON_LEFT, 0);
    EXPECT_EQ(r.Take(), "") << "released elsewhere";
    Mouse(late, FRAME_MSG_MOUSE_UP, FRAME_BUTTON_LEFT, 1);
    EXPECT_EQ(r.Take(), "9 ");

    // Losing selectability or being disabled while selected reports 7; the parent decides.
    CtlSendMsg92(late, 0);
    EXPECT_EQ(r.Take(), "7 ");
    EXPECT_EQ(CtlTextSelectableIsSelected(late), 1u);
    Mouse(late, FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_LEFT, 1);
    EXPECT_EQ(r.Take(), "");
    EXPECT_DEATH(CtlSendMsg86(late, 0), "!m_selected");
    CtlSendMsg92(late, 1);
    FrameEnable(late, false);
    EXPECT_EQ(r.Take(), "7 ");

    // Hovering asks for selection with the hover style.
    uint32_t hover = r.Row(CTL_TEXT_SEL_STYLE_SELECT_ON_HOVER);
    Mouse(hover, FRAME_MSG_MOUSE_MOVE, FRAME_BUTTON_NONE, 1);
    Mouse(hover, FRAME_MSG_MOUSE_MOVE, FRAME_BUTTON_NONE, 1);
    EXPECT_EQ(r.Take(), "8 ");
    EXPECT_DEATH(CtlSendMsg85(row), "m_selected");
    uint32_t fixed = r.Row();
    CtlSendMsg92(fixed, 0);
    EXPECT_DEATH(CtlSendMsg86(fixed, 0), "m_selectable");
}

// Coded texts show once resolved (notification 10); the same text again is not resolved
// again; a cleared text ignores a late answer.
TEST(CtlTextSelectable, TextsResolveOnceAndClear) {
    Rows r;
    uint32_t row = r.Row(0, CODED_5);
    EXPECT_EQ(Text(row), "");
    EXPECT_EQ(FakeTextDeliverAll(), 1u);
    EXPECT_EQ(Text(row), "5{}");
    EXPECT_EQ(r.Take(), "10 ");
    CtlTextSelectableSetCodedText(row, CODED_5);
    EXPECT_EQ(FakeTextPendingCount(), 0u);
    EXPECT_EQ(Text(row), "5{}");

    CtlTextSelectableSetText(row, u"plain");
    EXPECT_EQ(Text(row), "plain");
    CtlTextSelectableSetCodedText(row, CODED_5);
    CtlTextSelectableSetCodedText(row, nullptr);
    FakeTextDeliverAll();
    EXPECT_EQ(Text(row), "") << "the answer for a cleared text is dropped";
    EXPECT_EQ(r.Take(), "");
}

// The number sits in its own column before the text: both drawn in layer 6, the text
// shifted by the column's width even without a number; measuring adds the column. The
// highlight in layer 0 follows selection; a disabled row draws grey text.
TEST(CtlTextSelectable, DrawsNumberColumnAndHighlight) {
    Rows r;
    uint32_t row = r.Row();
    FramePushClass(row, CFrameHarness::Proc(ON_TOP), 0);
    std::vector<std::pair<std::string, MathRect>> drawn;
    for (uint32_t msg : {CTL_TEXT_SEL_MSG_DRAW_TEXT, CTL_TEXT_SEL_MSG_DRAW_NUMBER}) {
        r.h.Frames().On(ON_TOP, msg, [&drawn](const FrameMsgHdr* hdr, void* p1, void* p2) {
            const FrameTextLayoutRecord* rec = (const FrameTextLayoutRecord*)p1;
            drawn.push_back({CallLogUtf8(rec->text), rec->rect});
            FrameDefProc(hdr, p1, p2);
        });
    }
    CtlTextSelectableSetText(row, u"name");
    CtlTextSelectableSetNumber(row, 12, 30.0f);
    Draw(0.016f);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].first, "12");
    EXPECT_EQ(drawn[0].second.x1, 30.0f);
    EXPECT_EQ(drawn[1].first, "name");
    EXPECT_EQ(drawn[1].second.x0, 30.0f);
    EXPECT_EQ(Models(row, FRAME_LAYER_TEXT), 2u);
    EXPECT_EQ(Models(row, 0), 0u) << "no highlight: neither selected nor hovered";

    MathVec2 size, max = {1000.0f, 1000.0f}, text;
    FrameGetDesiredSize(&size, row, &max);
    MathRect area = {0, 0, 1000, 1000};
    FrameMeasureText(&text, row, u"name", -1, &area, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    // The insets (1 left, 1 right, 2 top) come on top.
    EXPECT_EQ(size.x, text.x + 30.0f + 2.0f);
    EXPECT_EQ(size.y, std::max(text.y, FrameGetFontHeight(row)) + 2.0f);

    drawn.clear();
    CtlTextSelectableSetNumber(row, CTL_TEXT_SEL_NO_NUMBER, 30.0f);
    CtlSendMsg86(row, 0);
    Draw(0.016f);
    ASSERT_EQ(drawn.size(), 1u) << "no number column drawn";
    EXPECT_EQ(drawn[0].second.x0, 30.0f) << "the width still shifts the text";
    EXPECT_EQ(Models(row, 0), 1u) << "selected: highlighted";

    // No highlight when not selectable, selected or not.
    CtlSendMsg92(row, 0);
    Draw(0.016f);
    EXPECT_EQ(Models(row, 0), 0u);
}
