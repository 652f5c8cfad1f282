// The session's scene on the test map, shared by the session test and the session
// benchmarks: the mission request answered with an instance load of the test map up to the
// ready message, and the server's agents (the player's character, a creature, an item on the
// ground). Failures are the caller's GoogleTest failures (ASSERT_*): a caller checks
// testing::Test::HasFatalFailure() after each step.
#pragma once

#include <cstdint>
#include <functional>

#include "support/FakeGameMsg.h"
#include "support/GameSession.h"

constexpr uint32_t GAME_SCENE_PLAYER_ID = 9;
constexpr uint32_t GAME_SCENE_PLAYER_AGENT = 20, GAME_SCENE_CREATURE_AGENT = 21, GAME_SCENE_ITEM_AGENT = 22,
                   GAME_SCENE_GADGET_AGENT = 23;
constexpr uint32_t GAME_SCENE_ITEM_ID = 4;
// The gadget kind the server describes (a crate) and where its gadget stands, beside the
// player's walk.
constexpr uint32_t GAME_SCENE_GADGET_KIND = 1;
constexpr float GAME_SCENE_GADGET_X = 450.0f, GAME_SCENE_GADGET_Y = -1900.0f;
// Where the creature starts, south of the test map's wall, and where it walks to, north of
// the wall's east end (the path finder takes it round).
constexpr float GAME_SCENE_CREATURE_X = -1800.0f, GAME_SCENE_CREATURE_Y = -2200.0f;
constexpr float GAME_SCENE_CREATURE_GOAL_X = -600.0f, GAME_SCENE_CREATURE_GOAL_Y = -1200.0f;
// The golden image's view, from the south looking north: the plateau, the creature and the
// player, the basin's water on the right and the sky.
constexpr GameSessionCamera GAME_SCENE_CAMERA = {{400, -2900, -600}, {100, -1000, -128}, {0, 0, -1}};

// A mission whose kind enters a game server (MISSIONS when there is none).
uint32_t GameSceneDestinationMission();
// Message 0x20's fields for a character standing at (x, y), facing east, who walks 400 units a
// second.
FakeGameFields GameSceneCharacter(uint32_t agent, uint32_t charClass, float x, float y);
// The login, the mission's connection and the instance load of the test map (`map`, its id in
// the test archive: TvContent::MAP_TEST_MAP), up to the ready message and the instance lists
// that bring the game view up; then five steps of the world's time (Advance) from a camera over
// the map's middle. `connectFlags` are the load's connect flags (bit 0: the world, not the
// game view, closes the loading screen; then no instance lists are sent and no view comes).
// Non-zero `playerFlags` are sent as the player's flags (0x16e; 0x4 the game-master
// privilege) before the view comes, so that it is built for them. `mapType` is the kind of map
// the instance is (1: a game map, 0: an outpost).
void GameSceneEnterTestMap(CGameSession& session, uint32_t mission, uint32_t map, uint32_t connectFlags = 0,
                           uint32_t playerFlags = 0, uint32_t mapType = 1);
// The same load of the test map for any mission of the table (below MISSIONS): the server
// sends the character where its script needs it, such as a mission of another kind than the
// one the character stands in.
void GameSceneEnterMap(CGameSession& session, uint32_t mission, uint32_t map, uint32_t connectFlags = 0,
                       uint32_t playerFlags = 0, uint32_t mapType = 1);
// The server's clock, the creature's kind and the gadget's, then the player's character, the
// creature, the item and the gadget, all handled by the client, and two steps of the world's
// time.
void GameSceneCreateAgents(CGameSession& session);
// The player's own inventory with its equipment bag, and a sword in its weapon slot of the
// kind a player attacks with (item flag 0x02000000), then two steps of the world's time.
constexpr uint32_t GAME_SCENE_WEAPON_ID = 5;
void GameSceneEquipWeapon(CGameSession& session);
// The server's clock moves on in ticks of 100 ms, as a running server's does, with three frames
// after each, until `done` (run on the game thread) answers true: agents the player moves on
// the game's clock stand still once it runs more than a few seconds ahead of the server's.
// False when the bound of 600 ticks passed or the game ended.
bool GameSceneTickUntil(CGameSession& session, const std::function<bool()>& done);
// One step of agents moving for as long as a caller runs: the server's clock advances `ms`
// and, every `turn`-th step, the creature and the player are sent back or forth between two
// points each (the creature round the wall); every tenth step waits until the client has
// handled everything (reading what it sent meanwhile). False once the connection is gone.
bool GameSceneKeepMoving(CGameSession& session, uint64_t step, uint32_t ms, uint32_t turn);
