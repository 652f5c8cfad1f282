// The chat edit line: the sent-line history and its browsing, whisper partners, the
// completion set, the fragments, and the chat's name copy.
#include "Game/Chat/ChatEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Prop.h"
#include "Game/Chat/Chat.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeChatNeighbours.h"
#include "support/fakes/FakeSocialNeighbours.h"

namespace {

using Calls = std::vector<std::string>;

// Spells a missing line as "null", so one comparison covers both outcomes.
std::string Line(const char16_t* text) { return text ? CallLogUtf8(text) : "null"; }

// The completion set as readable coded strings.
std::vector<std::string> Completion() {
    Array<char16_t> set(64);
    ChatEditCopyCompletionSet(&set);
    std::vector<std::string> out;
    // The set is a run of strings, each ended by a 0. The inner loop stops on that 0 and the step
    // after it lands on the next string; a set with a count of 0 gives an empty vector.
    for (uint32_t at = 0; at < set.Count();) {
        out.push_back(FrameTestReadableText(set.Ptr() + at));
        while (set[at]) ++at;
        ++at;
    }
    return out;
}

// The history, partners and fragments outlive a single test, so SetUp closes the view and starts
// the chat edit anew, and TearDown resets it along with the global fakes.
class ChatEditTest : public testing::Test {
protected:
    void SetUp() override {
        m_previous = PropContextGet();
        PropContextSet(m_context);
        ChatEditGameViewClosed();
        ChatEditStart();
        // Drops the calls made by starting up, so a test sees just its own.
        CallLogTake();
    }
    void TearDown() override {
        ChatEditGameViewClosed();
        ChatEditReset();
        g_fakeChat = {};
        g_fakeSocial = {};
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }
    static void Send(std::initializer_list<const char16_t*> lines) {
        for (const char16_t* line : lines) ChatEditAddSentLine(line);
    }

