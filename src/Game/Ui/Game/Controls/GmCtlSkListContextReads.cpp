// What the skill list context reads of the character and mission clients.
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"

namespace IGmCtlSkListContext {

// Turns client state into the plain values the context works with: a user index, a yes or no on
// points, and lists of agents. Hero index 37 gives user 38, the last one; 38 gives
// SKILL_LIST_USERS, meaning no user.
uint32_t ReadUserIndex(uint32_t agent) {
    if (agent && agent == CharCliAgentGetControlled()) return 0;
    const CharCliHeroActive* hero = CharCliHeroFind(agent);
    if (!hero || hero->hero + 1 >= SKILL_LIST_USERS) return SKILL_LIST_USERS;
    return hero->hero + 1;
}

bool ReadHasPoints(uint32_t agent, uint32_t attribute) {
    // Checked first because the record fetched next is dereferenced without a test.
    if (!CharCliAttribHasState(agent)) return false;
    return CharCliAttribGet(agent, attribute)->baseValue != 0;
}

uint32_t ReadHeroAgents(uint32_t* agents, uint32_t max) {
    uint32_t count = 0, cursor = 0;
    // Heroes beyond max are still enumerated but not stored, so the count never exceeds the array.
    while (const CharCliHeroActive* hero = CharCliHeroEnum(&cursor))
        if (count < max) agents[count++] = hero->agent;
    return count;
}

uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }
uint32_t ReadPlayerId() { return MissionCliGetPlayerId(); }

}  // namespace IGmCtlSkListContext
