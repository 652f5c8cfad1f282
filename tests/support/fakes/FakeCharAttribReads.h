// Knobs for what the attribute tooltip, the character stat and the attribute panel read of the
// clients below them and the rank requests they make (FakeCharAttribReads.cpp, linked in place of GmCharAttribReads.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <utility>

#include "Game/Char/Cli/CharCliStore.h"

// ReadAttribIds lists the agent's attributes of `attribs` in id order.
struct FakeCharAttribKnobs {
    std::map<std::pair<uint32_t, uint32_t>, CharCliAttribEntry> attribs;  // {agent, attribute}
    std::map<uint32_t, int32_t> points;  // ReadPointsAvailable by agent (0 otherwise)
    bool onOutpost = true;
    bool gameReady = false;
    uint32_t stats[15] = {};  // ReadStat
    uint32_t missionFlags = 0;
    // ReadExperienceStep: the steps' start values in ascending order (experience below the
    // first: start 0, next the first).
    std::vector<uint32_t> experienceSteps;
    std::vector<std::string> calls;  // "Raise(agent,attrib)", "Lower(agent,attrib)"
};
extern FakeCharAttribKnobs g_fakeCharAttrib;

void FakeCharAttribReset();
