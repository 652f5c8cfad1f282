#include "Engine/Controls/CtlEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/Ime/ImeInputTestHooks.h"
#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Byte.h"
#include "support/CtlEditKit.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/fakes/FakeTextDecode.h"

using namespace EditKit;

namespace {

constexpr uint32_t CTRL = EVENT_MOD_CTRL;
constexpr uint32_t SHIFT = EVENT_MOD_SHIFT;
constexpr uint32_t KEY_C = OS_INPUT_KEY_A + 2, KEY_V = OS_INPUT_KEY_A + 21, KEY_X = OS_INPUT_KEY_A + 23;

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

}  // namespace

// Every style rule on typed characters: control characters, case, letters and digits,
// blanks, newlines, and the capitalising of words.
TEST(CtlEdit, TypedCharactersPassTheStyleFilter) {
    struct Case {
        const char* name;
        uint32_t style;
        const char16_t* typed;
        const char* want;
    } const cases[] = {
        {"plain: a tab becomes a space", 0, u"a\tb\x7F", "a b "},
        {"lower case", CTL_EDIT_STYLE_LOWERCASE, u"HeLLo", "hello"},
        {"upper case", CTL_EDIT_STYLE_UPPERCASE, u"HeLLo1", "HELLO1"},
        {"capitalised words", CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE, u"hELLO wORLD", "Hello World"},
        {"letters", CTL_EDIT_STYLE_ALPHA, u"ab1 c\u00E9\u4E00-", "abc\u00E9\u4E00"},
        {"digits", CTL_EDIT_STYLE_NUMERIC, u"a1b2 3", "123"},
        {"letters and digits", CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC, u"a1-_B", "a1B"},
        {"no blanks", CTL_EDIT_STYLE_NO_WHITESPACE, u"a b\tc", "abc"},
        {"words: one space between", CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_MULTIWORD, u" ab  cd", "ab cd"},
        {"newline without multi-line", 0, u"a\nb", "a b"},
        {"newline in multi-line", CTL_EDIT_STYLE_MULTILINE, u"a\nb", "a\nb"},
        {"no newline", CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_NO_NEWLINE, u"a\nb", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e(c.style);
        e.Type(c.typed);
        EXPECT_EQ(e.Text(), c.want);
    }
}

// A multi-word edit refuses a blank next to a blank, also one typed in front of an existing
// space, and hands its text out without the one trailing blank it may hold.
TEST(CtlEdit, MultiWordEditsKeepSingleSpaces) {
    {
        Edit e(CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_MULTIWORD);
        e.Type(u"ab cd ");
        EXPECT_EQ(e.Text(), "ab cd") << "the trailing blank is not read";
        EXPECT_EQ(CtlQueryMsg87(e.edit), 5u);
        e.Key(OS_INPUT_KEY_HOME);
        for (int i = 0; i < 2; ++i) e.Key(OS_INPUT_KEY_RIGHT);
        e.Type(u" ");  // just before the existing space
        EXPECT_EQ(e.Mark(u'x'), "abx cd");
    }
    // Pasting runs the whole text through the filter.
    Edit p(CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_MULTIWORD);
    ClipboardSet(u"  ab   cd ");
    p.Key(KEY_V, CTRL);
    EXPECT_EQ(p.Text(), "ab cd");
    EXPECT_EQ(CtlQueryMsg87(p.edit), 5u);
    char16_t all[16];
    CtlEditGetText(p.edit, 3, all);
    EXPECT_EQ(Utf8(all), "ab") << "a small buffer is cut and terminated";
}

// The maximum count holds for typing and pasting; lowering it cuts the text at once.
TEST(CtlEdit, LengthLimitsTypingPastingAndLowering) {
    {
    Edit e(0);
    CtlSendMsg89(e.edit, 5);
    e.Type(u"abcdef");
    EXPECT_EQ(e.Text(), "abcd");
    EXPECT_EQ(e.TakeNotes(), "changed changed changed changed ") << "refused characters change nothing";

    CtlEditSetText(e.edit, u"");
    ClipboardSet(u"123456789");
    e.Key(KEY_V, CTRL);
    EXPECT_EQ(e.Text(), "1234");
    CtlSendMsg89(e.edit, 3);
    EXPECT_EQ(e.Text(), "12");
    EXPECT_EQ(e.Mark(), "12") << "no room: the cursor sits at the cut end and typing does nothing";

    // A selection makes room for what replaces it.
    CtlSendMsg89(e.edit, 4);
    e.Key(OS_INPUT_KEY_A, CTRL);
    ClipboardSet(u"xyzw");
    e.Key(KEY_V, CTRL);
    EXPECT_EQ(e.Text(), "xyz");
    }
    Edit n(CTL_EDIT_STYLE_NUMERIC);
    ClipboardSet(u"12ab34");
    n.Key(KEY_V, CTRL);
    EXPECT_EQ(n.Mark(u'9'), "12349") << "the cursor ends behind what was kept";
    EXPECT_DEATH(CtlSendMsg89(n.edit, 0), "charCount >= 1");
}

// Paste with nothing on the clipboard leaves the text and selection alone and reports no
// change; a read-only or no-paste edit takes nothing.
TEST(CtlEdit, APasteOfNothingReportsNoChange) {
    {
    Edit e(0);
    e.Type(u"abc");
    e.Key(OS_INPUT_KEY_LEFT, SHIFT);
    e.TakeNotes();
    ClipboardSet(u"");
    e.Key(KEY_V, CTRL);
    EXPECT_EQ(e.TakeNotes(), "");
    EXPECT_EQ(e.Mark(), "ab|") << "the selection is still there";
    }
    Edit r(CTL_EDIT_STYLE_NO_PASTE);
    ClipboardSet(u"x");
    r.Key(KEY_V, CTRL);
    EXPECT_EQ(r.Text(), "");
    CtlSendMsg90(r.edit, 1);  // read-only
    r.Type(u"y");
    EXPECT_EQ(r.Text(), "");
    EXPECT_EQ(r.TakeNotes(), "");
}

// Cursor keys, word jumps, Shift selections, select-all and deletion.
TEST(CtlEdit, KeysMoveSelectAndDelete) {
    struct Step {
        uint32_t key, mods;
    };
    struct Case {
        const char* name;
        std::initializer_list<Step> keys;
        const char* want;  // after typing '|' at the cursor
    } const cases[] = {
        {"end", {}, "one two  three|"},
        {"home", {{OS_INPUT_KEY_HOME, 0}}, "|one two  three"},
        {"ctrl+left to the previous word", {{OS_INPUT_KEY_LEFT, CTRL}}, "one two  |three"},
        {"ctrl+left twice", {{OS_INPUT_KEY_LEFT, CTRL}, {OS_INPUT_KEY_LEFT, CTRL}}, "one |two  three"},
        {"ctrl+right from home skips the blanks", {{OS_INPUT_KEY_HOME, 0}, {OS_INPUT_KEY_RIGHT, CTRL}},
         "one |two  three"},
        {"ctrl+right over a double blank",
         {{OS_INPUT_KEY_HOME, 0}, {OS_INPUT_KEY_RIGHT, CTRL}, {OS_INPUT_KEY_RIGHT, CTRL}}, "one two  |three"},
        {"shift+left selects", {{OS_INPUT_KEY_LEFT, SHIFT}, {OS_INPUT_KEY_LEFT, SHIFT}}, "one two  thr|"},
        {"left collapses to the lower end only",
         {{OS_INPUT_KEY_LEFT, SHIFT}, {OS_INPUT_KEY_LEFT, SHIFT}, {OS_INPUT_KEY_LEFT, 0}}, "one two  thr|ee"},
        {"right collapses to the upper end", {{OS_INPUT_KEY_HOME, 0}, {OS_INPUT_KEY_RIGHT, SHIFT}, {OS_INPUT_KEY_RIGHT, 0}},
         "o|ne two  three"},
        {"shift+home selects to the start", {{OS_INPUT_KEY_LEFT, 0}, {OS_INPUT_KEY_HOME, SHIFT}}, "|e"},
        {"ctrl+a then a character replaces all", {{OS_INPUT_KEY_A, CTRL}}, "|"},
        {"backspace", {{OS_INPUT_KEY_BACKSPACE, 0}}, "one two  thre|"},
        {"delete at the end does nothing", {{OS_INPUT_KEY_DELETE, 0}}, "one two  three|"},
        {"delete", {{OS_INPUT_KEY_HOME, 0}, {OS_INPUT_KEY_DELETE, 0}}, "|ne two  three"},
        {"alt keys are ignored", {{OS_INPUT_KEY_HOME, EVENT_MOD_ALT}}, "one two  three|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e(0);
        CtlEditSetText(e.edit, u"one two  three");
        for (const Step& s : c.keys) e.Key(s.key, s.mods);
        EXPECT_EQ(e.Mark(), c.want);
    }
}

// Backspace on an empty edit still tells the parent; Enter, Escape and Tab only notify.
TEST(CtlEdit, KeysNotifyTheParent) {
    Edit e(0);
    EXPECT_EQ(CtlQueryMsg87(e.edit), 0u);
    e.Key(OS_INPUT_KEY_BACKSPACE);
    e.Key(OS_INPUT_KEY_RETURN);
    e.Key(OS_INPUT_KEY_PAD_ENTER);
    e.Key(OS_INPUT_KEY_ESCAPE);
    EXPECT_EQ(e.TakeNotes(), "changed enter enter escape ");
    // Set text tells nobody and leaves the cursor at its end.
    CtlEditSetText(e.edit, u"abc");
    EXPECT_EQ(e.TakeNotes(), "");
    EXPECT_EQ(e.Mark(), "abc|");
    CtlEditSetSelection(e.edit, 0, 2);
    EXPECT_EQ(e.Mark(), "|c|") << "cursor 0, anchor 2 (of abc|)";
    EXPECT_DEATH(CtlEditSetSelection(e.edit, 5, 0), "selection.cursorIndex < m_text.Count()");
}

// A parent that destroys the edit from a notification (Enter, a change, a paste) leaves the
// key handler nothing to touch; the sanitiser catches a touch of the dead controller.
TEST(CtlEdit, AParentMayDestroyTheEditFromANotification) {
    struct Case {
        uint32_t notifyId;
        uint32_t key, mods;
    } const cases[] = {
        {CTL_EDIT_NOTIFY_ENTER, OS_INPUT_KEY_RETURN, 0},
        {CTL_EDIT_NOTIFY_CHANGED, OS_INPUT_KEY_BACKSPACE, 0},
        {CTL_EDIT_NOTIFY_CHANGED, KEY_V, CTRL},
        {CTL_EDIT_NOTIFY_CHANGED, KEY_X, CTRL},
        {CTL_EDIT_NOTIFY_TAB, OS_INPUT_KEY_TAB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Edit e(0);
        CtlEditSetText(e.edit, u"abc");
        e.Key(OS_INPUT_KEY_A, CTRL);
        ClipboardSet(u"x");
        e.h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == c.notifyId && FrameIsValid(n->frameId)) FrameDestroy(n->frameId);
        });
        e.Key(c.key, c.mods);
        EXPECT_FALSE(FrameIsValid(e.edit));
    }
    // A focus change and a typed character end the same way.
    Edit f(0);
    f.h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == CTL_EDIT_NOTIFY_FOCUS_LOST) FrameDestroy(n->frameId);
    });
    FrameSetKeyFocus(0);
    EXPECT_FALSE(FrameIsValid(f.edit));
}

