// What the party search and the battle guide read of the character, mission, chat and
// language modules besides the party client (PtSearchReads.cpp; the tests link their own knobs). Names come as the
// server sent them and are shown as plain text or string parameters. Game thread.
#pragma once

#include <cstdint>
#include <vector>

namespace IPtSearch {

int32_t ReadDistrict();  // -1 before a load
uint32_t ReadDistrictRegion();
uint32_t ReadMissionFlags();

struct Hero {
    uint32_t hero;
    uint32_t primary;
    uint32_t secondary;
    uint32_t level;
    bool inParty;          // the hero has an agent
    const char16_t* name;  // its own name, null or empty when it has none
};
// The account's heroes in the character client's order, and one of them (false: unknown).
std::vector<Hero> ReadHeroes();
bool ReadHero(uint32_t hero, Hero* out);
// The character client holds the hero back from the party (an unknown hero is not).
bool ReadHeroDisabled(uint32_t hero);
// The heroes in the party (the character client's active heroes).
std::vector<uint32_t> ReadPartyHeroes();
const char16_t* ReadHeroNameText(uint32_t hero);  // coded, from the hero table
// The hireable henchmen's agent ids, ascending.
std::vector<uint32_t> ReadHenchmen();
const char16_t* ReadAgentName(uint32_t agent);

// Coded texts: the profession line (level 0xFFFFFFFF: none) and an agent's.
const char16_t* ReadProfessionText(uint32_t primary, uint32_t secondary, uint32_t level);
const char16_t* ReadAgentProfessionText(uint32_t agent);
uint32_t ReadRegionNameText(uint32_t region, bool shortName);

// Runs the chat filter over text in place at the player's level.
void FilterText(char16_t* text);

// A tournament's record as the battle guide shows it; false when the mission client has
// none.
struct Tournament {
    uint32_t nameText;
    uint32_t ticketCount;
    uint32_t ticketType;
    uint32_t ticketNameText;  // the ticket type's name; a type past the table names none
    uint32_t furtherCount;
};
bool ReadTournament(uint32_t tournament, Tournament* out);

// The hero requests of the character client.
void HeroAdd(uint32_t hero);
void HeroKick(uint32_t hero);

}  // namespace IPtSearch
