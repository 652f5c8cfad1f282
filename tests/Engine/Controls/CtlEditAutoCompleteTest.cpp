#include "Engine/Controls/CtlEditAutoComplete.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlEditInternal.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTextDecode.h"

using namespace FrameKit;

namespace {

constexpr int PARENT_PROC = 0;
constexpr int SETUP_PROC = 1;  // pushed on the edit: answers the list setup

// The words are coded texts: text 7 with the word as its literal parameter, which the UI
// tests' text service shows as 7{"word"}; Shown drops that wrapping again. Rows of
// PlainRowProc (a subclass of the selectable text, as a game's own rows would be) hand out
// the word alone, so the player types words as they are.
const std::u16string PREFIX = u"7{\"";

std::u16string Coded(const char16_t* word) {
    std::u16string coded = {(char16_t)(WORD_VALUE_BASE + 7), (char16_t)(WORD_VALUE_BASE + TEXT_PARAM_STR1)};
    coded += word;
    coded += TERM_INTERMEDIATE;
    return coded;
}

std::u16string Unwrap(std::u16string text) {
    if (text.compare(0, PREFIX.size(), PREFIX) == 0) text.erase(0, PREFIX.size());
    for (size_t at; (at = text.find(u"\"}")) != std::u16string::npos;) text.erase(at, 2);
    return text;
}

std::string Shown(const std::u16string& text) { return CallLogUtf8(Unwrap(text).c_str()); }

void PlainRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlTextSelectableProc;
        return;
    }
    FrameDefProc(hdr, p1, p2);
    if (hdr->msgId != CTL_TEXT_SEL_MSG_GET_TEXT) return;
    Array<char16_t>* text = (Array<char16_t>*)p2;
    std::u16string plain = Unwrap(text->Ptr());
    text->Copy(plain.c_str(), (uint32_t)plain.size() + 1);
}

std::string Shown(const Array<char16_t>& text) { return Shown(std::u16string(text.Ptr())); }

// An auto-complete edit under a recording parent, laid out by the frame system.
struct AutoEdit {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    uint32_t edit = 0;
    uint32_t changes = 0;  // CTL_EDIT_NOTIFY_CHANGED heard by the parent

