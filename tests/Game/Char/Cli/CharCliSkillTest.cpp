// Skill bars and the skill inventory, through the protocol's stubs and the player's edits.
#include <functional>
#include <string>
#include <vector>

#include "Base/Rtl/TimeTestHooks.h"
#include "CharCliFixture.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSkill.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAgentView.h"

namespace {

using Lines = std::vector<std::string>;
using SlotList = std::vector<std::pair<uint32_t, uint32_t>>;

// Agent ids are plain numbers here. AGENT owns the bar in the tests, and AGENT + 1 stands in where
// a second agent, with or without a bar, is needed.
constexpr uint32_t AGENT = 30;

// The first skill row (from 1) that passes the test; the tables are authored, so the tests
// pick their skills by what they need of them.
uint32_t FindSkill(const std::function<bool(const ConstSkill&)>& test, uint32_t after = 0) {
    // The search starts behind the row given, so with the default it begins at row 1. Row 0 is
    // left out because skill 0 stands for an empty slot.
    for (uint32_t skill = after + 1; skill < SKILLS; ++skill)
        if (test(*ConstSkillGet(skill))) return skill;
    // ADD_FAILURE marks the test as failed without leaving the function, so a row is still
    // returned that the caller can pass on to ConstSkillGet.
    ADD_FAILURE() << "no such skill in the table";
    return 1;
}

// Runs each test on a frozen process clock and with an empty queue of deferred view callbacks, so
// that recharge times come out exact and a callback left by one test can't run in the next. The
// helpers feed whole bars in as server messages and read them back slot by slot through the public
// getters.
class CharCliSkillTest : public CharCliFixture {
protected:
    void SetUp() override {
        CharCliFixture::SetUp();
        // Recharges are measured against the process clock. With it held at 100000, a recharge of
        // 10 s reads back as exactly 10000 ms however slowly the test runs.
        TimeTestSetProcessMs(true, 100000);
        g_fakeAgentView.deferred.clear();
    }
    void TearDown() override {
        // The clock and the queue are put back before the base class tears down, the mirror of
        // SetUp.
        TimeTestSetProcessMs(false, 0);
        g_fakeAgentView.deferred.clear();
        CharCliFixture::TearDown();
    }

    // 0xda: the whole bar.
    bool Bar(std::initializer_list<uint32_t> skills, std::initializer_list<uint32_t> copies, uint32_t fresh,
             uint32_t agent = AGENT) {
        // The two lists run in the same slot order. A fresh value of 1 starts the bar over, making
        // it if the agent has none; 0 reloads a bar that exists and keeps the state of its skills.
        return m_conn.Receive(0xda, {agent, FakeGameWords(skills), FakeGameWords(copies), fresh});
    }
    SlotList Slots(uint32_t agent = AGENT) {
        SlotList slots;
        // Reads every slot, the empty ones included, so a comparison with the whole list needs
        // eight pairs, with {0, 0} for each empty slot.
        for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
            uint32_t skill, copy;
            CharCliSkillBarGetSlot(agent, i, &skill, &copy);
            slots.push_back({skill, copy});
        }
        return slots;
    }
    // The controlled character is the agent of player 1.
    void ControlAgent(uint32_t agent) {
        // Control takes two links: the neighbours name the player, and that player's record names
        // the agent. With only one of them set the agent would not count as controlled.
        g_fakeCharNeighbours.playerId = 1;
        CharCliPlayerEnsure(Context(), 1)->agent = agent;
    }
    static Lines Errors(CLogCapture& log) {
        Lines lines;
        // Lines that mention DispatchStream are dropped, which leaves a test only the messages
        // logged by the code it exercises.
        for (const std::string& line : log.Take())
            if (line.find("DispatchStream") == std::string::npos) lines.push_back(line);
        return lines;
    }
};

