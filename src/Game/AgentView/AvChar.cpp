#include "Game/AgentView/AvChar.h"

namespace {

constexpr uint32_t ALLEGIANCE_BITS[7] = {0, 0x01, 0x02, 0x08, 0x10, 0x40, 0x80};

}  // namespace

uint32_t AvCharAllegianceBit(uint32_t allegiance) { return allegiance < 7 ? ALLEGIANCE_BITS[allegiance] : 0; }

AvChar::AvChar(uint32_t agentId, uint32_t definition, uint32_t allegiance, uint32_t playerId)
    : CAgentData(agentId, AV_TYPE_CHAR), m_definition(definition), m_allegiance(allegiance), m_playerId(playerId) {}

int AvChar::Animate(int skip, float, Array<HModel>*) {
    if (skip) return 0;
    FadeByDistance();
    return 0;
}

// A character matches by its allegiance's bit of the type code.
int AvChar::MatchFilter(uint32_t filterMask, float* outWeight) {
    if (outWeight) *outWeight = 0;
    return (filterMask & AvCharAllegianceBit(m_allegiance)) != 0;
}