    // plainRows: the rows are PlainRowProc's, through a class pushed on the edit.
    explicit AutoEdit(uint32_t style, bool plainRows = true, float y = 300.0f) {
        PlaceRoot();
        h.Frames().On(PARENT_PROC, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            if (((const FrameNotifyMsg*)p1)->notifyId == CTL_EDIT_NOTIFY_CHANGED) ++changes;
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT_PROC), nullptr, nullptr);
        MathVec2 origin = {0, 0}, screen = Screen(), at = {50, y}, size = {200, 24};
        FrameSetRect(parent, &origin, &screen);
        edit = FrameCreate(parent, style, 0, CtlEditAutoCompleteProc, nullptr, nullptr);
        FrameSetRect(edit, &at, &size);
        if (plainRows) {
            h.Frames().On(SETUP_PROC, CTL_EDIT_MSG_GET_LIST_SETUP, [](const FrameMsgHdr* hdr, void* p1, void* p2) {
                ((AutoCompleteListSetup*)p2)->itemProc = PlainRowProc;
                FrameDefProc(hdr, p1, p2);
            });
        }
        FramePushClass(edit, CFrameHarness::Proc(SETUP_PROC), 0);
        Layout();
    }
    void Layout() { h.Run(16); }
    void Words(std::initializer_list<const char16_t*> words) {
        Array<char16_t> block(64);
        for (const char16_t* w : words) {
            std::u16string coded = Coded(w);
            block.AddN(coded.c_str(), (uint32_t)coded.size() + 1);
        }
        CtlSendMsg97(edit, (uintptr_t)&block);
    }
    // The texts arrive, and the frame system lays the list out.
    void Resolve() {
        FakeTextDeliverAll();
        Layout();
    }
    void Type(const std::u16string& text) {
        for (char16_t c : text) {
            FrameCharMsg msg = {c, 0, 0};
            IFrame::FrameSendRecord(IFrame::FrameFromId(edit), FRAME_MSG_CHAR, &msg, nullptr);
        }
    }
    void Key(uint32_t key) {
        h.Post(EVENT_KEY_DOWN, {key, 0, 0});
        h.Post(EVENT_KEY_UP, {key, 0, 0});
    }
    uint32_t List() const { return FrameGetChild(edit, CTL_EDIT_CHILD_CANDIDATE_LIST); }
    uint32_t Page() const { return CtlViewGetPage(List()); }
    // The field with its selection in brackets.
    std::string Field() const {
        const ICtlEdit::CCtlEdit* obj = nullptr;
        const auto& classes = IFrame::FrameFromId(edit)->msg.m_classes;
        for (uint32_t i = 0; i < classes.Count(); ++i)
            if (classes[i].proc == CtlEditProc) obj = (const ICtlEdit::CCtlEdit*)classes[i].param;
        std::u16string text(obj->m_text.Ptr());
        uint32_t a = std::min(obj->m_cursorIndex, obj->m_selectionTermIndex);
        uint32_t b = std::max(obj->m_cursorIndex, obj->m_selectionTermIndex);
        if (a != b) text.insert(b, u"]").insert(a, u"[");
        return Shown(text);
    }
    // The rows in list order as "code:text", hidden ones in brackets, the selected one
    // marked with a star.
    std::string Rows() const {
        if (!List()) return "no list";
        uint32_t selected = 0;
        const bool any = CtlFrameListGetSelection(List(), &selected);
        std::string out;
        const uint32_t page = Page();
        for (uint32_t c = FrameGetRelated(page, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(page, FRAME_RELATION_CHILD_NEXT, c)) {
            Array<char16_t> text(16);
            CtlTextSelectableGetText(c, &text);
            std::string row = std::to_string(FrameGetChildCode(c)) + ":" + Shown(text);
            if (any && selected == FrameGetChildCode(c)) row += "*";
            out += (out.empty() ? "" : " ") + (FrameIsShown(c) ? row : "(" + row + ")");
        }
        return out;
    }

};

void MouseUp(uint32_t frameId) {
    FrameMouseMsg msg = {};
    msg.button = FRAME_BUTTON_LEFT;
    msg.over = 1;
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), FRAME_MSG_MOUSE_UP, &msg, nullptr);
}

}  // namespace

// Every message of words toggles the generation: a word seen again (whatever its case)
// keeps its row and code, a word not seen goes, a new one gets the next code; duplicates
// in one message are one word. Rows arrive hidden and take their sorted place when their
// text resolves.
TEST(CtlEditAutoComplete, WordGenerationsKeepCodesAndDropUnseenWords) {
    AutoEdit a(CTL_EDIT_STYLE_SHOW_LIST_WHEN_EMPTY, false);
    a.Words({u"Beta", u"alpine", u"Alpha"});
    FrameSetKeyFocus(a.edit);
    EXPECT_EQ(a.Rows(), "(0:) (1:) (2:)");
    a.Resolve();
    EXPECT_EQ(a.Rows(), "2:Alpha 0:Beta 1:alpine");

    a.Words({u"BETA", u"Gamma", u"alpha", u"beta"});
    EXPECT_EQ(a.Rows(), "(3:) 2:Alpha 0:Beta");  // an unresolved row sorts first
    a.Resolve();
    EXPECT_EQ(a.Rows(), "2:Alpha 0:Beta 3:Gamma");

    a.Words({});
    EXPECT_EQ(a.Rows(), "");
    a.Words({u"alpine"});  // ids are never reused
    a.Resolve();
    EXPECT_EQ(a.Rows(), "4:alpine");
}

