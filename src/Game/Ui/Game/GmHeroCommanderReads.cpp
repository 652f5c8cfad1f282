/*
 * Reads the hero commander slots' data from the party and character clients, walking the hero rows
 * up to the first null and keeping the local player's.
 */
#include "Game/Ui/Game/GmHeroCommanderReads.h"

#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"

namespace IGmHeroCommander {

uint32_t ReadPlayerHeroes(uint32_t* heroIds, uint32_t max) {
    const uint32_t player = MissionCliGetPlayerId();
    uint32_t count = 0;
    for (uint32_t i = 0; const PartyCliHero* row = PartyCliGetHero(0, i); ++i) {
        if (row->ownerPlayerId != player) continue;
        if (count < max) heroIds[count] = row->heroId;
        // Counted past max as well, so the caller can tell that ids were left out.
        ++count;
    }
    return count;
}

uint32_t ReadHeroAgent(uint32_t heroId) {
    const CharCliHeroData* hero = CharCliHeroGet(heroId);
    return hero ? hero->agent : 0;
}

}  // namespace IGmHeroCommander