// A password shows one '*' a character, never reaches the clipboard, cannot be cut, keeps
// typed input out of recordings while focused, and cannot have the input method.
TEST(CtlEdit, PasswordsStayInTheEdit) {
    ClipboardSet(u"before");
    {
        Edit e(CTL_EDIT_STYLE_PASSWORD);
        std::u16string drawn;
        e.h.Frames().On(ON_TOP, CTL_EDIT_MSG_DRAW_TEXT, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
            const FrameTextLayoutRecord* r = (const FrameTextLayoutRecord*)p1;
            drawn.assign(r->text, r->charCount < 0 ? std::char_traits<char16_t>::length(r->text) : r->charCount);
            FrameDefProc(hdr, p1, p2);
        });
        FramePushClass(e.edit, CFrameHarness::Proc(ON_TOP), 0);
        EXPECT_EQ(SecretEntriesOpen(), 1) << "focused: typed input is secret";
        e.Type(u"s3cret");
        e.TakeNotes();
        FrameKit::Draw(0.016f);
        EXPECT_EQ(drawn, u"******");
        MathVec2 masked, plain, max = {1000.0f, 1000.0f};
        FrameGetDesiredSize(&masked, e.edit, &max);

        e.Key(OS_INPUT_KEY_A, CTRL);
        e.Key(KEY_C, CTRL);
        e.Key(KEY_X, CTRL);
        EXPECT_EQ(ClipboardWrites(), 0u);
        EXPECT_EQ(ClipboardGet(), u"before");
        EXPECT_EQ(e.Text(), "s3cret") << "a cut would lose the text without a copy";
        EXPECT_EQ(e.TakeNotes(), "");

        // Pasting into a password is allowed.
        e.Key(OS_INPUT_KEY_END);
        e.Key(KEY_V, CTRL);
        EXPECT_EQ(e.Text(), "s3cretbefore");

        FrameSetKeyFocus(0);
        EXPECT_EQ(SecretEntriesOpen(), 0) << "the focus left";
        FrameSetKeyFocus(e.edit);
        EXPECT_EQ(SecretEntriesOpen(), 1);
        CtlEditSetText(e.edit, u"abcdef");
        FrameGetDesiredSize(&plain, e.edit, &max);
        EXPECT_EQ(plain.x, masked.x) << "measured as its mask";
    }
    EXPECT_EQ(SecretEntriesOpen(), 0) << "a dying password edit closes its entry";

    CFrameDriverHarness h;
    EXPECT_DEATH(FrameCreate(0, CTL_EDIT_STYLE_PASSWORD | CTL_EDIT_STYLE_ENABLE_IME, 0, CtlEditProc, nullptr, nullptr),
                 "CTL_EDIT_STYLE_ENABLE_IME");
    EXPECT_DEATH(FrameCreate(0, CTL_EDIT_STYLE_MULTIWORD, 0, CtlEditProc, nullptr, nullptr), "CTL_EDIT_STYLE_ALPHA");
    EXPECT_DEATH(FrameCreate(0, CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NO_WHITESPACE, 0,
                             CtlEditProc, nullptr, nullptr),
                 "CTL_EDIT_STYLE_NO_WHITESPACE");
}

