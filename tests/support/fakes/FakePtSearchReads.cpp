/*
 * Answers the party search's reads from one shared knob struct that the test fills, and sends hero
 * requests to the call log without changing any table. Names come back as pointers into the knob
 * maps, so those entries must stay put while a window holds them.
 */
#include "support/fakes/FakePtSearchReads.h"

#include <string>

#include "Engine/Text/Text.h"
#include "support/CallLog.h"

FakePtSearchKnobs g_fakePtSearch;

namespace {

// Ids are added to these bases: region 3 reads as text 58003 in short form and 59003 in long form.
constexpr uint32_t TEXT_HERO_NAME_FIRST = 60000, TEXT_REGION_SHORT = 58000, TEXT_REGION_LONG = 59000;
std::u16string s_profession;

}  // namespace

namespace IPtSearch {

int32_t ReadDistrict() { return g_fakePtSearch.district; }
uint32_t ReadDistrictRegion() { return g_fakePtSearch.region; }
uint32_t ReadMissionFlags() { return g_fakePtSearch.missionFlags; }

// Works on a copy, so the knob's list keeps its own name pointers. Each name in the copy is
// replaced from heroNames, or with null when absent, so a name set directly on a Hero is ignored.
std::vector<Hero> ReadHeroes() {
    std::vector<Hero> heroes = g_fakePtSearch.heroes;
    for (Hero& hero : heroes) {
        auto name = g_fakePtSearch.heroNames.find(hero.hero);
        hero.name = name == g_fakePtSearch.heroNames.end() ? nullptr : name->second.c_str();
    }
    return heroes;
}

bool ReadHero(uint32_t hero, Hero* out) {
    // The list is a temporary, but the copied name stays valid because it points into heroNames
    // and not into the list.
    for (const Hero& h : ReadHeroes())
        if (h.hero == hero) return *out = h, true;
    return false;
}

bool ReadHeroDisabled(uint32_t hero) { return g_fakePtSearch.disabledHeroes.count(hero) != 0; }
std::vector<uint32_t> ReadPartyHeroes() { return g_fakePtSearch.partyHeroes; }
const char16_t* ReadHeroNameText(uint32_t hero) { return TextCode(TEXT_HERO_NAME_FIRST + hero); }
std::vector<uint32_t> ReadHenchmen() { return g_fakePtSearch.henchmen; }

const char16_t* ReadAgentName(uint32_t agent) {
    auto found = g_fakePtSearch.agentNames.find(agent);
    return found == g_fakePtSearch.agentNames.end() ? nullptr : found->second.c_str();
}

const char16_t* ReadProfessionText(uint32_t primary, uint32_t secondary, uint32_t level) {
    const std::string text =
        "prof:" + std::to_string(primary) + "/" + std::to_string(secondary) + "/" + std::to_string(level);
    // Widens char by char, which is enough because the text is plain ASCII; 1, 2 and 20 give
    // "prof:1/2/20". The buffer is shared and rewritten by each call.
    s_profession.assign(text.begin(), text.end());
    return TextCodeFormat(1, TEXT_PARAM_STR1, s_profession.c_str(), TEXT_PARAM_END);
}

// Puts the agent id in the primary place, so agent 7 reads "prof:7/0/0".
const char16_t* ReadAgentProfessionText(uint32_t agent) { return ReadProfessionText(agent, 0, 0); }

uint32_t ReadRegionNameText(uint32_t region, bool shortName) {
    return (shortName ? TEXT_REGION_SHORT : TEXT_REGION_LONG) + region;
}

void FilterText(char16_t* text) {
    // Edits in place and keeps the length, so the text must be writable and end in a zero.
    for (; *text; ++text)
        if (*text == u'x') *text = u'*';
}

bool ReadTournament(uint32_t tournament, Tournament* out) {
    auto found = g_fakePtSearch.tournaments.find(tournament);
    if (found == g_fakePtSearch.tournaments.end()) return false;
    *out = found->second;
    return true;
}

void HeroAdd(uint32_t hero) { CallLogAdd("HeroAdd(" + std::to_string(hero) + ")"); }
void HeroKick(uint32_t hero) { CallLogAdd("HeroKick(" + std::to_string(hero) + ")"); }

}  // namespace IPtSearch
