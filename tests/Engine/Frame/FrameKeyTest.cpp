#include "Engine/Frame/FrameKey.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInput.h"
#include "FrameKeyKit.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"

namespace {

constexpr uint32_t KEY_A = 65, KEY_B = 66;

std::string Log(CFrameDriverHarness& h) { return h.Frames().Take(); }

}  // namespace

// --- The focus ---------------------------------------------------------------------------------

TEST(FrameKey, FocusMovesWithALossThenAGain) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0), b = KeyFrame(1);
    KeyRecord(h.Frames(), 2);
    FrameSetKeyFocus(a);
    FrameSetKeyFocus(a);  // already there: nothing
    FrameSetKeyFocus(b);
    EXPECT_EQ(Log(h), "A 2 focus 1\nA 2 focus 0\nB 3 focus 1\n");
    EXPECT_EQ(FrameGetKeyFocus(), b);
    EXPECT_TRUE(FrameHasKeyFocus(b));
    EXPECT_FALSE(FrameHasKeyFocus(a));
    FrameSetKeyFocus(0);
    EXPECT_EQ(Log(h), "B 3 focus 0\n");
    EXPECT_EQ(FrameGetKeyFocus(), 0u);
}

TEST(FrameKey, AHiddenFrameTakesNoFocusADisabledOneDoes) {
    CFrameDriverHarness h;
    uint32_t parent = KeyFrame(0), hidden = KeyFrame(1, parent), disabled = KeyFrame(2, 0, FRAME_STYLE_DISABLED);
    KeyRecord(h.Frames(), 3);
    FrameShow(parent, false);
    FrameSetKeyFocus(hidden);
    EXPECT_EQ(FrameGetKeyFocus(), 0u);
    FrameSetKeyFocus(disabled);
    EXPECT_EQ(FrameGetKeyFocus(), disabled);
    EXPECT_EQ(Log(h), "C 4 focus 1\n");
}

TEST(FrameKey, HidingAnAncestorTakesTheFocusAndShowingDoesNotGiveItBack) {
    CFrameDriverHarness h;
    uint32_t parent = KeyFrame(0), child = KeyFrame(1, parent);
    KeyRecord(h.Frames(), 2);
    FrameSetKeyFocus(child);
    Log(h);
    FrameShow(parent, false);
    EXPECT_EQ(Log(h), "B 3 focus 0\n");
    FrameShow(parent, true);
    EXPECT_EQ(FrameGetKeyFocus(), 0u);
    EXPECT_FALSE(FrameHasKeyFocus(child));
    EXPECT_EQ(Log(h), "");
}

TEST(FrameKey, AFocusSetByTheLosersHandlerStands) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0), b = KeyFrame(1), c = KeyFrame(2);
    KeyRecord(h.Frames(), 3);
    FrameSetKeyFocus(a);
    h.Frames().On(0, FRAME_MSG_KEY_FOCUS, [&](const FrameMsgHdr*, void* p1, void*) {
        if (!p1) FrameSetKeyFocus(c);
    });
    Log(h);
    FrameSetKeyFocus(b);
    EXPECT_EQ(FrameGetKeyFocus(), c);
    EXPECT_FALSE(FrameHasKeyFocus(b));
    EXPECT_EQ(Log(h), "C 4 focus 1\n");
}

TEST(FrameKey, ADyingFocusFrameLosesTheFocus) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0);
    FrameSetKeyFocus(a);
    FrameDestroy(a);
    EXPECT_EQ(FrameGetKeyFocus(), 0u);
    h.Run(16);  // the id is free again: a new frame with it has no focus
    uint32_t again = KeyFrame(1);
    EXPECT_EQ(again, a);
    EXPECT_FALSE(FrameHasKeyFocus(again));
}

// --- The modal stack ---------------------------------------------------------------------------

