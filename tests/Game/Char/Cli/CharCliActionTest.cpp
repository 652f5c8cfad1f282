// The player's actions: the guards each one checks, and the message it sends.
#include <functional>
#include <string>
#include <vector>

#include "CharCliFixture.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSkill.h"

namespace {

constexpr uint32_t AGENT = 7;

// Finds the first skill in the table that passes the test, so that the cases depend on a skill's
// properties and not on fixed ids. If none passes, the test is marked as failed and 1 is returned,
// which keeps the caller going with an index inside the table.
uint32_t FindSkill(const std::function<bool(const ConstSkill&)>& test) {
    for (uint32_t skill = 1; skill < SKILLS; ++skill)
        if (test(*ConstSkillGet(skill))) return skill;
    ADD_FAILURE() << "no such skill in the table";
    return 1;
}

class CharCliActionTest : public CharCliFixture {
protected:
    // Sent() hands over the messages gathered since the last call and forgets them, so this also
    // clears the record. A test that needs the fields as well must take Sent() itself, since the
    // messages are gone after this call.
    std::vector<uint32_t> SentIds() {
        std::vector<uint32_t> ids;
        for (const FakeGameMessage& m : m_conn.Sent()) ids.push_back(m.id);
        return ids;
    }
    // Sets the status by the route the server uses, a received 0xf1 message, so the client's own
    // handler updates its state. The ASSERT returns only from this helper: on a failure the
    // calling test is marked failed but carries on.
    void SetStatus(uint32_t status) { ASSERT_TRUE(m_conn.Receive(0xf1, {AGENT, status})); }
};

// What an action needs before it sends.
enum Guard { ANY, GAME_MAP, CONTROLLED, ALIVE, CONTROLLED_ON_GAME_MAP };

// Runs every action in every state and expects either exactly its one message or nothing at all. A
// new action needs one row with its message id and guard; a new state needs the three flags that
// say which guards hold in it.
TEST_F(CharCliActionTest, EachActionSendsOnlyWhenItsGuardHolds) {
    const AgentPoint at = {3, 4, 0, 0};
    const uint8_t bytes[4] = {1, 2, 3, 4};
    const uint32_t item = 5, quantity = 1;
    const struct {
        const char* name;
        std::function<void()> act;
        uint32_t id;
        Guard guard;
    } cases[] = {
        {"1a", [&] { CharCliSendMessage1a(1, at); }, 0x1a, GAME_MAP},
        {"1b", [&] { CharCliSendMessage1b(at); }, 0x1b, GAME_MAP},
        {"20", [] { CharCliSendChoice20(1); }, 0x20, ANY},
        {"26", [] { CharCliSendMessage26(1, 2); }, 0x26, CONTROLLED_ON_GAME_MAP},
        {"28", [] { CharCliSendMessage28(); }, 0x28, ALIVE},
        {"29", [] { CharCliSendMessage29(1); }, 0x29, CONTROLLED},
        {"2cValue", [] { CharCliSendMessage2cValue(1, 2); }, 0x2c, GAME_MAP},
        {"33", [] { CharCliSendMessage33(1); }, 0x33, ALIVE},
        {"34", [] { CharCliSendMessage34(1, 2, 0, nullptr); }, 0x34, ALIVE},
        {"35", [] { CharCliSendMessage35(0, 1, 5000); }, 0x35, ALIVE},
        {"36", [] { CharCliSendMessage36(1, u"Name", u"Tag"); }, 0x36, ALIVE},
        {"38", [] { const uint32_t tabard[7] = {}; CharCliSendMessage38(1, tabard); }, 0x38, ALIVE},
        {"dialog", [] { CharCliSendDialogChoice(9); }, 0x3b, ALIVE},
        {"3f", [] { CharCliSendMessage3f(1, 2); }, 0x3f, ALIVE},
        {"45", [&] { CharCliSendMessage45(4, bytes); }, 0x45, CONTROLLED},
        {"4e", [] { CharCliSendMessage4e(1, u"hi"); }, 0x4e, ALIVE},
        {"53", [] { CharCliSendMessage53(1); }, 0x53, ALIVE},
        {"59", [] { CharCliSendMessage59(); }, 0x59, ANY},
        {"c1", [] { CharCliSendMessagec1(1, 2); }, 0xc1, ANY},
        {"offer", [&] { CharCliSendItemOffer(1, 2, 1, &item, &quantity, 3, 0, nullptr); }, 0x4a, ALIVE},
        {"move to", [&] { CharCliMoveToPoint(at); }, 0x3e, ALIVE},
        {"position", [&] { CharCliSendMapPosition(at); }, 0x48, ALIVE},
        {"direction", [] { CharCliMoveInDirection(1, 0, 2, 1, 0, true); }, 0x3d, ALIVE},
    };
    // The states in turn: none controlled, dead, alive, alive in an outpost.
    const struct {
        // Each state builds on the one before, so the order matters. The first must come before
        // any character is controlled, the second adds the character and kills it, the third only
        // clears the status, and the last only changes the map type. Map type 1 stands for a game
        // map here and 0 for an outpost.
        const char* name;
        std::function<void()> enter;
        bool controlled, alive, gameMap;
    } states[] = {
        {"none controlled", [&] { g_fakeCharNeighbours.mapType = 1; }, false, false, true},
        {"dead",
         [&] {
             AddControlled(AGENT, {0, 0, 0, 0});
             SetStatus(CHAR_STATUS_DEAD);
         },
         true, false, true},
        {"alive", [&] { SetStatus(0); }, true, true, true},
        {"outpost", [&] { g_fakeCharNeighbours.mapType = 0; }, true, true, false},
    };
    // The offered quantity equals the whole stack, so the offer goes out as 0x4a, the id in its
    // row. A quantity that differed from the stack would go as 0x4d.
    g_fakeCharNeighbours.quantities[item] = quantity;
    for (const auto& state : states) {
        state.enter();
        // Drops whatever was sent while entering the state, so that the first action is judged on
        // its own message alone.
        m_conn.Sent();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " while " + state.name);
            // In the outpost state, for example, an ALIVE action sends, but the 26 row does not:
            // its guard needs a controlled character and a game map together. In the dead state
            // the rows 29 and 45 still send, because CONTROLLED does not ask for a living
            // character.
            bool open = c.guard == ANY || (c.guard == GAME_MAP && state.gameMap) ||
                        (c.guard == CONTROLLED && state.controlled) || (c.guard == ALIVE && state.alive) ||
                        (c.guard == CONTROLLED_ON_GAME_MAP && state.controlled && state.gameMap);
            c.act();
            EXPECT_EQ(SentIds(), open ? std::vector<uint32_t>{c.id} : std::vector<uint32_t>{});
        }
    }
}

