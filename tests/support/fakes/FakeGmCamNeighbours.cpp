/*
 * Answers the camera's agent and map queries from knobs, and its terrain heights from a real
 * sample map. That grid is built from the knobs on the first height read and then kept, so heights
 * changed later are not seen until FakeGmCamReset drops it. A test therefore resets first, sets
 * its knobs, then runs the camera.
 */
#include "support/fakes/FakeGmCamNeighbours.h"

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Terrain/TrnSampleMap.h"
#include "Engine/Map/MapPath.h"
#include "support/CallLog.h"

FakeGmCamKnobs g_fakeGmCam;

namespace {

// The grid's corners in the terrain's own sample layout, rebuilt when a test asks for it.
TrnSampleMap<float> s_heights;

void BuildSamples() {
    TrnSampleMapFree(&s_heights);
    // Sizes are rounded up to a multiple of 32: 33 columns give 64, and 0 is raised to 32 below.
    const uint32_t w = (g_fakeGmCam.columns + 31) / 32 * 32, h = (g_fakeGmCam.rows + 31) / 32 * 32;
    TrnSampleMapInit(&s_heights, w ? w : 32, h ? h : 32);
    // Corners outnumber cells by one each way, so with 2 columns corner 2 of row 1 is heights[1 *
    // 3 + 2], entry 5. The knob must hold them all before the first height read.
    for (uint32_t r = 0; r <= g_fakeGmCam.rows; ++r)
        for (uint32_t c = 0; c <= g_fakeGmCam.columns; ++c)
            s_heights.At(c, r) = g_fakeGmCam.heights[r * (g_fakeGmCam.columns + 1) + c];
}

}  // namespace

void FakeGmCamReset() {
    g_fakeGmCam = FakeGmCamKnobs{};
    TrnSampleMapFree(&s_heights);
}

uint32_t AvValidate(uint32_t agent) { return g_fakeGmCam.agents.count(agent) ? 1 : 0; }
uint32_t AvGetFocusAgent() { return g_fakeGmCam.focusAgent; }
void AvGetPosition(uint32_t agent, float* out) {
    // Checks before indexing, as the index alone would insert the agent and make AvValidate accept
    // it afterwards.
    const MathVec3 p = g_fakeGmCam.agents.count(agent) ? g_fakeGmCam.agents[agent] : MathVec3{0, 0, 0};
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}
void AvSetBaseAlpha(uint32_t agent, uint32_t alpha) {
    CallLogAdd("AvSetBaseAlpha(" + std::to_string(agent) + "," + std::to_string(alpha) + ")");
}
void CharCliSetControlledHidden(uint32_t hidden) {
    g_fakeGmCam.hidden = hidden;
    CallLogAdd("CharCliSetControlledHidden(" + std::to_string(hidden) + ")");
}
uint32_t MissionCliGetMissionId() { return g_fakeGmCam.missionId; }

void MapGetRect(MathRect* out) { *out = g_fakeGmCam.rect; }
float MapQueryAltitudeAt(const MapPoint&, float) { return g_fakeGmCam.ground; }
// The line's end points are ignored, and old points are cleared so that the answer is exactly the
// profile.
uint32_t MapQueryTerrainLine(const MathVec2&, const MathVec2&, Array<MathVec3>* points) {
    ++g_fakeGmCam.profileQueries;
    points->SetCount(0);
    for (const MathVec3& p : g_fakeGmCam.profile) points->Add(p);
    return points->Count();
}
int MapQueryLine(const float*, const float*, uint32_t, float* fraction, float) {
    *fraction = g_fakeGmCam.blocked ? g_fakeGmCam.blockedFraction : 1.0f;
    return g_fakeGmCam.blocked ? 1 : 0;
}
// Counted in corners: 4 by 3 cells give {0, 0, 5, 4}. Zero columns mean an empty rectangle
// whatever the rows.
void MapGetVertexRect(TrnSampleRect* rect) {
    *rect = g_fakeGmCam.columns ? TrnSampleRect{0, 0, g_fakeGmCam.columns + 1, g_fakeGmCam.rows + 1}
                                : TrnSampleRect{0, 0, 0, 0};
}
void MapGetTerrainHeightIter(TrnSampleIter<float>* iter, const TrnSampleRect& rect) {
    if (!s_heights.blocks) BuildSamples();
    iter->Start(&s_heights, rect);
}
