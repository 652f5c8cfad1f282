// The party search's reads of the character, mission, chat and language modules
// (PtSearchReads.h) from tables the test fills. Profession texts read "prof:<primary>/
// <secondary>/<level>" as a literal, region names are text 58000 + region (short) or 59000 +
// region, the chat filter replaces every "x" with "*", and hero requests go to the call log
// as "HeroAdd(hero)" and "HeroKick(hero)".
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Ui/Game/Party/PtSearchReads.h"

struct FakePtSearchKnobs {
    int32_t district = 1;
    uint32_t region = 0;
    uint32_t missionFlags = 0;
    std::vector<IPtSearch::Hero> heroes;  // names point into heroNames when set there
    std::map<uint32_t, std::u16string> heroNames;
    std::vector<uint32_t> partyHeroes;
    std::set<uint32_t> disabledHeroes;  // ReadHeroDisabled
    std::vector<uint32_t> henchmen;
    std::map<uint32_t, std::u16string> agentNames;
    std::map<uint32_t, IPtSearch::Tournament> tournaments;
};

extern FakePtSearchKnobs g_fakePtSearch;
