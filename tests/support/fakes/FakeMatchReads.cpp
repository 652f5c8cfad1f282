/*
 * Answers the match queries from g_fakeMatch at the moment of each call, so a test changes an
 * answer by changing a knob. Team keys lead to party ids through ReadTeamParty, and those ids are
 * the keys under which ratings and names are looked up.
 */
#include "support/fakes/FakeMatchReads.h"

#include <algorithm>

#include "Game/Ui/Game/GmMatch.h"

FakeMatchKnobs g_fakeMatch;

namespace IGmMatch {

bool ReadIsMatch() { return g_fakeMatch.match; }
std::vector<uint32_t> ReadTeamKeys() { return g_fakeMatch.teams; }
uint32_t ReadTeamParty(uint32_t teamKey) {
    const std::vector<uint32_t>& none = g_fakeMatch.partyless;
    return std::find(none.begin(), none.end(), teamKey) == none.end() ? teamKey + 100 : 0;
}
// The pointer leads into the names knob, so it lasts only until that entry is changed or removed.
const char16_t* ReadPartyName(uint32_t party) {
    const auto at = g_fakeMatch.names.find(party);
    return at == g_fakeMatch.names.end() ? u"" : at->second.c_str();
}
uint32_t ReadPartyRating(uint32_t party) {
    const auto at = g_fakeMatch.ratings.find(party);
    return at == g_fakeMatch.ratings.end() ? 0 : at->second;
}
uint32_t ReadPartyStanding(uint32_t) { return 0; }
uint32_t ReadPartyTeamType(uint32_t) { return 1; }
uint32_t ReadPartyTeamColor(uint32_t) { return g_fakeMatch.teamColor; }
const uint32_t* ReadPartyCape(uint32_t) { return nullptr; }
uint32_t ReadMissionKind() { return g_fakeMatch.missionKind; }

}  // namespace IGmMatch