// The preferences hand the character's block over whenever it changed; it reaches the server
// as 0x45, byte for byte, only while a character is controlled (dead or alive).
TEST_F(CharCliActionTest, ThePreferenceBlockGoesOutAs45WhileACharacterIsControlled) {
    std::string block(256, '\0');  // the most the message carries
    // Multiplying by 7 gives 256 different bytes, so a shifted or swapped byte would show. Index
    // 73 gives 512, which is a zero byte: the block has to travel by its length and not stop at a
    // terminator.
    for (size_t i = 0; i < block.size(); ++i) block[i] = (char)(i * 7 + 1);
    // The false result tells the caller that the block did not go out; here no character is
    // controlled yet.
    EXPECT_FALSE(CharCliSendPrefs((uint32_t)block.size(), block.data()));
    EXPECT_TRUE(SentIds().empty());
    AddControlled(AGENT, {0, 0, 0, 0});
    SetStatus(CHAR_STATUS_DEAD);
    m_conn.Sent();
    EXPECT_TRUE(CharCliSendPrefs((uint32_t)block.size(), block.data()));
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x45u);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields), FakeGameDescribe({FakeGameBytes(block)}));
}

// The guild and account purchases as the server reads them: names cut to what the record holds.
TEST_F(CharCliActionTest, PurchasesReachTheServerFieldByField) {
    // These purchases need a living character, and a newly added one counts as alive without any
    // status message.
    AddControlled(AGENT, {0, 0, 0, 0});
    m_conn.Sent();
    const std::u16string name40(40, u'n');
    // The name of 40 characters arrives as 31, and the tag of nine as its first five, TAGTA.
    CharCliSendMessage36(100000, name40.c_str(), u"TAGTAGTAG");
    CharCliSendMessage35(0, 1, 5000);
    CharCliSendMessage4e(0, u"Account Name");
    const uint32_t tabard[7] = {0x18, 0x2F, 0x93, 8, 31, 171, 2};
    CharCliSendMessage38(1500, tabard);
    CharCliSendMessage34(7, 250000, 0, nullptr);  // a guild service: the price goes first
    CharCliSendDialogChoice(0x0E000000 | 12);    // a hero's unlock, as its dialog choice
    const uint32_t upgrade = 91;
    // Nothing is given, so the count is 0 and both pointers are null. Without quantities on either
    // side the offer takes the shorter message, 0x4a, with an empty list for the given items.
    CharCliSendItemOffer(15, 0, 0, nullptr, nullptr, 0, 1, &upgrade);  // an item unlock
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    // One message for each of the seven calls, in call order, so each index below belongs to the
    // call at the same place above.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0].id, 0x36u);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields),
              FakeGameDescribe({100000u, std::u16string(31, u'n').c_str(), u"TAGTA"}));
    EXPECT_EQ(sent[1].id, 0x35u);
    EXPECT_EQ(FakeGameDescribe(sent[1].fields), FakeGameDescribe({0u, 1u, 5000u}));
    EXPECT_EQ(sent[2].id, 0x4eu);
    EXPECT_EQ(FakeGameDescribe(sent[2].fields), FakeGameDescribe({0u, u"Account Name"}));
    EXPECT_EQ(sent[3].id, 0x38u);
    EXPECT_EQ(FakeGameDescribe(sent[3].fields), FakeGameDescribe({1500u, 0x18u, 0x2Fu, 0x93u, 8u, 31u, 171u, 2u}));
    EXPECT_EQ(sent[4].id, 0x34u);
    EXPECT_EQ(FakeGameDescribe(sent[4].fields), FakeGameDescribe({250000u, 7u, FakeGameWords({})}));
    EXPECT_EQ(sent[5].id, 0x3bu);
    EXPECT_EQ(FakeGameDescribe(sent[5].fields), FakeGameDescribe({0x0E00000Cu}));
    EXPECT_EQ(sent[6].id, 0x4au);
    EXPECT_EQ(FakeGameDescribe(sent[6].fields),
              FakeGameDescribe({15u, 0u, FakeGameWords({}), 0u, FakeGameWords({upgrade})}));
}

