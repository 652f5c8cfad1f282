/*
 * Builds the fight messages by laying the arguments into positional field lists under fixed
 * message ids, and returns what FakeGameWire::Send reports. Nothing is remembered between calls:
 * the agent and row numbers the test passes are what tie a creature or player row, its agent and
 * the later value events together.
 */
#include "support/FakeGameServerFight.h"

namespace {

constexpr uint32_t FIGHT_AGENT_DEF_CHAR = 1;  // the character client's agent definition
constexpr uint32_t FIGHT_AGENT_SOLID = 0x1;

}  // namespace

bool FakeGameFightInstance(FakeGameWire& server, uint32_t playerId, uint32_t mission, uint32_t map) {
    return server.Send(0x199, {playerId, mission, map, 0u, 0u, 0u});
}

bool FakeGameFightCreature(FakeGameWire& server, uint32_t index, uint32_t modelFile, const char16_t* name) {
    // The row's third word is the model file.
    return server.Send(0x56, {index, 0u, 0u, modelFile, 0u, 0u, 0u, 0u, name});
}

bool FakeGameFightPlayer(FakeGameWire& server, uint32_t playerId, uint32_t agent, const char16_t* name) {
    return server.Send(0x59, {playerId, agent, 0u, 0u, 0u, 0u, name});
}

// The class ties the agent to its row: creature row 7 gives 0x20000007, player 5 gives 0x30000005.
// Integer and float zeros are kept apart in the list, as the fields go by position and kind.
bool FakeGameFightAgent(FakeGameWire& server, uint32_t agent, uint32_t charClass, float x, float y) {
    // Standing, facing +x, speed 1, radius 30 (team radius 10), no movement under way.
    const FakeGameFields create = {agent, charClass, FIGHT_AGENT_DEF_CHAR, FIGHT_AGENT_SOLID, x, y, 0u, 1.0f, 0.0f, 1u,
                                   5.0f, 0.5f, 30.0f, 0u, 10.0f, 0u, 0u, 0u, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0u, 0u,
                                   0.0f, 0.0f, 0u};
    return server.Send(0x20, create);
}

bool FakeGameFightValue(FakeGameWire& server, uint32_t code, uint32_t agent, uint32_t value) {
    return server.Send(0x9f, {code, agent, value});
}

bool FakeGameFightValueFrom(FakeGameWire& server, uint32_t code, uint32_t agent, uint32_t source, uint32_t value) {
    return server.Send(0xa0, {code, agent, source, value});
}

// For FIGHT_FLOAT_DAMAGE, `other` is the attacker and -0.25 is a quarter of the maximum.
bool FakeGameFightFloat(FakeGameWire& server, uint32_t code, uint32_t agent, uint32_t other, float value) {
    return server.Send(0xa3, {code, agent, other, value});
}

bool FakeGameFightStatus(FakeGameWire& server, uint32_t agent, uint32_t status) {
    return server.Send(0xf1, {agent, status});
}

bool FakeGameFightFollow(FakeGameWire& server, uint32_t agent, bool select) {
    return server.Send(0xac, {agent, select ? 1u : 0u});
}
