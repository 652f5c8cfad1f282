// What the hero and pet commander windows read of the character, mission and agent clients,
// and the orders they send through them (GmCommanderReads.cpp is the real one; tests link
// knobs). Interactive thread only.
#pragma once

#include <cstdint>

namespace IGmCommander {

uint32_t ReadMapType();  // MISSION_MAP_OUTPOST, MISSION_MAP_GAME
uint32_t ReadControlledAgent();
uint32_t ReadCurrentTarget();  // the selection's target, 0 none
// Whether the agent is one of the player's heroes, with its hero id, behaviour and locked
// target (0 none).
struct HeroState {
    uint32_t heroId;
    uint32_t aiMode;
    uint32_t lockedTarget;
};
bool ReadHero(uint32_t agent, HeroState* out);
// A pet's name (coded, null unknown), behaviour and locked target; false when the character
// client keeps nothing on the agent.
struct PetState {
    const char16_t* name;
    uint32_t aiMode;
    uint32_t lockedTarget;
};
bool ReadPet(uint32_t agent, PetState* out);
// The bundle item the agent carries (0 none) and its coded name.
uint32_t ReadBundle(uint32_t agent);
const char16_t* ReadItemName(uint32_t item);
// A valid agent shown as a character, and one that may be attacked (allegiance 2 or 3).
bool ReadIsCharacter(uint32_t agent);
bool ReadIsAttackable(uint32_t agent);
// The agent's coded name (null unknown) and its profession line as its name label shows it.
const char16_t* ReadAgentName(uint32_t agent);
const char16_t* ReadAgentLabel(uint32_t agent);

// Orders to a hero or pet (game messages 0x15, 0x16, 0x17) and the controlled character's
// own bundle drop.
void SendAiMode(uint32_t agent, uint32_t mode);
void SendLockTarget(uint32_t agent, uint32_t target);
void SendDropHeroBundle(uint32_t agent);
void SendDropBundle();

}  // namespace IGmCommander
