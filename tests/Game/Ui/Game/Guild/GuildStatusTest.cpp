// The guild status page on the frame harness: the message of the day that officers edit and
// everyone reads, and the history with its newest event first; the guild client as knobs
// (support/fakes/FakeGmNeighbours.h), the message sent logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"
#include "Game/Ui/Game/Guild/GuildStatus.h"
#include "GuildTestTexts.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeGmNeighbours.h"

namespace {

// Drives the guild status page through broadcasts and button presses, then reads its child
// controls back as strings. SetUp resets the shared fake client g_fakeGm and seeds a message, its
// author and rank 3; a test changes these knobs before Open, because the page takes its first
// state from them. After that, changes reach the page through the broadcasts in Motd and Rank, and
// Press works the buttons. The reading helpers show the outcome, and the call log shows what was
// sent.
class GuildStatusTest : public testing::Test {
protected:
    void SetUp() override {
        FakeGmReset();
        GuildTestWaitingTexts();
        g_fakeGm.motd = u"Raid at <b>nine</b>";
        g_fakeGm.motdAuthor = u"Ann";
        g_fakeGm.playerRank = 3;
        // Empties the log so that a test comparing the whole list sees only calls made after
        // setup.
        CallLogTake();
    }
    void TearDown() override {
        FrameDestroy(m_page);
        CallLogTake();
    }
    void Open() { m_page = FrameCreate(0, 0, 2, GuildStatusProc, nullptr, u"Status"); }
    // Finds a control in two steps, page to message section to control. The overload below, taking
    // text and author, sends a message instead.
    uint32_t Motd(uint32_t child) { return FrameGetChild(FrameGetChild(m_page, GUILD_STATUS_CHILD_MOTD), child); }
    // An empty coded array gives "", which stays distinct from "0{}", the readable form of the
    // coded empty text.
    std::string Author() {
        Array<char16_t> coded;
        CtlTextGetCodedText(Motd(GUILD_MOTD_CHILD_AUTHOR), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    std::u16string Message() {
        char16_t text[300] = {};
        CtlEditGetText(Motd(GUILD_MOTD_CHILD_MESSAGE), 300, text);
        return text;
    }
    bool ReadOnly() {
        // Starts at 0, so a message that nobody answers reads as not read-only.
        uint32_t readOnly = 0;
        FrameSendMsg(Motd(GUILD_MOTD_CHILD_MESSAGE), CTL_EDIT_MSG_GET_READ_ONLY, nullptr, &readOnly);
        return readOnly != 0;
    }
    // Shown and enabled of submit, cancel and edit, as "SCE" with lower case for disabled and
    // '-' for hidden.
    std::string Buttons() {
        std::string out;
        const std::pair<uint32_t, char> buttons[] = {
            {GUILD_MOTD_CHILD_SUBMIT, 'S'}, {GUILD_MOTD_CHILD_CANCEL, 'C'}, {GUILD_MOTD_CHILD_EDIT, 'E'}};
        for (const auto& [child, letter] : buttons) {
            const uint32_t button = Motd(child);
            // Hidden is tested first, so a hidden button is '-' whether or not it is enabled.
            // Adding 32 gives the lower-case letter: 'S' is 83 and becomes 115, 's'.
            out += !FrameIsShown(button) ? '-' : FrameIsEnabled(button) ? letter : (char)(letter + 32);
        }
        return out;
    }
    void Press(uint32_t child) { CtlSendMsg85(Motd(child)); }
    // Only broadcasts the note; g_fakeGm.motd keeps its old value. The note is a local, so its
    // address holds only during the broadcast.
    void Motd(const char16_t* text, const char16_t* author) {
        GuildCliAnnouncementNote note = {text, author};
        FrameBroadcastMsg(GUILD_MSG_MOTD, &note, nullptr);
    }
    void Rank(uint32_t rank) {
        // The knob changes before the broadcast, so the page sees the same rank in the payload and
        // in the client.
        g_fakeGm.playerRank = rank;
        FrameBroadcastMsg(GUILD_MSG_OWN_RANK, &rank, nullptr);
    }

    // Being a member, the harness is built before SetUp and outlives TearDown, which still
    // destroys a frame in it.
    CFrameDriverHarness m_h;
    uint32_t m_page = 0;
};

TEST_F(GuildStatusTest, AMemberReadsTheMessageAsTextWithoutButtons) {
    Open();
    EXPECT_EQ(Buttons(), "---");
    EXPECT_TRUE(ReadOnly());
    // Markup characters from another player stay characters.
    EXPECT_EQ(Message(), u"Raid at <b>nine</b>");
    EXPECT_EQ(Author(), "579{\"Ann\"}");
    Motd(u"<c=#f00>Red</c>", u"<b>Bo");
    EXPECT_EQ(Message(), u"<c=#f00>Red</c>");
    EXPECT_EQ(Author(), "579{\"<b>Bo\"}");
}

TEST_F(GuildStatusTest, AnOfficerEditsAndSendsTheMessage) {
    g_fakeGm.playerRank = 4;
    g_fakeGm.ownName = u"Me";
    Open();
    EXPECT_EQ(Buttons(), "scE");
    Press(GUILD_MOTD_CHILD_EDIT);
    EXPECT_EQ(Buttons(), "SCe");
    EXPECT_FALSE(ReadOnly());
    // While editing, the author line is text 578 without a name instead of 579 with one.
    EXPECT_EQ(Author(), "578{}");
    CtlEditSetText(Motd(GUILD_MOTD_CHILD_MESSAGE), u"Typed <here>");
    // A message arriving meanwhile does not overwrite the typing.
    Motd(u"Other", u"Bo");
    EXPECT_EQ(Message(), u"Typed <here>");
    Press(GUILD_MOTD_CHILD_SUBMIT);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildCliSetAnnouncement(Typed <here>,0)"}));
    EXPECT_EQ(Buttons(), "scE");
    EXPECT_TRUE(ReadOnly());
    // The test broadcasts nothing between the press and this check, yet the author is already the
    // player's own name.
    EXPECT_EQ(Author(), "579{\"Me\"}");
    // An empty message has no author.
    Press(GUILD_MOTD_CHILD_EDIT);
    CtlEditSetText(Motd(GUILD_MOTD_CHILD_MESSAGE), u"");
    Press(GUILD_MOTD_CHILD_SUBMIT);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"GuildCliSetAnnouncement(,0)"}));
    EXPECT_EQ(Author(), "0{}");
}

