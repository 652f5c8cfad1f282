#include "Engine/Controls/CtlText.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Text/Text.h"
#include "Engine/Frame/FrameContentKit.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTextDecode.h"

using namespace FrameKit;

namespace {

constexpr int PARENT = 0;  // the parent's recording class
constexpr int ON_TOP = 1;  // a recording class pushed on the text, to count its builds

constexpr char16_t V(uint32_t digit) { return (char16_t)(WORD_VALUE_BASE + digit); }
const char16_t CODED_5[] = {V(5), TERM_FINAL};  // shown by the fake text service as "5{}"
const char16_t CODED_7[] = {V(7), TERM_FINAL};

std::string Text(uint32_t frameId) {
    Array<char16_t> text;
    CtlTextGetText(frameId, &text);
    return CallLogUtf8(text.Ptr());
}

// The static text as a child of a recording parent, given a rect directly (no layout pass
// runs here); the parent logs the resolution notifications' tags.
struct TextFixture {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    std::string tags;

    uint32_t Make(uint32_t style, const char16_t* coded) {
        PlaceRoot();
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == CTL_TEXT_NOTIFY_RESOLVED) tags += std::to_string((uintptr_t)n->p1) + " ";
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        Place(parent, {0, 0, 400, 300});
        uint32_t f = FrameCreate(parent, style, 0, CtlTextProc, (void*)coded, nullptr);
        Place(f, {10, 10, 210, 60});
        return f;
    }
};

// The models of the text layer; none while the frame has not allocated that layer.
uint32_t TextModels(uint32_t frameId) {
    if (IFrame::FrameContentLayerCount(IFrame::FrameFromId(frameId)) <= FRAME_LAYER_TEXT) return 0;
    return Layer(frameId, FRAME_LAYER_TEXT).Count();
}

// Content builds of the text, through the recording class pushed on it.
size_t Builds(CFrameHarness& frames, uint32_t frameId) {
    std::string log = frames.Take(), line = "B " + std::to_string(frameId) + " FRAME_MSG_CONTENT_BUILD\n";
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

}  // namespace

// A coded text shows nothing until its resolution arrives; then the display text is drawn
// in layer 6, one model a line, and the parent hears of it with the tag.
TEST(CtlText, ACodedTextShowsOnceResolved) {
    TextFixture t;
    uint32_t f = t.Make(0, CODED_5);
    EXPECT_EQ(FakeTextPendingCount(), 1u);
    EXPECT_EQ(Text(f), "");
    Array<char16_t> coded;
    CtlTextGetCodedText(f, &coded);
    EXPECT_EQ(std::u16string(coded.Ptr()), std::u16string(CODED_5));
    Draw(0.016f);
    EXPECT_EQ(TextModels(f), 0u);

    FakeTextDeliverAll();
    EXPECT_EQ(Text(f), "5{}");
    EXPECT_EQ(t.tags, "0 ");
    Draw(0.016f);
    EXPECT_EQ(TextModels(f), 1u);

    // A new coded text waits for its own resolution.
    CtlTextSetCodedText(f, CODED_7);
    EXPECT_EQ(Text(f), "");
    FakeTextDeliverAll();
    EXPECT_EQ(Text(f), "7{}");
    CtlTextGetCodedText(f, &coded);
    EXPECT_EQ(std::u16string(coded.Ptr()), std::u16string(CODED_7)) << "the display text follows the coded one";
}

// A literal text needs no resolution and keeps showing when the interface scale changes,
// while a coded text is resolved again with the broadcast's flag as its tag.
TEST(CtlText, LiteralTextsShowAtOnceAndStayThroughAScaleChange) {
    TextFixture t;
    uint32_t literal = t.Make(0, nullptr);
    uint32_t coded = FrameCreate(t.parent, 0, 1, CtlTextProc, (void*)CODED_5, nullptr);
    CtlTextSetText(literal, u"Hello");
    EXPECT_EQ(Text(literal), "Hello");
    FakeTextDeliverAll();
    t.tags.clear();

    FrameSetUiScale(0, 0x3);  // the family kept, the broadcast's flag 1
    EXPECT_EQ(FakeTextPendingCount(), 1u) << "only the coded text asks again";
    EXPECT_EQ(Text(coded), "") << "dropped until it arrives";
    FakeTextDeliverAll();
    EXPECT_EQ(Text(coded), "5{}");
    EXPECT_EQ(Text(literal), "Hello");
    EXPECT_EQ(t.tags, "1 ");

    // A resolution that arrives after a literal text replaced its coded text is stale.
    CtlTextSetCodedText(literal, CODED_7);
    CtlTextSetText(literal, u"Bye");
    FakeTextDeliverAll();
    EXPECT_EQ(Text(literal), "Bye");
    // A null coded text clears what showed (the checked sender refuses it).
    CtlSendMsg91(literal, nullptr);
    EXPECT_EQ(Text(literal), "");
    EXPECT_DEATH(CtlTextSetCodedText(literal, nullptr), "codedText");
    EXPECT_DEATH(CtlTextSetText(literal, nullptr), "text");
}