// Copy and cut of a selection through the clipboard; a copy without a selection keeps the
// clipboard.
TEST(CtlEdit, CopyAndCutTheSelection) {
    Edit e(0);
    e.Type(u"hello world");
    ClipboardSet(u"kept");
    e.Key(KEY_C, CTRL);
    EXPECT_EQ(ClipboardGet(), u"kept");
    for (int i = 0; i < 5; ++i) e.Key(OS_INPUT_KEY_LEFT, SHIFT);
    e.Key(KEY_C, CTRL);
    EXPECT_EQ(ClipboardGet(), u"world");
    e.TakeNotes();
    e.Key(KEY_X, CTRL);
    EXPECT_EQ(e.Text(), "hello ");
    EXPECT_EQ(e.TakeNotes(), "changed ");
    e.Key(OS_INPUT_KEY_HOME);
    e.Key(KEY_V, CTRL);
    EXPECT_EQ(e.Mark(), "world|hello ");
}

// Focus selects the whole text (not with KEEP_SELECTION) and the loss collapses it.
TEST(CtlEdit, FocusSelectsAllAndTheLossCollapses) {
    for (uint32_t style : {0u, CTL_EDIT_STYLE_KEEP_SELECTION}) {
        SCOPED_TRACE(style);
        Edit e(style, false);
        CtlEditSetText(e.edit, u"abc");
        CtlEditSetSelection(e.edit, 1, 1);
        FrameSetKeyFocus(e.edit);
        EXPECT_EQ(e.TakeNotes(), "gained ");
        FrameSetKeyFocus(0);
        EXPECT_EQ(e.TakeNotes(), "lost ");
        FrameSetKeyFocus(e.edit);
        EXPECT_EQ(e.Mark(), style ? "a|bc" : "|");
    }
}

