// Knobs for the map window's reads of the character client, the agent views, the party and
// the game camera (FakeGmMapWindowReads.cpp, linked in place of the module's
// GmMapWindowReads.cpp), and what the window sent.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Game/Char/Cli/CharCliQuest.h"

struct FakeGmMapWindowKnobs {
    std::map<uint32_t, CharCliMarker> markers;  // by id
    uint32_t focusMarker = 0;
    uint32_t focusAgent = 0;
    MathVec2 partyFlag = {INFINITY, INFINITY};
    std::vector<std::pair<uint32_t, MathVec2>> heroes;  // agent and flag, in hero order
    bool flagsShown = false;
    std::map<uint32_t, std::vector<uint32_t>> agents;  // by filter word
    std::map<uint32_t, MathVec2> positions;            // by agent; listed agents are valid
    std::map<uint32_t, uint32_t> colours;
    std::map<uint32_t, std::u16string> names;
    bool developer = false;
    MathVec2 cameraPos = {0, 0}, cameraDir = {0, 1};
    uint32_t quest = 0;  // active quest, 0 none
    MathVec2 questMarker = {INFINITY, INFINITY};
    uint32_t missionName = 0;
    bool playerSet = false;  // the controlled agent is valid, at playerWorld
    MathVec2 playerWorld = {0, 0};
    uint32_t hall = 880;  // the guild hall's mission, MISSIONS none
    uint8_t guild[16] = {};
    bool gameMaster = false;
    uint32_t missionKind = 0;
    bool insetPreferred = false;
    // Sent by the window.
    std::vector<uint32_t> focusSent;
    std::vector<MathVec2> jumps;
};
extern FakeGmMapWindowKnobs g_fakeGmMapWindow;
void FakeGmMapWindowReset();
// A marker at a world point with an icon file, tint and flags.
CharCliMarker& FakeGmMapMarker(uint32_t id, float x, float y, uint32_t flags = 0);
