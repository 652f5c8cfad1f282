/*
 * Holds each party once by id, where the table owns it, and again as a plain pointer in order of
 * arrival. Id lookups use the first; team searches walk the second, so both must change together.
 */
#include "Game/Mission/MsnTeam.h"

bool CMsnTeam::Add(std::unique_ptr<MsnTeamParty> party) {
    uint32_t id = party->partyId;
    if (id < m_tableByPartyId.size() && m_tableByPartyId[id]) return false;
    if (id >= m_tableByPartyId.size()) m_tableByPartyId.resize(id + 1);
    // The plain pointer is taken before the move below empties `party`.
    m_parties.push_back(party.get());
    m_tableByPartyId[id] = std::move(party);
    return true;
}

MsnTeamParty* CMsnTeam::Find(uint32_t partyId) const {
    return partyId < m_tableByPartyId.size() ? m_tableByPartyId[partyId].get() : nullptr;
}

bool CMsnTeam::HasTeam(uint32_t teamToken) const {
    for (const MsnTeamParty* party : m_parties)
        if (party->teamToken == teamToken) return true;
    return false;
}

uint32_t CMsnTeam::FindParty(uint32_t teamToken, uint32_t n) const {
    for (const MsnTeamParty* party : m_parties) {
        if (party->teamToken != teamToken) continue;
        // `n` counts down only on parties of this team.
        if (!n) return party->partyId;
        --n;
    }
    return 0;
}

void CMsnTeam::Clear() {
    m_parties.clear();
    m_tableByPartyId.clear();
}
