// The chunk debug model: translucent fins standing on a chunk's north and west edges, so the
// chunk borders show on the ground, and on the middle row or column of the chunks one in
// from the grid's borders. Game thread.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnDebug.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

constexpr float FIN_HEIGHT = 50.0f;  // above the ground (towards -z)
constexpr float FIN_REACH = 12.0f;   // to either side of the line
constexpr uint32_t FIN_VERTICES = 6, FIN_INDICES = 12;
constexpr uint32_t COLOUR_EDGES = 0x6000FF00, COLOUR_MIDDLE = 0x600F0FFF;  // translucent green, blue

struct FinLine {
    uint32_t vx, vy;  // the first of its 33 samples
    bool alongX;      // else along y
};

// 32 fins along each of count lines, as one geoset.
HGrGeoset Fins(TrnTerrain* terrain, const FinLine* lines, uint32_t count) {
    ASSERT(count <= 2);
    float vertices[2 * TRN_CHUNK_CELLS * FIN_VERTICES * 3];
    uint16_t indices[2 * TRN_CHUNK_CELLS * FIN_INDICES];
    for (uint32_t l = 0; l < count; ++l) {
        const FinLine& line = lines[l];
        auto sample = [&](uint32_t k, float out[3]) {
            const uint32_t x = line.alongX ? line.vx + k : line.vx, y = line.alongX ? line.vy : line.vy + k;
            out[0] = terrain->rect.x0 + TRN_XY_DIST * (float)x;
            out[1] = terrain->rect.y1 - TRN_XY_DIST * (float)y;
            out[2] = terrain->mapMgr.heights.At(x, y);
        };
        // Across the line: world y for a line along x, world x for one along y.
        const float side[2] = {line.alongX ? 0.0f : FIN_REACH, line.alongX ? FIN_REACH : 0.0f};
        for (uint32_t k = 0; k < TRN_CHUNK_CELLS; ++k) {
            const uint32_t fin = l * TRN_CHUNK_CELLS + k;
            float* v = vertices + fin * FIN_VERTICES * 3;
            sample(k, v);
            sample(k + 1, v + 3);
            for (uint32_t s = 0; s < 2; ++s) {  // the top edges on either side
                const float sign = s ? -1.0f : 1.0f;
                for (uint32_t e = 0; e < 2; ++e) {
                    float* top = v + (2 + 2 * s + e) * 3;
                    const float* ground = v + e * 3;
                    top[0] = ground[0] + sign * side[0];
                    top[1] = ground[1] + sign * side[1];
                    top[2] = ground[2] - FIN_HEIGHT;
                }
            }
            // Two quads from the ground line up to the top edges, one to each side, both wound
            // to face a camera above the ground as the chunks' own triangles do.
            const uint16_t b = (uint16_t)(fin * FIN_VERTICES);
            const uint16_t quad[FIN_INDICES] = {(uint16_t)(b + 0), (uint16_t)(b + 3), (uint16_t)(b + 1),
                                                (uint16_t)(b + 0), (uint16_t)(b + 2), (uint16_t)(b + 3),
                                                (uint16_t)(b + 0), (uint16_t)(b + 1), (uint16_t)(b + 5),
                                                (uint16_t)(b + 0), (uint16_t)(b + 5), (uint16_t)(b + 4)};
            for (uint32_t i = 0; i < FIN_INDICES; ++i) indices[fin * FIN_INDICES + i] = quad[i];
        }
    }
    return GrGeosetCreate(count * TRN_CHUNK_CELLS * FIN_VERTICES, GR_FVF_POSITION, vertices,
                          count * TRN_CHUNK_CELLS * FIN_INDICES, indices, 0);
}

HHandle MakeDebugModel(TrnTerrain* terrain, const TrnChunk* chunk) {
    const uint32_t cx = chunk->coord[0], cy = chunk->coord[1];
    const uint32_t gx = terrain->chunkDims[0], gy = terrain->chunkDims[1];
    const uint32_t vx = TRN_CHUNK_CELLS * cx, vy = TRN_CHUNK_CELLS * cy;
    const uint32_t green = COLOUR_EDGES, blue = COLOUR_MIDDLE;
    HGrMaterial edges = GrMaterialCreateColorSimple(&green);
    HGrMaterial middle = GrMaterialCreateColorSimple(&blue);
    HGrGeoset geosets[3];
    HGrMaterial materials[3];
    const FinLine northWest[2] = {{vx, vy, true}, {vx, vy, false}};
    geosets[0] = Fins(terrain, northWest, 2);
    materials[0] = edges;
    uint32_t count = 1;
    const bool innerColumn = cx != 0 && cx + 1 != gx, innerRow = cy != 0 && cy + 1 != gy;
    if ((cy == 1 || cy + 2 == gy) && innerColumn) {
        const FinLine row = {vx, vy + TRN_CHUNK_CELLS / 2, true};
        geosets[count] = Fins(terrain, &row, 1);
        materials[count++] = middle;
    }
    if ((cx == 1 || cx + 2 == gx) && innerRow) {
        const FinLine column = {vx + TRN_CHUNK_CELLS / 2, vy, false};
        geosets[count] = Fins(terrain, &column, 1);
        materials[count++] = middle;
    }
    HGrModel model = GrModelCreate(count, geosets, materials, nullptr, nullptr);
    TrnModelPlaceAtIdentity(model);
    for (uint32_t i = 0; i < count; ++i) HandleClose(HandleOf(geosets[i]));
    HandleClose(HandleOf(edges));
    HandleClose(HandleOf(middle));
    return HandleOf(model);
}

}  // namespace

void TrnChunkDebugModel(TrnChunk* chunk, TrnTerrain* terrain) {
    if (!terrain->debug) {
        HandleRelease(chunk->debugModel);
        chunk->debugModel = nullptr;
        return;
    }
    if (!chunk->debugModel) chunk->debugModel = MakeDebugModel(terrain, chunk);
}