// Typing completes the field with the first shown word in sort order that starts with the
// text, ignoring case, the completed tail selected; typing on replaces the tail. Deleting
// does not complete, and clears the list's selection.
TEST(CtlEditAutoComplete, CompletesWhatIsTyped) {
    AutoEdit a(0);
    a.Words({u"Alpha", u"alpine", u"Beta"});
    FrameSetKeyFocus(a.edit);
    EXPECT_EQ(a.Rows(), "no list");
    a.Type(u"a");  // opens the list; the words are not resolved yet
    EXPECT_EQ(a.Field(), "a");
    a.Resolve();
    EXPECT_EQ(a.Rows(), "0:Alpha (2:Beta) 1:alpine");  // in character order

    struct Step {
        const char16_t* typed;  // or a key
        uint32_t key;
        const char* field;
        const char* rows;
    } steps[] = {
        {u"l", 0, "Al[pha]", "0:Alpha (2:Beta) 1:alpine"},
        {u"p", 0, "Alp[ha]", "0:Alpha (2:Beta) 1:alpine"},
        {u"I", 0, "alpi[ne]", "(0:Alpha) (2:Beta) 1:alpine"},
        {nullptr, OS_INPUT_KEY_DOWN, "alpine", "(0:Alpha) (2:Beta) 1:alpine*"},
        {nullptr, OS_INPUT_KEY_BACKSPACE, "alpin[e]", "(0:Alpha) (2:Beta) 1:alpine*"},
        {nullptr, OS_INPUT_KEY_BACKSPACE, "alpin", "(0:Alpha) (2:Beta) 1:alpine"},
        {u"x", 0, "alpinx", "(0:Alpha) (2:Beta) (1:alpine)"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.field);
        if (s.typed) a.Type(s.typed);
        else a.Key(s.key);
        EXPECT_EQ(a.Field(), s.field);
        EXPECT_EQ(a.Rows(), s.rows);
    }

    // Emptying the field closes the list.
    for (int i = 0; i < 6; ++i) a.Key(OS_INPUT_KEY_BACKSPACE);
    EXPECT_EQ(a.Field(), "");
    EXPECT_EQ(a.Rows(), "no list");
    // The parent heard every keystroke that changed the text (13), and no completion or
    // walk: putting a word in the field is silent.
    EXPECT_EQ(a.changes, 13u);
}

// Down and Up walk the shown rows and put each word in the field; past either end the
// selection goes and the typed text comes back. Without a selection Up starts at the last
// row.
TEST(CtlEditAutoComplete, WalksTheList) {
    AutoEdit a(0);
    a.Words({u"Alpha", u"alpine", u"Beta"});
    FrameSetKeyFocus(a.edit);
    a.Type(u"a");
    a.Resolve();
    EXPECT_EQ(a.Field(), "a");
    struct Step {
        uint32_t key;
        const char* field;
        const char* rows;
    } steps[] = {
        {OS_INPUT_KEY_DOWN, "Alpha", "0:Alpha* (2:Beta) 1:alpine"},
        {OS_INPUT_KEY_DOWN, "alpine", "0:Alpha (2:Beta) 1:alpine*"},
        {OS_INPUT_KEY_DOWN, "a", "0:Alpha (2:Beta) 1:alpine"},
        {OS_INPUT_KEY_UP, "alpine", "0:Alpha (2:Beta) 1:alpine*"},
        {OS_INPUT_KEY_UP, "Alpha", "0:Alpha* (2:Beta) 1:alpine"},
        {OS_INPUT_KEY_UP, "a", "0:Alpha (2:Beta) 1:alpine"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.field);
        a.Key(s.key);
        EXPECT_EQ(a.Field(), s.field);
        EXPECT_EQ(a.Rows(), s.rows);
    }
}

// A walk past the rows the list shows scrolls the row into view.
TEST(CtlEditAutoComplete, WalkScrollsTheChosenRowIntoView) {
    AutoEdit a(CTL_EDIT_STYLE_SHOW_LIST_WHEN_EMPTY, false);
    a.Words({u"w01", u"w02", u"w03", u"w04", u"w05", u"w06", u"w07", u"w08", u"w09", u"w10", u"w11", u"w12"});
    FrameSetKeyFocus(a.edit);
    a.Resolve();
    a.Layout();
    CtlViewScrollData before;
    CtlViewGetScrollData3(a.List(), &before);
    ASSERT_GT(before.rangeMax, (int32_t)before.pageSize) << "twelve rows do not fit in 100 units";
    EXPECT_EQ(before.position, 0);
    a.Key(OS_INPUT_KEY_UP);
    EXPECT_EQ(a.Field(), "w12");
    a.Layout();
    CtlViewScrollData after;
    CtlViewGetScrollData3(a.List(), &after);
    EXPECT_EQ(after.position, after.rangeMax - (int32_t)after.pageSize);
}

