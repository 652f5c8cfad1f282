// What the scripted game server says to give the player heroes and to move their flags: the
// player's own party, a hero of the account's pool brought into the world on an agent and
// into that party, and the points the server has the heroes (or the whole party) move to.
// Each sends the messages of one step (FakeGameWire::Send); false when one could not be sent.
// The test runs Sync() before it checks what the client made of them.
#pragma once

#include <cstdint>

#include "support/FakeGameServer.h"

// 0x1d2, 0x1cb, 0x1d3 and 0x1b2: party `party` built with the player `playerId` alone, then
// made the player's own with the player as its leader.
bool FakeGameHeroesOwnParty(FakeGameWire& server, uint32_t party, uint32_t playerId);
// 0x73, 0x37, 0x72 and 0x1c2: hero `hero` (a row of the hero table) of `level` joins the
// account's pool, its agent `agent` gets its attribute points (none unspent), the hero comes
// into the world on that agent and joins `party` under the player `owner`.
bool FakeGameHeroesJoin(FakeGameWire& server, uint32_t party, uint32_t owner, uint32_t hero, uint32_t agent,
                        uint32_t level = 20);
// The same with 0x72 before 0x37: the hero comes into the world before its attribute points.
bool FakeGameHeroesJoinActiveFirst(FakeGameWire& server, uint32_t party, uint32_t owner, uint32_t hero,
                                   uint32_t agent, uint32_t level = 20);
// 0x66: the hero on `agent` moves to (x, y) on `plane`; +infinity for both takes its flag down.
bool FakeGameHeroesFlag(FakeGameWire& server, uint32_t agent, float x, float y, uint32_t plane = 0);
// 0x67: the whole party moves to (x, y) on `plane`.
bool FakeGameHeroesPartyFlag(FakeGameWire& server, float x, float y, uint32_t plane = 0);
