/*
 * Announces parties and their changes to the client, with the party id as the link between one
 * message and the next.
 */
#include "support/FakeGameServerParty.h"

namespace {

constexpr uint32_t PARTY_PLAYER_PRESENT = 0x1;

}  // namespace

// The players go between 0x1d2 and 0x1d3: {4, 9} sends 0x1d2, 0x1cb for 4, 0x1cb for 9, 0x1d3. A
// failed send stops there, without the closing 0x1d3.
bool FakeGamePartyForm(FakeGameWire& server, uint32_t partyId, std::initializer_list<uint32_t> players) {
    if (!server.Send(0x1d2, {partyId})) return false;
    for (uint32_t player : players)
        if (!FakeGamePartyJoin(server, partyId, player)) return false;
    return server.Send(0x1d3, {partyId});
}

bool FakeGamePartyOwn(FakeGameWire& server, uint32_t partyId, bool leader) {
    return server.Send(0x1b2, {partyId, leader ? 1u : 0u});
}

bool FakeGamePartyJoin(FakeGameWire& server, uint32_t partyId, uint32_t player) {
    return server.Send(0x1cb, {partyId, player, PARTY_PLAYER_PRESENT});
}

bool FakeGamePartyLeft(FakeGameWire& server, uint32_t partyId, uint32_t player) {
    return server.Send(0x1d0, {partyId, player});
}

bool FakeGamePartyInvited(FakeGameWire& server, uint32_t partyId) { return server.Send(0x1c4, {partyId}); }
