// The terrain around the camera: which chunks exist (a square window of chunks centred on
// the camera's chunk), and the per-chunk work that builds, decimates, triangulates, lights,
// textures and unloads them as small tasks inside the map's per-frame update, within a
// work allowance. Work is grouped in generations: what is queued for one camera position is
// installed together, so neighbouring chunks switch meshes at once. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Map/Terrain/TrnGeo.h"
#include "Engine/Map/Terrain/TrnLod.h"

struct TrnTerrain;
struct TrnChunk;

// A rectangle of chunk coordinates, x1 and y1 exclusive.
struct TrnChunkRect {
    uint32_t x0, y0, x1, y1;
};

constexpr uint32_t TRN_UPDATE_NEAR_DETAIL = 0x1;  // a chunk near the camera waits for detailed geometry
constexpr uint32_t TRN_UPDATE_SUSPENDED = 0x2;
constexpr uint32_t TRN_UPDATE_REEVALUATE = 0x4;   // distance classes must be looked at again
constexpr uint32_t TRN_UPDATE_IDLE_FRAME = 0x8;   // the previous frame ran no tasks

constexpr uint32_t TRN_BOOST_NORMAL = 3, TRN_BOOST_NEAR = 10, TRN_BOOST_JUMP = 5000;
constexpr uint32_t MAP_TERRAIN_BUDGETS = 3;
constexpr uint32_t TRN_WINDOW_RADIUS_MAX = 12;
constexpr float TRN_JUMP_DISTANCE_SQ = 2359296.0f;  // 1536 squared
constexpr int32_t TRN_NO_CELL = (int32_t)0x80000000;
// Refresh flags.
constexpr uint32_t TRN_REFRESH_GEOMETRY = 0x1, TRN_REFRESH_LIGHT = 0x2;

struct CTrnUpdate {
    int64_t lastGeneration;
    TrnChunkRect window;
    uint32_t generation;
    uint32_t boost;
    uint32_t budget;
    MathVec3 camera, target;
    int32_t cameraChunk[2], cameraCell[2];
    uint32_t radius;  // of the window in place
    uint32_t flags;
    uint32_t progress[3];
    TrnCoordList install{32};
    TrnCoordList pass{32};
    TrnSplitList splits{21};
    TrnCoordList triangulation{32};
    TrnGeoState geo;  // the scratch vertices of the chunk being built
    uint32_t viewRadius;
    uint32_t tasksRun;  // tasks worked since the terrain was made
};

void TrnUpdateInit(CTrnUpdate* update);
void TrnUpdateFree(CTrnUpdate* update);
// View radius = max(3, round(distance / 3072)) chunks.
void TrnSetViewDistance(CTrnUpdate* update, float distance);
// The camera step: the half-chunk cell, the boost, the generation and the window.
void TrnUpdateCamera(TrnTerrain* terrain, const MathVec3& camera, const MathVec3& target, uint32_t runTasks);
// Works tasks with allowance x 1000 units (0: the budget or the boost, whichever is larger).
void TrnUpdateRunTasks(TrnTerrain* terrain, uint32_t allowance);
void TrnUpdateFlush(TrnTerrain* terrain);
// Runs tasks until the chunk has been triangulated.
void TrnUpdateWaitChunk(TrnTerrain* terrain, TrnChunk* chunk, uint32_t allowance);
// For code that changed terrain data: chunks queued anew (flags: bit 0 boxes dirty, bit 1
// light), or only refreshed (bit 0 geometry of detailed chunks and textures, bit 1 light).
void TrnUpdateRebuildRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t flags);
void TrnUpdateInvalidateRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t flags);
// Refreshes the window's chunks (the texturing's settings changed).
void TrnUpdateInvalidateWindow(TrnTerrain* terrain, uint32_t flags);
// Inside the update: the window move and the queueing and unloading of rectangles.
void TrnUpdateMoveWindow(TrnTerrain* terrain);
void TrnUpdateQueueRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t flags);
void TrnUpdateUnloadRect(TrnTerrain* terrain, const TrnChunkRect& rect);
void TrnUpdateReevaluate(TrnTerrain* terrain);
// The chunks whose work of the finished generation waits to be shown.
void TrnUpdateInstallAll(TrnTerrain* terrain);
// A chunk being built: linked both ways with its built neighbours, each side marked when the
// other holds splits for it.
void TrnChunkLinkNeighbours(TrnTerrain* terrain, TrnChunk* chunk);
// Finished work shown: pending geometry, material and index data become the drawn ones.
void TrnChunkInstall(TrnTerrain* terrain, TrnChunk* chunk);
// Runs the active decimate task through all its phases.
void TrnDecimateFinish(TrnTerrain* terrain);