// The input method's composition replaces the text while it runs; it is ignored while
// read-only or before the input method reported a language, and its indices and clauses
// are held to its own text. The input method follows the focused edit's text.
TEST(CtlEdit, CompositionsReplaceTheText) {
    ImeInputTestReset();
    Edit e(CTL_EDIT_STYLE_ENABLE_IME, false);
    CtlEditSetText(e.edit, u"ab");
    FrameSetKeyFocus(e.edit);
    EXPECT_EQ(Utf8(ImeInputTestGetText()), "ab") << "the input method got the text at the focus";
    uint32_t cursor, start, end;
    ImeInputTestGetSelection(&cursor, &start, &end);
    EXPECT_EQ(cursor, 2u);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(EventGetInputPairSecond(), IME_LANG_ENABLED);

    const char16_t text[] = u"ab\u304B\u306A";
    uint8_t clauses[2 * IME_CLAUSE_BYTES];
    const uint32_t words[] = {2, 3, 1, 3, 4, 0};  // clause {2, 3, 1} and clause {3, 4, 0}
    for (int i = 0; i < 6; ++i) ByteStoreLe32(clauses + 4 * i, words[i]);
    FrameImeCompositionMsg comp = {{4, 2, 0, 1, 0}, text, 5, clauses, 2};

    Send(e.edit, FRAME_MSG_IME_COMPOSITION, &comp);
    EXPECT_EQ(e.Text(), "ab") << "no language reported yet";
    FrameImeStateMsg state = {1, IME_LANG_JAPANESE};
    Send(e.edit, FRAME_MSG_IME_STATE, &state);
    CtlSendMsg90(e.edit, 1);
    Send(e.edit, FRAME_MSG_IME_COMPOSITION, &comp);
    EXPECT_EQ(e.Text(), "ab") << "read-only";
    CtlSendMsg90(e.edit, 0);
    e.TakeNotes();
    Send(e.edit, FRAME_MSG_IME_COMPOSITION, &comp);
    EXPECT_EQ(e.Text(), "ab\u304B\u306A");
    EXPECT_EQ(e.TakeNotes(), "changed ");
    FrameKit::Draw(0.016f);  // the clauses and the indicator are drawn without fault

    // A record whose indices and clauses run past its text is held to it.
    const uint32_t wild[] = {0, 99, 1, 50, 2, 7};
    for (int i = 0; i < 6; ++i) ByteStoreLe32(clauses + 4 * i, wild[i]);
    FrameImeCompositionMsg bad = {{70, 80, 0, 1, 1}, u"xy", 3, clauses, 2};
    Send(e.edit, FRAME_MSG_IME_COMPOSITION, &bad);
    EXPECT_EQ(e.Text(), "xy");
    e.TakeNotes();
    FrameKit::Draw(0.016f);

    // The focus loss ends the composition and switches the input method off.
    FrameSetKeyFocus(0);
    EXPECT_EQ(EventGetInputPairSecond(), IME_LANG_NONE);
    EXPECT_EQ(e.TakeNotes(), "changed lost ");
    Send(e.edit, FRAME_MSG_IME_COMPOSITION, &comp);
    EXPECT_EQ(e.Text(), "xy") << "no language any more";
}

