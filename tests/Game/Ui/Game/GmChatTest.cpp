/*
 * Runs the chat window and the chat log as frames on the driver harness, with preferences, player
 * state and chat client replaced by global fakes. A case fills the fakes first and builds its
 * window afterwards, because the window takes its state and tab from the preferences while it is
 * being created. Input then goes in as control text, as notifications from a child to the window,
 * as key presses or as frame broadcasts. Results are read from the tab control, the closed query,
 * the entry's text, the written preferences and the shared call log, which is emptied by reading
 * it.
 */
#include "Game/Ui/Game/GmChat.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmChatLog.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The chat window on the UI services harness: the state and tab it starts in, the text it
// sends for what the player typed, and insertions from the template windows. The chat clients
// below are the fakes' (support/fakes/FakeUiRootNeighbours.cpp); sent lines are "Send(...)".

namespace {

constexpr uint32_t PREF_STATE = 1, PREF_TAB = 2, PREF_OUTPOST_ENTRY = 47;
constexpr uint32_t KEY_SEND = 20;

// The fakes and the call log are globals that outlive a test, so each case begins here, before it
// creates a frame. Taking the log and dropping the result removes calls left over from an earlier
// case.
void Reset() {
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeGmView = {};
    CallLogTake();
}

// The harness is the first member, so it exists before the constructor body creates the frame and
// is torn down only after the destructor body has destroyed it.
struct Chat {
    CFrameDriverHarness h;
    uint32_t frame = 0;
    Chat() {
        FakeUiRegisterTextFilesOnce();
        frame = FrameCreate(0, 0, 13, GmChatProc, nullptr, u"Chat");
    }
    ~Chat() { FrameDestroy(frame); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    int32_t Tab() const { return CtlPageGetSelected(Child(GM_CHAT_CHILD_TABS)); }
    uint32_t IsClosed() const {
        // 9 is neither of the two expected answers, so a query that leaves the value untouched
        // fails against 0 as well as against 1.
        uint32_t closed = 9;
        FrameSendMsg(frame, GM_CHAT_MSG_IS_CLOSED, nullptr, &closed);
        return closed;
    }
    std::u16string Text(uint32_t code) const {
        // The longest text the tests read back is 120 characters, well inside the 256 given here.
        // The zero fill makes an untouched buffer read as an empty string.
        char16_t buffer[256] = {};
        CtlEditGetText(Child(code), 256, buffer);
        return buffer;
    }
    void Type(uint32_t code, const std::u16string& text) { CtlEditSetText(Child(code), text.c_str()); }
    // Sends the notification in the tab control's name, with the page number carried in the
    // pointer argument itself and not behind it.
    void PickTab(uint32_t page) {
        FrameNotifyParent(Child(GM_CHAT_CHILD_TABS), CTL_PAGE_NOTIFY_SELECTED, (void*)(uintptr_t)page, nullptr);
    }
    void Enter() {
        FrameKeyMsg key = {KEY_SEND, 0, 0};
        FrameNotifyParent(Child(GM_CHAT_CHILD_MESSAGE), 14, &key, nullptr);
    }
};

// Keeps only the log entries that begin with "Send(" and joins them with "; ", so an unwanted
// second line would show up in the comparison. Reading drains the log: a second call straight
// after returns an empty string.
std::string Sent() {
    std::string out;
    for (const std::string& call : CallLogTake())
        if (call.rfind("Send(", 0) == 0) out += (out.empty() ? "" : "; ") + call;
    return out;
}

// The saved values go into the fake preferences and the wanted ones are what the new window must
// report. State 1 is the expanded window; wantClosed is 1 for closed and 0 for open.
struct StartCase {
    const char* what;
    uint32_t savedState, savedTab;
    bool observer, outpostEntry;
    uint32_t wantClosed;
    int32_t wantTab;
};

TEST(GmChat, StartsInTheSavedStateAndAnEnabledTab) {
    const StartCase cases[] = {
        {"saved expanded on the guild tab", 1, 2, false, false, 0, 2},
        {"a whisper tab without a name starts on tab 0", 0, 5, false, false, 1, 0},
        {"observers have no tab 0", 0, 0, true, false, 1, 1},
        {"an outpost with the entry preference opens the entry", 0, 3, false, true, 0, 3},
        {"a saved state past the last counts as closed", 7, 4, false, false, 1, 4},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        g_fakeUiPrefs.values[PREF_STATE] = c.savedState;
        g_fakeUiPrefs.values[PREF_TAB] = c.savedTab;
        g_fakeUi.observer = c.observer;
        // Every row runs in an outpost, so the map alone does not open the entry. Rows two and
        // four both save state 0, and only the fourth, with the preference flag set, ends up open.
        g_fakeUi.map = MISSION_MAP_OUTPOST;
        g_fakeUiPrefs.flags[PREF_OUTPOST_ENTRY] = c.outpostEntry ? 1 : 0;
        Chat chat;
        EXPECT_EQ(chat.IsClosed(), c.wantClosed);
        EXPECT_EQ(chat.Tab(), c.wantTab);
    }
}

TEST(GmChat, LeavingTheGuildMovesOffItsTabs) {
    Reset();
    g_fakeUiPrefs.values[PREF_STATE] = 1;
    // Starting on tab 2 gives the first broadcast a tab to move off. The move must also reach the
    // saved preference, and the second broadcast must not bring tab 2 back.
    g_fakeUiPrefs.values[PREF_TAB] = 2;
    Chat chat;
    FrameBroadcastMsg(0x100000CC, nullptr, nullptr);
    EXPECT_EQ(chat.Tab(), 0);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_TAB], 0u);
    FrameBroadcastMsg(0x100000CB, nullptr, nullptr);
    EXPECT_EQ(chat.Tab(), 0);  // the tab stays where it is
}

