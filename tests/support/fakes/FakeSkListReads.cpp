/*
 * Serves two namespaces of skill list reads from the one g_fakeSkList, so the context and the list
 * see the same character state. An agent without an entry has no hero index and profession 0.
 */
#include "support/fakes/FakeSkListReads.h"

#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmCtlSkListReads.h"

FakeSkListKnobs g_fakeSkList;

void FakeSkListReset() { g_fakeSkList = FakeSkListKnobs{}; }

namespace IGmCtlSkListContext {

uint32_t ReadUserIndex(uint32_t agent) {
    if (agent && agent == g_fakeSkList.controlled) return 0;
    auto it = g_fakeSkList.heroIndex.find(agent);
    // The controlled agent holds user index 0, so heroes are shifted up by one: hero index 0 gives
    // 1. SKILL_LIST_USERS itself is the answer for no user, given to unknown agents and to heroes
    // beyond the range.
    return it == g_fakeSkList.heroIndex.end() || it->second + 1 >= SKILL_LIST_USERS ? SKILL_LIST_USERS
                                                                                    : it->second + 1;
}
bool ReadHasPoints(uint32_t agent, uint32_t attribute) { return g_fakeSkList.points.count({agent, attribute}) != 0; }
uint32_t ReadHeroAgents(uint32_t* agents, uint32_t max) {
    uint32_t n = 0;
    // Heroes beyond max are dropped, so the count returned is the number written.
    for (uint32_t a : g_fakeSkList.heroes)
        if (n < max) agents[n++] = a;
    return n;
}
uint32_t ReadControlledAgent() { return g_fakeSkList.controlled; }
uint32_t ReadPlayerId() { return g_fakeSkList.player; }

}  // namespace IGmCtlSkListContext

namespace IGmCtlSkList {

uint32_t ReadPrimaryProfession(uint32_t agent) {
    auto it = g_fakeSkList.professions.find(agent);
    return it == g_fakeSkList.professions.end() ? 0 : it->second.first;
}
uint32_t ReadSecondaryProfession(uint32_t agent) {
    auto it = g_fakeSkList.professions.find(agent);
    return it == g_fakeSkList.professions.end() ? 0 : it->second.second;
}
bool ReadInSealedDeckMission() { return g_fakeSkList.sealedDeck; }

}  // namespace IGmCtlSkList
