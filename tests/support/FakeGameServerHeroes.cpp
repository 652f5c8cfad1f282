#include "support/FakeGameServerHeroes.h"

namespace {

constexpr uint32_t HERO_AI_GUARD = 1;            // the mode a hero joins in
constexpr uint32_t PARTY_PLAYER_FLAGS = 0;       // an ordinary member, not yet ready
constexpr uint32_t HERO_ATTRIBUTE_POINTS = 100;  // all spent

}  // namespace

bool FakeGameHeroesOwnParty(FakeGameWire& server, uint32_t party, uint32_t playerId) {
    return server.Send(0x1d2, {party}) && server.Send(0x1cb, {party, playerId, PARTY_PLAYER_FLAGS}) &&
           server.Send(0x1d3, {party}) && server.Send(0x1b2, {party, 1u});
}

namespace {

bool FakeGameHeroesJoinOrdered(FakeGameWire& server, uint32_t party, uint32_t owner, uint32_t hero, uint32_t agent,
                               uint32_t level, bool activeFirst) {
    // The pool's row: the hero, its level, two bytes and two words of values, no further
    // words, not disabled. Its inventory follows the agent's id, as each hero has its own.
    auto attributes = [&] { return server.Send(0x37, {agent, 0u, HERO_ATTRIBUTE_POINTS}); };
    auto active = [&] { return server.Send(0x72, {hero, agent, agent, HERO_AI_GUARD}); };
    return server.Send(0x73, {hero, level, 0u, 0u, 0u, 0u, FakeGameWords({}), 0u, 0u}) &&
           (activeFirst ? active() && attributes() : attributes() && active()) &&
           server.Send(0x1c2, {party, owner, agent, hero, 0u});
}

}  // namespace

bool FakeGameHeroesJoin(FakeGameWire& server, uint32_t party, uint32_t owner, uint32_t hero, uint32_t agent,
                        uint32_t level) {
    return FakeGameHeroesJoinOrdered(server, party, owner, hero, agent, level, false);
}

bool FakeGameHeroesJoinActiveFirst(FakeGameWire& server, uint32_t party, uint32_t owner, uint32_t hero,
                                   uint32_t agent, uint32_t level) {
    return FakeGameHeroesJoinOrdered(server, party, owner, hero, agent, level, true);
}

bool FakeGameHeroesFlag(FakeGameWire& server, uint32_t agent, float x, float y, uint32_t plane) {
    return server.Send(0x66, {agent, x, y, plane});
}

bool FakeGameHeroesPartyFlag(FakeGameWire& server, float x, float y, uint32_t plane) {
    return server.Send(0x67, {x, y, plane});
}
