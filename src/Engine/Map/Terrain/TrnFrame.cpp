/*
 * Connects the front end's calls to the terrain's query and update code, reading and setting the
 * terrain's front state on the way. The window scale is the exception, one value for the whole
 * process. A frame hands the camera to the update first and runs tasks after it, if asked, so the
 * tasks follow the new position.
 */
#include "Engine/Map/Terrain/TrnFrame.h"

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

namespace {

float s_windowScale = 1.0f;

void CheckClient(const TrnTerrain* terrainPtr) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
}

}  // namespace

int TrnQueryTileCoord(TrnTerrain* terrain, const MathVec2& position, uint32_t coord[2]) {
    return TrnQueryPointToVertex(terrain, position, coord) ? 1 : 0;
}

uint32_t TrnGetBudget(const TrnTerrain* terrain) { return terrain->front.budget; }
void TrnEnableUpdate(TrnTerrain* terrainPtr, uint32_t enable) {
    CheckClient(terrainPtr);
    // The switch is held twice and both must agree: the front state's stopped field and the
    // suspended bit of the update flags.
    terrainPtr->front.stopped = enable ? 0 : 1;
    if (enable) terrainPtr->update.flags &= ~TRN_UPDATE_SUSPENDED;
    else terrainPtr->update.flags |= TRN_UPDATE_SUSPENDED;
}
void TrnSetWindowScale(float scale) { s_windowScale = scale; }
float TrnGetWindowScale() { return s_windowScale; }

void TrnSetOverlayTexture(TrnTerrain* terrain, HHandle texture) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    HandleRelease(terrain->front.overlay);
    terrain->front.overlay = texture ? HandleDup(texture) : nullptr;
    // The chunks textured over the old overlay are made again.
    TrnUpdateInvalidateWindow(terrain, TRN_REFRESH_GEOMETRY);
}
// Gives out the terrain's own handle, not a duplicate; it is released when the overlay is next
// set.
HHandle TrnGetOverlayTexture(const TrnTerrain* terrain) { return terrain->front.overlay; }
uint32_t TrnGetDisplayMode(const TrnTerrain* terrain) { return terrain->front.displayMode; }

void TrnFrontRelease(TrnFrontState* state) {
    HandleRelease(state->overlay);
    // Cleared so that no released handle stays in the state.
    state->overlay = nullptr;
}

void TrnUpdateFrame(TrnTerrain* terrainPtr, const MathVec3& eye, const MathVec3& target, uint32_t runTasks) {
    CheckClient(terrainPtr);
    TrnUpdateCamera(terrainPtr, eye, target, runTasks);
    if (runTasks) TrnUpdateRunTasks(terrainPtr, 0);
}
