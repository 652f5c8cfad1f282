#include "Game/Ui/Controls/UiTip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "support/fakes/FakeTextDecode.h"

using namespace FrameKit;

// The game's fixed and factory tips on the recording device, coded texts through the fake
// text service.

namespace {

constexpr uint32_t CODE_REFRESH = 0x10000777;  // a notification a source listens to

// A coded text of one small id, as the text service writes it.
std::u16string Coded(uint32_t id) { return {(char16_t)(WORD_VALUE_BASE + id), TERM_FINAL}; }

std::u16string Shown(uint32_t tip) {
    Array<char16_t> text;
    CtlTextMlGetText(FrameGetChild(tip, 0), &text);
    return text.Count() ? std::u16string(text.Ptr()) : std::u16string();
}

std::u16string Long() {
    std::u16string words;
    for (int i = 0; i < 120; ++i) words += u"word ";
    return words;
}

// The width of the tip's text: its desired size less the panel's side insets (7 each).
float MeasuredWidth(uint32_t tip, float offer) {
    MathVec2 max = {offer, 1000}, size;
    FrameGetDesiredSize(&size, tip, &max);
    return size.x - 14.0f;
}

// A source over a list of coded texts: each fetch takes the next; it asks for a fetch on
// CODE_REFRESH while `refresh` is set.
struct Script {
    std::vector<uint32_t> textIds;
    bool refresh = true;
    bool subscribe = true;
    uint32_t fetches = 0, messages = 0, freed = 0;
};
Script s_script;

class CScriptSource : public UiTipSource {
public:
    ~CScriptSource() override { ++s_script.freed; }
    const char16_t* GetText() override {
        uint32_t i = std::min<uint32_t>(s_script.fetches++, (uint32_t)s_script.textIds.size() - 1);
        m_text = Coded(s_script.textIds[i]);
        return m_text.c_str();
    }
    uint32_t OnMessage(const FrameMsgHdr* hdr, void*, void*) override {
        ++s_script.messages;
        return hdr->msgId == CODE_REFRESH && s_script.refresh;
    }
    void GetMessages(Array<uint32_t>* codes) override {
        if (s_script.subscribe) codes->Add(CODE_REFRESH);
    }

private:
    std::u16string m_text;
};

UiTipSource* MakeScript(const UiTipFactoryParam* param) {
    EXPECT_EQ(param->context, 42u);
    return new CScriptSource;
}

}  // namespace

// The text wraps at the style's width; a narrower offer is used as it is.
TEST(UiTip, WidthCapsByStyle) {
    struct Case {
        uint32_t style;
        float offer, cap;
    } cases[] = {
        {0, 1000, 400},
        {UI_TIP_STYLE_NARROW, 1000, 200},
        {UI_TIP_STYLE_WIDE, 1000, 600},
        {0, 150, 150},
    };
    CFrameDriverHarness h;
    PlaceRoot();
    const std::u16string text = Long();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << std::dec << " offer " << c.offer);
        uint32_t tip = FrameCreate(0, c.style | UI_TIP_STYLE_PLAIN, 0, UiTipProc, (void*)text.c_str(), nullptr);
        EXPECT_TRUE(FrameHasClass(tip, UiCtlTipProc));
        const float width = MeasuredWidth(tip, c.offer);
        EXPECT_LE(width, c.cap);
        EXPECT_GT(width, c.cap * 0.75f);  // the long text fills the line
        FrameDestroy(tip);
    }
}

TEST(UiTip, FixedTipShowsItsCodedText) {
    CFrameDriverHarness h;
    PlaceRoot();
    std::u16string coded = Coded(1234);
    uint32_t tip = FrameCreate(0, 0, 0, UiTipProc, (void*)coded.c_str(), nullptr);
    FakeTextDeliverAll();
    EXPECT_EQ(Shown(tip), u"1234{}");
    FrameDestroy(tip);
}

// Outside text in a plain tip shows as its characters: no anchor or image is made of it.
TEST(UiTip, PlainTipNeverReadsMarkup) {
    CFrameDriverHarness h;
    PlaceRoot();
    const char16_t* name = u"<a=1>Bob</a><img=0>";
    uint32_t tip = FrameCreate(0, UI_TIP_STYLE_PLAIN, 0, UiTipProc, (void*)name, nullptr);
    FakeTextDeliverAll();
    EXPECT_EQ(Shown(tip), name);
    uint32_t text = FrameGetChild(tip, 0);
    EXPECT_EQ(FrameGetChild(text, 1), 0u);
    EXPECT_EQ(FrameGetChild(text, 0), 0u);
    FrameDestroy(tip);
}

