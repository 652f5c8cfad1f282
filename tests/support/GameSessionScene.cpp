/*
 * Plays the server's side of a scripted game session, so that a test gets a client standing on a
 * map with known agents. The steps build on one another: the map load logs in and answers the
 * client's messages, agent creation and the weapon then add to that running instance, and the two
 * clock helpers keep it going. All of them work through the session passed in and its fake server,
 * and the file keeps no state of its own. The setup steps report through ASSERT_*, which only
 * leaves the current function, while the clock helpers return false instead.
 */
#include "support/GameSessionScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Agent/AgApi.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "support/GameSession.h"

namespace {

constexpr uint32_t ITEM_MODEL = 0x1720;  // the test archive's sword
constexpr uint32_t AGENT_DEF_ITEM = 4;   // the item client's agents
constexpr uint32_t CREATURE_NPC = 1;
constexpr uint32_t CREATURE_MODEL = 0x1710;  // the test archive's creature
constexpr uint32_t GADGET_MODEL = 0x130A;    // the test archive's crate
constexpr uint32_t AGENT_DEF_GADGET = 2;     // the gadget client's agents

// Gives the float's bit pattern as a message word, not its rounded value: -1500.0f becomes
// 0xC4BB8000. Copying the bytes avoids the undefined behaviour of reading a float through an
// integer pointer.
uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

}  // namespace

uint32_t GameSceneDestinationMission() { return GameSessionMission(); }

// The order of the fields matters to callers too: GameSceneCreateAgents overwrites index 2 (the
// agent's kind) and index 3 (its flags) to turn this character into an item or a gadget.
FakeGameFields GameSceneCharacter(uint32_t agent, uint32_t charClass, float x, float y) {
    return {agent, charClass, TV_AGENTDEF_CHAR, (uint32_t)AGENT_FLAG_SOLID, x, y, 0u, 1.0f, 0.0f, 1u, 400.0f, 1.0f,
            30.0f, 0u, 10.0f, 0u, 0u, 0u, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0u, 0u, 0.0f, 0.0f, 0u};
}

// A mission other than the session's own stops here, before any login.
void GameSceneEnterTestMap(CGameSession& session, uint32_t mission, uint32_t map, uint32_t connectFlags,
                           uint32_t playerFlags, uint32_t mapType) {
    // The session's character stands in this mission.
    ASSERT_EQ(mission, GameSessionMission());
    GameSceneEnterMap(session, mission, map, connectFlags, playerFlags, mapType);
}

void GameSceneEnterMap(CGameSession& session, uint32_t mission, uint32_t map, uint32_t connectFlags,
                       uint32_t playerFlags, uint32_t mapType) {
    ASSERT_TRUE(session.Login());
    FakeGameSessionServer& server = session.Server();
    // The two coordinates go in as raw bits here, whereas GameSceneCharacter puts floats in its
    // fields directly.
    ASSERT_TRUE(server.Send(0x1a4, {GAME_SCENE_PLAYER_ID, mission, mapType, 2u, 1u, 0u,
                                    map, Bits(-1500.0f), Bits(-2300.0f), 0u, 64u, connectFlags,
                                    u"Thorn", FakeGameBytes(std::string(8, '\0'))}));
    ASSERT_TRUE(server.Send(0x199, {GAME_SCENE_PLAYER_ID, mission, mapType, 2u, 1u, 0u}));
    FakeGameMessage sent;
    ASSERT_TRUE(server.RecvId(0x91, &sent));  // the languages: the instance is loaded
    ASSERT_TRUE(server.Send(0x189, {}));
    ASSERT_TRUE(server.RecvId(0x89, &sent));  // ready
    if (playerFlags) {
        ASSERT_TRUE(server.Send(0x16e, {playerFlags}));
    }
    // The instance lists: the game view takes over from the loading screen. A load that leaves
    // the closing to the world gets its view later.
    if (!(connectFlags & 1)) {
        // Only bit 0 counts: connect flags of 2 still send the lists, 3 does not.
        ASSERT_TRUE(server.Send(0xab, {}));
    }
    session.SetCamera({{0, -2500, -1800}, {0, 0, -128}, {0, 0, -1}});
    ASSERT_TRUE(session.Advance(5 * GAME_SESSION_STEP_MS));
}