// The on-screen keyboard is asked for only when the platform offers one (never on the
// desktop), waits for the first layout, and is hidden when the focus leaves.
TEST(CtlEdit, TheOnScreenKeyboardFollowsTheFocus) {
    {
        Edit e(0);
        EXPECT_EQ(OsInputOskShow(nullptr), 0u) << "no provider on the desktop";
    }
    CFakeKeyboard keyboard;
    CtlEditEnableOnScreenKeyboard(false);
    {
        Edit e(0);
        FrameKit::Draw(0.016f);
        EXPECT_EQ(keyboard.shows, 0u) << "the switch is off";
    }
    CtlEditEnableOnScreenKeyboard(true);
    {
        Edit e(0);
        EXPECT_EQ(keyboard.shows, 0u) << "not laid out yet";
        FrameSizedMsg sized = {200.0f, 30.0f, {-4.0f, -4.0f, 204.0f, 34.0f}};
        Send(e.edit, FRAME_MSG_SIZED, &sized);
        EXPECT_EQ(keyboard.shows, 1u);
        EXPECT_LT(keyboard.last.left, keyboard.last.right);
        FrameSetKeyFocus(0);
        EXPECT_EQ(keyboard.hides, 1u);
    }
    CtlEditEnableOnScreenKeyboard(false);
}

// A resolved hint shows while the edit is empty, selected when focused, and is what Ctrl+C
// copies then; typing replaces it.
TEST(CtlEdit, TheHintShowsWhileEmpty) {
    Edit e(0);
    const char16_t coded[] = {(char16_t)(WORD_VALUE_BASE + 5), TERM_FINAL, 0};
    CtlSendMsg91(e.edit, coded);
    FakeTextDeliverAll();
    std::u16string drawn;
    e.h.Frames().On(ON_TOP, CTL_EDIT_MSG_DRAW_TEXT, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
        drawn = ((const FrameTextLayoutRecord*)p1)->text;
        FrameDefProc(hdr, p1, p2);
    });
    FramePushClass(e.edit, CFrameHarness::Proc(ON_TOP), 0);
    FrameKit::Draw(0.016f);
    EXPECT_EQ(Utf8(drawn.c_str()), "5{}");
    e.Key(KEY_C, CTRL);
    EXPECT_EQ(ClipboardGet(), u"5{}");
    EXPECT_EQ(e.Text(), "") << "the hint is no text";
    e.Type(u"a");
    FrameKit::Draw(0.016f);
    EXPECT_EQ(Utf8(drawn.c_str()), "a");
}

// A text wider than the edit scrolls in steps of 80 units so that the cursor stays in
// view: End shows the last character at the right edge, Home the first at the left.
TEST(CtlEdit, LongTextsScrollToTheCursor) {
    Edit e(0);
    std::u16string text(60, u'w');
    CtlEditSetText(e.edit, text.c_str());
    MathRect rect = {0.0f, 0.0f, 1.0e6f, 100.0f};
    MathVec2 whole;
    FrameMeasureText(&whole, e.edit, text.c_str(), -1, &rect, FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_VCENTER,
                     FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    ASSERT_GT(whole.x, 400.0f) << "the test needs a text wider than the edit";
    MathRect drawnRect = {};
    e.h.Frames().On(ON_TOP, CTL_EDIT_MSG_DRAW_TEXT, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
        drawnRect = ((const FrameTextLayoutRecord*)p1)->rect;
        FrameDefProc(hdr, p1, p2);
    });
    FramePushClass(e.edit, CFrameHarness::Proc(ON_TOP), 0);
    FrameKit::Draw(0.016f);
    const float w = 200.0f;
    EXPECT_FLOAT_EQ(drawnRect.x0, w - whole.x) << "End: the text ends at the right edge";
    e.Key(OS_INPUT_KEY_HOME);
    FrameKit::Draw(0.016f);
    EXPECT_FLOAT_EQ(drawnRect.x0, 0.0f);
    e.Key(OS_INPUT_KEY_RIGHT);
    FrameKit::Draw(0.016f);
    EXPECT_FLOAT_EQ(drawnRect.x0, 0.0f) << "the cursor is still in view";
}