TEST_F(CharCliActionTest, AStopIsReportedOnceUntilTheCharacterMovesAUnit) {
    EXPECT_NE(CharCliReportStop(), 0u);  // none controlled
    AddControlled(AGENT, {10, 10, 0, 0});
    m_conn.Sent();
    EXPECT_EQ(CharCliReportStop(), 0u);
    // The repeated report also returns 0 although nothing goes out: 0 means that the report was
    // accepted, not that a message was sent.
    EXPECT_EQ(CharCliReportStop(), 0u);
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x47u);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields), FakeGameDescribe({10.0f, 10.0f, 0u}));
    // A shift of 0.9 stays below one unit from the place last reported, so the next call sends
    // nothing.
    FakeAgentGet(AGENT)->position.x += 0.9f;
    CharCliReportStop();
    EXPECT_TRUE(SentIds().empty());
    FakeAgentGet(AGENT)->position.plane = 1;  // another plane is another place
    CharCliReportStop();
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{0x47});
    SetStatus(CHAR_STATUS_DEAD);
    // A dead character gives ~1u, which is 0xFFFFFFFE, for both a stop and a change of facing.
    // Callers can therefore not treat the result as a plain yes or no.
    EXPECT_EQ(CharCliReportStop(), ~1u);
    EXPECT_EQ(CharCliSetDesiredFacing(1, 0), ~1u);
}

TEST_F(CharCliActionTest, AHotKeyUsesItsReadySkillOnAGameMapOnly) {
    const uint32_t special = FindSkill([](const ConstSkill& s) { return s.type == 14; });
    // Leaves out type 0, the two types with their own cases here, and those that
    // ConstSkillIsTypeSpecial picks out, so the skill found takes the ordinary path.
    const uint32_t plain = FindSkill([](const ConstSkill& s) {
        return s.type != 0 && s.type != 14 && s.type != 17 && !ConstSkillIsTypeSpecial(s.type);
    });
    const uint32_t none = FindSkill([](const ConstSkill& s) { return s.type == 17; });
    AddControlled(AGENT, {0, 0, 0, 0});
    // Fills the bar from the server's side: the three skills land in slots 0, 1 and 2 in list
    // order, and slot 3 stays empty for the last hot key below.
    ASSERT_TRUE(m_conn.Receive(0xda, {AGENT, FakeGameWords({special, plain, none}), FakeGameWords({0, 0, 0}), 1u}));
    m_conn.Sent();
    g_fakeCharNeighbours.mapType = 0;
    // The bar is already filled and the character alive, so only the map type holds this use back;
    // the same call sends once the type is 1.
    CharCliSkillBarUseHotKey(AGENT, 0, 40, 5);
    EXPECT_TRUE(SentIds().empty());
    g_fakeCharNeighbours.mapType = 1;
    CharCliSkillBarUseHotKey(AGENT, 0, 40, 5);
    CharCliSkillBarUseHotKey(AGENT, 1, 40, 5);
    CharCliSkillBarUseHotKey(AGENT, 2, 40, 5);  // a type that is never used
    CharCliSkillBarUseHotKey(AGENT, 3, 40, 5);  // empty
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    // Four hot keys give two messages. Slot 0, the type 14 skill, goes out as 0x27, and slot 1,
    // the plain one, as 0x46; slots 2 and 3 send nothing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 0x27u);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields), FakeGameDescribe({special, 0u, 40u, 5u}));
    EXPECT_EQ(sent[1].id, 0x46u);
    EXPECT_TRUE(CharCliSkillBarIsPending(AGENT, 0));  // counted by the client itself
    // This message names the skill by its id, while the hot key names its slot. The client has to
    // match the two for slot 1 to be held back.
    ASSERT_TRUE(m_conn.Receive(0xe5, {AGENT, plain, 0u, 3u}));
    CharCliSkillBarUseHotKey(AGENT, 1, 40, 5);  // recharging
    SetStatus(CHAR_STATUS_DEAD);
    CharCliSkillBarUseHotKey(AGENT, 0, 40, 5);
    EXPECT_TRUE(SentIds().empty());
}