TEST_F(CharCliSkillTest, ThePlayerLoadsABarInAnOutpostWithCopiesInSlotOrder) {
    ASSERT_TRUE(Bar({}, {}, 1));
    m_conn.Sent();
    const uint32_t skills[] = {11, 12, 11, 11};
    g_fakeCharNeighbours.mapType = 1;  // a game map: refused, nothing sent
    CharCliSkillBarLoad(AGENT, 4, skills);
    EXPECT_TRUE(m_conn.Sent().empty());
    EXPECT_EQ(Slots()[0], std::make_pair(0u, 0u));
    g_fakeCharNeighbours.mapType = 0;
    CallLogTake();
    CharCliSkillBarLoad(AGENT, 4, skills);
    // Copies are counted per skill from the first slot on: 11 stands in slots 0, 2 and 3 and gets
    // copies 0, 1 and 2, while 12 has its own count and gets 0.
    EXPECT_EQ(Slots(), (SlotList{{11, 0}, {12, 0}, {11, 1}, {11, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x5du);
    // The message carries the skill ids alone; the copy numbers worked out for the bar are not
    // part of it.
    EXPECT_EQ(FakeGameDescribe(sent[0].fields), FakeGameDescribe({AGENT, FakeGameWords({11, 12, 11, 11})}));
    EXPECT_EQ(CallLogTake(), Lines{"FrameBroadcastMsg(0x1000005e)"});
}

TEST_F(CharCliSkillTest, AServerReloadKeepsRechargeAndAdrenalineBySkillAndCopy) {
    // One skill has to cost adrenaline and the other not, as the test follows a recharge on one
    // and an adrenaline value on the other.
    const uint32_t rush = FindSkill([](const ConstSkill& s) { return s.adrenaline > 0; });
    const uint32_t plain = FindSkill([&](const ConstSkill& s) { return s.adrenaline == 0 && s.id != rush; });
    ASSERT_TRUE(Bar({rush, plain, rush}, {0, 0, 1}, 1));
    ASSERT_TRUE(m_conn.Receive(0xe5, {AGENT, plain, 0u, 10u}));  // plain recharges 10 s
    ASSERT_TRUE(m_conn.Receive(0xd1, {AGENT, rush, 1u, 7u}));    // copy 1 holds 7
    ASSERT_TRUE(m_conn.Receive(0x64, {AGENT, 2u, 1u}));          // a flag: the reload clears it
    // The reload moves every skill: plain goes from slot 1 to 0, copy 1 of rush from 2 to 1, copy
    // 0 from 0 to 2. State is matched by the pair of skill and copy, so the 10 s follow plain and
    // the 7 follows copy 1. Matching by slot would hand them to the wrong skills.
    ASSERT_TRUE(Bar({plain, rush, rush}, {0, 1, 0}, 0));
    EXPECT_EQ(Slots()[0], std::make_pair(plain, 0u));
    EXPECT_EQ(CharCliSkillBarGetRecharge(AGENT, 0), 10000u);
    EXPECT_EQ(CharCliSkillBarGetAdrenaline(AGENT, 1), 7u);
    EXPECT_EQ(CharCliSkillBarGetRecharge(AGENT, 2), 0u);
    EXPECT_EQ(CharCliSkillBarGetAdrenaline(AGENT, 2), 0u);
    EXPECT_EQ(CharCliSkillBarGetSlotFlag(AGENT, 2), 0u);
    // A fresh bar starts over, and a reload of an agent without a bar makes none.
    ASSERT_TRUE(Bar({plain}, {0}, 1));
    EXPECT_EQ(CharCliSkillBarGetRecharge(AGENT, 0), 0u);
    ASSERT_TRUE(Bar({plain}, {0}, 0, AGENT + 1));
    // Still one bar, the one of AGENT: the reload for the other agent was accepted as a message
    // but had nothing to update.
    EXPECT_EQ(Context()->stores.skillBars.Count(), 1u);
}

TEST_F(CharCliSkillTest, AdrenalineStopsAtTheCostAndSkipsRechargingSlots) {
    const uint32_t rush = FindSkill([](const ConstSkill& s) { return s.adrenaline > 0; });
    const uint32_t cost = ConstSkillGet(rush)->adrenaline;
    // Two copies of one skill give two slots with the same cost, of which only copy 1 is set to
    // recharge.
    ASSERT_TRUE(Bar({rush, rush}, {0, 1}, 1));
    ASSERT_TRUE(m_conn.Receive(0xe5, {AGENT, rush, 1u, 5u}));
    CallLogTake();
    // The gain is 10 more than the cost, so a slot that took all of it would read cost + 10
    // instead of cost.
    ASSERT_TRUE(m_conn.Receive(0xcf, {AGENT, cost + 10}));
    // The gain is announced at once, but the new values are only queued with the views. The notice
    // that the adrenaline changed follows when the queue runs.
    EXPECT_EQ(CallLogTake(), (Lines{"FrameBroadcastMsg(0x10000058)", "AvCharDeferred()"}));
    EXPECT_EQ(CharCliSkillBarGetAdrenaline(AGENT, 0), 0u);  // shown once the views call back
    FakeAgentViewRunDeferred();
    EXPECT_EQ(CallLogTake(), Lines{"FrameBroadcastMsg(0x10000059)"});
    EXPECT_EQ(CharCliSkillBarGetAdrenaline(AGENT, 0), cost);
    EXPECT_EQ(CharCliSkillBarGetAdrenaline(AGENT, 1), 0u);
    // Full already: no change, nothing posted or queued.
    ASSERT_TRUE(m_conn.Receive(0xcf, {AGENT, 1u}));
    // Slot 0 stands at its cost and slot 1 is recharging, so neither can take the point, and
    // without a change there is no reason to queue a refresh.
    EXPECT_EQ(CallLogTake(), Lines{});
    // A recharge drains the slot and tells the interface of this agent's bar.
    g_fakeCharNeighbours.logWords = 1;
    ASSERT_TRUE(m_conn.Receive(0xe5, {AGENT, rush, 0u, 5u}));
    // With one word logged, the 30 shows that both notices name the agent. The drained adrenaline
    // is posted before the recharge.
    EXPECT_EQ(CallLogTake(), (Lines{"FrameBroadcastMsg(0x10000059,30)", "FrameBroadcastMsg(0x1000005d,30)"}));
    EXPECT_EQ(CharCliSkillBarGetAdrenaline(AGENT, 0), 0u);
}

TEST_F(CharCliSkillTest, AnAdrenalineRefreshAfterTheResetFindsNothingToShow) {
    const uint32_t rush = FindSkill([](const ConstSkill& s) { return s.adrenaline > 0; });
    ASSERT_TRUE(Bar({rush}, {0}, 1));
    ASSERT_TRUE(m_conn.Receive(0xcf, {AGENT, 1u}));
    // The reset comes between queueing and running, so the callback outlives the bar it was queued
    // for. It has to look the bar up again when it runs and end without a notice.
    CharCliReset();
    CallLogTake();
    FakeAgentViewRunDeferred();
    EXPECT_EQ(CallLogTake(), Lines{});
}

TEST_F(CharCliSkillTest, RechargeEndsNeverTakeTheReservedValues) {
    ASSERT_TRUE(Bar({11, 12, 13}, {0, 0, 0}, 1));
    // Ends are 32-bit times in milliseconds, and two values are taken: 0 means ready, and
    // 0xFFFFFFFF is reserved as well. A sum that lands on either is stored as 1, otherwise a
    // running recharge would read as a different state.
    struct Case {
        uint32_t now, seconds, slot, end;
    } cases[] = {
        {0xFFFFFFFF - 999, 1, 0, 1},   // now + 1000 wraps to 0
        {0xFFFFFFFF - 1000, 1, 1, 1},  // now + 1000 is 0xFFFFFFFF
        {5000, 0, 2, 0},               // 0 seconds: ready
    };
    for (const Case& c : cases) {
        TimeTestSetProcessMs(true, c.now);
        // The bar holds 11, 12 and 13 in slots 0 to 2, so 11 + slot names the skill of that slot.
        ASSERT_TRUE(m_conn.Receive(0xe5, {AGENT, 11 + c.slot, 0u, c.seconds}));
        // The stored end is read directly, because the getter answers with the time left and not
        // with the end.
        EXPECT_EQ(Context()->stores.skillBars[0]->hotKey[c.slot].rechargeEnd, c.end) << c.slot;
    }
    TimeTestSetProcessMs(true, 100000);
    ASSERT_TRUE(m_conn.Receive(0xe7, {AGENT, 13u, 0u}));
    EXPECT_EQ(CharCliSkillBarGetRecharge(AGENT, 2), CHAR_RECHARGE_UNAVAILABLE);
    ASSERT_TRUE(m_conn.Receive(0xe8, {AGENT, 13u, 0u, 4u, 2.5f}));
    // The 2500 ms come from the float field of 2.5 s, and they replace the unavailable state set
    // just before.
    EXPECT_EQ(CharCliSkillBarGetRecharge(AGENT, 2), 2500u);
    TimeTestSetProcessMs(true, 103000);
    // The recharge ended at 100000 + 2500 = 102500, which is 500 ms ago. The getter answers 1 and
    // not 0, since 0 would show the slot as ready before 0xe6 has said so.
    EXPECT_EQ(CharCliSkillBarGetRecharge(AGENT, 2), 1u);  // past its end until the server says
    ASSERT_TRUE(m_conn.Receive(0xe6, {AGENT, 13u, 0u}));
    EXPECT_EQ(CharCliSkillBarGetRecharge(AGENT, 2), 0u);
}

TEST_F(CharCliSkillTest, SpendingAdrenalineTakesAStrikeFromTheOtherSlots) {
    ASSERT_TRUE(Bar({11, 12, 13, 14}, {0, 0, 0, 0}, 1));
    // 26 and 25 sit on either side of the edge: a strike of 25 leaves 1 of the first and exactly 0
    // of the second.
    const uint32_t values[] = {50, 26, 25, 100};
    for (uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(m_conn.Receive(0xd1, {AGENT, 11 + i, 0u, values[i]}));
    ASSERT_TRUE(m_conn.Receive(0xd2, {AGENT, 11u, 0u}));
    // Slot 0 holds the skill that was used and loses all of its 50. The others lose 25 each: 26 to
    // 1, 25 to 0 and 100 to 75.
    const uint32_t want[] = {0, 1, 0, 75};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(CharCliSkillBarGetAdrenaline(AGENT, i), want[i]) << i;
    // 0xd0 names no skill and empties the bar's adrenaline. Slot 3 is the telling one, as it still
    // held 75.
    ASSERT_TRUE(m_conn.Receive(0xd0, {AGENT}));
    EXPECT_EQ(CharCliSkillBarGetAdrenaline(AGENT, 3), 0u);
}

TEST_F(CharCliSkillTest, SlotFlagsPostEveryBitThatChanged) {
    ASSERT_TRUE(Bar({11}, {0}, 1));
    // logWords sets how many words of each notice the log shows. Three are needed here: agent,
    // slot and new value.
    g_fakeCharNeighbours.logWords = 3;
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x64, {AGENT, 3u, 1u}));
    ASSERT_TRUE(m_conn.Receive(0x65, {AGENT, 0x81u}));
    // 0x64 changes one bit, while 0x65 replaces the whole word. Going from 0x8 to 0x81 changes
    // bits 0x8 ^ 0x81 = 0x89, so slots 0, 3 and 7 are posted in rising order, each with its new
    // value.
    EXPECT_EQ(CallLogTake(), (Lines{"FrameBroadcastMsg(0x1000005a,30,3,1)", "FrameBroadcastMsg(0x1000005a,30,0,1)",
                                    "FrameBroadcastMsg(0x1000005a,30,3,0)", "FrameBroadcastMsg(0x1000005a,30,7,1)"}));
    EXPECT_EQ(CharCliSkillBarGetSlotFlag(AGENT, 7), 1u);
    // A slot past the word breaks the protocol: nothing changes and the connection fails.
    CLogCapture log;
    // Shifting a 32-bit word by 40 is undefined in C++, so the slot must be refused before its bit
    // is formed.
    EXPECT_FALSE(m_conn.Receive(0x64, {AGENT, 40u, 1u}));
    EXPECT_EQ(Context()->stores.skillBars[0]->slotFlags, 0x81u);
}

TEST_F(CharCliSkillTest, ActiveSlotPostsTheOldSlotOffThenTheNewOn) {
    ASSERT_TRUE(Bar({11, 12}, {0, 0}, 1));
    g_fakeCharNeighbours.logWords = 4;
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x68, {AGENT, 11u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x68, {AGENT, 11u, 0u}));  // the same: nothing
    ASSERT_TRUE(m_conn.Receive(0x68, {AGENT, 12u, 0u}));
    // The messages name the active skill by id and copy, but the check takes a slot: 12 copy 0
    // stands in slot 1.
    EXPECT_TRUE(CharCliSkillBarCheck(AGENT, 1));
    ASSERT_TRUE(m_conn.Receive(0x69, {AGENT}));
    EXPECT_FALSE(CharCliSkillBarCheck(AGENT, 1));
    // The words are agent, skill, copy and on or off. A switch posts the old skill's off before
    // the new one's on, and 0x69 posts an off with nothing after it.
    EXPECT_EQ(CallLogTake(),
              (Lines{"FrameBroadcastMsg(0x1000005c,30,11,0,1)", "FrameBroadcastMsg(0x1000005c,30,11,0,0)",
                     "FrameBroadcastMsg(0x1000005c,30,12,0,1)", "FrameBroadcastMsg(0x1000005c,30,12,0,0)"}));
}

TEST_F(CharCliSkillTest, PendingCopiesCountUsesAndTheControlledCharacterCountsItsOwn) {
    ControlAgent(AGENT);
    ASSERT_TRUE(Bar({11}, {0}, 1));
    ASSERT_TRUE(Bar({11}, {0}, 1, AGENT + 1));
    ASSERT_TRUE(m_conn.Receive(0xe4, {AGENT, 11u, 0u}));  // the controlled one: dropped
    EXPECT_FALSE(CharCliSkillBarIsPending(AGENT, 0));
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0xe4, {AGENT + 1, 11u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0xe4, {AGENT + 1, 11u, 0u}));
    EXPECT_EQ(CallLogTake(), Lines{"FrameBroadcastMsg(0x1000005b)"});  // the second only counts
    ASSERT_TRUE(m_conn.Receive(0xe2, {AGENT + 1, 11u, 0u}));
    // Two uses made the count 2 and 0xe2 took one away, so the slot is still pending. A plain flag
    // would already have been cleared here.
    EXPECT_TRUE(CharCliSkillBarIsPending(AGENT + 1, 0));
    ASSERT_TRUE(m_conn.Receive(0xe3, {AGENT + 1, 11u, 0u}));
    EXPECT_FALSE(CharCliSkillBarIsPending(AGENT + 1, 0));
    EXPECT_EQ(CallLogTake(), Lines{"FrameBroadcastMsg(0x1000005b)"});
    CLogCapture log;
    ASSERT_TRUE(m_conn.Receive(0xe2, {AGENT + 1, 11u, 0u}));  // logged; the connection stays
    // An end without a matching use is only logged and the message still succeeds, unlike a slot
    // out of range, which fails the connection.
    EXPECT_EQ(Errors(log), Lines{"2 Pending skill 11 copy 0 not found"});
}