// A click puts the cursor at the nearest character boundary (Shift keeps the anchor), a
// drag with the button held selects, and a double click selects the word with its blank.
TEST(CtlEdit, ThePointerPlacesAndSelects) {
    Edit e(0);
    CtlEditSetText(e.edit, u"hello world");
    FrameKit::Draw(0.016f);
    MathRect rect = {0.0f, 0.0f, 1.0e6f, 100.0f};
    MathVec2 hello, hellow;
    FrameMeasureText(&hello, e.edit, u"hello", -1, &rect, FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    FrameMeasureText(&hellow, e.edit, u"hello w", -1, &rect, FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0,
                     nullptr);
    auto mouse = [&](uint32_t msgId, float x, uint32_t source, uint32_t modifiers) {
        FrameMouseMsg m = {};
        m.button = msgId == FRAME_MSG_MOUSE_DOWN ? FRAME_BUTTON_LEFT : FRAME_BUTTON_NONE;
        m.source = source;
        m.x = x;
        m.y = 15.0f;
        m.over = 1;
        m.buttonState = 1;
        m.modifiers = modifiers;
        Send(e.edit, msgId, &m);
    };
    mouse(FRAME_MSG_MOUSE_DOWN, hello.x + 0.5f, 0, 0);
    EXPECT_EQ(e.Mark(), "hello| world");
    e.Key(OS_INPUT_KEY_BACKSPACE);

    mouse(FRAME_MSG_MOUSE_DOWN, 0.5f, 0, 0);
    mouse(FRAME_MSG_MOUSE_MOVE, hello.x + 0.5f, 0, 0);
    EXPECT_EQ(e.Mark(), "| world") << "dragged over hello";
    e.Key(OS_INPUT_KEY_BACKSPACE);
    e.Type(u"hello");

    mouse(FRAME_MSG_MOUSE_DOWN, 0.0f, 0, 0);
    mouse(FRAME_MSG_MOUSE_DOWN, hellow.x - 0.5f, 0, SHIFT);
    EXPECT_EQ(e.Mark(), "|orld") << "shift keeps the anchor at 0";
    CtlEditSetText(e.edit, u"hello world");
    FrameKit::Draw(0.016f);
    mouse(FRAME_MSG_MOUSE_DOWN, hello.x + 0.5f, 0, 0);
    mouse(FRAME_MSG_MOUSE_DOWN, hello.x + 0.5f, FRAME_POINTER_DOUBLE_CLICK, 0);
    EXPECT_EQ(e.Mark(), "|world");
}

// Caps Lock in a password edit shows the warning its subclass words, fading in; typing
// fades it out for good. Without a text from the subclass nothing shows.
TEST(CtlEdit, CapsLockWarnsInPasswordEdits) {
    const char16_t coded[] = {(char16_t)(WORD_VALUE_BASE + 9), TERM_FINAL, 0};
    {
        Edit plain(CTL_EDIT_STYLE_PASSWORD, false);
        FrameEventSetCapsLock(true);
        FrameSetKeyFocus(plain.edit);
        EXPECT_EQ(FrameGetChild(plain.edit, CTL_EDIT_CHILD_CAPS_WARNING), 0u) << "no text: no warning";
    }
    {
        Edit e(CTL_EDIT_STYLE_PASSWORD, false);
        e.h.Frames().On(ON_TOP, CTL_EDIT_MSG_GET_CAPS_WARNING, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
            ((CtlEditCapsWarning*)p2)->codedText = coded;
            FrameDefProc(hdr, p1, p2);
        });
        FramePushClass(e.edit, CFrameHarness::Proc(ON_TOP), 0);
        FrameSetKeyFocus(e.edit);
        EXPECT_EQ(FrameGetChild(e.edit, CTL_EDIT_CHILD_CAPS_WARNING), 0u) << "Caps Lock is off";
        FrameEventSetCapsLock(true);
        e.Key(OS_INPUT_KEY_CAPS_LOCK);
        uint32_t warning = FrameGetChild(e.edit, CTL_EDIT_CHILD_CAPS_WARNING);
        ASSERT_NE(warning, 0u);
        EXPECT_EQ(FrameGetOpacity(warning), 0.0f) << "it fades in";
        FrameKit::Draw(1.0f);
        EXPECT_EQ(FrameGetOpacity(warning), 1.0f);
        e.Type(u"x");
        FrameKit::Draw(1.0f);
        FrameKit::Draw(1.0f);
        EXPECT_EQ(FrameGetChild(e.edit, CTL_EDIT_CHILD_CAPS_WARNING), 0u) << "faded out and gone";
    }
}

