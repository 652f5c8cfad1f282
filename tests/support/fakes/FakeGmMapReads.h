// Knobs for the world-map windows' reads of the client modules (FakeGmMapReads.cpp, linked in
// place of the module's GmMapReads.cpp): mission records of the test's own (any id not set
// reads as an all-zero record), the chapters' ports, the loaded instance, the character's
// bits and explored grid, hard mode and completions, icon types, the frontier value and the
// outposts' holders.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Math.h"
#include "Game/Const/ConstMission.h"
#include "Game/Guild/Cli/GuildCli.h"

struct FakeGmMapKnobs {
    std::map<uint32_t, ConstMissionClientData> missions;
    uint32_t chapterPorts[CHAPTERS] = {248, 55, 194, 449, 880, 880};
    std::vector<uint32_t> worldMissions;  // the mission list of every world
    uint32_t mapType = 0;  // MISSION_MAP_OUTPOST
    uint32_t world = 0;
    uint32_t mission = 880;
    uint32_t missionFlags = 0;
    bool observer = false;
    MathRect mapRect = {0, 0, 0, 0};
    uint32_t questMission = 880;
    bool pvp = false;
    BitArray unlocked;
    uint32_t exploredSize[2] = {0, 0};
    BitArray explored;
    bool exploredMissing = false;  // the explored bits read as null
    bool hard = false;
    std::map<uint32_t, uint32_t> completion, completionHard;
    BitArray normalA, normalB, hardA, hardB, extra, other;
    std::map<uint32_t, uint32_t> mapTypes;  // icon type by mission; default: the record's kind
    uint32_t frontier = 0;
    std::map<uint32_t, GuildCliTerritory> holders;  // outpost holders by mission
    // The preferred district by mission; missing: territory 0, language 1.
    std::map<uint32_t, std::pair<int32_t, uint32_t>> preferred;
    std::vector<uint16_t> trail;  // ReadTrailGrid, trailColumns a row
    uint32_t trailColumns = 0;
    uint32_t worldBounds[4] = {0, 0, 2048, 4096};  // every world's area
    float zoom = 1.0f;                             // the game view context's map zoom
    bool focusSet = false;                         // ReadFocusWorld answers focus
    MathVec2 focus = {0, 0};
    MathRect frameRect = {0, 0, 0, 0};  // every frame's laid-out rectangle
};
extern FakeGmMapKnobs g_fakeGmMap;
void FakeGmMapReset();
// The record of a mission, made (zeroed) when missing, for a test to fill.
ConstMissionClientData& FakeGmMapMission(uint32_t mission);
