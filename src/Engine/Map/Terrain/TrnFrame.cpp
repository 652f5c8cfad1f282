#include "Engine/Map/Terrain/TrnFrame.h"

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

float s_windowScale = 1.0f;
float s_lodScale = 1.0f;

}  // namespace

int TrnQueryAltitude(TrnTerrain* terrain, const MathCircle& circle, float* altitude, MathVec3* normal) {
    ASSERT(terrain);
    uint32_t vertex[2];
    if (!TrnQueryPointToVertex(terrain, {circle.x, circle.y}, vertex)) {
        *altitude = 0.0f;
        return 0;
    }
    *altitude = terrain->mapMgr.heights.At(vertex[0], vertex[1]);
    if (normal) TrnQueryNormalInCircle(terrain, circle, normal);
    return 1;
}

int TrnIntersectRay(TrnTerrain*, const MathVec3&, const MathVec3&, float*) { return 0; }
int TrnLineTest(TrnTerrain*, const float*, const float*, float*) { return 0; }

int TrnQueryTileCoord(TrnTerrain* terrain, const MathVec2& position, uint32_t coord[2]) {
    return TrnQueryPointToVertex(terrain, position, coord) ? 1 : 0;
}

void TrnSetBudget(TrnTerrain* terrain, uint32_t index) {
    ASSERT(index < 3);
    terrain->front.budget = index;
}
uint32_t TrnGetBudget(const TrnTerrain* terrain) { return terrain->front.budget; }
void TrnEnableUpdate(TrnTerrain* terrain, uint32_t enable) { terrain->front.stopped = enable ? 0 : 1; }
void TrnSetWindowScale(float scale) { s_windowScale = scale; }
float TrnGetWindowScale() { return s_windowScale; }
void TrnSetLodScale(TrnTerrain*, float scale) { s_lodScale = scale; }
float TrnGetLodScale() { return s_lodScale; }

void TrnSetOverlayTexture(TrnTerrain* terrain, HHandle texture) {
    HandleRelease(terrain->front.overlay);
    terrain->front.overlay = texture ? HandleDup(texture) : nullptr;
}
HHandle TrnGetOverlayTexture(const TrnTerrain* terrain) { return terrain->front.overlay; }
void TrnSetDisplayMode(TrnTerrain* terrain, uint32_t mode) { terrain->front.displayMode = mode; }
uint32_t TrnGetDisplayMode(const TrnTerrain* terrain) { return terrain->front.displayMode; }

void TrnFrontRelease(TrnFrontState* state) {
    HandleRelease(state->overlay);
    state->overlay = nullptr;
}

void TrnSetLightColours(TrnTerrain*, uint32_t, float, uint32_t, float, const MathVec3&) {}
void TrnUpdateFrame(TrnTerrain*, const MathVec3&, const MathVec3&, uint32_t) {}
void TrnGetChunkModels(TrnTerrain*, uint32_t, Array<HGrModel>*) {}

void TrnQueryGeosetCircle(TrnTerrain*, const MathCircle&, HGrGeoset* geoset, uint32_t* checksum, uint32_t* changed) {
    *changed = *geoset != nullptr || *checksum != 0;
    HandleRelease(HandleOf(*geoset));
    *geoset = nullptr;
    *checksum = 0;
}
void TrnQueryGeosetQuad(TrnTerrain* terrain, const MathVec2*, HGrGeoset* geoset, uint32_t* checksum,
                        uint32_t* changed) {
    TrnQueryGeosetCircle(terrain, {0, 0, 0}, geoset, checksum, changed);
}
