#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CharCliFixture.h"

// The controlled character on the scriptable agent world: moves along the map's knots, legs
// that end when the test says, turning toward the desired facing on the test clock.

namespace {

class CharCliMoveTest : public CharCliFixture {
protected:
    void SetUp() override {
        CharCliFixture::SetUp();
        m_char = AddControlled(AGENT, {0, 0, 0, 0});
        ASSERT_NE(m_char, nullptr);
        m_conn.Sent();
    }

    // Knots one unit apart from x = 10 on.
    static std::vector<MapPoint> Knots(uint32_t count) {
        std::vector<MapPoint> knots;
        for (uint32_t i = 0; i < count; ++i) knots.push_back({10.0f + 10.0f * i, 0, 0, 0});
        return knots;
    }

    static std::string MoveTo(float x, uint32_t token) {
        return "AgentMoveTo(7," + std::to_string((int)x) + ",0,0,1,1," + std::to_string(token) + ")";
    }

    void Face(float angle) {
        FakeAgentGet(AGENT)->facing[0] = cosf(angle);
        FakeAgentGet(AGENT)->facing[1] = sinf(angle);
    }

    static constexpr uint32_t AGENT = 7;
    CharCliChar* m_char = nullptr;
};

TEST_F(CharCliMoveTest, ATargetWithinOneUnitSendsNoMoveButIsTaken) {
    Context()->reportedStop = {5, 5, 0, 0};
    EXPECT_EQ(m_char->MoveToPoint({0.5f, 0.5f, 0, 0}), 1u);
    for (const std::string& call : CallLogTake()) EXPECT_EQ(call.find("AgentMoveTo"), std::string::npos) << call;
    AgentPoint stop;
    CharCliGetReportedStop(&stop);
    EXPECT_FALSE(AgentPointIsValid(stop));
}

TEST_F(CharCliMoveTest, NoPathFailsTheMove) {
    EXPECT_EQ(m_char->MoveToPoint({50, 0, 0, 0}), 0u);
    // Knots the character stands on already are no path either.
    FakeMapSetPath({{0.2f, 0, 0, 0}});
    EXPECT_EQ(m_char->MoveToPoint({50, 0, 0, 0}), 0u);
}

TEST_F(CharCliMoveTest, ANineKnotPathFillsEverySlotAndEndsAfterTheNinthLeg) {
    FakeMapSetPath(Knots(9));
    ASSERT_EQ(m_char->MoveToPoint({100, 0, 0, 0}), 1u);
    for (uint32_t slot = 0; slot < CHAR_PATH_SLOTS; ++slot) EXPECT_EQ(m_char->PathSlot(slot).x, 20.0f + 10 * slot);
    std::vector<std::string> moves;
    for (const std::string& call : CallLogTake())
        if (call.rfind("AgentMoveTo", 0) == 0) moves.push_back(call);
    for (uint32_t leg = 1; leg <= 9; ++leg) {
        FakeAgentCompleteMove(AGENT);
        for (const std::string& call : CallLogTake())
            if (call.rfind("AgentMoveTo", 0) == 0) moves.push_back(call);
    }
    std::vector<std::string> expected;
    for (uint32_t leg = 0; leg < 9; ++leg) expected.push_back(MoveTo(10.0f + 10.0f * leg, leg + 1));
    EXPECT_EQ(moves, expected);
    EXPECT_FALSE(AgentPointIsValid(m_char->PathSlot(0)));
    EXPECT_EQ(m_char->MoveSequence(), 0u);
}

TEST_F(CharCliMoveTest, ALegReportWithAnOldSequenceResetsThePath) {
    FakeMapSetPath(Knots(3));
    ASSERT_EQ(m_char->MoveToPoint({100, 0, 0, 0}), 1u);
    EXPECT_EQ(m_char->MoveSequence(), 1u);
    CallLogTake();
    FakeAgentNotify(AGENT, AGENT_NOTIFY_MOVE_DONE, 0);
    EXPECT_TRUE(CallLogTake().empty());
    EXPECT_EQ(m_char->MoveSequence(), 0u);
    for (uint32_t slot = 0; slot < CHAR_PATH_SLOTS; ++slot) EXPECT_FALSE(AgentPointIsValid(m_char->PathSlot(slot)));
}

TEST_F(CharCliMoveTest, AStaleDirectionDoesNotSetTheMoveFacingAgain) {
    struct Step {
        float dirY;
        uint32_t code;
        bool facingSent;
    };
    // Squared differences from the stored direction: 1e-4 stays, 4e-4 and a new code go.
    const Step steps[] = {{0, 1, true}, {0.01f, 1, false}, {0.02f, 1, true}, {0.02f, 3, true}, {0.02f, 3, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.dirY);
        FakeMapSetPath(Knots(1));
        ASSERT_EQ(m_char->MoveInDirection({0, 0, 0, 0}, 1, step.dirY, 10, 0, step.code), 1u);
        bool sent = false;
        for (const std::string& call : CallLogTake()) sent |= call.rfind("AgentSetFacing", 0) == 0;
        EXPECT_EQ(sent, step.facingSent);
    }
}

struct TurnCase {
    float facing;   // the agent's angle
    float desired;  // the desired facing's angle
    bool turns;
    float rate;  // of the rotation when it turns
};

TEST_F(CharCliMoveTest, StandingCharactersTurnTowardTheDesiredFacingTheShortWay) {
    const TurnCase cases[] = {
        {0, 0.05f, false, 0},                     // factor 0.048: too small
        {0, 0.11f, true, 2.0943952f * 0.105f},    // factor 0.105
        {3.0f, -3.0f, true, 2 * 0.2831853f},      // just across pi: 0.28 rad, not 6
        {-3.0f, 3.0f, true, 2 * 0.2831853f},
        {0, 2.5f, true, 2.0943952f},              // a long turn goes at full rate
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.desired);
        Face(c.facing);
        m_char->SetFirstPerson(true);
        m_char->SetDesiredFacing(cosf(c.desired), sinf(c.desired));
        CallLogTake();
        m_conn.Sent();
        FakeAgentAdvance(250);
        std::vector<std::string> rotations;
        for (const std::string& call : CallLogTake())
            if (call.rfind("AgentRotate", 0) == 0) rotations.push_back(call);
        std::vector<FakeGameMessage> sent = m_conn.Sent();
        if (!c.turns) {
            EXPECT_TRUE(rotations.empty());
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(rotations.size(), 1u);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 0x40u);
        EXPECT_NEAR(sent[0].Float(0), c.desired, 1e-5);
        EXPECT_NEAR(sent[0].Float(1) * 2.0943952f, c.rate, 1e-3);
    }
}