// Without display text a control measures nothing, or one line of its font with the
// single-line style; with text it measures what the text part lays out.
TEST(CtlText, MeasuresItsDisplayText) {
    TextFixture t;
    uint32_t f = t.Make(0, nullptr);
    uint32_t line = FrameCreate(t.parent, CTLTEXT_STYLE_SINGLE_LINE, 1, CtlTextProc, nullptr, nullptr);
    MathVec2 max = {1000.0f, 1000.0f}, size;
    FrameGetDesiredSize(&size, f, &max);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 0.0f);
    FrameGetDesiredSize(&size, line, &max);
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, FrameGetFontHeight(line));

    struct Case {
        uint32_t style;
        uint32_t layoutFlags;
    } const cases[] = {{0, 0},
                       {CTLTEXT_STYLE_SINGLE_LINE | CTLTEXT_STYLE_CENTER, FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_CENTER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        uint32_t g = FrameCreate(t.parent, c.style, 2, CtlTextProc, nullptr, nullptr);
        CtlTextSetText(g, u"two words\nand a line");
        MathVec2 narrow = {60.0f, 1000.0f}, want;
        FrameGetDesiredSize(&size, g, &narrow);
        MathRect rect = {0.0f, 0.0f, 60.0f, 1000.0f};
        FrameMeasureText(&want, g, u"two words\nand a line", -1, &rect, c.layoutFlags, FRAME_TEXT_STYLE_DEFAULT, 0,
                         nullptr);
        EXPECT_GT(want.y, 0.0f);
        EXPECT_EQ(size.x, want.x);
        EXPECT_EQ(size.y, want.y);
    }
}

// Colour and flags redraw only when they change; the model variant recolours its kept
// glyph models without a redraw.
TEST(CtlText, ColourChangesRedrawOnlyWhenTheyChange) {
    TextFixture t;
    uint32_t f = t.Make(CTLTEXT_STYLE_MODEL, nullptr);
    FramePushClass(f, CFrameHarness::Proc(ON_TOP), 0);
    CtlTextSetText(f, u"Hi");
    t.h.Frames().LogOnly({FRAME_MSG_CONTENT_BUILD});
    Draw(0.016f);
    EXPECT_EQ(Builds(t.h.Frames(), f), 1u);

    uint32_t red = 0xFFFF0000, color = 0;
    CtlSendMsg89(f, (uintptr_t)&red);
    FrameSendMsg(f, 86, nullptr, &color);
    EXPECT_EQ(color, red);
    Draw(0.016f);
    EXPECT_EQ(Builds(t.h.Frames(), f), 1u);
    CtlSendMsg89(f, (uintptr_t)&red);
    CtlSendMsg90(f, 0);
    Draw(0.016f);
    EXPECT_EQ(Builds(t.h.Frames(), f), 0u) << "the same colour and flags again";

    ASSERT_EQ(TextModels(f), 1u);
    HGrModel glyphs = Layer(f, FRAME_LAYER_TEXT)[0];
    EXPECT_EQ(Submodel(glyphs)->color & 0xFFFFFF, 0xFFFFFFu) << "the model colour starts white";
    uint32_t green = 0xFF00FF00;
    FrameSendMsg(f, CTL_TEXT_MSG_SET_MODEL_COLOR, &green, nullptr);
    EXPECT_EQ(Submodel(glyphs)->color & 0xFFFFFF, 0x00FF00u);
    Draw(0.016f);
    EXPECT_EQ(Builds(t.h.Frames(), f), 0u);
    // A rebuild of another layer keeps the glyph models, and they still take the colour.
    FrameInvalidateFlags(f, 0x20);
    Draw(0.016f);
    EXPECT_EQ(Builds(t.h.Frames(), f), 1u);
    ASSERT_EQ(Layer(f, FRAME_LAYER_TEXT)[0], glyphs);
    uint32_t blue = 0xFF0000FF;
    FrameSendMsg(f, CTL_TEXT_MSG_SET_MODEL_COLOR, &blue, nullptr);
    EXPECT_EQ(Submodel(glyphs)->color & 0xFFFFFF, 0x0000FFu);

    uint32_t plain = FrameCreate(t.parent, 0, 1, CtlTextProc, nullptr, nullptr);
    EXPECT_DEATH(FrameSendMsg(plain, CTL_TEXT_MSG_SET_MODEL_COLOR, &green, nullptr),
                 "FrameTestStyles\\(hdr.frameId, CTLTEXT_STYLE_MODEL\\)");
}