    PropContext* m_previous = nullptr;
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
};

TEST_F(ChatEditTest, BrowsingTheHistory) {
    // Without browsing, newer gives the newest line C and then null, while older begins one before
    // the newest, at B. At the oldest line, older repeats A.
    Send({u"A", u"B", u"C"});
    EXPECT_EQ(Line(ChatEditNewerLine()), "C");
    EXPECT_EQ(Line(ChatEditNewerLine()), "null");
    ChatEditStopBrowsing();
    EXPECT_EQ(Line(ChatEditOlderLine()), "B");
    EXPECT_EQ(Line(ChatEditOlderLine()), "A");
    EXPECT_EQ(Line(ChatEditOlderLine()), "A");
    // The marker stands after A: newer goes on from there.
    EXPECT_EQ(Line(ChatEditNewerLine()), "B");
    EXPECT_EQ(Line(ChatEditNewerLine()), "C");
}

TEST_F(ChatEditTest, ARecalledLineSentUnchangedIsNotStoredAgain) {
    EXPECT_EQ(Line(ChatEditOlderLine()), "null");  // nothing sent yet
    ChatEditStopBrowsing();
    Send({u"A", u"B", u"C"});
    EXPECT_EQ(Line(ChatEditOlderLine()), "B");
    Send({u"B"});
    ChatEditStopBrowsing();
    Send({u"D", u"D"});  // without browsing: twice
    std::string walked;
    ChatEditStopBrowsing();
    ChatEditNewerLine();  // the marker before the newest
    // The history is now A, B, C, D, D, and the newest D was given by the call above. Six steps
    // back read D, C, B, A, A, A; had the recalled B been stored again, they would read D, B, C,
    // B, A, A.
    for (int i = 0; i < 6; ++i) walked += Line(ChatEditOlderLine());
    EXPECT_EQ(walked, "DCBAAA");
}

TEST_F(ChatEditTest, TheHistoryKeepsFiftyLines) {
    // The digit is i % 10 and the letter counts the tens, so 2 gives "line2A", 12 gives "line2B"
    // and all 51 lines differ.
    for (int i = 1; i <= 51; ++i) ChatEditAddSentLine(std::u16string(u"line" + std::u16string(1, u'0' + i % 10) +
                                                                      std::u16string(1, u'A' + i / 10))
                                                         .c_str());
    std::string oldest;
    // More steps than there are lines do no harm, since the walk stays on the oldest.
    for (int i = 0; i < 60; ++i) oldest = Line(ChatEditOlderLine());
    EXPECT_EQ(oldest, "line2A");  // line 1 is gone
    EXPECT_DEATH(ChatEditAddSentLine(u""), "length");
}

TEST_F(ChatEditTest, WhisperPartners) {
    ChatEditRememberWhisperPartner(u"Closed");  // no game view: not recorded
    EXPECT_EQ(ChatEditGetLastWhisperPartner(), nullptr);
    ChatEditGameViewOpened();
    const char16_t* names[] = {u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7", u"P8", u"P9"};
    for (const char16_t* name : names) ChatEditRememberWhisperPartner(name);
    // Eight partners are kept, so P9 has already pushed out P1. Repeating P5 moves it to the front
    // without a second entry.
    ChatEditRememberWhisperPartner(u"P5");
    EXPECT_EQ(Line(ChatEditGetLastWhisperPartner()), "P5");
    std::vector<std::string> set = Completion();
    EXPECT_EQ(set, (std::vector<std::string>{"8{\"P5\"}", "8{\"P9\"}", "8{\"P8\"}", "8{\"P7\"}", "8{\"P6\"}",
                                             "8{\"P4\"}", "8{\"P3\"}", "8{\"P2\"}"}));  // P1 replaced
}

TEST_F(ChatEditTest, TheCompletionSetOffersPartnersPartyFriendsAndGuild) {
    g_fakeChat.ownName = u"Me";
    g_fakeChat.localPlayer = 1;
    // The second number tells whether the player counts: 3 has 0 and is not offered. Player 1 is
    // the local one and is left out as well.
    g_fakeChat.partyPlayers = {{1, 1}, {2, 1}, {3, 0}};
    g_fakeChat.chatNames = {{1, u"Me"}, {2, u"Ann [TAG]"}, {3, u"Cid"}};
    g_fakeChat.friends = {{u"Pal", 2}, {u"Away", 0}, {u"Me", 1}};
    g_fakeChat.guildMembers = {{u"Gil", 5}, {u"Idle", 0}};
    ChatEditGameViewOpened();
    ChatEditRememberWhisperPartner(u"Me");
    ChatEditRememberWhisperPartner(u"Pal");
    // Pal is listed twice, once as partner and once as friend, since the groups are not merged.
    // Ann loses her tag, entries with status 0 are missing, and the own name is dropped from every
    // group.
    EXPECT_EQ(Completion(), (std::vector<std::string>{"8{\"Pal\"}", "8{\"Ann\"}", "8{\"Pal\"}", "8{\"Gil\"}"}));
    CallLogTake();
    // The same set is not posted again; a friend who went offline leaves it on the next result.
    ChatEditOnNetResult(NET_RESULT_FRIEND_STATUS);
    EXPECT_EQ(CallLogTake(), Calls{});
    // This takes away Pal's entry as a friend; the one as a whisper partner does not depend on the
    // status and stays.
    g_fakeChat.friends[0].status = 0;
    ChatEditOnNetResult(NET_RESULT_WHISPER);  // not a friend result: nothing
    ChatEditOnNetResult(NET_RESULT_FRIEND_STATUS);
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x1000007e)"});
    EXPECT_EQ(Completion(), (std::vector<std::string>{"8{\"Pal\"}", "8{\"Ann\"}", "8{\"Gil\"}"}));
}

TEST_F(ChatEditTest, FragmentsKeepTextAndFocus) {
    Array<char16_t> text(8);
    uint32_t focus = 9;
    ChatEditGetMessageFragment(&text, &focus);
    // The one unit is the ending 0. The focus began at 9, so its 0 was written by the call.
    EXPECT_EQ(text.Count(), 1u);  // the start leaves them empty
    EXPECT_EQ(focus, 0u);
    ChatEditSetWhisperNameFragment(u"Ann", 1);
    ChatEditGetWhisperNameFragment(&text, &focus);
    EXPECT_EQ(std::u16string(text.Ptr()), u"Ann");
    EXPECT_EQ(focus, 1u);
    EXPECT_TRUE(ChatEditHasFragments());
    ChatEditReset();
    EXPECT_FALSE(ChatEditHasFragments());
    // After a reset the getters stop the program, so ask ChatEditHasFragments first.
    EXPECT_DEATH(ChatEditGetMessageFragment(&text, &focus), "s_fragmentMessage.Count()");
}

TEST(Chat, CopyNameDropsTrailingTags) {
    struct Case {
        const char16_t* in;
        // Counts the ending 0: a room of 4 leaves three letters, "Ann". It must not be more than
        // the 20 units of the buffer below.
        uint32_t room;
        const char16_t* want;
    } cases[] = {
        {u"Ann Lee [TAG]", 20, u"Ann Lee"},
        {u"Ann (away)", 20, u"Ann"},
        {u"  Ann", 20, u"  Ann"},
        {u"Ann  Lee  ", 20, u"Ann  Lee"},
        {u"Ann\tLee", 20, u"Ann\tLee"},
        {u"[TAG]", 20, u""},
        {u"Annabelle", 4, u"Ann"},
        {u"Ann Lee", 6, u"Ann L"},
        {u"Ann Lee", 5, u"Ann"},  // no room for a letter of the next word: no blank before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CallLogUtf8(c.in));
        char16_t out[20];
        ChatCopyName(out, c.in, c.room);
        EXPECT_EQ(std::u16string(out), c.want);
    }
}

}  // namespace
