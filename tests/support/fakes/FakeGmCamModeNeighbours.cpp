/*
 * Serves the reads below the camera modes from one knob table, so position, facing, flags and team
 * of an agent come from the same row. The per-agent getters go through Agent(), which falls back
 * to a default row, while the enumerations walk the table itself. The setters write to the call
 * log and leave the knobs alone, so a test sees a request without its effect.
 */
#include "support/fakes/FakeGmCamModeNeighbours.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "support/CallLog.h"

FakeGmCamModeKnobs g_fakeGmCamMode;

namespace {

const FakeGmCamModeAgent& Agent(uint32_t agent) {
    // Static, because the function returns a reference that must outlive the call. An unknown
    // agent thus reads as standing at the origin, facing +x, 100 high; AvValidate is what tells it
    // from a real one.
    static const FakeGmCamModeAgent none;
    auto found = g_fakeGmCamMode.agents.find(agent);
    return found == g_fakeGmCamMode.agents.end() ? none : found->second;
}

}  // namespace

uint32_t AvValidate(uint32_t agent) { return g_fakeGmCamMode.agents.count(agent) ? 1 : 0; }
void AvGetPosition(uint32_t agent, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = Agent(agent).position[i];
}
void AvGetFacing(uint32_t agent, float* out) {
    out[0] = Agent(agent).facing[0];
    out[1] = Agent(agent).facing[1];
}
float AvGetHeight(uint32_t agent) { return Agent(agent).height; }
uint32_t AvCharGetFlags(uint32_t agent) { return Agent(agent).flags; }
uint32_t AvCharGetMarker(uint32_t agent) { return Agent(agent).combo; }
uint32_t AvCharHasBang(uint32_t agent) { return Agent(agent).bang ? 1 : 0; }
float AvCameraDistance(const float* point) {
    const float* eye = g_fakeGmCamMode.cameraEye;
    const float dx = point[0] - eye[0], dy = point[1] - eye[1], dz = point[2] - eye[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
uint32_t AgentGetTeamToken(uint32_t agent) { return Agent(agent).team; }

void AvManagerEnumAgents(uint32_t filter, Array<uint32_t>* outIds) {
    // Ids are added to whatever outIds already holds, as the list is not cleared here. A filter of
    // 0 shares no bit with any agent and adds nothing.
    for (const auto& [id, agent] : g_fakeGmCamMode.agents)
        if (agent.filters & filter) outIds->Add(id);
}

void AvManagerEnumAgentsInRect(const float* rect, uint32_t filter, Array<uint32_t>* outIds) {
    // The rectangle is x0, y0, x1, y1 with its edges included and height ignored: {0, 0, 10, 10}
    // takes an agent at (10, 10) and leaves out one at (10.5, 0).
    for (const auto& [id, agent] : g_fakeGmCamMode.agents)
        if ((agent.filters & filter) && agent.position[0] >= rect[0] && agent.position[1] >= rect[1] &&
            agent.position[0] <= rect[2] && agent.position[1] <= rect[3])
            outIds->Add(id);
}

float* CharCliGetControlledFacing(float out[2]) {
    out[0] = g_fakeGmCamMode.controlledFacing[0];
    out[1] = g_fakeGmCamMode.controlledFacing[1];
    return out;
}

uint32_t CharCliSetDesiredFacing(float x, float y) {
    char line[64];
    std::snprintf(line, sizeof(line), "SetFacing(%.2f,%.2f)", x, y);
    CallLogAdd(line);
    // controlledFacing stays as it was, so a later CharCliGetControlledFacing does not show the
    // facing requested here.
    return 0;
}

uint32_t CharCliControlledHadRecentInput() { return g_fakeGmCamMode.recentInput ? 1 : 0; }

uint32_t CharCliMarkerGet(uint32_t markerId, CharCliMarker* out) {
    *out = {};
    // The marker was cleared before this lookup, so an unknown id answers 0 with an empty marker,
    // not stale data.
    auto found = g_fakeGmCamMode.markers.find(markerId);
    if (found == g_fakeGmCamMode.markers.end()) return 0;
    out->markerId = markerId;
    out->x = found->second.x;
    out->y = found->second.y;
    return 1;
}

float MapQueryAltitudeAt(const MapPoint&, float) { return g_fakeGmCamMode.groundAltitude; }
void MapSetTerrainBudget(uint32_t index) { CallLogAdd("TerrainBudget(" + std::to_string(index) + ")"); }

void CiCliGetCamera(float, float position[3], float lookAt[3], float* fov, uint32_t* flags) {
    for (int i = 0; i < 3; ++i) {
        position[i] = g_fakeGmCamMode.cinePosition[i];
        lookAt[i] = g_fakeGmCamMode.cineTarget[i];
    }
    *fov = g_fakeGmCamMode.cineFov;
    *flags = g_fakeGmCamMode.cineFlags;
}