// --- The multi-line edit -------------------------------------------------------------------------

namespace {

// A multi-line edit 100 units high under the kit's parent, and the text its last build drew
// (the shown lines, from the first).
struct MultiLine {
    Edit e{CTL_EDIT_STYLE_MULTILINE};
    std::u16string drawn;
    MultiLine() {
        FrameKit::Place(e.edit, {10, 10, 210, 110});
        e.h.Frames().On(ON_TOP, CTL_EDIT_MSG_DRAW_TEXT, [this](const FrameMsgHdr* hdr, void* p1, void* p2) {
            const FrameTextLayoutRecord* r = (const FrameTextLayoutRecord*)p1;
            drawn.assign(r->text, (size_t)r->charCount);
            FrameDefProc(hdr, p1, p2);
        });
        FramePushClass(e.edit, CFrameHarness::Proc(ON_TOP), 0);
    }
    // The first shown line and how many are shown, after a build.
    std::string First() {
        FrameKit::Draw(0.016f);
        return Utf8(drawn.substr(0, drawn.find(u'\n')).c_str());
    }
    size_t Rows() { return (size_t)std::count(drawn.begin(), drawn.end(), u'\n'); }
    uint32_t Bar() { return FrameGetChild(e.edit, CTL_EDIT_CHILD_SCROLL); }
};

std::u16string Numbered(int lines) {
    std::u16string text;
    for (int i = 0; i < lines; ++i) {
        text += u"l";
        text += (char16_t)(u'0' + i / 10);
        text += (char16_t)(u'0' + i % 10);
        if (i + 1 < lines) text += u"\n";
    }
    return text;
}

}  // namespace