// Clicking a word takes it whole, selected with the cursor at its end, and closes the list.
TEST(CtlEditAutoComplete, ClickingAWordTakesIt) {
    AutoEdit a(0);
    a.Words({u"Alpha", u"alpine", u"Beta"});
    FrameSetKeyFocus(a.edit);
    a.Type(u"b");
    a.Resolve();
    EXPECT_EQ(a.Rows(), "(0:Alpha) 2:Beta (1:alpine)");
    MouseUp(FrameGetChild(a.Page(), 2));
    EXPECT_EQ(a.Field(), "[Beta]");
    EXPECT_EQ(a.Rows(), "no list");
}

// With SHOW_LIST_WHEN_EMPTY the list opens with the focus and shows every word; without
// it an empty field has none. Losing the focus closes the list either way.
TEST(CtlEditAutoComplete, ListFollowsTheFocus) {
    for (uint32_t style : {0u, (uint32_t)CTL_EDIT_STYLE_SHOW_LIST_WHEN_EMPTY}) {
        SCOPED_TRACE(style);
        AutoEdit a(style);
        a.Words({u"Beta", u"Alpha"});
        FrameSetKeyFocus(a.edit);
        a.Resolve();
        EXPECT_EQ(a.Rows(), style ? "1:Alpha 0:Beta" : "no list");
        a.Type(u"b");
        a.Resolve();
        a.Type(u"e");
        EXPECT_EQ(a.Field(), "Be[ta]");
        a.Key(OS_INPUT_KEY_BACKSPACE);  // the completed tail
        a.Key(OS_INPUT_KEY_BACKSPACE);
        a.Key(OS_INPUT_KEY_BACKSPACE);
        EXPECT_EQ(a.Field(), "");
        EXPECT_EQ(a.Rows(), style ? "1:Alpha 0:Beta" : "no list");
        a.Type(u"a");
        EXPECT_NE(a.Rows(), "no list");
        FrameSetKeyFocus(0);
        EXPECT_EQ(a.Rows(), "no list");
    }
}

// The list hangs below the field; where that would leave the screen it stands above the
// field, the gap below between them. A subclass's setup moves and sizes it.
TEST(CtlEditAutoComplete, PlacesTheListBelowOrAbove) {
    struct Case {
        const char* name;
        float fieldY;
        bool below;
    } cases[] = {{"room below", 300.0f, true}, {"no room below", 20.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoEdit a(CTL_EDIT_STYLE_SHOW_LIST_WHEN_EMPTY, false, c.fieldY);
        a.h.Frames().On(SETUP_PROC, CTL_EDIT_MSG_GET_LIST_SETUP, [](const FrameMsgHdr* hdr, void* p1, void* p2) {
            AutoCompleteListSetup* setup = (AutoCompleteListSetup*)p2;
            setup->offsetX = 1, setup->widthAdjust = -1, setup->gapBelow = 5, setup->offsetY = 2;
            FrameDefProc(hdr, p1, p2);
        });
        a.Words({u"Alpha", u"Beta"});
        FrameSetKeyFocus(a.edit);
        a.Resolve();
        a.Layout();
        const MathRect field = IFrame::FrameFromId(a.edit)->rect.m_outer;
        const MathRect list = IFrame::FrameFromId(a.List())->rect.m_outer;
        EXPECT_EQ(list.x0, field.x0 + 1);
        EXPECT_EQ(list.x1, field.x1 - 1);
        EXPECT_GT(list.y1 - list.y0, 0.0f);
        if (c.below) EXPECT_EQ(list.y1, field.y0 + 2);
        else EXPECT_EQ(list.y0, field.y1 + 5);
    }
}