TEST_F(GuildStatusTest, LosingTheRankWhileEditingEndsItWithoutSending) {
    g_fakeGm.playerRank = 4;
    Open();
    Press(GUILD_MOTD_CHILD_EDIT);
    CtlEditSetText(Motd(GUILD_MOTD_CHILD_MESSAGE), u"Half typed");
    // Rank 4 is the lowest that shows the buttons, so dropping to 3 ends the editing without any
    // press.
    Rank(3);
    EXPECT_EQ(Buttons(), "---");
    EXPECT_TRUE(ReadOnly());
    EXPECT_EQ(Message(), u"Raid at <b>nine</b>");
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});
    // Cancelling puts the current message back.
    Rank(4);
    Press(GUILD_MOTD_CHILD_EDIT);
    CtlEditSetText(Motd(GUILD_MOTD_CHILD_MESSAGE), u"Typed");
    Press(GUILD_MOTD_CHILD_CANCEL);
    EXPECT_EQ(Message(), u"Raid at <b>nine</b>");
    EXPECT_EQ(Author(), "579{\"Ann\"}");
}

TEST_F(GuildStatusTest, TheNewestHistoryEventShowsFirst) {
    auto event = [](uint32_t textId) {
        GuildCliEvent e = {};
        StrCopy(e.text, TextCode(textId), GUILD_MEMBER_TEXT_CHARS);
        return e;
    };
    // The client keeps events oldest first, so 702 is the newer one and must come out on top.
    g_fakeGm.events = {event(701), event(702)};
    Open();
    auto lines = [this] {
        std::vector<std::string> out;
        const uint32_t view = FrameGetChild(FrameGetChild(m_page, GUILD_STATUS_CHILD_HISTORY), GUILD_HISTORY_CHILD_EVENTS);
        const uint32_t list = CtlViewGetPage(view);
        // Walks the siblings in list order until the id 0 that marks the end.
        for (uint32_t l = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); l;
             l = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, l)) {
            Array<char16_t> coded;
            CtlTextGetCodedText(l, &coded);
            const std::string text = FrameTestReadableText(coded.Ptr());
            // Keeps what follows the last comma: a line ending in ",702{}}" gives "702{}}", whose
            // last brace closes the outer text. Without a comma, npos + 1 wraps to 0 and the whole
            // line is kept.
            out.push_back(text.substr(text.rfind(',') + 1));
        }
        return out;
    };
    EXPECT_EQ(lines(), (std::vector<std::string>{"702{}}", "701{}}"}));
    g_fakeGm.events.reserve(4);
    g_fakeGm.events.push_back(event(703));
    // The address is taken after push_back, which may move the elements. The exact list below also
    // shows that the event adds one line and the older lines stay.
    FrameBroadcastMsg(GUILD_MSG_HISTORY_EVENT, &g_fakeGm.events.back(), nullptr);
    EXPECT_EQ(lines(), (std::vector<std::string>{"703{}}", "702{}}", "701{}}"}));
}

}  // namespace