TEST_F(CharCliSkillTest, SwapTellsTheServerThenExchangesSlotsAndFlags) {
    ASSERT_TRUE(Bar({11, 12, 0}, {0, 0, 0}, 1));
    ASSERT_TRUE(m_conn.Receive(0x64, {AGENT, 0u, 1u}));
    m_conn.Sent();
    CharCliSkillBarSwap(AGENT, 0, 1);
    // After the first swap the slots hold 12, 11 and nothing. This call names the empty slot
    // first, yet the message is the same as for a move: the skill that is there, 12 copy 0, and
    // the slot it goes to, 2.
    CharCliSkillBarSwap(AGENT, 2, 0);
    CharCliSkillBarSwap(AGENT, 3, 4);  // both empty: nothing to tell
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 0x5eu);
    // With both slots filled the message names the two skills by id and copy and gives no slot
    // numbers.
    EXPECT_EQ(FakeGameDescribe(sent[0].fields), FakeGameDescribe({AGENT, 11u, 0u, 12u, 0u}));
    EXPECT_EQ(sent[1].id, 0x5fu);
    EXPECT_EQ(FakeGameDescribe(sent[1].fields), FakeGameDescribe({AGENT, 12u, 0u, 2u}));
    EXPECT_EQ(Slots()[1], std::make_pair(11u, 0u));
    EXPECT_EQ(Slots()[2], std::make_pair(12u, 0u));
    // The flag was set on slot 0 and went to slot 1 together with skill 11; the second swap then
    // moved only clear flags.
    EXPECT_EQ(CharCliSkillBarGetSlotFlag(AGENT, 1), 1u);
    EXPECT_EQ(CharCliSkillBarGetSlotFlag(AGENT, 0), 0u);
}