TEST_F(CharCliMoveTest, KeyboardTurningSendsEachNewFacingOnce) {
    m_char->Turn(0.5f);
    m_char->Turn(0.5f);
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::isinf(sent[0].Float(0)) && sent[0].Float(0) > 0);
    EXPECT_EQ(sent[0].Float(1), 0.5f);
    // Locked movement only clears the input.
    ASSERT_TRUE(m_conn.Receive(0xa0, {8u, AGENT, 0u, 1u}));
    CallLogTake();
    m_char->Turn(-1);
    EXPECT_TRUE(CallLogTake().empty());
    EXPECT_TRUE(m_conn.Sent().empty());
}

TEST_F(CharCliMoveTest, DeathStopsTheCharacterAndCopiesTheStatus) {
    ASSERT_TRUE(m_conn.Receive(0xf1, {AGENT, CHAR_STATUS_DEAD}));
    EXPECT_EQ(m_char->Status(), CHAR_STATUS_DEAD);
    EXPECT_EQ(CallLogTake()[0], "AgentStop(7,0)");
    // A dead character takes no move: it is stopped instead, and the command counts as taken.
    FakeMapSetPath(Knots(1));
    EXPECT_EQ(m_char->MoveInDirection({0, 0, 0, 0}, 1, 0, 10, 0, 1), 1u);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"AgentStop(7,0)"});
}

TEST_F(CharCliMoveTest, ControlOfAnAgentOfAnotherSideIsRefused) {
    FakeAgentAdd(9, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 2, {5, 5, 0, 0}, TEAM + 1);
    FakeAgentNotify(9, AGENT_NOTIFY_SERVER_VALUE, 1);
    EXPECT_EQ(CharCliGetControlledChar(), m_char);
    FakeAgentAdd(10, TV_AGENTDEF_CHAR, CHAR_CLASS_MONSTER_BASE + 2, {5, 5, 0, 0}, TEAM);
    FakeAgentNotify(10, AGENT_NOTIFY_SERVER_VALUE, 1);
    EXPECT_EQ(CharCliGetControlledChar(), m_char);
    // A player class past the player table: its id would grow the table without bound.
    FakeAgentAdd(11, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + CHAR_CLI_PLAYER_ID_LIMIT, {5, 5, 0, 0}, TEAM);
    FakeAgentNotify(11, AGENT_NOTIFY_SERVER_VALUE, 1);
    EXPECT_EQ(CharCliGetControlledChar(), m_char);
    FakeAgentRemove(AGENT);
    EXPECT_EQ(CharCliGetControlledChar(), nullptr);
}

// The character taken under control becomes the agent views' focus, so the camera frames it;
// a refused take moves no focus.
TEST_F(CharCliMoveTest, TakingControlFocusesTheViewsOnTheCharacter) {
    auto focused = [](const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind("AvSetFocus(", 0) == 0) out.push_back(call);
        return out;
    };
    FakeAgentAdd(12, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 3, {5, 5, 0, 0}, TEAM);
    FakeAgentNotify(12, AGENT_NOTIFY_SERVER_VALUE, 1);
    EXPECT_EQ(focused(CallLogTake()), std::vector<std::string>{"AvSetFocus(12)"});
    FakeAgentAdd(9, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + 2, {5, 5, 0, 0}, TEAM + 1);
    FakeAgentNotify(9, AGENT_NOTIFY_SERVER_VALUE, 1);
    EXPECT_TRUE(focused(CallLogTake()).empty());
}

}  // namespace
