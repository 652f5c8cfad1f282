// What the skill list reads of the character and mission clients (GmCtlSkListReads.cpp; the
// tests link their own). Interactive thread only.
#pragma once

#include <cstdint>

namespace IGmCtlSkList {
// The agent's professions (0: none).
uint32_t ReadPrimaryProfession(uint32_t agent);
uint32_t ReadSecondaryProfession(uint32_t agent);
// Whether the current mission is a sealed-deck mission.
bool ReadInSealedDeckMission();
}  // namespace IGmCtlSkList