TEST(FrameKey, AModalFrameTakesTheFocusAndGivesItBackWhenItDies) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0);
    KeyRecord(h.Frames(), 3);
    FrameSetKeyFocus(a);
    Log(h);
    uint32_t modal = KeyFrame(1, 0, FRAME_STYLE_MODAL);
    EXPECT_EQ(Log(h), "A 2 focus 0\n");
    uint32_t inside = KeyFrame(2, modal);
    FrameSetKeyFocus(inside);
    // The child dies first, its classes gone before it loses the focus.
    FrameDestroy(modal);
    EXPECT_EQ(Log(h), "C 4 focus 1\nA 2 focus 1\n");
    EXPECT_EQ(FrameGetKeyFocus(), a);
}

TEST(FrameKey, ModalFramesClosedInCreationOrderRestoreTheirOwnSavedFoci) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0), b = KeyFrame(1);
    KeyRecord(h.Frames(), 4);
    FrameSetKeyFocus(a);
    uint32_t first = KeyFrame(2, 0, FRAME_STYLE_MODAL);   // saves a
    FrameSetKeyFocus(b);
    uint32_t second = KeyFrame(3, 0, FRAME_STYLE_MODAL);  // saves b
    Log(h);
    FrameDestroy(first);
    EXPECT_EQ(Log(h), "A 2 focus 1\n");
    FrameDestroy(second);
    EXPECT_EQ(Log(h), "A 2 focus 0\nB 3 focus 1\n");
}

// Restoring gives the focus only to a saved frame that still lives and can be seen; a modal
// frame holding the focus itself never keeps it past its death.
TEST(FrameKey, AModalFrameRestoresNoDeadOrHiddenFocus) {
    struct Case {
        const char* name;
        bool destroySaved;
    } const cases[] = {{"saved frame died", true}, {"saved frame hidden", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameDriverHarness h;
        uint32_t a = KeyFrame(0);
        FrameSetKeyFocus(a);
        uint32_t modal = KeyFrame(1, 0, FRAME_STYLE_MODAL);
        FrameSetKeyFocus(modal);
        if (c.destroySaved) FrameDestroy(a);
        else FrameShow(a, false);
        FrameDestroy(modal);
        EXPECT_EQ(FrameGetKeyFocus(), 0u);
    }
}

// --- Presses and releases ----------------------------------------------------------------------

TEST(FrameKey, TheReleaseGoesToTheFrameThatGotThePress) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0), b = KeyFrame(1);
    KeyRecord(h.Frames(), 2);
    FrameSetKeyFocus(a);
    Log(h);
    KeyPress(h, KEY_A, EVENT_MOD_SHIFT);
    FrameSetKeyFocus(b);
    KeyPress(h, KEY_B);
    KeyRelease(h, KEY_A, EVENT_MOD_CTRL);
    KeyRelease(h, KEY_B);
    KeyRelease(h, KEY_B);  // not down: nothing
    EXPECT_EQ(Log(h),
              "A 2 down 65 0 4\nA 2 focus 0\nB 3 focus 1\nB 3 down 66 0 0\nA 2 up 65 1 2\nB 3 up 66 1 0\n");
}

TEST(FrameKey, ASecondPressOfAHeldKeyIsIgnored) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0);
    KeyRecord(h.Frames(), 1);
    FrameSetKeyFocus(a);
    Log(h);
    KeyPress(h, KEY_A);
    KeyPress(h, KEY_A);
    KeyRelease(h, KEY_A);
    EXPECT_EQ(Log(h), "A 2 down 65 0 0\nA 2 up 65 1 0\n");
}

// Repeats reach the focus always and a registered frame only with FRAME_KEY_REPEAT; they
// make no press of their own, so no release follows them.
TEST(FrameKey, RepeatsGoToTheFocusAndToRegistrationsThatAskForThem) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0), b = KeyFrame(1);
    KeyRecord(h.Frames(), 2);
    FrameSetKeyFocus(a);
    FrameRegisterKey(b, 70, FRAME_KEY_PRIORITY);
    FrameRegisterKey(b, 71, FRAME_KEY_PRIORITY | FRAME_KEY_REPEAT);
    Log(h);
    for (uint32_t key : {KEY_A, 70u, 71u}) KeyRepeat(h, key);
    EXPECT_EQ(Log(h), "A 2 down 65 16384 0\nB 3 down 71 16384 0\n");
    for (uint32_t key : {KEY_A, 70u, 71u}) KeyRelease(h, key);
    EXPECT_EQ(Log(h), "");
}

