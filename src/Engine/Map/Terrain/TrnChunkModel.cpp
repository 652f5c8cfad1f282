// The models the map draws for the terrain: one per chunk whose geometry and material are
// installed, remade on demand after an install, handed out where the map's visibility
// rows say the chunk can be seen. A simple chunk draws its installed triangles over the
// chunk's vertex grid; a detailed one its 1024 full-resolution quads with their atlas
// layers. A chunk textured without a device (tests) is filled with one colour per texture
// class instead. Game thread.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Terrain/TrnDebug.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnGeo.h"
#include "Engine/Map/Terrain/TrnServices.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

namespace {

constexpr uint32_t GRID_FVF = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;
constexpr uint32_t QUAD_FVF = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(4);
constexpr uint32_t TRN_MODEL_LAYER = 5;  // the render layer of the ground
static_assert(TRN_GRID_RECORD_FLOATS == 8 && TRN_QUAD_VERTEX_FLOATS == 14, "vertex records match their formats");

// Without a device, ARGB by texture class 0 (and detailed chunks) to 3: darker where the
// detail is finer.
constexpr uint32_t s_classColours[4] = {0xFF4E7A3A, 0xFF648A44, 0xFF7A9850, 0xFF90A65E};

HGrGeoset MakeGeoset(TrnTerrain* terrain, TrnChunk* chunk) {
    TrnGeoState* geo = &terrain->update.geo;
    if (chunk->FlagTest(CHUNK_FLAG_MODEL_DETAILED)) {
        TrnTexCells* cells = nullptr;
        if (terrain->tex.byType.Count()) {
            TrnTexPrepareCells(terrain);
            cells = &terrain->tex.cells;
        }
        TrnGeoBuildQuads(geo, terrain, chunk->coord, cells);
        uint16_t* indices = (uint16_t*)MEM_ALLOC(TRN_QUADS * 6 * sizeof(uint16_t));
        TrnQuadIndexFill(indices);
        return GrGeosetCreate(TRN_CHUNK_QUADS * 4, QUAD_FVF, geo->quads, TRN_QUADS * 6, indices,
                              GR_GEOSET_ADOPT_INDICES);
    }
    if (!chunk->drawnIndexCount) return nullptr;
    TrnGeoUpdateGrid(geo, terrain, chunk->coord);
    ASSERT(chunk->drawnUsedVertices <= TRN_GRID_POINTS);
    return GrGeosetCreate(chunk->drawnUsedVertices, GRID_FVF, geo->focusGrid, chunk->drawnIndexCount,
                          chunk->drawnIndices, 0);
}

// The overlay covers the whole terrain once: the chunk's own 0-1 coordinates moved to its
// place among the chunks.
void PlaceOverlay(const TrnTerrain* terrain, const TrnChunk* chunk, HGrModel model) {
    const float gx = (float)terrain->chunkDims[0], gy = (float)terrain->chunkDims[1];
    const MathVec3 translate = {((float)chunk->coord[0] - 1.0f / 64) / gx, ((float)chunk->coord[1] - 1.0f / 64) / gy, 0};
    const MathVec3 scale = {1.0f / gx, 1.0f / gy, 0};
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &translate);
    GrTransformScaleVector(GR_TRANSFORM_TEXTURE, &scale);
    GrModelSetMatrix(model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

// Whether the map's visibility rows show the chunk; the rows are centred on the camera's
// chunk, which like the map's camera is kept on the terrain.
bool ChunkSeen(const TrnTerrain* terrain, const uint32_t* rows, uint32_t cx, uint32_t cy) {
    if (!rows) return true;
    const int32_t* cam = terrain->update.cameraChunk;
    const int64_t camX = std::clamp<int64_t>(cam[0], 0, (int64_t)terrain->chunkDims[0] - 1);
    const int64_t camY = std::clamp<int64_t>(cam[1], 0, (int64_t)terrain->chunkDims[1] - 1);
    const int64_t r = (int64_t)cy - camY + TRN_VIS_CENTRE, c = (int64_t)cx - camX + TRN_VIS_CENTRE;
    if (r < 0 || r >= TRN_VIS_ROWS || c < 0 || c >= 32) return false;
    return (rows[r] >> c) & 1;
}

void MakeModel(TrnTerrain* terrain, TrnChunk* chunk) {
    HandleRelease(chunk->model);
    chunk->model = nullptr;
    chunk->modelStale = 0;
    HGrGeoset geoset = MakeGeoset(terrain, chunk);
    if (!geoset) return;
    HGrMaterial material = nullptr;
    if (chunk->handles[TRN_CHUNK_MATERIAL]) {
        material = (HGrMaterial)HandleDup(chunk->handles[TRN_CHUNK_MATERIAL]);
    } else {
        const int32_t level = chunk->FlagTest(CHUNK_FLAG_MODEL_DETAILED) || chunk->texLevel < 0 ? 0 : chunk->texLevel;
        const uint32_t colour = s_classColours[level > 3 ? 3 : level];
        material = GrMaterialCreateColorSimple(&colour);
    }
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    TrnModelPlaceAtIdentity(model);
    if (terrain->tex.displayMode == 1) PlaceOverlay(terrain, chunk, model);
    GrModelSetLayer(model, TRN_MODEL_LAYER);
    chunk->model = HandleOf(model);
    HandleClose(HandleOf(material));
    HandleClose(HandleOf(geoset));
}

}  // namespace

void TrnModelPlaceAtIdentity(HGrModel model) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void TrnGetChunkModels(TrnTerrain* terrainPtr, uint32_t view, Array<HGrModel>* models) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT_TEXT(models, "models");
    const TrnChunkRect& w = terrainPtr->update.window;
    ASSERT_TEXT(w.x0 <= w.x1 && w.y0 <= w.y1, "MathRectIsValid(rect)");
    const uint32_t* rows = TrnMapVisRows(view);
    for (uint32_t cy = w.y0; cy < w.y1; ++cy)
        for (uint32_t cx = w.x0; cx < w.x1; ++cx) {
            const uint32_t coord[2] = {cx, cy};
            TrnChunk* chunk = TrnChunkMgrGet(&terrainPtr->chunkMgr, coord);
            if (!chunk || !ChunkIsBuilt(chunk) || !ChunkSeen(terrainPtr, rows, cx, cy)) continue;
            TrnChunkDebugModel(chunk, terrainPtr);
            if (chunk->installedGeoset && chunk->installedMaterial && (chunk->modelStale || !chunk->model))
                MakeModel(terrainPtr, chunk);
            if (chunk->model) models->Add((HGrModel)chunk->model);
            if (chunk->debugModel) models->Add((HGrModel)chunk->debugModel);
        }
}
