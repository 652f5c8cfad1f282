/*
 * Answers the status control from the knob tables at the moment of the call, so a test can change
 * a value between two reads.
 */
#include "support/fakes/FakeGmAgentStatusReads.h"

FakeGmAgentStatusKnobs g_fakeGmAgentStatus;

namespace {

template <typename T>
T Find(const std::map<uint32_t, T>& table, uint32_t key, T none) {
    // Looks up with find, as indexing the map would add a row for an agent the test never set.
    auto found = table.find(key);
    return found == table.end() ? none : found->second;
}

}  // namespace

GmAgentStatusStat GmAgentStatusReadStat(uint32_t agent, bool health) {
    // The empty stat is not all zeros: its fourth field is 1.
    return Find(health ? g_fakeGmAgentStatus.health : g_fakeGmAgentStatus.energy, agent,
                GmAgentStatusStat{0.0f, 0, 0.0f, 1.0f, 0});
}
uint32_t GmAgentStatusReadTeamColor(uint32_t agent) { return Find(g_fakeGmAgentStatus.teamColors, agent, 0u); }
uint32_t GmAgentStatusReadNameColor(uint32_t agent) { return Find(g_fakeGmAgentStatus.nameColors, agent, 0u); }
bool GmAgentStatusReadPartyIndex(uint32_t player, uint32_t* index) {
    auto found = g_fakeGmAgentStatus.partyIndex.find(player);
    // An unlisted player leaves index unwritten.
    if (found == g_fakeGmAgentStatus.partyIndex.end()) return false;
    *index = found->second;
    return true;
}
bool GmAgentStatusReadInOutpost() { return g_fakeGmAgentStatus.inOutpost; }
bool GmAgentStatusReadObserving() { return g_fakeGmAgentStatus.observing; }
uint32_t GmAgentStatusReadControlled() { return g_fakeGmAgentStatus.controlled; }
