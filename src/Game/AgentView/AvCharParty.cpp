// The party flag of the character view: the local player's side. In game maps it is exactly the
// party client's own party (players, henchmen, heroes) and the local player's own agents;
// elsewhere every player and henchman counts. Its views' footsteps are heard, their records
// outlive the views, and their combat stance counts towards the combat music's alert.
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"

namespace {

constexpr uint32_t OWN_PARTY = 0;
constexpr uint32_t DEFINITION_HERO = 0x20;

}  // namespace

void AvChar::EvaluateParty() {
    bool party = (m_viewFlags & AV_CHAR_PARTY) != 0;
    if (AvMapGetType() == AV_MAP_GAME) {
        if (m_playerId) party = PartyCliFindPlayer(OWN_PARTY, m_playerId, nullptr);
        else if (m_definitionFlags & AV_DEFINITION_HENCHMAN) party = PartyCliFindHenchman(OWN_PARTY, m_agentId, nullptr);
        else if (m_definitionFlags & DEFINITION_HERO) party = PartyCliFindHeroOwner(OWN_PARTY, m_agentId, nullptr);
        else party = CharCliIsOwnAgent(m_agentId) != 0;
    } else if (m_playerId || m_definitionFlags & AV_DEFINITION_HENCHMAN) {
        party = true;
    }
    if (party == ((m_viewFlags & AV_CHAR_PARTY) != 0)) return;
    m_viewFlags ^= AV_CHAR_PARTY;
    if (!(m_viewFlags & AV_CHAR_COMBAT)) return;
    if (party) AvManagerAlertAddRef();
    else AvManagerAlertRelease();
}

// The party client tells of every change to the own party; only a loaded map's views listen.
void AvCharPartyRefresh(uint32_t agent) {
    if (AvMapGetType() == AV_MAP_NONE) return;
    if (AvChar* view = AvCharFind(agent)) view->EvaluateParty();
}

void AvCharPartyRefreshAll() {
    if (AvMapGetType() == AV_MAP_NONE) return;
    AvManagerForEach(
        [](IAgentView::CAgentData* view, void*) {
            if (view->m_type == AV_TYPE_CHAR) static_cast<AvChar*>(view)->EvaluateParty();
        },
        nullptr);
}
