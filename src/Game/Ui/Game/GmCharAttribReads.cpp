/*
 * Forwards reads and rank requests to the character and mission clients. Each attribute call is
 * made only after a test that the agent has an attribute state; without one the answer is false,
 * zero or an empty list, and a rank request is dropped.
 */
#include "Game/Ui/Game/GmCharAttribReads.h"

#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Mission/Cli/MissionCli.h"

namespace IGmCharAttrib {

bool ReadAttrib(uint32_t agent, uint32_t attrib, CharCliAttribEntry* out) {
    // On false, out is left as it was, so the caller must test the result before using it.
    if (!CharCliAttribHasState(agent)) return false;
    *out = *CharCliAttribGet(agent, attrib);
    return true;
}

int32_t ReadPointsAvailable(uint32_t agent) {
    return CharCliAttribHasState(agent) ? CharCliAttribGetPointsAvailable(agent) : 0;
}

bool ReadOnOutpost() { return MissionCliGetMap() == 0; }

bool ReadGameReady() { return MissionCliGetGameReadyFlag(); }

uint32_t ReadStat(uint32_t stat) { return CharCliStatGet(stat); }

uint32_t ReadMissionFlags() { return MissionCliGetMissionFlags(); }

void ReadExperienceStep(uint32_t experience, uint32_t* start, uint32_t* next) {
    CharCliExperienceGetSkillPoints(experience, start, next);
}

void ReadAttribIds(uint32_t agent, Array<uint32_t>* out) {
    // Emptied before the test, so a reused array does not keep another agent's ids.
    out->SetCount(0);
    if (!CharCliAttribHasState(agent)) return;
    uint32_t cursor = 0;
    while (const CharCliAttribEntry* entry = CharCliAttribEnum(agent, &cursor)) out->Add(entry->attrib);
}

void DoRaise(uint32_t agent, uint32_t attrib) {
    if (CharCliAttribHasState(agent)) CharCliAttribRaise(agent, attrib);
}

void DoLower(uint32_t agent, uint32_t attrib) {
    if (CharCliAttribHasState(agent)) CharCliAttribLower(agent, attrib);
}

}  // namespace IGmCharAttrib