TEST(FrameKey, DisablingAFrameTakesItsPressesBack) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0);
    KeyRecord(h.Frames(), 1);
    FrameSetKeyFocus(a);
    KeyPress(h, KEY_A, EVENT_MOD_ALT);
    KeyPress(h, KEY_B, EVENT_MOD_ALT);
    Log(h);
    FrameEnable(a, false);
    EXPECT_EQ(Log(h), "A 2 up 65 0 0\nA 2 up 66 0 0\n");
    KeyRelease(h, KEY_A);  // taken back already
    FrameEnable(a, true);
    EXPECT_EQ(Log(h), "");
}

// The release handler of one frame destroys the other frame still holding a press.
TEST(FrameKey, AFrameThatDiesHoldingAPressGetsNoRelease) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0), b = KeyFrame(1);
    KeyRecord(h.Frames(), 2);
    FrameSetKeyFocus(a);
    KeyPress(h, KEY_A);
    FrameSetKeyFocus(b);
    KeyPress(h, KEY_B);
    h.Frames().On(0, FRAME_MSG_KEY_UP, [&](const FrameMsgHdr*, void*, void*) { FrameDestroy(b); });
    Log(h);
    KeyRelease(h, KEY_A);
    KeyRelease(h, KEY_B);
    EXPECT_FALSE(FrameIsValid(b));
    EXPECT_EQ(Log(h), "");
    FrameDestroy(a);
    KeyPress(h, KEY_A);  // nobody: dropped
    EXPECT_EQ(Log(h), "");
}

// --- Characters and the input method -----------------------------------------------------------

// A character goes to the focus only while it holds a press; a catch-all sees it first and
// takes it, delivering a repeat only with FRAME_KEY_REPEAT.
TEST(FrameKey, CharactersFollowTheirPressOrACatchAll) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0), b = KeyFrame(1), c = KeyFrame(2);
    KeyRecord(h.Frames(), 3);
    FrameSetKeyFocus(a);
    FrameRegisterKey(b, KEY_B, FRAME_KEY_PRIORITY);
    Log(h);
    KeyChar(h, u'x');  // no press held
    KeyPress(h, KEY_A);
    KeyChar(h, u'a');
    KeyRelease(h, KEY_A);
    KeyPress(h, KEY_B);  // to b: its character is dropped
    KeyChar(h, u'b');
    EXPECT_EQ(Log(h), "A 2 down 65 0 0\nA 2 char 97 0\nA 2 up 65 1 0\nB 3 down 66 0 0\n");
    KeyRelease(h, KEY_B);
    KeyPress(h, KEY_A);
    FrameRegisterKeyCatchAll(c, 0);
    Log(h);
    KeyChar(h, u'c');
    KeyChar(h, u'c', 1);  // taken by the catch-all, delivered to nobody
    FrameRegisterKeyCatchAll(c, FRAME_KEY_REPEAT);
    KeyChar(h, u'd', 1);
    FrameUnregisterKeyCatchAll(c);
    KeyChar(h, u'e');
    EXPECT_EQ(Log(h), "C 4 char 99 0\nC 4 char 100 1\nA 2 char 101 0\n");
    // The input method's characters need no press and no catch-all sees them.
    KeyRelease(h, KEY_A);
    FrameRegisterKeyCatchAll(c, 0);
    Log(h);
    h.Post(EVENT_IME_CHAR, {0xAC00, 0, 0});
    EXPECT_EQ(Log(h), "A 2 char 44032 0\n");
}