// The want field is the complete result of Sent(), so an empty string means that no line went to
// the chat client.
struct SendCase {
    const char* what;
    uint32_t tab;
    std::u16string name, typed;
    const char* want;
};

TEST(GmChat, SendsWhatTheTabAndTheTypedTextMake) {
    const SendCase cases[] = {
        {"the team tab's designator", 3, u"", u"hello", "Send(#hello)"},
        {"a typed designator beats the tab", 3, u"", u"!loud", "Send(!loud)"},
        {"a whisper: quote, name, comma, text", 5, u"Ann Lee", u"hi", "Send(\"Ann Lee,hi)"},
        {"a slash alone sends nothing", 0, u"", u"/", ""},
        {"blanks send nothing", 0, u"", u"   ", ""},
        {"report outside the whisper tab goes to the server", 0, u"", u"/report", "Send(/report)"},
        {"report on the whisper tab with a name stays here", 5, u"Ann", u"/report", ""},
        {"a player's chat dump goes to the server", 0, u"", u"/.chatDump", "Send(/.chatDump)"},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        g_fakeUiPrefs.values[PREF_STATE] = 1;
        Chat chat;
        // The name goes in before the tab is picked, so the whisper tab already has its recipient
        // when it is chosen.
        chat.Type(GM_CHAT_CHILD_WHISPER_NAME, c.name);
        chat.PickTab(c.tab);
        chat.Type(GM_CHAT_CHILD_MESSAGE, c.typed);
        // Drops whatever creating the window, typing and picking the tab have logged, so that
        // Sent() sees only what the send key caused.
        CallLogTake();
        chat.Enter();
        EXPECT_EQ(Sent(), c.want);
        // The entry must be empty after every row, including those that sent nothing.
        EXPECT_EQ(chat.Text(GM_CHAT_CHILD_MESSAGE), u"");
    }
}

TEST(GmChat, AnInsertUpToTheLimitKeepsItsClosingBracket) {
    Reset();
    Chat chat;
    EXPECT_EQ(chat.IsClosed(), 1u);
    // 106 typed characters and the 14 of the link make exactly 120, the most the entry takes by
    // insertion. The whole link must fit, and the window, closed until then, must open for it.
    const std::u16string typed(106, u'a');
    chat.Type(GM_CHAT_CHILD_MESSAGE, typed);
    const std::u16string link = u"[Build;OQAAAA]";
    FrameBroadcastMsg(UI_MSG_CHAT_INSERT, (void*)link.c_str(), nullptr);
    EXPECT_EQ(chat.IsClosed(), 0u);
    EXPECT_EQ(chat.Text(GM_CHAT_CHILD_MESSAGE), typed + link);
    FrameBroadcastMsg(UI_MSG_CHAT_INSERT, (void*)u"x", nullptr);  // one past: refused, unchanged
    EXPECT_EQ(chat.Text(GM_CHAT_CHILD_MESSAGE), typed + link);
}

