// The chat log: its ring of lines, the dump files, and whispers from the authentication server
// with the results of whisper and friend operations.
#include "Game/Chat/ChatLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/ChatFilterTestHooks.h"
#include "Game/Comm/CommCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "ChatUserData.h"
#include "support/CallLog.h"
#include "support/fakes/FakeChatNeighbours.h"
#include "support/fakes/FakeSocialNeighbours.h"

namespace fs = std::filesystem;

namespace {

using Calls = std::vector<std::string>;

// What reached the chat, the sound and the web login (the edit line's notes left out).
Calls Shown() {
    // Taking the calls drains the log, so the notes left out here are gone for good and a later
    // take sees only newer calls.
    Calls out;
    for (const std::string& call : CallLogTake())
        if (call.rfind("Note", 0) != 0) out.push_back(call);
    return out;
}

class ChatLogTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite shares one folder, so the dump files of one test would be seen by the next;
        // SetUp removes them for that reason.
        s_root = ChatTestUserData();
    }
    void SetUp() override {
        // The context that was current is kept so that TearDown can put it back after destroying
        // the test's own.
        m_previous = PropContextGet();
        PropContextSet(m_context);
        fs::remove_all(Dumps());
        ChatFilterTestReset();
        // The length counts UTF-16 units: one for the byte order mark, twelve for the section name
        // and one for the newline. The section is empty, so the tests start without filter words.
        ChatFilterTestLoadUserText(u"\xFEFF[ChatFilter]\n", 14);
        // The process clock stands still at 1000000 ms; the whisper tests set later times relative
        // to this number.
        TimeTestSetProcessMs(true, 1000000);
        ChatStart();
        ChatEditGameViewOpened();
        // Drops the calls made by the setup itself, so that a test compares only what it caused.
        CallLogTake();
    }
    void TearDown() override {
        ChatClear();
        ChatEditGameViewClosed();
        ChatFilterTestReset();
        TimeTestSetProcessMs(false, 0);
        // The fakes are globals: flags, friends or a trade partner left in them would change the
        // next test.
        g_fakeChat = {};
        g_fakeSocial = {};
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }
    static fs::path Dumps() { return fs::path(s_root) / "ChatDumps"; }
    static void Whisper(const std::u16string& sender, const std::u16string& text) {
        // The record is 4 bytes, a 40-byte name field and the text from byte 44. The zero fill
        // ends both strings, so a sender may have at most 19 UTF-16 units; a longer one loses its
        // terminator or runs into the text.
        std::vector<uint8_t> record(4 + 40 + 2 * (text.size() + 1), 0);
        memcpy(record.data() + 4, sender.data(), 2 * sender.size());
        memcpy(record.data() + 44, text.data(), 2 * text.size());
        ChatLogOnNetResult(NET_RESULT_WHISPER, record.data(), (uint32_t)record.size());
    }
    static void Result(uint32_t code, uint32_t number, const std::u16string& name) {
        // Zeroed first, so that the copied name is terminated; the copy checks no length, and the
        // name must fit the field with a unit to spare.
        NetWhisperResult result = {};
        result.code = code;
        result.number = number;
        memcpy(result.name, name.data(), 2 * name.size());
        ChatLogOnNetResult(NET_RESULT_WHISPER_RESULT, &result, sizeof(result));
    }

    static std::string s_root;
    PropContext* m_previous = nullptr;
    // Created anew with each fixture object, before SetUp installs it; TearDown destroys it.
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
};

std::string ChatLogTest::s_root;

TEST_F(ChatLogTest, The513thLineTakesTheOldestsPlace) {
    ChatLogAddLine(TextCode(99), 7);  // never stored
    // The types run through 0 to 14 with 8 standing in for 7, because a line of type 7 is not
    // stored and would leave fewer than 513 lines.
    for (uint32_t i = 0; i < 513; ++i) ChatLogAddLine(TextCode(1000 + i), i % 15 == 7 ? 8 : i % 15);
    uint32_t position = 0, commType = 0;
    uint64_t time = 0;
    std::vector<uint32_t> ids;
    while (const char16_t* line = ChatLogNextLine(&position, &commType, &time)) ids.push_back(line[0]);
    ASSERT_EQ(ids.size(), 512u);
    EXPECT_EQ(ids.front(), TextCode(1001)[0]);  // the first line is gone
    // The last index is 512, hence 1000 + 512.
    EXPECT_EQ(ids.back(), TextCode(1512)[0]);
    // The call that finds no more lines also writes its outputs: the type count, which is no valid
    // type, and time 0.
    EXPECT_EQ(commType, COMM_TYPES);
    EXPECT_EQ(time, 0u);
}