TEST_F(CharCliSkillTest, SkillIdsPastTheTableFailTheMessageAndChangeNothing) {
    ASSERT_TRUE(Bar({11}, {0}, 1));
    // SKILLS is the first id past the table and SKILLS - 1 the last one in it. The last two cases
    // therefore have a good id and are refused for their copy counts, of which 0x101 is 257.
    const struct {
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {0xd9, {AGENT, 0u, SKILLS, 0u}},
        {0xda, {AGENT, FakeGameWords({12, SKILLS}), FakeGameWords({0, 0}), 0u}},
        {0xdc, {SKILLS, 1u}},
        {0xd6, {SKILLS, 11u, 0u}},
        {0xdd, {SKILLS - 1, 0xFFFFFFFFu}},  // its removal would post a notice per copy
        {0xdc, {SKILLS - 1, 0x101u}},
    };
    CLogCapture log;
    for (const auto& c : cases) {
        // Each case gets its own connection, because a refused message fails the one it came on.
        FakeGameConn conn;
        EXPECT_FALSE(conn.Receive(c.id, c.fields)) << std::hex << c.id;
    }
    // The refused reload had a good 12 in front of the bad id. Slot 0 still holds 11, so the whole
    // list is checked before a slot is written.
    EXPECT_EQ(Slots()[0], std::make_pair(11u, 0u));
    EXPECT_EQ(CharCliSkillIsKnown(SKILLS), 0u);
    EXPECT_EQ(CharCliSkillIsKnown(SKILLS - 1), 0u);
}