// A quoted tip shows the display text of outside text as its characters: the anchor a name
// carries reaches the markup reader quoted.
TEST(UiTip, QuotedTipNeverReadsMarkupOfItsResolvedText) {
    CFrameDriverHarness h;
    PlaceRoot();
    // Text 1234 with the literal parameter, as the text service writes it.
    std::u16string coded = Coded(1234);
    coded.pop_back();
    coded += (char16_t)(WORD_VALUE_BASE + TEXT_PARAM_STR1);
    coded += u"<a=1>Bob</a>";
    coded += {TERM_INTERMEDIATE, TERM_FINAL};
    for (uint32_t style : {0u, UI_TIP_STYLE_QUOTED}) {
        SCOPED_TRACE(style);
        uint32_t tip = FrameCreate(0, style, 0, UiTipProc, (void*)coded.c_str(), nullptr);
        FakeTextDeliverAll();
        // The markup reader takes a quoted run as its characters.
        const std::u16string shown = Shown(tip);
        EXPECT_EQ(shown.rfind(u"<quote=", 0) == 0, style != 0) << std::string(shown.begin(), shown.end());
        EXPECT_NE(shown.find(u"<a=1>Bob</a>"), std::u16string::npos);
        FrameDestroy(tip);
    }
}

// A factory tip fetches again when its source says so; a source that answers 0 keeps its
// first text; a source with no codes still hears the tip's own messages; the source dies
// with the tip.
TEST(UiTip, FactoryTipRefreshesOnItsCodes) {
    struct Case {
        bool refresh, subscribe;
        const char16_t* after;
    } cases[] = {
        {true, true, u"2{}"},
        {false, true, u"1{}"},
        {true, false, u"1{}"},  // not subscribed: the broadcast never reaches it
    };
    CFrameDriverHarness h;
    PlaceRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refresh << c.subscribe);
        s_script = {};
        s_script.textIds = {1, 2, 3};
        s_script.refresh = c.refresh;
        s_script.subscribe = c.subscribe;
        UiTipFactoryParam param = {MakeScript, 42};
        uint32_t tip = FrameCreate(0, 0, 0, UiTipFactoryProc, &param, nullptr);
        FakeTextDeliverAll();
        EXPECT_EQ(Shown(tip), u"1{}");
        FrameBroadcastMsg(CODE_REFRESH, nullptr, nullptr);
        FakeTextDeliverAll();
        EXPECT_EQ(Shown(tip), c.after);
        const uint32_t heard = s_script.messages;
        FrameSendMsg(tip, FRAME_MSG_EX + 40, nullptr, nullptr);
        EXPECT_GT(s_script.messages, heard);
        FrameDestroy(tip);
        EXPECT_EQ(s_script.freed, 1u);
    }
}

// Through the frame system's tip mechanism, as windows use it: the parameter is copied.
TEST(UiTip, ShownByTheFrameSystem) {
    CFrameDriverHarness h;
    PlaceRoot();
    s_script = {};
    s_script.textIds = {5};
    uint32_t owner = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    {
        UiTipFactoryParam param = {MakeScript, 42};
        FrameSetTip(owner, 0, UiTipFactoryProc, &param, sizeof(param));
    }
    EXPECT_TRUE(FrameIsTipActive(owner));
    FrameDestroy(owner);
    EXPECT_EQ(s_script.freed, 0u);  // never shown: no source was made
}

namespace {

void CreateWithoutFactory() {
    CFrameDriverHarness h;
    UiTipFactoryParam param = {};
    FrameCreate(0, 0, 0, UiTipFactoryProc, &param, nullptr);
}

void CreateWithoutText() {
    CFrameDriverHarness h;
    FrameCreate(0, 0, 0, UiTipProc, nullptr, nullptr);
}

}  // namespace

TEST(UiTipDeathTest, MisuseIsFatal) {
    EXPECT_DEATH(CreateWithoutFactory(), "createParam.factory");
    EXPECT_DEATH(CreateWithoutText(), "msg.createParam");
}
