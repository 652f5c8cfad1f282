/*
 * Answers the hero commander's roster and agent reads from g_fakeHeroCommander.
 */
#include "support/fakes/FakeHeroCommanderReads.h"

#include "Game/Ui/Game/GmHeroCommanderReads.h"

FakeHeroCommanderKnobs g_fakeHeroCommander;

void FakeHeroCommanderReset() { g_fakeHeroCommander = FakeHeroCommanderKnobs{}; }

namespace IGmHeroCommander {

// Writes at most max ids but returns the full roster size: three heroes with max 2 fill two
// entries and return 3.
uint32_t ReadPlayerHeroes(uint32_t* heroIds, uint32_t max) {
    uint32_t count = 0;
    for (uint32_t hero : g_fakeHeroCommander.heroes) {
        if (count < max) heroIds[count] = hero;
        ++count;
    }
    return count;
}

uint32_t ReadHeroAgent(uint32_t heroId) {
    auto it = g_fakeHeroCommander.agents.find(heroId);
    return it == g_fakeHeroCommander.agents.end() ? 0 : it->second;
}

}  // namespace IGmHeroCommander
