// Knobs for what the attribute tooltip, the character stat and the attribute panel read of the
// clients below them (FakeCharAttribReads.cpp, linked in place of GmCharAttribReads.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "Game/Char/Cli/CharCliStore.h"

struct FakeCharAttribKnobs {
    std::map<std::pair<uint32_t, uint32_t>, CharCliAttribEntry> attribs;  // {agent, attribute}
    std::map<uint32_t, int32_t> points;  // ReadPointsAvailable by agent (0 otherwise)
    bool onOutpost = true;
    bool gameReady = false;
    uint32_t stats[15] = {};  // ReadStat
};
extern FakeCharAttribKnobs g_fakeCharAttrib;

void FakeCharAttribReset();
