#include "Game/Ui/Controls/UiCtlEdit.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTextDecode.h"
#include "support/CtlEditKit.h"

namespace {

constexpr uint32_t CTRL = EVENT_MOD_CTRL;
constexpr uint32_t KEY_C = OS_INPUT_KEY_A + 2, KEY_X = OS_INPUT_KEY_A + 23;
constexpr int32_t NONE = UI_CTL_EDIT_NO_INDICATOR;

struct IndicatorCase {
    const char* name;
    uint32_t language;
    uint32_t status;
    int32_t image;
};
constexpr IndicatorCase INDICATOR_CASES[] = {
    {"no input method", IME_LANG_NONE, 1, NONE},
    {"on, language not reported yet", IME_LANG_ENABLED, 1, NONE},
    {"closed", IME_LANG_KOREAN, 0, 0},
    {"Korean", IME_LANG_KOREAN, 1, 1},
    {"Chinese traditional", IME_LANG_CHT, 1, 2},
    {"Chinese simplified", IME_LANG_CHS, 1, 3},
    {"Japanese", IME_LANG_JAPANESE, 0xFFFF, 4},
    {"traditional mode 1", IME_LANG_CHT, 1u << 16, 5},
    {"simplified mode 3", IME_LANG_CHS, 3u << 16 | 1, 18},
    {"the last image", IME_LANG_CHS, 8u << 16, 23},
    {"a mode past the images", IME_LANG_CHT, 20u << 16, NONE},
    {"a mode for Korean", IME_LANG_KOREAN, 1u << 16, NONE},
};

// The words of an auto-complete field are coded texts: text 7 with the word as parameter.
std::u16string Coded(const char16_t* word) {
    std::u16string coded = {(char16_t)(WORD_VALUE_BASE + 7), (char16_t)(WORD_VALUE_BASE + TEXT_PARAM_STR1)};
    coded += word;
    coded += TERM_INTERMEDIATE;
    return coded;
}

// A game auto-complete field under a recording parent that fills the screen, laid out and
// focused, with the words given.
struct AutoField {
    CFrameDriverHarness h;
    uint32_t edit = 0;

    explicit AutoField(std::initializer_list<const char16_t*> words, float y = 300.0f) {
        FrameKit::PlaceRoot();
        uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        MathVec2 origin = {0, 0}, screen = FrameKit::Screen(), at = {50, y}, size = {200, 24};
        FrameSetRect(parent, &origin, &screen);
        edit = FrameCreate(parent, 0, 0, UiCtlEditAutoProc, nullptr, nullptr);
        FrameSetRect(edit, &at, &size);
        Array<char16_t> block(64);
        for (const char16_t* w : words) {
            std::u16string coded = Coded(w);
            block.AddN(coded.c_str(), (uint32_t)coded.size() + 1);
        }
        CtlSendMsg97(edit, (uintptr_t)&block);
        h.Run(16);
        FrameSetKeyFocus(edit);
    }
    void Key(uint32_t key) {
        h.Post(EVENT_KEY_DOWN, {key, 0, 0});
        h.Post(EVENT_KEY_UP, {key, 0, 0});
    }
    std::u16string Field() const {
        char16_t text[64];
        CtlEditGetText(edit, 64, text);
        return text;
    }
    uint32_t List() const { return FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATE_LIST); }
    // The display text of the list's row with that code.
    std::u16string Row(uint32_t code) const {
        Array<char16_t> text(16);
        CtlTextSelectableGetText(FrameGetChild(CtlViewGetPage(List()), code), &text);
        return text.Ptr();
    }
};

}  // namespace

TEST(UiCtlEdit, IndicatorImageByLanguageAndStatus) {
    for (const IndicatorCase& c : INDICATOR_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UiCtlEditIndicatorImage(c.language, c.status), c.image);
    }
}

// The game's field sets its list up with the game's rows and panel, one unit in from each
// side, and the list's keys walk those rows.
TEST(UiCtlEdit, AutoCompleteListIsTheGamesAndItsKeysWalkIt) {
    AutoField f({u"Alpha", u"Beta"});
    AutoCompleteListSetup setup = {};
    FrameSendMsg(f.edit, CTL_EDIT_MSG_GET_LIST_SETUP, nullptr, &setup);
    EXPECT_EQ(setup.itemProc, UiCtlSelectTextProc);
    EXPECT_EQ(setup.listProc, UiCtlAutoListProc);
    EXPECT_EQ(setup.offsetX, 1.0f);
    EXPECT_EQ(setup.widthAdjust, -1.0f);
    EXPECT_EQ(setup.gapBelow, 0.0f);
    EXPECT_EQ(setup.offsetY, 0.0f);
    EXPECT_EQ(setup.maxHeight, 100.0f);

    FrameCharMsg typed = {u'7', 0, 0};  // every word's display text starts so
    IFrame::FrameSendRecord(IFrame::FrameFromId(f.edit), FRAME_MSG_CHAR, &typed, nullptr);
    FakeTextDeliverAll();
    f.h.Run(16);
    ASSERT_NE(f.List(), 0u);
    const std::u16string first = f.Row(0), second = f.Row(1);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second);
    struct Step {
        uint32_t key;
        std::u16string field;
    } steps[] = {
        {OS_INPUT_KEY_DOWN, first}, {OS_INPUT_KEY_DOWN, second},
        {OS_INPUT_KEY_DOWN, u"7"},  // past the end the typed text comes back
        {OS_INPUT_KEY_UP, second},  {OS_INPUT_KEY_UP, first},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(CallLogUtf8(s.field.c_str()));
        f.Key(s.key);
        EXPECT_EQ(f.Field(), s.field);
    }
}

