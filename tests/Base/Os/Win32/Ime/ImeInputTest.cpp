#include "Base/Os/Win32/Ime/ImeInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowIme.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/CallLog.h"

// The input-method layer over a window of SDL's dummy driver: pre-edit and commit events are
// pushed as a daemon sends them, the window's messages go through the layer as the OS input
// layer passes them, and the records it gives are read back as text.

namespace {

struct Queued {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
std::vector<Queued> s_queued;

void Queue(HWindow, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    s_queued.push_back({message, wParam, lParam});
}

std::string Describe(const ImeInputRecord& r) {
    std::string out;
    if (r.kind == IME_KIND_COMPOSITION) {
        const uint8_t* b = (const uint8_t*)r.data;
        uint32_t w[8];
        for (int i = 0; i < 8; ++i) w[i] = ByteLoadLe32(b + 4 * i);
        std::u16string text;
        for (uint32_t i = 0; i + 1 < w[6] / 2; ++i) text += (char16_t)ByteLoadLe16(b + 32 + 2 * i);
        out = "comp " + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " + std::to_string(w[2]) + " " +
              std::to_string(w[3]) + " " + std::to_string(w[4]) + " " + CallLogUtf8(text.c_str());
    } else if (r.kind == IME_KIND_STATE) {
        out = "state " + std::to_string(r.y) + " " + std::to_string(r.value);
    } else {
        out = "kind " + std::to_string(r.kind);
    }
    MemFree(r.data);
    return out;
}

// Every message waiting for the window, through the layer: pre-filtered as the window
// procedure sees it, then translated; characters as "char c". Then the internal messages the
// layer queued meanwhile.
std::vector<std::string> Pump() {
    std::vector<std::string> out;
    WindowMsg msg;
    while (WindowPeekMessage(&msg)) {
        EXPECT_EQ(WindowGetMessage(&msg), 1);
        if (msg.message == WM_CHAR) {
            out.push_back("char " + CallLogUtf8(std::u16string(1, (char16_t)msg.wParam).c_str()));
            continue;
        }
        ImeInputPreFilter(msg.window, msg.message, msg.wParam, msg.lParam);
        ImeInputRecord r;
        if (ImeInputTranslate(msg.window, msg.message, msg.wParam, msg.lParam, &r)) out.push_back(Describe(r));
    }
    std::vector<Queued> queued;
    queued.swap(s_queued);
    for (const Queued& q : queued) {
        ImeInputRecord r;
        if (ImeInputTranslateInternal(q.message, q.wParam, q.lParam, &r)) out.push_back(Describe(r));
    }
    return out;
}

using Lines = std::vector<std::string>;

class ImeInputTest : public ::testing::Test {
protected:
    void Start(uint32_t language) {
        SdlEvents::UseHeadlessDrivers();
        m_window = WindowCreate("Ime", 320, 240, true, [](void*, const WindowMsg*) -> intptr_t { return 0; }, nullptr);
        ASSERT_NE(m_window, nullptr);
        ImeInputStart(Queue, language);
        ImeInputAttachWindow(m_window);
        Pump();
    }
    void TearDown() override {
        if (!m_window) return;
        ImeInputShutdown(m_window);
        WindowDestroy(m_window);
        Pump();
        s_queued.clear();
    }
    HWindow m_window = nullptr;
};

TEST_F(ImeInputTest, PreEditAndCommitReplaceTheSelectionWhicheverEndTheCaretIsOn) {
    Start(IME_LANG_JAPANESE);
    ImeInputEnable(m_window);
    EXPECT_EQ(Pump(), (Lines{"state 1 4"}));
    struct Case {
        uint32_t active, a, b;
    };
    for (Case c : {Case{3, 3, 1}, Case{1, 1, 3}}) {
        SCOPED_TRACE(c.active);
        ImeInputSetText(u"abcd", 5);
        ImeInputSetSelection(c.active, c.a, c.b);
        SdlEvents::Editing(m_window, "\u304B", 1);
        EXPECT_EQ(Pump(), (Lines{"comp 1 2 2 1 0 a\u304Bd"}));
        SdlEvents::Editing(m_window, "\u304B\u3093", 1);
        EXPECT_EQ(Pump(), (Lines{"comp 1 3 2 1 0 a\u304B\u3093d"}));
        // The commit takes the pre-edit's place and ends the composition.
        SdlEvents::Text(m_window, "\u6F22");
        EXPECT_EQ(Pump(), (Lines{"comp 2 2 2 0 0 a\u6F22d", "comp 2 2 0 0 0 a\u6F22d"}));
        // Typing without a pre-edit stays plain characters.
        SdlEvents::Text(m_window, "x");
        EXPECT_EQ(Pump(), (Lines{"char x"}));
    }
}

TEST_F(ImeInputTest, KoreanCompositionsAreBlockCompositions) {
    Start(IME_LANG_KOREAN);
    ImeInputEnable(m_window);
    Pump();
    ImeInputSetText(u"", 1);
    ImeInputSetSelection(0, 0, 0);
    SdlEvents::Editing(m_window, "\uD55C", 1);
    EXPECT_EQ(Pump(), (Lines{"comp 0 1 1 1 1 \uD55C"}));
    // The daemon clears its pre-edit: the composition is emptied and ended.
    SdlEvents::Editing(m_window, "", 0);
    EXPECT_EQ(Pump(), (Lines{"comp 0 0 0 0 1 ", "comp 0 0 0 0 0 "}));
}

// Switched off, or with a locale that has no input method, the daemon's pre-edit never
// reaches the edit and what it commits is typed as characters: no text is lost.
TEST_F(ImeInputTest, WithoutCompositionsCommittedTextIsTyped) {
    Start(IME_LANG_JAPANESE);
    SdlEvents::Editing(m_window, "\u304B", 1);
    SdlEvents::Text(m_window, "\u304B");
    EXPECT_EQ(Pump(), (Lines{"char \u304B"}));
    TearDown();
    Start(IME_LANG_NONE);
    ImeInputEnable(m_window);
    EXPECT_EQ(Pump(), (Lines{"state 1 0"}));
    SdlEvents::Editing(m_window, "\u304B", 1);
    SdlEvents::Text(m_window, "\u304B");
    EXPECT_EQ(Pump(), (Lines{"char \u304B"}));
}

TEST_F(ImeInputTest, CancelDropsThePreEditAndCompleteKeepsIt) {
    Start(IME_LANG_JAPANESE);
    ImeInputEnable(m_window);
    Pump();
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        ImeInputSetText(u"ad", 3);
        ImeInputSetSelection(1, 1, 1);
        SdlEvents::Editing(m_window, "\u304B", 1);
        Pump();
        if (complete) ImeInputCompleteComposition(m_window);
        else ImeInputCancelComposition(m_window);
        EXPECT_EQ(Pump(), (Lines{complete ? "comp 2 2 2 0 0 a\u304Bd" : "comp 1 1 1 0 0 ad"}));
        EXPECT_FALSE(WindowImeIsComposing(m_window));
        // Nothing more to cancel or complete.
        ImeInputCancelComposition(m_window);
        EXPECT_EQ(Pump(), Lines{});
    }
}

TEST_F(ImeInputTest, CaretCountsUtf16UnitsAndLongPreEditsAreCut) {
    Start(IME_LANG_JAPANESE);
    ImeInputEnable(m_window);
    Pump();
    ImeInputSetText(u"", 1);
    ImeInputSetSelection(0, 0, 0);
    SdlEvents::Editing(m_window, "a\U0001F600b", 2);  // caret after the emoji: 3 units in
    EXPECT_EQ(Pump(), (Lines{"comp 0 4 3 1 0 " + CallLogUtf8(u"a\U0001F600b")}));
    char16_t buffer[300];
    std::string longText(300, 'x');
    SdlEvents::Editing(m_window, "", 0);
    Pump();
    SDL_Event e = {};
    e.type = SDL_TEXTEDITING_EXT;
    e.editExt.windowID = WindowTestSdlWindowId(m_window);
    e.editExt.text = SDL_strdup(longText.c_str());
    if (SDL_PushEvent(&e) != 1) SDL_free(e.editExt.text);
    Pump();
    EXPECT_EQ(WindowImeGetString(m_window, WINDOW_IME_COMP_STRING, buffer, 300), WINDOW_IME_MAX_CHARS);
}

TEST(ImeInput, InternalMessagesBecomeTheirKinds) {
    struct Case {
        uint32_t message;
        uint32_t kind;
    };
    const Case cases[] = {{IME_MSG_COMPOSITION, IME_KIND_COMPOSITION}, {IME_MSG_CAND_OPEN, IME_KIND_CAND_OPEN},
                          {IME_MSG_CAND_CHANGE, IME_KIND_CAND_CHANGE}, {IME_MSG_CAND_CLOSE, IME_KIND_CAND_CLOSE},
                          {IME_MSG_READING, IME_KIND_READING},         {IME_MSG_READING_CLOSE, IME_KIND_READING_CLOSE}};
    int block = 0;
    for (const Case& c : cases) {
        ImeInputRecord r;
        ASSERT_TRUE(ImeInputTranslateInternal(c.message, 0, (intptr_t)&block, &r));
        EXPECT_EQ(r.kind, c.kind);
        bool carries = c.kind != IME_KIND_CAND_CLOSE && c.kind != IME_KIND_READING_CLOSE;
        EXPECT_EQ(r.data, carries ? (void*)&block : nullptr);
    }
    // A finished record: a selection's words are (active, start, end), a state's (x, y, value).
    ImeInputRecord r;
    ASSERT_TRUE(ImeInputTranslateInternal(IME_MSG_RECORD, (uintptr_t)((uint64_t)IME_KIND_SELECTION << 32 | 5),
                                          (intptr_t)((uint64_t)7 << 32 | 1), &r));
    EXPECT_EQ(r.kind, IME_KIND_SELECTION);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.value, 1u);
    EXPECT_EQ(r.flag, 7u);
    ASSERT_TRUE(ImeInputTranslateInternal(IME_MSG_RECORD, (uintptr_t)((uint64_t)IME_KIND_STATE << 32),
                                          (intptr_t)((uint64_t)3 << 32 | 1), &r));
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.value, 3u);
    EXPECT_FALSE(ImeInputTranslateInternal(0x8003, 0, 0, &r));
    EXPECT_DEATH(ImeInputTranslateInternal(IME_MSG_RECORD, 0, 0, nullptr), "Assertion: osMsg\n");
}

}  // namespace