TEST_F(CharCliSkillTest, UsesGoFromGameMapsAndEditsFromOutpostsOrSynthesis) {
    ASSERT_TRUE(Bar({11, 12}, {0, 0}, 1));
    ASSERT_TRUE(m_conn.Receive(0x64, {AGENT, 1u, 1u}));
    m_conn.Sent();
    g_fakeCharNeighbours.mapType = 0;
    CharCliSkillBarUseSlot(AGENT, 1, 44);
    CharCliSkillBarSlotAction(AGENT, 1);
    CharCliSkillBarSetSlot(AGENT, 1, 13, 2);
    g_fakeCharNeighbours.mapType = 1;
    // The slot is read at the moment of use: it was set to 13 copy 2 on the outpost, so that pair
    // goes out and not the 12 the bar began with.
    CharCliSkillBarUseSlot(AGENT, 1, 44);
    CharCliSkillBarSlotAction(AGENT, 1);
    CharCliSkillBarSetSlot(AGENT, 0, 14, 0);  // refused on a game map
    // The map type stays 1, so it is the synthesis flag alone that lets the same edit through now.
    Context()->clientFlags = CHAR_CLIENT_FLAG_SYNTH;
    CharCliSkillBarSetSlot(AGENT, 0, 14, 0);
    std::vector<std::string> sent;
    for (const FakeGameMessage& m : m_conn.Sent()) sent.push_back(std::to_string(m.id) + FakeGameDescribe(m.fields));
    // Four of the seven calls send. Id and fields are joined into one text, so a single comparison
    // covers number, order and content.
    EXPECT_EQ(sent, (std::vector<std::string>{std::to_string(0x5c) + FakeGameDescribe({AGENT, 1u, 13u, 2u}),
                                              std::to_string(0x1c) + FakeGameDescribe({AGENT, 13u, 2u, 44u}),
                                              std::to_string(0x1d) + FakeGameDescribe({AGENT, 13u, 2u}),
                                              std::to_string(0x5c) + FakeGameDescribe({AGENT, 0u, 14u, 0u})}));
    EXPECT_EQ(Slots()[0], std::make_pair(14u, 0u));
    EXPECT_EQ(CharCliSkillBarGetSlotFlag(AGENT, 1), 0u);  // an edited slot loses its flag
}

