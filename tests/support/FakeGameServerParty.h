// What the scripted game server says of parties, as the party protocol carries it: a party
// with its players (each present), the player's own party and whether the player leads it,
// and a player who left a party. Each returns false when a message could not be sent. The
// test runs Sync() before it checks what the client made of them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "support/FakeGameServer.h"

// 0x1d2, 0x1cb per player, 0x1d3: the party and its players, in order.
bool FakeGamePartyForm(FakeGameWire& server, uint32_t partyId, std::initializer_list<uint32_t> players);
// 0x1b2: the party is the player's own; `leader` says whether the player leads it.
bool FakeGamePartyOwn(FakeGameWire& server, uint32_t partyId, bool leader);
// 0x1cb: a present player joins the party.
bool FakeGamePartyJoin(FakeGameWire& server, uint32_t partyId, uint32_t player);
// 0x1c4: the player's party invited the party.
bool FakeGamePartyInvited(FakeGameWire& server, uint32_t partyId);
// 0x1d0: a player left the party.
bool FakeGamePartyLeft(FakeGameWire& server, uint32_t partyId, uint32_t player);
