// What the attribute tooltip, the character stat and the attribute panel read of the client
// modules below them, and the rank requests they make (GmCharAttribReads.cpp; the tests link their own knobs). Every read
// answers for agents the character client never reported instead of asserting there.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct CharCliAttribEntry;

namespace IGmCharAttrib {

// The agent's attribute entry; false when the agent has no attribute state.
bool ReadAttrib(uint32_t agent, uint32_t attrib, CharCliAttribEntry* out);
int32_t ReadPointsAvailable(uint32_t agent);  // 0 without an attribute state
bool ReadOnOutpost();                         // the current map is an outpost
bool ReadGameReady();                         // the mission's game-ready flag
uint32_t ReadStat(uint32_t stat);             // stat below CHAR_STATS
uint32_t ReadMissionFlags();                  // the current mission's flag word
// The experience at which the step towards the next skill point that holds `experience`
// began, and the experience at which the next one begins.
void ReadExperienceStep(uint32_t experience, uint32_t* start, uint32_t* next);
// The attributes the agent has, in the character client's order (none without a state).
void ReadAttribIds(uint32_t agent, Array<uint32_t>* out);

// One rank up or down through the character client (its CharCliAttribRaise and
// CharCliAttribLower are the increase and decrease requests of the attribute windows).
void DoRaise(uint32_t agent, uint32_t attrib);
void DoLower(uint32_t agent, uint32_t attrib);

}  // namespace IGmCharAttrib