// A hero's orders go from a game map only; elsewhere the map type comes back and nothing is sent.
TEST_F(CharCliSkillTest, HeroSkillOrdersGoFromGameMapsOnly) {
    ASSERT_TRUE(Bar({11, 12}, {0, 3}, 1));
    m_conn.Sent();
    struct OrderCase {
        uint32_t map, answer;
    };
    for (const OrderCase& c : {OrderCase{0, 0}, OrderCase{2, 2}}) {
        SCOPED_TRACE(c.map);
        g_fakeCharNeighbours.mapType = c.map;
        // On map type 0 a refusal answers 0, which is also the answer when an order is sent. The
        // return value can't tell the two apart there, so the test also looks at what was sent.
        EXPECT_EQ(CharCliHeroUseSkill(AGENT, 1, 44), c.answer);
        EXPECT_EQ(CharCliHeroCancelSkill(AGENT, 1), c.answer);
        EXPECT_TRUE(m_conn.Sent().empty());
    }
    g_fakeCharNeighbours.mapType = 1;
    EXPECT_EQ(CharCliHeroUseSkill(AGENT, 1, 44), 0u);
    EXPECT_EQ(CharCliHeroCancelSkill(AGENT, 0), 0u);
    std::vector<std::string> sent;
    for (const FakeGameMessage& m : m_conn.Sent()) sent.push_back(std::to_string(m.id) + FakeGameDescribe(m.fields));
    EXPECT_EQ(sent, (std::vector<std::string>{std::to_string(0x1c) + FakeGameDescribe({AGENT, 12u, 3u, 44u}),
                                              std::to_string(0x1d) + FakeGameDescribe({AGENT, 11u, 0u})}));
}