// A text that fits shows whole with the bar's page covering every line; a taller one
// scrolls by pages, and Page Up goes back exactly as far as Page Down went.
TEST(CtlEditMultiLine, PagesMoveTheSameRowsBothWays) {
    MultiLine m;
    CtlEditSetText(m.e.edit, u"one\ntwo");
    EXPECT_EQ(m.First(), "one");
    EXPECT_EQ(CtlScrollGetSize(m.Bar()), 2u);
    EXPECT_EQ(CtlScrollGetRange(m.Bar()).max, 1u);
    EXPECT_TRUE(FrameIsShown(m.Bar()));

    CtlEditSetText(m.e.edit, Numbered(40).c_str());
    EXPECT_EQ(m.First(), "l00");
    const size_t rows = m.Rows();
    ASSERT_GE(rows, 2u) << "the test needs a page of several lines";
    EXPECT_EQ(CtlScrollGetSize(m.Bar()), 1u);
    auto line = [](size_t i) { return Utf8(Numbered((int)i + 1).substr(i * 4).c_str()); };

    m.e.Key(OS_INPUT_KEY_PAGE_DOWN);
    EXPECT_EQ(m.First(), line(rows));
    m.e.Key(OS_INPUT_KEY_PAGE_DOWN);
    EXPECT_EQ(m.First(), line(2 * rows));
    EXPECT_EQ(CtlScrollGetPos(m.Bar()), 2 * rows);
    m.e.Key(OS_INPUT_KEY_PAGE_UP);
    EXPECT_EQ(m.First(), line(rows)) << "the same rows back";
    EXPECT_EQ(m.e.Mark(u'#'), Utf8(Numbered(40).insert(rows * 4, u"#").c_str())) << "the cursor at the line's start";
    m.e.Key(OS_INPUT_KEY_BACKSPACE);
    m.e.Key(OS_INPUT_KEY_PAGE_UP);
    EXPECT_EQ(m.First(), "l00");

    // The thumb dragged to a line shows it first at the next build.
    FrameNotifyParent(m.Bar(), CTL_SCROLL_NOTIFY_POSITION, (void*)(uintptr_t)7, nullptr);
    EXPECT_EQ(m.First(), "l07");
    FrameNotifyParent(m.Bar(), CTL_SCROLL_NOTIFY_LINE_INC, nullptr, nullptr);
    EXPECT_EQ(m.First(), "l08");
    // The wheel: a notch towards the user scrolls a line forward, half notches add up.
    FrameMouseMsg wheel = {};
    wheel.delta = -120.0f;
    Send(m.e.edit, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(m.First(), "l09");
    wheel.delta = 60.0f;
    Send(m.e.edit, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(m.First(), "l09");
    Send(m.e.edit, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(m.First(), "l08");
    // A newline typed on the last shown line scrolls one line.
    m.e.Key(OS_INPUT_KEY_PAGE_UP);
    for (size_t i = 0; i + 1 < rows; ++i) m.e.Key(OS_INPUT_KEY_DOWN);
    EXPECT_EQ(m.First(), "l00");
    m.e.Key(OS_INPUT_KEY_RETURN);
    EXPECT_EQ(m.First(), "l01");
    // Set text shows the first line again with the cursor at 0.
    CtlEditSetText(m.e.edit, Numbered(40).c_str());
    EXPECT_EQ(m.First(), "l00");
    EXPECT_EQ(m.e.Mark(u'#').substr(0, 4), "#l00");
}

// Up and Down keep the x the caret had before: through a short line and back out of it,
// and within the first or last line at the text's ends.
TEST(CtlEditMultiLine, VerticalMovesKeepThePreferredX) {
    struct Case {
        const char* name;
        std::initializer_list<uint32_t> keys;
        const char* want;
    } const cases[] = {
        {"down through a short line", {OS_INPUT_KEY_DOWN, OS_INPUT_KEY_DOWN}, "abcdefgh\nab\nabcdef#gh"},
        {"down into a short line", {OS_INPUT_KEY_DOWN}, "abcdefgh\nab#\nabcdefgh"},
        {"up on the first line stays in it", {OS_INPUT_KEY_UP}, "abcdef#gh\nab\nabcdefgh"},
        {"down past the last line stays in it",
         {OS_INPUT_KEY_DOWN, OS_INPUT_KEY_DOWN, OS_INPUT_KEY_DOWN}, "abcdefgh\nab\nabcdef#gh"},
        {"end then down", {OS_INPUT_KEY_END, OS_INPUT_KEY_DOWN, OS_INPUT_KEY_DOWN}, "abcdefgh\nab\nabcdefgh#"},
        {"home", {OS_INPUT_KEY_DOWN, OS_INPUT_KEY_DOWN, OS_INPUT_KEY_HOME}, "abcdefgh\nab\n#abcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiLine m;
        CtlEditSetText(m.e.edit, u"abcdefgh\nab\nabcdefgh");
        FrameKit::Draw(0.016f);
        for (int i = 0; i < 6; ++i) m.e.Key(OS_INPUT_KEY_RIGHT);
        FrameKit::Draw(0.016f);  // the caret's x becomes the preferred x
        for (uint32_t key : c.keys) {
            m.e.Key(key);
            FrameKit::Draw(0.016f);
        }
        EXPECT_EQ(m.e.Mark(u'#'), c.want);
    }
}

// A click picks the shown line under the pointer and the boundary nearest in it; below the
// last line it picks the last.
TEST(CtlEditMultiLine, ClicksPickTheLineUnderThePointer) {
    struct Case {
        float lines;  // down from the top, in line heights
        const char* want;
    } const cases[] = {{0.5f, "#abcdefgh\nab\nabcdefgh"}, {1.5f, "abcdefgh\n#ab\nabcdefgh"},
                       {2.5f, "abcdefgh\nab\n#abcdefgh"}, {5.5f, "abcdefgh\nab\n#abcdefgh"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        MultiLine m;
        CtlEditSetText(m.e.edit, u"abcdefgh\nab\nabcdefgh");
        FrameKit::Draw(0.016f);
        FrameMouseMsg press = {};
        press.button = FRAME_BUTTON_LEFT;
        press.x = 0.0f;
        press.y = 100.0f - c.lines * FrameGetFontHeight(m.e.edit);
        press.over = 1;
        Send(m.e.edit, FRAME_MSG_MOUSE_DOWN, &press);
        EXPECT_EQ(m.e.Mark(u'#'), c.want);
    }
}

// The bar is there but hidden with CTL_EDIT_STYLE_NO_SCROLLBAR.
TEST(CtlEditMultiLine, TheBarCanBeHidden) {
    Edit e(CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_NO_SCROLLBAR);
    uint32_t bar = FrameGetChild(e.edit, CTL_EDIT_CHILD_SCROLL);
    ASSERT_NE(bar, 0u);
    EXPECT_FALSE(FrameIsShown(bar));
}

// Enter types a newline (unless the style refuses it) and always tells the parent.
TEST(CtlEditMultiLine, EnterTypesANewline) {
    for (uint32_t extra : {0u, CTL_EDIT_STYLE_NO_NEWLINE}) {
        SCOPED_TRACE(extra);
        Edit e(CTL_EDIT_STYLE_MULTILINE | extra);
        e.Type(u"ab");
        e.TakeNotes();
        e.Key(OS_INPUT_KEY_RETURN);
        EXPECT_EQ(e.Text(), extra ? "ab" : "ab\n");
        EXPECT_EQ(e.TakeNotes(), extra ? "enter " : "changed enter ");
    }
}