// The command key comes from the slash key through the key bindings, whatever modifiers are
// held; it opens the entry (or keeps the expanded window) with "/" typed.
TEST(GmChat, TheCommandKeyOpensTheEntryWithASlash) {
    constexpr uint32_t KEY_SLASH = 15, KEY_COMMAND = 192;
    uint32_t table[FRAME_KEY_REMAP_COUNT];
    // An identity table with one changed entry, so the slash key arrives as the command key and
    // other keys stay as they are.
    for (uint32_t key = 0; key < FRAME_KEY_REMAP_COUNT; ++key) table[key] = key;
    table[KEY_SLASH] = KEY_COMMAND;
    for (uint32_t savedState : {0u, 1u}) {
        SCOPED_TRACE(savedState);
        Reset();
        g_fakeUiPrefs.values[PREF_STATE] = savedState;
        Chat chat;
        FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT, table);
        FrKeyPress(KEY_SLASH, 0, EVENT_MOD_SHIFT);
        FrKeyRelease(KEY_SLASH);
        EXPECT_EQ(chat.IsClosed(), 0u);
        // From closed (0) the key leads to state 2, the entry alone. An expanded window (1) stays
        // expanded, and in both cases the new state is in the preferences.
        EXPECT_EQ(g_fakeUiPrefs.values[PREF_STATE], savedState ? 1u : 2u);
        EXPECT_EQ(chat.Text(GM_CHAT_CHILD_MESSAGE), u"/");
        EXPECT_TRUE(FrameHasKeyFocus(chat.Child(GM_CHAT_CHILD_MESSAGE)));
        // The bindings are not part of the window, so the identity mapping is set again after each
        // pass. The checks above do not stop the test on failure, so this is still reached. The
        // slash entry then goes back into the local array, which the second pass hands over again.
        for (uint32_t key = 0; key < FRAME_KEY_REMAP_COUNT; ++key) table[key] = key;
        FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT, table);
        table[KEY_SLASH] = KEY_COMMAND;
    }
}

TEST(GmChatLog, KeepsAtMostItsSizeReusingTheOldestLine) {
    Reset();
    CFrameDriverHarness h;
    FakeUiRegisterTextFilesOnce();
    const uint32_t log = FrameCreate(0, 0, 4, GmChatLogProc, nullptr, u"Log");
    const char16_t* text = TextCodeFormat(8, TEXT_PARAM_STR1, u"<a=9>line</a>", TEXT_PARAM_END);
    // Holding the coded text in a string of its own keeps the pointer in each broadcast line valid
    // for the whole test.
    const std::u16string coded = text;
    // The loop runs one time more than the log has room for: the first CHAT_LOG_SIZE lines use
    // channel 0 and the last one uses channel 7. The line sent afterwards is on channel 0 again
    // and meets a full log.
    for (uint32_t n = 0; n <= CHAT_LOG_SIZE; ++n) {
        CommCliChatLine line = {n == CHAT_LOG_SIZE ? 7u : 0u, coded.c_str()};
        FrameBroadcastMsg(0x1000007F, &line, nullptr);
    }
    EXPECT_EQ(GmChatLogGetLineCount(log), CHAT_LOG_SIZE);  // the notice channel adds none
    CommCliChatLine more = {0, coded.c_str()};
    FrameBroadcastMsg(0x1000007F, &more, nullptr);
    EXPECT_EQ(GmChatLogGetLineCount(log), CHAT_LOG_SIZE);
    // Destroyed by hand because the harness, a local of this test, goes away at the closing brace
    // and the frame must go before it.
    FrameDestroy(log);
}

}  // namespace
