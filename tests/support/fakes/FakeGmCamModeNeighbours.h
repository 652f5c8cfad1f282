// Knobs of the fake of what the camera modes read and drive below the UI
// (FakeGmCamModeNeighbours.cpp): the agent views as a table of agents, the agent engine's team
// tokens, the character client's facing, recent input and markers, the running cinematic's
// camera, the map's ground and terrain budget. Calls that change something are logged:
// "SetFacing(x,y)" (two decimals), "TerrainBudget(n)".
#pragma once

#include <cstdint>
#include <map>

struct FakeGmCamModeAgent {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float facing[2] = {1.0f, 0.0f};
    float height = 100.0f;
    uint32_t flags = 0;    // AvCharGetFlags
    uint32_t combo = 0;    // AvCharGetMarker: the combo state byte
    bool bang = false;     // AvCharHasBang
    uint32_t team = 0;     // AgentGetTeamToken
    uint32_t filters = 0;  // the enumeration filters it matches (any bit in common)
};

struct FakeGmCamModeMarker {
    float x;
    float y;
};

struct FakeGmCamModeKnobs {
    std::map<uint32_t, FakeGmCamModeAgent> agents;  // the agents the views show, enumerated in id order
    float controlledFacing[2] = {1.0f, 0.0f};  // CharCliGetControlledFacing
    bool recentInput = false;                  // CharCliControlledHadRecentInput
    std::map<uint32_t, FakeGmCamModeMarker> markers;
    float groundAltitude = 0.0f;  // MapQueryAltitudeAt everywhere
    float cameraEye[3] = {0.0f, 0.0f, 0.0f};  // AvCameraDistance measures from here
    // CiCliGetCamera answers this camera and flags.
    float cinePosition[3] = {0.0f, 0.0f, 0.0f};
    float cineTarget[3] = {0.0f, 0.0f, 0.0f};
    float cineFov = 1.0f;
    uint32_t cineFlags = 0;
};

extern FakeGmCamModeKnobs g_fakeGmCamMode;
