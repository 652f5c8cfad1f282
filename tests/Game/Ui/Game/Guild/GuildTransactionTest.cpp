// Guild transactions over the real guild client: what each request sends, the refusals the
// client answers at once, and how the server's results reach the player.
#include "Game/Ui/Game/Guild/GuildTransaction.h"

#include <string>

#include "Game/Guild/Cli/GuildCliFixture.h"

namespace {

// Runs guild transactions through the manager and the client fixture, from request to shown
// result. GuildTransactionBegin puts a request on the fake connection, where Sent reads it; Recv
// plays the server's answer, and the note handler installed in SetUp passes the result to the
// manager. Seen collects what the player was shown. Every test calls Rank first, which sets up
// guild, rank and invitation and then drains both records, so later comparisons can be exact.
class GuildTransactionTest : public GuildCliFixture {
protected:
    void SetUp() override {
        GuildCliFixture::SetUp();
        g_fakeSocial.gameConn = m_conn->Conn();
        // Copies the fixture's handler before replacing it; the new one calls this copy first, so
        // the fixture's own handling of notes goes on.
        auto lines = g_fakeSocial.onNote;
        g_fakeSocial.onNote = [lines](uint32_t code, void* payload) {
            lines(code, payload);
            if (code == GUILD_MSG_TRANSACTION_RESULT)
                GuildTransactionMgrOnResult((const GuildTransactionResult*)payload);
        };
        GuildTransactionMgrCreate();
    }
    void TearDown() override {
        // The manager goes before the fixture whose client it works with, the reverse of SetUp.
        GuildTransactionMgrDestroy();
        GuildCliFixture::TearDown();
    }
    // The player in guild 3 with `rank`, holding an alliance invitation from guild "Ally".
    void Rank(uint32_t rank) {
        ASSERT_TRUE(Short(3, 1));
        ASSERT_TRUE(Recv(0x118, {3u, Guid(1), rank}));
        ASSERT_TRUE(Recv(0x123, {Guid(7), u"Ally", u"AL", u"Sender", 5u, 6u, 0u}));
        uint32_t cursor = 0;
        // A cursor of 0 starts the enumeration, so this is the first invitation held. Its slot,
        // not the guild's name, is the operand for accepting or declining.
        const GuildCliInvite* invite = GuildCliEnumInvites(&cursor);
        ASSERT_NE(invite, nullptr);
        m_invite = invite->slot;
        // Drops the traffic and notes of the setup itself.
        m_conn->Sent();
        Seen();
    }
    // What the player was shown since the last call: chat lines, boxes and sounds, in order.
    Calls Seen() {
        // Logged calls come first and chat lines after them, however they were interleaved. Calls
        // starting with "Note(" are left out.
        Calls seen;
        for (const std::string& call : CallLogTake())
            if (call.rfind("Note(", 0) != 0) seen.push_back(call);
        for (const std::string& line : m_lines) seen.push_back("Chat " + line);
        m_lines.clear();
        return seen;
    }
    Calls Sent() {
        Calls sent;
        for (const FakeGameMessage& message : m_conn->Sent()) {
            // The longest head is "0x", eight digits, a space and the terminator, 12 characters,
            // so 16 are enough.
            char head[16];
            snprintf(head, sizeof(head), "%#x ", message.id);
            sent.push_back(head + FakeGameDescribe(message.fields));
        }
        return sent;
    }
    uint32_t m_invite = 0;
};

TEST_F(GuildTransactionTest, EachTypeSendsItsRequestWithConsecutiveIds) {
    Rank(5);
    struct Case {
        uint32_t type;
        // A name pointer or a plain number, depending on the type: TRANSACTION_ALLIANCE_KICK takes
        // the number 12, and leaving takes 0.
        uintptr_t operand;
        const char* sent;
    } cases[] = {
        {TRANSACTION_MEMBER_DEMOTE, (uintptr_t)u"Ann", "0xb3 1, u\"Ann\""},
        {TRANSACTION_MEMBER_MAKE_LEADER, (uintptr_t)u"Ann", "0xb4 2, u\"Ann\""},
        {TRANSACTION_GUILD_LEAVE_LAST, 0, "0xbb 3"},
        {TRANSACTION_ALLIANCE_INVITE, (uintptr_t)u"Ally", "0xb5 4, u\"Ally\", 0"},
        {TRANSACTION_GUEST_INVITE, (uintptr_t)u"Cid", "0xb5 5, u\"Cid\", 1"},
        {TRANSACTION_MEMBER_INVITE, (uintptr_t)u"Dee", "0xb5 6, u\"Dee\", 2"},
        {TRANSACTION_GUEST_REMOVE, (uintptr_t)u"Cid", "0xb8 7, u\"Cid\""},
        {TRANSACTION_ALLIANCE_KICK, 12, "0xb9 8, 12"},
        {TRANSACTION_MEMBER_KICK, (uintptr_t)u"Ann", "0xba 9, u\"Ann\""},
        {TRANSACTION_GUILD_LEAVE, 0, "0xbb 10"},
        {TRANSACTION_MEMBER_PROMOTE, (uintptr_t)u"Ann", "0xbd 11, u\"Ann\""},
        {TRANSACTION_ALLIANCE_INVITE_CANCEL, (uintptr_t)u"Ally", "0xbf 12, 0, u\"Ally\""},
        {TRANSACTION_MEMBER_INVITE_CANCEL, (uintptr_t)u"Dee", "0xbf 13, 2, u\"Dee\""},
    };
    // A new manager counts from 1. The 13 cases use 1 to 13, although no result arrives in
    // between, so the two invitation answers below get 14 and 15.
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(GuildTransactionBegin(c.type, c.operand, nullptr), id++);
        EXPECT_EQ(Sent(), Calls{c.sent});
    }
    // The invitation answers carry the invitation's guild identifier and kind.
    EXPECT_EQ(GuildTransactionBegin(TRANSACTION_ALLIANCE_INVITE_ACCEPT, m_invite, u"Ally"), 14u);
    EXPECT_EQ(GuildTransactionBegin(TRANSACTION_ALLIANCE_INVITE_DECLINE, m_invite, u"Ally"), 15u);
    Calls sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    // Compares only the message id and the transaction id: "0xb6 14," is exactly 8 characters.
    EXPECT_EQ(sent[0].substr(0, 8), "0xb6 14,");
    EXPECT_EQ(sent[1].substr(0, 8), "0xb7 15,");
    EXPECT_EQ(Seen(), Calls{});
}