void GameSceneCreateAgents(CGameSession& session) {
    FakeGameSessionServer& server = session.Server();
    ASSERT_TRUE(server.Send(0x1f, {100000u}));  // the server's clock
    // The name is coded text as the server sends it: text 8 (its one string) with "Boar".
    ASSERT_TRUE(server.Send(0x56, {CREATURE_NPC, 0u, 0u, CREATURE_MODEL, 0u, 0u, 0u, 5u, u"\x0108\x0107" u"Boar\x0001"}));
    ASSERT_TRUE(server.Send(0x20, GameSceneCharacter(GAME_SCENE_PLAYER_AGENT,
                                                     CHAR_CLASS_PLAYER_BASE + GAME_SCENE_PLAYER_ID, -200.0f, -1900.0f)));
    // The class is a base plus the kind's number, so it has to use the same CREATURE_NPC as the
    // 0x56 message above.
    ASSERT_TRUE(server.Send(0x20, GameSceneCharacter(GAME_SCENE_CREATURE_AGENT, CHAR_CLASS_MONSTER_BASE + CREATURE_NPC,
                                                     GAME_SCENE_CREATURE_X, GAME_SCENE_CREATURE_Y)));
    ASSERT_TRUE(server.Send(0x15e, {GAME_SCENE_ITEM_ID, ITEM_MODEL, 2u, 0u, 0u, 0u, 0u, 0u, 100u}));
    // For an item, the second field carries the item's id instead of a character class, matching
    // the 0x15e message just sent.
    FakeGameFields item = GameSceneCharacter(GAME_SCENE_ITEM_AGENT, GAME_SCENE_ITEM_ID, 100.0f, -1500.0f);
    item[2] = AGENT_DEF_ITEM;
    item[3] = 0u;  // no obstacle
    ASSERT_TRUE(server.Send(0x20, item));
    // A gadget kind {model file, flags, scale byte 100: the model's size} and its gadget.
    ASSERT_TRUE(server.Send(0x107, {GAME_SCENE_GADGET_KIND, GADGET_MODEL, 0u, 100u, u"Crate"}));
    FakeGameFields gadget = GameSceneCharacter(GAME_SCENE_GADGET_AGENT, GAME_SCENE_GADGET_KIND, GAME_SCENE_GADGET_X,
                                               GAME_SCENE_GADGET_Y);
    gadget[2] = AGENT_DEF_GADGET;
    gadget[3] = 0u;  // no obstacle
    ASSERT_TRUE(server.Send(0x20, gadget));
    // Waits for the client to handle the messages, so that the steps below already run with the
    // agents in place.
    ASSERT_TRUE(server.Sync());
    ASSERT_TRUE(session.Advance(2 * GAME_SESSION_STEP_MS));
}

void GameSceneEquipWeapon(CGameSession& session) {
    constexpr uint32_t INVENTORY = 1, EQUIP_BAG = 7, BAG_TYPE_EQUIP = 2, EQUIP_SLOTS = 9, SLOT_WEAPON = 0;
    constexpr uint32_t ITEM_FLAG_ATTACK_WEAPON = 0x02000000;
    FakeGameSessionServer& server = session.Server();
    ASSERT_TRUE(server.Send(0x144, {INVENTORY, 0u}));  // no other owner: the player's own
    ASSERT_TRUE(server.Send(0x13f, {INVENTORY, BAG_TYPE_EQUIP, 0u, EQUIP_BAG, EQUIP_SLOTS, 0u}));
    ASSERT_TRUE(server.Send(0x15e, {GAME_SCENE_WEAPON_ID, ITEM_MODEL, 2u, 0u, 0u, 0u, 0u, ITEM_FLAG_ATTACK_WEAPON, 100u}));
    // Joins the three messages before it by their ids: the inventory, the weapon and the bag, so
    // it comes after them.
    ASSERT_TRUE(server.Send(0x13e, {INVENTORY, GAME_SCENE_WEAPON_ID, EQUIP_BAG, SLOT_WEAPON}));
    ASSERT_TRUE(server.Sync());
    ASSERT_TRUE(session.Advance(2 * GAME_SESSION_STEP_MS));
}

// `done` is first asked after one tick, never before. The bound is 600 ticks of 100 ms, which is
// 60 seconds on the server's clock.
bool GameSceneTickUntil(CGameSession& session, const std::function<bool()>& done) {
    constexpr uint32_t TICK_MS = 100, TICKS = 600;
    for (uint32_t tick = 0; tick < TICKS; ++tick) {
        if (!session.Server().Send(0x1e, {TICK_MS}) || !session.WaitFrames(3)) return false;
        bool answer = false;
        // `answer` is captured by reference and read right after the call, so this relies on
        // OnGame returning only once the function has run.
        if (!session.OnGame([&] { answer = done(); })) return false;
        if (answer) return true;
    }
    return false;
}

bool GameSceneKeepMoving(CGameSession& session, uint64_t step, uint32_t ms, uint32_t turn) {
    FakeGameSessionServer& server = session.Server();
    // With a `turn` of 50, step 0 sends both to their far points, step 50 back to where they were
    // created, step 100 out again. A `turn` of 0 sends no moves and keeps the modulo from dividing
    // by zero.
    if (turn && step % turn == 0) {
        const bool back = (step / turn) % 2 != 0;
        const float creature[2] = {back ? GAME_SCENE_CREATURE_X : GAME_SCENE_CREATURE_GOAL_X,
                                   back ? GAME_SCENE_CREATURE_Y : GAME_SCENE_CREATURE_GOAL_Y};
        const float player[2] = {back ? -200.0f : 200.0f, back ? -1900.0f : -1700.0f};
        if (!server.Send(0x29, {GAME_SCENE_CREATURE_AGENT, creature[0], creature[1], 0u, 0u}) ||
            !server.Send(0x29, {GAME_SCENE_PLAYER_AGENT, player[0], player[1], 0u, 0u}))
            return false;
    }
    if (!server.Send(0x1e, {ms})) return false;
    // Steps 0, 10, 20 and so on return Sync's result; the others return true once their sends went
    // through.
    return step % 10 != 0 || server.Sync();
}
