// The guild requests: their rank guards, cookies and wire fields as the fake decodes them.
#include <functional>

#include "Game/Guild/Cli/GuildCli.h"
#include "GuildCliFixture.h"

namespace {

// Sends guild requests as a player of a chosen rank and compares what reaches the wire with the
// expected text. SetUp hands the connection to the fake neighbours, Rank puts the player in guild
// 3 and empties both the sent messages and the call log, and Sent drains and describes what
// followed. A request that is held back thus shows as an empty list, with or without a note in the
// log.
class GuildCliSendTest : public GuildCliFixture {
protected:
    void SetUp() override {
        GuildCliFixture::SetUp();
        // Set once, after the base has connected; a test that calls Reconnect has to set it again
        // before sending.
        g_fakeSocial.gameConn = m_conn->Conn();
    }
    // The player in guild 3 with `rank`.
    void Rank(uint32_t rank) {
        // The record has to come first, since 0x118 for a guild without one is refused.
        ASSERT_TRUE(Short(3, 1));
        ASSERT_TRUE(Recv(0x118, {3u, Guid(1), rank}));
        m_conn->Sent();
        CallLogTake();
    }
    // "0xid fields" of every message sent since the last call.
    Calls Sent() {
        Calls sent;
        for (const FakeGameMessage& message : m_conn->Sent()) {
            char head[16];
            // The longest 32-bit id, "0xffffffff " with its terminator, takes 12 of the 16
            // characters.
            snprintf(head, sizeof(head), "%#x ", message.id);
            sent.push_back(head + FakeGameDescribe(message.fields));
        }
        return sent;
    }
};

TEST_F(GuildCliSendTest, RankGuards) {
    struct Case {
        const char* name;
        uint32_t lowest;  // the lowest rank that sends
        std::function<void(uint32_t cookie)> send;
    } cases[] = {
        {"b3", 5, [](uint32_t c) { GuildCliSendB3(u"Name", c); }},
        {"b4", 5, [](uint32_t c) { GuildCliSendB4(u"Name", c); }},
        {"b5 kind 0", 5, [](uint32_t c) { GuildCliSendB5(u"Guild", 0, c); }},
        {"b5 kind 1", 4, [](uint32_t c) { GuildCliSendB5(u"Guild", 1, c); }},
        {"b5 kind 2", 4, [](uint32_t c) { GuildCliSendB5(u"Guild", 2, c); }},
        {"b8", 4, [](uint32_t c) { GuildCliSendB8(u"Name", c); }},
        {"b9", 5, [](uint32_t c) { GuildCliSendB9(7, c); }},
        {"ba", 4, [](uint32_t c) { GuildCliSendBA(u"Name", c); }},
        {"bb", 0, [](uint32_t c) { GuildCliSendBB(c); }},
        {"bd", 4, [](uint32_t c) { GuildCliSendBD(u"Name", c); }},
        {"be", 4, [](uint32_t c) { GuildCliSetAnnouncement(u"Hello", c); }},
        {"bf", 4, [](uint32_t c) { GuildCliSendBF(u"Guild", 2, c); }},
    };
    for (const Case& c : cases) {
        // Trying every rank checks both sides of each limit; "bb", with a lowest rank of 0, is
        // sent at all of them.
        for (uint32_t rank = 0; rank < GUILD_RANKS; ++rank) {
            SCOPED_TRACE(std::string(c.name) + " at rank " + std::to_string(rank));
            Rank(rank);
            c.send(0xC00C1E);
            bool sends = rank >= c.lowest;
            EXPECT_EQ(Sent().size(), sends ? 1u : 0u);
            // A refused request is answered on the spot by a note with its cookie and 25. The
            // cookie 0xC00C1E is 12586014 in the log's decimal form.
            EXPECT_EQ(CallLogTake(), sends ? Calls{} : Calls{"Note(0x100000df,12586014,25)"});
        }
    }
}

TEST_F(GuildCliSendTest, FieldsOnTheWire) {
    Rank(5);
    GuildCliSendB3(u"A name of more than twenty", 1);
    GuildCliSendB5(u"Guild", 2, 2);
    GuildCliSendB9(0x12345, 3);
    GuildCliSendBF(u"Guild", 0, 4);
    std::u16string announcement(300, u'a');
    GuildCliSetAnnouncement(announcement.c_str(), 5);
    Calls sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    // Of the name's 26 characters the first 19 arrive.
    EXPECT_EQ(sent[0], "0xb3 1, u\"A name of more than\"");
    EXPECT_EQ(sent[1], "0xb5 2, u\"Guild\", 2");
    // 0x12345 keeps its low half, 0x2345, which is 9029.
    EXPECT_EQ(sent[2], "0xb9 3, 9029");  // the value travels as 16 bits
    // Here the kind goes before the name, while 0xb5 has it after.
    EXPECT_EQ(sent[3], "0xbf 4, 0, u\"Guild\"");
    // The text of 300 characters is cut to 255.
    EXPECT_EQ(sent[4], "0xbe 5, u\"" + std::string(255, 'a') + "\"");
}

TEST_F(GuildCliSendTest, AnswersNameAnInvitation) {
    ASSERT_TRUE(Recv(0x123, {Guid(0x42), u"G", u"T", u"S", 5u, 6u, 1u}));
    CallLogTake();
    GuildCliAnswerInviteA(1, 7);
    GuildCliAnswerInviteB(1, 8);
    GuildCliAnswerInviteA(2, 9);  // no invitation there
    Calls sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    // The caller gives an index, but the wire carries the guid found there, so an index without an
    // invitation has nothing to send and gets a note instead.
    EXPECT_EQ(sent[0], "0xb6 7, [42000000000000000000000000000000], 1");
    EXPECT_EQ(sent[1], "0xb7 8, [42000000000000000000000000000000], 1");
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x100000df,9,17)"});
}

TEST_F(GuildCliSendTest, LeavingTheAllianceFromTheLeadingGuildIsSilent) {
    Rank(5);
    GuildCliLeaveAlliance(1);  // the own entry leads an alliance of one
    EXPECT_EQ(Sent(), Calls{});
    ASSERT_TRUE(Short(4, 2));
    // Rank 3 makes guild 4 the leader in place of the own guild, and the same request now goes
    // out.
    ASSERT_TRUE(Recv(0x116, {4u, Guid(2), 3u, 0u}));  // another guild leads now
    CallLogTake();
    GuildCliLeaveAlliance(2);
    EXPECT_EQ(Sent(), Calls{"0xbc 2"});
    EXPECT_EQ(CallLogTake(), Calls{});
}

}  // namespace
