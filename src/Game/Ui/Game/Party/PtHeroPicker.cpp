/*
 * Answers from the map, mission flags, party lock and head counts whether a hero picker exists,
 * stands and offers its list; it keeps no state.
 */
#include "Game/Ui/Game/Party/PtHeroPicker.h"

#include <algorithm>
#include <cstdint>

#include "Game/Char/Cli/CharCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_HERO_PICKER_MOST = 7;  // the hero slots of one player in a party entry
constexpr uint32_t MISSION_FLAG_NO_HEROES = 1u << 26;

}  // namespace

bool IPtHeroPicker::Wanted(uint32_t map, uint32_t missionFlags, bool accountHasHeroes) {
    return map == MISSION_MAP_OUTPOST && !(missionFlags & MISSION_FLAG_NO_HEROES) && accountHasHeroes;
}

bool IPtHeroPicker::Shown() { return !PartyCliIsMembershipLocked(); }

bool IPtHeroPicker::ListShown() {
    // A client limit of 9 is cut to 7; a limit of 3 stays 3, so the third hero closes the list.
    const uint32_t limit = std::min(CharCliHeroGetLimit(), PT_HERO_PICKER_MOST);
    return PtGetPartySize(0) < PtGetMaxPartySize() && CharCliHeroCount() < limit;
}
