// A skill from the bar in the whole program against the scripted game server
// (tests/support/GameSession.h), the key posted as an SDL event on the game thread: the server
// loads the character's bar, the player presses 1, the use request reaches the server, which
// answers with the skill's recharge; the bar's first slot shows the recharge sweep, which goes
// once the recharge has run, and the server's word that the skill has recharged readies it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRecord.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t AGENT_MSG_VALUE = 0x22;  // {agent, value}: a server value of an agent
constexpr uint32_t CHAR_CONTROL_TAKE = 0x1;
constexpr uint32_t CHAR_MSG_PLAYER_JOINED = 0x59;
constexpr uint32_t CHAR_MSG_SKILL_BAR = 0xda;       // {agent, skills, copies, fresh}
constexpr uint32_t CHAR_MSG_RECHARGE = 0xe5;        // {agent, skill, copy, whole seconds}
constexpr uint32_t CHAR_MSG_RECHARGED = 0xe6;       // {agent, skill, copy}
constexpr uint32_t CHAR_MSG_USE_SKILL = 0x46;       // {skill, copy, target, announce}
constexpr uint32_t RECHARGE_SECONDS = 3;

// A skill the character uses on itself with the plain use request and that recharges: the
// first such row of the skill table.
uint32_t SelfSkill() {
    for (uint32_t s = 1; s < SKILLS; ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        if (!row->target && row->type != 0 && row->type != 14 && row->type != 17 && !ConstSkillIsTypeSpecial(row->type) &&
            row->recharge && row->recharge != SKILL_RECHARGE_NONE)
            return s;
    }
    return SKILLS;
}

// The first skill slot of the HUD's bar (the slot frames of hot key 0 under the game view).
uint32_t FindSlot(uint32_t frame) {
    if (FrameHasClass(frame, GmSkSlotProc) && FrameGetChildCode(frame) == 0) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t slot = FindSlot(child)) return slot;
    return 0;
}

// Game thread: whether the bar has its first slot, and whether its image shows the recharge
// sweep.
bool SlotFound() { return FindSlot(IFrame::FrameGetRoot()->msg.m_id) != 0; }
bool SweepShown() {
    const uint32_t slot = FindSlot(IFrame::FrameGetRoot()->msg.m_id);
    const uint32_t image = slot ? FrameGetChild(slot, GM_SK_SLOT_CHILD_IMAGE) : 0;
    return image && FrameGetChild(image, GM_CTL_SK_IMAGE_CHILD_RECHARGE);
}

const FakeGameMessage* UseRequest(const FakeGameSessionServer& server) {
    for (const FakeGameMessage& m : server.Log())
        if (m.id == CHAR_MSG_USE_SKILL) return &m;
    return nullptr;
}

void RunSkillUse() {
    const uint32_t skill = SelfSkill();
    ASSERT_LT(skill, SKILLS);
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_JOINED, {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
        ASSERT_TRUE(server.Send(AGENT_MSG_VALUE, {GAME_SCENE_PLAYER_AGENT, CHAR_CONTROL_TAKE}));
        ASSERT_TRUE(server.Send(CHAR_MSG_SKILL_BAR,
                                {GAME_SCENE_PLAYER_AGENT, FakeGameWords({skill}), FakeGameWords({0u}), 1u}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(5));
        uint32_t onBar = 0, copy = 0;
        ASSERT_TRUE(session.OnGame([&] { CharCliSkillBarGetSlot(GAME_SCENE_PLAYER_AGENT, 0, &onBar, &copy); }));
        ASSERT_EQ(onBar, skill);
        bool slotFound = false, sweep = true;
        // The scene hands the player control only after the view is up: the view tells the
        // HUD's bar the character then.
        ASSERT_TRUE(session.OnGame([&] {
            slotFound = SlotFound();
            sweep = SweepShown();
        }));
        ASSERT_TRUE(slotFound);
        EXPECT_FALSE(sweep);

        ASSERT_TRUE(session.OnGame([&] {
            SdlEvents::Key(session.Window(), SDL_SCANCODE_1, SDLK_1, 0, true);
            SdlEvents::Key(session.Window(), SDL_SCANCODE_1, SDLK_1, 0, false);
        }));
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(server.Sync());
        const FakeGameMessage* use = UseRequest(server);
        ASSERT_NE(use, nullptr);
        ASSERT_GE(use->fields.size(), 2u);
        EXPECT_EQ(use->fields[0].number, skill);
        EXPECT_EQ(use->fields[1].number, 0u);

        ASSERT_TRUE(server.Send(CHAR_MSG_RECHARGE, {GAME_SCENE_PLAYER_AGENT, skill, 0u, RECHARGE_SECONDS}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitUntil([] { return SweepShown(); }));
        // The sweep runs its seconds on the game's clock and then goes; the server's word that
        // the skill has recharged makes it ready again.
        ASSERT_TRUE(session.WaitUntil([] { return !SweepShown(); }));
        ASSERT_TRUE(server.Send(CHAR_MSG_RECHARGED, {GAME_SCENE_PLAYER_AGENT, skill, 0u}));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] { return CharCliSkillBarGetRecharge(GAME_SCENE_PLAYER_AGENT, 0) == 0; }));

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(GmSkSession, KeyOneUsesTheSkillAndTheBarShowsItsRecharge) { EXPECT_IN_CHILD(RunSkillUse()); }