// The client refuses at once: the player sees the refusal before the call returns 0, and
// nothing goes out.
TEST_F(GuildTransactionTest, ARefusalIsShownBeforeBeginReturnsZero) {
    Rank(3);
    // Ids start at 1, so 0 is free to mean a refusal.
    EXPECT_EQ(GuildTransactionBegin(TRANSACTION_MEMBER_KICK, (uintptr_t)u"Ann", u"Ann"), 0u);
    EXPECT_EQ(Seen(), Calls{"ErrorBox(0,9,634{\"Ann\"},modeless)"});
    EXPECT_EQ(GuildTransactionBegin(TRANSACTION_MEMBER_DEMOTE, (uintptr_t)u"Ann", u"Ann"), 0u);
    EXPECT_EQ(Seen(), Calls{"ErrorBox(0,9,619{\"Ann\"},modeless)"});
    // An invitation the client does not hold.
    EXPECT_EQ(GuildTransactionBegin(TRANSACTION_ALLIANCE_INVITE_DECLINE, m_invite + 1, u"Gone"), 0u);
    EXPECT_EQ(Seen(), Calls{"ErrorBox(0,9,642{\"Gone\"},modeless)"});
    EXPECT_EQ(Sent(), Calls{});
}

// The text depends on both type and code. Code 99 for an alliance invitation has no text of its
// own and falls back to 617, holding the type's text 599, the name and the code.
// TRANSACTION_GUILD_LEAVE_LAST with code 50 instead gets 641, which leaves the code out.
TEST_F(GuildTransactionTest, FailuresShowTheirTextInAnErrorBox) {
    Rank(5);
    struct Case {
        uint32_t type;
        uint32_t code;
        const char* shown;
    } cases[] = {
        {TRANSACTION_MEMBER_KICK, 11, "ErrorBox(0,9,71292{\"Name\"},modeless)"},
        {TRANSACTION_ALLIANCE_INVITE, 11, "ErrorBox(0,9,71292{\"Name\"},modeless)"},
        {TRANSACTION_ALLIANCE_INVITE, 7, "ErrorBox(0,9,28236{\"Name\"},modeless)"},
        {TRANSACTION_ALLIANCE_INVITE, 99, "ErrorBox(0,9,617{599{},\"Name\",99},modeless)"},
        {TRANSACTION_MEMBER_INVITE, 16, "ErrorBox(0,9,628{\"Name\"},modeless)"},
        {TRANSACTION_GUILD_LEAVE_LAST, 10, "ErrorBox(0,9,1852{\"Name\"},modeless)"},
        {TRANSACTION_GUILD_LEAVE_LAST, 50, "ErrorBox(0,9,641{\"Name\"},modeless)"},
        {TRANSACTION_MEMBER_INVITE_CANCEL, 17, "ErrorBox(0,9,27928{\"Name\"},modeless)"},
        {TRANSACTION_MEMBER_PROMOTE, 1, "ErrorBox(0,9,617{606{},\"Name\",1},modeless)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Leaving as the last member takes no operand, but still passes a name because its error
        // text shows one.
        bool operand = c.type != TRANSACTION_GUILD_LEAVE_LAST;
        uint32_t id = GuildTransactionBegin(c.type, operand ? (uintptr_t)u"Name" : 0, u"Name");
        ASSERT_NE(id, 0u);
        // The answer carries the id that Begin returned, which ties it to its request; a code of 0
        // means success.
        ASSERT_TRUE(Recv(0x132, {id, c.code}));
        EXPECT_EQ(Seen(), Calls{c.shown});
    }
}

TEST_F(GuildTransactionTest, SuccessesGoToTheChat) {
    Rank(5);
    uint32_t accept = GuildTransactionBegin(TRANSACTION_MEMBER_INVITE_ACCEPT, m_invite, u"Ally");
    uint32_t leave = GuildTransactionBegin(TRANSACTION_GUILD_LEAVE, 0, nullptr);
    ASSERT_EQ(leave, accept + 1);
    // Answered in the other order, each to its own record.
    ASSERT_TRUE(Recv(0x132, {leave, 0u}));
    ASSERT_TRUE(Recv(0x132, {accept, 0u}));
    // Text 27937 belongs to the leave, answered first and begun without a name; 1845 carries the
    // name given to the accept. The sound leads because Seen lists logged calls before chat.
    EXPECT_EQ(Seen(), (Calls{"Sound(134892)", "Chat 27937{}", "Chat 1845{\"Ally\"}"}));
    // Each record went with its result; an unknown id changes nothing.
    ASSERT_TRUE(Recv(0x132, {accept, 0u}));
    ASSERT_TRUE(Recv(0x132, {999u, 3u}));
    EXPECT_EQ(Seen(), Calls{});
}

TEST_F(GuildTransactionTest, ANameIsCutAndKeptAsLiteralText) {
    Rank(5);
    // The tag has 11 characters, so the name has 51. The chat shows 31 of them, the tag and 20 of
    // the 40 x, with the markup still plain text.
    std::u16string name = u"<c=#ff0000>" + std::u16string(40, u'x');
    uint32_t id = GuildTransactionBegin(TRANSACTION_MEMBER_KICK, (uintptr_t)name.c_str(), name.c_str());
    ASSERT_TRUE(Recv(0x132, {id, 0u}));
    EXPECT_EQ(Seen(), Calls{"Chat 1849{\"<c=#ff0000>" + std::string(20, 'x') + "\"}"});
}

TEST_F(GuildTransactionTest, AResultAfterTheWindowClosedIsNotReported) {
    Rank(5);
    uint32_t id = GuildTransactionBegin(TRANSACTION_MEMBER_KICK, (uintptr_t)u"Ann", u"Ann");
    GuildTransactionMgrDestroy();
    // The handler from SetUp is still installed, so the result can reach
    // GuildTransactionMgrOnResult while no manager exists.
    ASSERT_TRUE(Recv(0x132, {id, 0u}));
    EXPECT_EQ(Seen(), Calls{});
    // Creating the manager again restarts the ids at 1 and gives TearDown one to destroy.
    GuildTransactionMgrCreate();
    EXPECT_EQ(GuildTransactionBegin(TRANSACTION_MEMBER_KICK, (uintptr_t)u"Ann", nullptr), 1u);
}

}  // namespace