// Each input-method event becomes its message to the focus; a payload shorter than its
// record, or one whose strings, text or clauses run past the event, is dropped.
TEST(FrameKey, InputMethodEventsReachTheFocus) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0);
    h.Frames().LogOnly({FRAME_MSG_IME_CAND_CHANGE, FRAME_MSG_IME_CAND_CLOSE, FRAME_MSG_IME_CAND_OPEN,
                        FRAME_MSG_IME_STATE, FRAME_MSG_IME_READING_CLOSE, FRAME_MSG_IME_READING,
                        FRAME_MSG_IME_SELECTION, FRAME_MSG_IME_COMPOSITION});
    std::vector<std::string> seen;
    h.Frames().On(0, FRAME_MSG_IME_STATE, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameImeStateMsg* m = (const FrameImeStateMsg*)p1;
        seen.push_back("state " + std::to_string(m->indicator) + " " + std::to_string(m->language));
    });
    h.Frames().On(0, FRAME_MSG_IME_COMPOSITION, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameImeCompositionMsg* m = (const FrameImeCompositionMsg*)p1;
        seen.push_back("composition " + std::to_string(m->header[0]) + " " + std::to_string(m->textUnits) + " " +
                       CallLogUtf8(std::u16string(m->text, m->textUnits).c_str()) + " " +
                       std::to_string(m->clauses ? m->clauseCount * 100 + m->clauses[8] : 999u));
    });
    FrameSetKeyFocus(a);
    struct Case {
        uint32_t id;
        std::vector<uint32_t> words;
        const char* want;
    };
    // Composition: words 0..4, word 5 clause count, word 6 text bytes, 7 clause bytes, 8 data
    // bytes; then the text u"hi" and one clause {0, 2, attribute 3}. The count is of clauses,
    // not bytes: a record of one 12-byte clause must reach the edit whole.
    std::vector<uint32_t> composition = {7, 0, 0, 0, 0, 1, 4, 12, 16, 'h' | ('i' << 16), 0, 2, 3};
    std::vector<uint32_t> tooLong = composition;
    tooLong[6] = 8;
    const Case cases[] = {
        {EVENT_IME_CAND_OPEN, std::vector<uint32_t>(8), "A 2 FRAME_MSG_IME_CAND_OPEN\n"},
        {EVENT_IME_CAND_CHANGE, std::vector<uint32_t>(8), "A 2 FRAME_MSG_IME_CAND_CHANGE\n"},
        {EVENT_IME_CAND_CHANGE, std::vector<uint32_t>(7), ""},
        {EVENT_IME_CAND_OPEN, {0, 0, 0, 0, 0, 0, 0, 4}, ""},  // strings past the event
        {EVENT_IME_CAND_CLOSE, {}, "A 2 FRAME_MSG_IME_CAND_CLOSE\n"},
        {EVENT_IME_STATE, {1, 5, 3}, "A 2 FRAME_MSG_IME_STATE\n"},
        {EVENT_IME_READING, {0, 1, 0, 0}, "A 2 FRAME_MSG_IME_READING\n"},
        {EVENT_IME_READING, {0, 1, 0, 2}, ""},
        {EVENT_IME_READING, {0, 0, 0, 0}, "A 2 FRAME_MSG_IME_READING_CLOSE\n"},
        {EVENT_IME_READING_CLOSE, {}, "A 2 FRAME_MSG_IME_READING_CLOSE\n"},
        {EVENT_IME_SELECTION, {1, 2, 3}, "A 2 FRAME_MSG_IME_SELECTION\n"},
        {EVENT_IME_SELECTION, {1, 2}, ""},
        {EVENT_IME_COMPOSITION, composition, "A 2 FRAME_MSG_IME_COMPOSITION\n"},
        {EVENT_IME_COMPOSITION, tooLong, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FrameEventPost(c.id, c.words.data(), (uint32_t)(c.words.size() * 4));
        EXPECT_EQ(h.Frames().Take(), c.want);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"state 5 3", "composition 7 2 hi 103"}));
    EXPECT_EQ(FrKeyGetImeLanguage(), 3u);
    // Without a focus nothing is delivered, but the language is still kept.
    FrameSetKeyFocus(0);
    h.Post(EVENT_IME_STATE, {1, 5, 4});
    EXPECT_EQ(h.Frames().Take(), "");
    EXPECT_EQ(FrKeyGetImeLanguage(), 4u);
    h.Post(EVENT_IME_STATE, {0, 0, 0});
}