// A list that had to open above its field is drawn upside down: its art and its top and
// bottom insets change places.
TEST(UiCtlEdit, AutoCompleteListOpenedUpwardsIsFlipped) {
    struct Case {
        const char* name;
        float fieldY;
        MathRect insets;  // {left, bottom, right, top}
    } cases[] = {{"room below", 300.0f, {4, 2, 4, 4}}, {"no room below", 20.0f, {4, 4, 4, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoField f({u"Alpha", u"Beta"}, c.fieldY);
        FrameCharMsg typed = {u'7', 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(f.edit), FRAME_MSG_CHAR, &typed, nullptr);
        FakeTextDeliverAll();
        f.h.Run(16);
        ASSERT_NE(f.List(), 0u);
        MathRect insets;
        FrameGetInsets(&insets, f.List());
        EXPECT_EQ(insets.x0, c.insets.x0);
        EXPECT_EQ(insets.y0, c.insets.y0);
        EXPECT_EQ(insets.x1, c.insets.x1);
        EXPECT_EQ(insets.y1, c.insets.y1);
    }
}

// The input method's candidate window of a game field is the game's: its rows and page
// buttons are the game's classes, with the game's insets.
TEST(UiCtlEdit, CandidateWindowHasTheGamesRows) {
    EditKit::Edit e(CTL_EDIT_STYLE_ENABLE_IME, true, UiCtlEditProc);
    FrameImeStateMsg state = {1, IME_LANG_CHT};
    IFrame::FrameSendRecord(IFrame::FrameFromId(e.edit), FRAME_MSG_IME_STATE, &state, nullptr);
    std::u16string strings = u"c0";
    strings.push_back(0);
    FrameImeCandMsg candidates = {{0, 1, 1, 0, 0, 9, 1, (uint32_t)strings.size() * 2}, strings.data()};
    IFrame::FrameSendRecord(IFrame::FrameFromId(e.edit), FRAME_MSG_IME_CAND_OPEN, &candidates, nullptr);
    const uint32_t window = FrameGetChild(e.edit, CTL_EDIT_CHILD_CANDIDATES);
    ASSERT_NE(window, 0u);
    MathRect insets;
    FrameGetInsets(&insets, FrameGetChild(window, CHILD_CANDIDATE_FIRST));
    EXPECT_EQ(insets.x0, 1.0f);  // {left, bottom, right, top} of the game's rows
    EXPECT_EQ(insets.y0, 2.0f);
    EXPECT_EQ(insets.x1, 1.0f);
    EXPECT_EQ(insets.y1, 0.0f);
    for (uint32_t button : {CTL_IME_CAND_CHILD_NEXT, CTL_IME_CAND_CHILD_PREV}) {
        float flat[4];
        UiCtlBtnGetInsets(UI_CTL_BTN_FLAT, false, flat);
        FrameGetInsets(&insets, FrameGetChild(window, button));
        EXPECT_EQ(insets.x0, flat[0]);
        EXPECT_EQ(insets.y1, flat[3]);
    }
}

// The game's password field keeps the engine's rules: no copy, no cut, a masked drawing.
TEST(UiCtlEdit, PasswordFieldRefusesCopy) {
    EditKit::ClipboardSet(u"before");
    EditKit::Edit e(CTL_EDIT_STYLE_PASSWORD, true, UiCtlEditProc);
    e.Type(u"s3cret");
    e.Key(OS_INPUT_KEY_A, CTRL);
    e.Key(KEY_C, CTRL);
    e.Key(KEY_X, CTRL);
    EXPECT_EQ(EditKit::ClipboardWrites(), 0u);
    EXPECT_EQ(EditKit::ClipboardGet(), u"before");
    EXPECT_EQ(e.Text(), "s3cret");
    EXPECT_EQ(EditKit::SecretEntriesOpen(), 1) << "focused: typed input is secret";
}

// A plain field draws and copies what was typed or set as it stands: no markup is read.
TEST(UiCtlEdit, PlainFieldShowsAndCopiesItsTextAsItStands) {
    EditKit::ClipboardSet(u"before");
    EditKit::Edit e(0, true, UiCtlEditProc);
    std::u16string drawn;
    e.h.Frames().On(EditKit::ON_TOP, CTL_EDIT_MSG_DRAW_TEXT, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
        const FrameTextLayoutRecord* r = (const FrameTextLayoutRecord*)p1;
        drawn.assign(r->text, r->charCount < 0 ? std::char_traits<char16_t>::length(r->text) : r->charCount);
        FrameDefProc(hdr, p1, p2);
    });
    FramePushClass(e.edit, CFrameHarness::Proc(EditKit::ON_TOP), 0);
    e.Type(u"<b>name</b>");
    FrameKit::Draw(0.016f);
    EXPECT_EQ(drawn, u"<b>name</b>");
    e.Key(OS_INPUT_KEY_A, CTRL);
    e.Key(KEY_C, CTRL);
    EXPECT_EQ(EditKit::ClipboardGet(), u"<b>name</b>");
    CtlEditSetText(e.edit, u"[server]\\text");  // as a server sent it
    FrameKit::Draw(0.016f);
    EXPECT_EQ(drawn, u"[server]\\text");
}
