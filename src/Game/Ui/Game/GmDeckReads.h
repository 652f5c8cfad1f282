// What the deck builder reads of the character, account, mission and chat clients, and the
// requests it makes through them. The window goes through these alone, so that tests drive
// it with knobs (GmDeckReads.cpp is the real one). Interactive thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace IGmDeck {

uint32_t ReadControlledAgent();
// Whether the agent is one of the player's heroes, its own skills (the hero record's words,
// in order) and the flag of its record that picks the drop-list suffix.
bool ReadIsHero(uint32_t agent);
std::vector<uint32_t> ReadHeroSkills(uint32_t agent);
bool ReadHeroFlag(uint32_t agent);
// The skills the character knows with their copy counts, in the inventory's order.
std::vector<std::pair<uint32_t, uint32_t>> ReadKnownSkills();
// Whether the account's unlocks (or the other unlocks, by the player's badge) hold the skill.
bool ReadSkillUnlocked(uint32_t skill);
// The agent's professions (0: none), and the professions open to it as its secondary one.
uint32_t ReadPrimary(uint32_t agent);
uint32_t ReadSecondary(uint32_t agent);
uint32_t ReadProfessionsOpen(uint32_t agent);
// The agent's coded name, null when unknown.
const char16_t* ReadAgentName(uint32_t agent);
int32_t ReadAttribPoints(uint32_t agent);
uint32_t ReadAttribStateValue(uint32_t agent);
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot);

// Where the player is: the map type (MISSION_MAP_OUTPOST, MISSION_MAP_GAME), a chapter-five
// mission, a mission whose skills are listed as their linked ones, a sealed-deck mission of
// the first set; and whether the HUD is the mobile one.
uint32_t ReadMapType();
bool ReadChapterFive();
bool ReadMissionVariants();
bool ReadSealedDeckMission();
bool ReadMobileHud();

// Asks the game server to take a profession as the agent's secondary one.
void SendSecondaryProfession(uint32_t agent, uint32_t profession);
// Shows a coded text in the chat's notice channel.
void ShowNotice(const char16_t* codedText);

}  // namespace IGmDeck
