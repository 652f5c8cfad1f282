// What the scripted game server says in a fight, as the character protocol carries it: the
// instance that names the local player, creature and player rows, character agents, the
// agent value events of attacks, hits, knock-downs and deaths, and the observer's pick.
// Each sends one message (FakeGameWire::Send: the scripted server of a test's own client or of
// the whole program's session); false when it could not be sent. The test runs Sync() before
// it checks what the client made of them.
#pragma once

#include <cstdint>

#include "support/FakeGameServer.h"

// Agent value codes of the integer (0x9f) and float (0xa2) events.
constexpr uint32_t FIGHT_VALUE_HIT = 1;      // the blow of the attack now under way
constexpr uint32_t FIGHT_VALUE_ATTACK = 4;   // source: the target
constexpr uint32_t FIGHT_FLOAT_DAMAGE = 16;  // a: the attacker; the fraction of the maximum, <= 0
constexpr uint32_t FIGHT_FLOAT_KNOCK_DOWN = 63;
constexpr uint32_t FIGHT_VALUE_HEALTH_MAXIMUM = 42;
constexpr uint32_t FIGHT_STATUS_DEAD = 0x10;

// 0x199: the instance of `mission` with map type `map`, played by `playerId`.
bool FakeGameFightInstance(FakeGameWire& server, uint32_t playerId, uint32_t mission, uint32_t map);
// 0x56: creature row `index` drawn with the model file `modelFile`.
bool FakeGameFightCreature(FakeGameWire& server, uint32_t index, uint32_t modelFile, const char16_t* name);
// 0x59: player row `playerId` on `agent`.
bool FakeGameFightPlayer(FakeGameWire& server, uint32_t playerId, uint32_t agent, const char16_t* name);
// 0x20: a standing character agent of class `charClass` (0x20000000 + creature row, or
// 0x30000000 + player id) at (x, y) on plane 0.
bool FakeGameFightAgent(FakeGameWire& server, uint32_t agent, uint32_t charClass, float x, float y);
// 0x9f / 0xa0: an integer agent value, without and with a source.
bool FakeGameFightValue(FakeGameWire& server, uint32_t code, uint32_t agent, uint32_t value);
bool FakeGameFightValueFrom(FakeGameWire& server, uint32_t code, uint32_t agent, uint32_t source, uint32_t value);
// 0xa3: a float agent value with its second agent (the attacker of a damage).
bool FakeGameFightFloat(FakeGameWire& server, uint32_t code, uint32_t agent, uint32_t other, float value);
// 0xf1: a change of the agent's status word (0xf0 is the status it spawns with).
bool FakeGameFightStatus(FakeGameWire& server, uint32_t agent, uint32_t status);
// 0xac: the observer follows `agent` and, with `select`, targets it.
bool FakeGameFightFollow(FakeGameWire& server, uint32_t agent, bool select);
