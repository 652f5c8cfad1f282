// What the hero commander slots read of the party and character clients (GmHeroCommanderReads.cpp
// is the real one; tests link knobs). Interactive thread only.
#pragma once

#include <cstdint>

namespace IGmHeroCommander {

// The local player's heroes in the party, in roster order: writes at most max hero ids and
// answers how many there are.
uint32_t ReadPlayerHeroes(uint32_t* heroIds, uint32_t max);
// The hero's agent (0 when the character client has no such hero).
uint32_t ReadHeroAgent(uint32_t heroId);

}  // namespace IGmHeroCommander