TEST_F(CharCliActionTest, AnOfferOfWholeStacksSendsNoQuantities) {
    AddControlled(AGENT, {0, 0, 0, 0});
    m_conn.Sent();
    g_fakeCharNeighbours.quantities = {{5, 10}, {6, 3}};
    // Against stacks of 10 and 3, the first list offers everything and the second leaves one of
    // item 6 behind.
    const uint32_t items[] = {5, 6}, whole[] = {10, 3}, part[] = {10, 2}, wanted[] = {9};
    EXPECT_EQ(CharCliSendItemOffer(1, 2, 2, items, whole, 3, 1, wanted), 0u);
    EXPECT_EQ(CharCliSendItemOffer(1, 2, 2, items, part, 3, 1, wanted), 0u);
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 0x4au);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields),
              FakeGameDescribe({1u, 2u, FakeGameWords({5, 6}), 3u, FakeGameWords({9})}));
    // One partial stack is enough to change the message, and then every given item carries its
    // quantity, even item 5, whose whole stack of 10 is offered. The wanted item has no count and
    // gets 1.
    EXPECT_EQ(sent[1].id, 0x4du);
    EXPECT_EQ(FakeGameDescribe(sent[1].fields),
              FakeGameDescribe({1u, 2u, FakeGameWords({5, 6}), FakeGameBytes(std::string("\x0a\x02", 2)), 3u,
                                FakeGameWords({9}), FakeGameBytes(std::string("\x01", 1))}));
}

// A purchase of several goods: the bought count travels as the received item's flag byte, and
// the side without quantities sends 1 for each of its items.
TEST_F(CharCliActionTest, ABuyOfSeveralGoodsSendsTheReceivedQuantity) {
    AddControlled(AGENT, {0, 0, 0, 0});
    m_conn.Sent();
    const uint32_t wanted[] = {9}, count[] = {25};
    EXPECT_EQ(CharCliSendItemOffer(1, 500, 0, nullptr, nullptr, 0, 1, wanted, count), 0u);
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    // Nothing is given here, so it is the received count alone that selects the longer message.
    // The count fills a single byte, 25 as 0x19, so a count above 255 would not fit.
    EXPECT_EQ(sent[0].id, 0x4du);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields),
              FakeGameDescribe({1u, 500u, FakeGameWords({}), FakeGameBytes(std::string()), 0u, FakeGameWords({9}),
                                FakeGameBytes(std::string("\x19", 1))}));
}

TEST_F(CharCliActionTest, HeroRequestsGoFromOutpostsOnly) {
    g_fakeCharNeighbours.mapType = 1;
    // On a game map the request is refused with 1 and sends nothing, which is why the one message
    // found below must come from the next call. No character is controlled in this test, so these
    // hero calls do not depend on one.
    EXPECT_EQ(CharCliHeroSendMessage1e(3), 1u);
    CharCliHeroDisableAndSend(3);  // the look message goes anywhere
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x56u);
    EXPECT_EQ(FakeGameDescribe(sent[0].fields), FakeGameDescribe({3u, 0u}));
    g_fakeCharNeighbours.mapType = 0;
    EXPECT_EQ(CharCliHeroSendMessage1f(HEROES), 0u);  // 1f takes HEROES itself
    EXPECT_EQ(CharCliHeroSendMessage1e(HEROES - 1), 0u);
    // The braces sit inside parentheses because the macro would otherwise split its arguments at
    // the comma.
    EXPECT_EQ(SentIds(), (std::vector<uint32_t>{0x1f, 0x1e}));
}

}  // namespace
