// What the camera reads and drives below it, for the camera's own tests: the agent views'
// agents and focus agent (the opacity calls logged "AvSetBaseAlpha(agent,alpha)"), the
// character client's hidden flag (logged "CharCliSetControlledHidden(n)"), the mission id,
// and a map: its rectangle, a level ground, a terrain profile handed out as set, a segment
// test's answer and a terrain grid of corner heights (96 units a cell from the rectangle's
// x0 east and y1 south). With no rectangle set there is no map. The mode controllers are
// counting test controllers (FakeGmCamModes.h).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Base/Rtl/Math.h"

struct FakeGmCamKnobs {
    std::map<uint32_t, MathVec3> agents;  // AvValidate, AvGetPosition
    uint32_t focusAgent = 0;              // AvGetFocusAgent
    uint32_t missionId = 880;             // MissionCliGetMissionId
    uint32_t hidden = 0;                  // the last CharCliSetControlledHidden
    MathRect rect = {0, 0, 0, 0};         // MapGetRect (empty: no map)
    float ground = 0.0f;                  // MapQueryAltitudeAt
    std::vector<MathVec3> profile;        // MapQueryTerrainLine answers these points
    uint32_t profileQueries = 0;
    bool blocked = false;                 // MapQueryLine
    float blockedFraction = 1.0f;
    uint32_t columns = 0, rows = 0;       // the terrain grid's cells
    std::vector<float> heights;           // (columns + 1) x (rows + 1) corners, row by row
};
extern FakeGmCamKnobs g_fakeGmCam;
void FakeGmCamReset();