TEST_F(ChatLogTest, HiddenTypesFollowTheirFlags) {
    const uint32_t flags[COMM_TYPES] = {4, 9, 108, 8, 108, 108, 6, 108, 108, 7, 108, 9, 10, 108, 108};
    for (uint32_t type = 0; type < COMM_TYPES; ++type) EXPECT_EQ(ChatLogHideFlag(type), flags[type]) << type;
    // Flag 9 belongs to types 1 and 11 in the table above. Type 2 follows flag 108, which is still
    // 0, so it stays visible.
    g_fakeChat.prefFlags[9] = 1;
    EXPECT_TRUE(ChatLogIsHidden(11));
    EXPECT_FALSE(ChatLogIsHidden(2));
    // A log whose lines are all hidden writes no dump.
    ChatLogAddLine(TextCode(5), 1);
    // The line just added has type 1, hidden by the same flag 9, so not even the folder may
    // appear.
    ChatLogDump();
    EXPECT_FALSE(fs::exists(Dumps()));
}

TEST_F(ChatLogTest, DumpsTakeTheNextFreeNumber) {
    // With 5 present the answer is 6, although 1 to 4 are free. With 999 present the count goes
    // round to the front, where 1 is taken, which leaves 2. Names without a number after the
    // prefix do not count.
    struct Case {
        std::vector<const char*> present;
        const char* want;
    } cases[] = {
        {{}, "tv001.txt"},
        {{"tv001.txt", "tv999.txt"}, "tv002.txt"},
        {{"tv005.txt", "tvabc.txt", "notes.txt"}, "tv006.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        fs::remove_all(Dumps());
        fs::create_directory(Dumps());
        for (const char* name : c.present) std::ofstream(Dumps() / name) << "x";
        uint32_t number = ChatLogWriteDump(u"a\nb");
        EXPECT_TRUE(fs::exists(Dumps() / c.want));
        // The digits are the three characters after the prefix: tv006.txt gives 006, so 6.
        EXPECT_EQ(number, (uint32_t)std::stoul(std::string(c.want).substr(2, 3)));
    }
    // Reads the file of the last case, so that case has to stay last. Binary mode keeps the line
    // ends as they were written.
    std::ifstream in(Dumps() / "tv006.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // UTF-16 with the low byte first and no byte order mark; the newline became CR LF and the
    // closing zero is written too. The explicit length 10 is needed because the literal contains
    // zeros.
    EXPECT_EQ(bytes, std::string("a\0\r\0\n\0b\0\0\0", 10));
    // Only the type and the text number are compared; the argument after the brace is left open.
    EXPECT_EQ(CallLogTake().back().substr(0, 14), "Line(10,37650{");
}

TEST_F(ChatLogTest, ANewWhispererSoundsOncePerQuietSpell) {
    ChatLogOpenDelivery();
    Whisper(u"Ann", u"hi");
    Whisper(u"Ann", u"again");
    TimeTestSetProcessMs(true, 1000000 + CHAT_LOG_WHISPER_QUIET_MS - 1);
    Whisper(u"Ann", u"still");  // within 3 minutes of the last one
    // One millisecond more than the quiet time has passed since the whisper before, so the same
    // sender sounds again.
    TimeTestSetProcessMs(true, 1000000 + 2 * CHAT_LOG_WHISPER_QUIET_MS);
    Whisper(u"Ann", u"back");
    EXPECT_EQ(Shown(), (Calls{"Sound(152357)", "Line(14,1645{\"Ann\",\"hi\"})", "Line(14,1645{\"Ann\",\"again\"})",
                                    "Line(14,1645{\"Ann\",\"still\"})", "Sound(152357)",
                                    "Line(14,1645{\"Ann\",\"back\"})"}));
    EXPECT_EQ(std::u16string(ChatEditGetLastWhisperPartner()), u"Ann");
}

TEST_F(ChatLogTest, StrangersAreDroppedWhenThePlayerAsksForIt) {
    ChatLogOpenDelivery();
    g_fakeChat.prefFlags[85] = 1;
    // The third value decides here: 1 lets Pal through, while 2 and 4 leave Foe and Local treated
    // like strangers.
    g_fakeChat.friends = {{u"Pal", 1, 1}, {u"Foe", 1, 2}, {u"Local", 1, 4}};
    g_fakeChat.playersByName = {{u"Mate", 3}};
    // Mate is no friend but has player id 3, which is in the party, and that is enough.
    g_fakeChat.partyPlayerIds = {3};
    for (const char16_t* sender : {u"Stranger", u"Foe", u"Local", u"Pal", u"Mate"}) Whisper(sender, u"x");
    // Local was dropped a moment ago; being the trade partner now lets the same sender through.
    g_fakeChat.tradePartner = u"Local";
    Whisper(u"Local", u"y");
    std::vector<std::string> lines;
    for (const std::string& call : CallLogTake())
        if (call.rfind("Line", 0) == 0) lines.push_back(call);
    EXPECT_EQ(lines, (Calls{"Line(14,1645{\"Pal\",\"x\"})", "Line(14,1645{\"Mate\",\"x\"})",
                            "Line(14,1645{\"Local\",\"y\"})"}));
}

TEST_F(ChatLogTest, WhispersWaitForDeliveryAndTheFilter) {
    ChatFilterTestLoadUserText(u"\xFEFF[ChatFilter]\nbad=Suppress\nmean=Censor\n", 44);
    Whisper(u"Ann", u"a bad word");  // suppressed: dropped
    Whisper(u"Bob", u"so mean");
    // The whole log is compared here, notes included: a waiting whisper has not touched the edit
    // line either.
    EXPECT_EQ(CallLogTake(), Calls{});
    ChatLogOpenDelivery();
    // The censored word keeps its length, four dashes for four letters, and the suppressed whisper
    // leaves neither a line nor a sound.
    EXPECT_EQ(Shown(), (Calls{"Sound(152357)", "Line(14,1645{\"Bob\",\"so ----\"})"}));
    ChatLogCloseDelivery();
    Whisper(u"Bob", u"later");
    EXPECT_EQ(CallLogTake(), Calls{});
}

// A game view that goes resets the log; the next view's delivery opens on the same log and
// hands over the whispers that came between the two.
TEST_F(ChatLogTest, ResetEmptiesTheLinesAndDeliveryOpensAgain) {
    ChatLogOpenDelivery();
    ChatLogAddLine(TextCode(1000), 1);
    ChatLogCloseDelivery();
    ChatLogReset();
    uint32_t position = 0, commType = 0;
    EXPECT_EQ(ChatLogNextLine(&position, &commType, nullptr), nullptr);
    // This whisper arrives after the reset and while delivery is closed, so it must be held until
    // the next opening.
    Whisper(u"Ann", u"between views");
    EXPECT_EQ(CallLogTake(), Calls{});
    ChatLogOpenDelivery();
    EXPECT_EQ(Shown(), (Calls{"Sound(152357)", "Line(14,1645{\"Ann\",\"between views\"})"}));
    ChatLogAddLine(TextCode(1001), 1);
    // The position is the walk's only state; back at 0 it starts again from the oldest line.
    position = 0;
    const char16_t* line = ChatLogNextLine(&position, &commType, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line[0], TextCode(1001)[0]);
    // Without a log (the chat cleared) a reset does nothing.
    ChatClear();
    ChatLogReset();
    position = 0;
    EXPECT_EQ(ChatLogNextLine(&position, &commType, nullptr), nullptr);
    // Leaves the chat started, as SetUp did, for the ChatClear in TearDown.
    ChatStart();
}

TEST_F(ChatLogTest, WhisperAndFriendResultsBecomeLines) {
    // This one result gives two lines, 1917 and then 1118 with the number 4. Code 123 gives no
    // line but the web login, and code 36 gives 1036 with the number 7.
    Result(118, 4, u"Ann");
    Result(123, 0, u"Ann");
    Result(36, 7, u"Bob");
    // The count travels as four bytes, lowest first, so this is 31; it yields the line with the
    // number and a second one without arguments.
    uint8_t count[4] = {31, 0, 0, 0};
    ChatLogOnNetResult(NET_RESULT_NOTICE_COUNT, count, 4);
    EXPECT_EQ(Shown(), (Calls{"Line(10,1917{\"Ann\"})", "Line(10,1118{4,\"Ann\",\"\"})", "PortalLogin()",
                                    "Line(10,1036{7,\"Bob\",\"\"})", "Line(10,1892{31})", "Line(10,1926{})"}));
    // Bob's result came later, yet the partner is still Ann: a result with code 36 does not change
    // it.
    EXPECT_EQ(std::u16string(ChatEditGetLastWhisperPartner()), u"Ann");
}

}  // namespace