TEST_F(CharCliSkillTest, TheStoreSearchVisitsOnlyOfferedRowsOfTheChapterAndProfession) {
    // Chapter and profession are taken from a row that is on offer, so the search has at least one
    // row to find.
    const ConstSkill* first = ConstSkillGet(FindSkill([](const ConstSkill& s) { return s.availability == 1; }));
    uint32_t index = 0, row = 0, found = 0;
    while (CharCliSkillTableFindNext(first->chapter & 0xFF, first->profession, &index, &row)) {
        const ConstSkill* skill = ConstSkillGet(row);
        EXPECT_EQ(skill->availability, 1u);
        // Only the low byte of the chapter takes part in the search, so rows are compared by that
        // byte.
        EXPECT_EQ(skill->chapter & 0xFF, first->chapter & 0xFF);
        EXPECT_EQ(skill->profession, first->profession);
        found += row == first->id;
    }
    // The row the search was built from comes up exactly once, neither skipped nor repeated, and
    // the cursor ends at the table's size.
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(index, SKILLS);
}

// --- Inventory -------------------------------------------------------------------------------------

TEST_F(CharCliSkillTest, AReplacementTakesTheCopysPlaceOnTheControlledBar) {
    const uint32_t source = 11;
    const uint32_t target = FindSkill([](const ConstSkill& s) {
        // An effect equal to EFFECTS marks an unused place and has to be ruled out before
        // ConstEffectGet is asked. The target needs an effect with a file, or there would be no
        // preload to see.
        for (uint32_t effect : s.effects)
            if (effect != EFFECTS && ConstEffectGet(effect)->file) return s.id != 11;
        return false;
    });
    ControlAgent(AGENT);
    ASSERT_TRUE(m_conn.Receive(0xdc, {source, 3u}));
    ASSERT_TRUE(Bar({source, source, source}, {0, 1, 2}, 1));
    g_fakeCharNeighbours.logWords = 2;
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0xd6, {target, source, 1u}));
    EXPECT_EQ(CharCliSkillIsKnown(source), 2u);
    EXPECT_EQ(CharCliSkillIsKnown(target), 1u);
    // Copy 1 in slot 1 becomes copy 0 of the target. The source drops from three copies to two, so
    // the slot that held copy 2 is renumbered to 1 and the copies run from 0 without a gap.
    EXPECT_EQ(Slots(), (SlotList{{source, 0}, {target, 0}, {source, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    Lines calls = CallLogTake();
    // The number of preloads depends on the target's effects, so only the first two and last two
    // calls have fixed places, with at least one preload between them.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "FrameBroadcastMsg(0x10000051," + std::to_string(target) + ",0)");
    EXPECT_EQ(calls[1], "FrameBroadcastMsg(0x10000060,11,1)");
    EXPECT_EQ(calls[2].rfind("ModelPreloadFile(", 0), 0u);  // the target's effect models
    EXPECT_EQ(calls[calls.size() - 2], "FrameBroadcastMsg(0x1000005e,30,0)");
    EXPECT_EQ(calls.back(), "FrameBroadcastMsg(0x10000054,=" + std::to_string(target) + ")");
    // The target may not be known in copies already, nor the copy lie past the copies.
    CLogCapture log;
    EXPECT_FALSE(FakeGameConn().Receive(0xd6, {target, source, 2u}));
    EXPECT_EQ(CharCliSkillIsKnown(source), 2u);
}

TEST_F(CharCliSkillTest, RemovingASkillPostsEachCopyFromTheLast) {
    ASSERT_TRUE(m_conn.Receive(0xdc, {11u, 3u}));
    g_fakeCharNeighbours.logWords = 2;
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0xde, {11u}));
    // Three copies are numbered 0 to 2. Going down from 2, each notice names the highest copy
    // left, so the numbers of the remaining ones stay valid.
    EXPECT_EQ(CallLogTake(), (Lines{"FrameBroadcastMsg(0x10000060,11,2)", "FrameBroadcastMsg(0x10000060,11,1)",
                                    "FrameBroadcastMsg(0x10000060,11,0)"}));
    EXPECT_EQ(CharCliSkillIsKnown(11), 0u);
}

TEST_F(CharCliSkillTest, TheInventoryEnumeratesInIdOrderAndACountOfOneDropsItsEntry) {
    // Bits 3, 40 and 70 (bit 0, no skill, is never handed out).
    ASSERT_TRUE(m_conn.Receive(0xdb, {FakeGameWords({0x9u, 0x100u, 0x40u})}));
    // Word 1 bit 8 is 32 + 8 = 40, so the skill is already known once. The 4 sets the total and is
    // not added to it, as the list below shows 4 and not 5.
    ASSERT_TRUE(m_conn.Receive(0xdc, {40u, 4u}));
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    uint32_t cursor = 0, skill, copies;
    while (CharCliSkillInventoryEnum(&cursor, &skill, &copies)) seen.push_back({skill, copies});
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 1}, {40, 4}, {70, 1}}));
    EXPECT_EQ(skill, 0u);
    // A cursor far past the last word ends the enumeration instead of reading beyond the array.
    cursor = 5000;
    EXPECT_EQ(CharCliSkillInventoryEnum(&cursor, &skill, &copies), 0u);
    ASSERT_TRUE(m_conn.Receive(0xdd, {40u, 1u}));
    EXPECT_EQ(CharCliSkillIsKnown(40), 1u);
    // One copy is told by the skill's bit alone, so the separate array keeps an entry only for
    // counts above one. The count of 0 that follows clears the bit too.
    EXPECT_EQ(Context()->stores.m_inventoryCountSortArray.Count(), 0u);
    ASSERT_TRUE(m_conn.Receive(0xdd, {40u, 0u}));
    EXPECT_EQ(CharCliSkillIsKnown(40), 0u);
}

}  // namespace
