#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

float SignedDistance(const MathPlane& plane, const MathVec3& p) {
    return plane.nx * p.x + plane.ny * p.y + plane.nz * p.z + plane.d;
}

}  // namespace

// The box's cells are split along their north-east to south-west diagonal, so it is
// measured against the two triangles that split runs along.
uint8_t TrnNodeError(TrnTerrain* terrain, const uint32_t origin[2], uint32_t s, float worldSize) {
    TrnSampleMap<float>& h = terrain->mapMgr.heights;
    const uint32_t x = origin[0], y = origin[1];
    const MathVec3 p00 = {0, 0, h.At(x, y)}, p10 = {worldSize, 0, h.At(x + s, y)};
    const MathVec3 p01 = {0, -worldSize, h.At(x, y + s)}, p11 = {worldSize, -worldSize, h.At(x + s, y + s)};
    MathPlane a, b;
    MathPlaneFromPoints(&a, &p00, &p10, &p01);
    MathPlaneFromPoints(&b, &p01, &p10, &p11);
    float sum = 0.0f;
    for (uint32_t i = 0; i <= s; ++i)
        for (uint32_t j = 0; j <= s; ++j) {
            const MathVec3 p = {TRN_XY_DIST * (float)j, -TRN_XY_DIST * (float)i, h.At(x + j, y + i)};
            float d = SignedDistance(i + j > s ? b : a, p);
            sum += d * d;
        }
    float root = sum;
    MathSqrt(&root);
    float recip = (float)((s + 1) * (s + 1));
    MathFastRecip(&recip);
    float error = 4.0f * root * recip;
    // Past 255, and for heights no box could hold (not finite), the box simply splits.
    if (!(error < 255.0f)) return 255;
    return (uint8_t)MathRoundToUnsigned(error);
}

void TrnChunkComputeErrors(TrnTerrain* terrain, const uint32_t coord[2]) {
    TrnChunk* chunk = TrnChunkMgrGet(&terrain->chunkMgr, coord);
    ASSERT_TEXT(chunk, "chunk");
    for (uint32_t box = 0; box < TRN_BOXES; ++box) {
        const uint32_t s = TrnBoxTable.size[box];
        const uint32_t origin[2] = {TRN_CHUNK_CELLS * coord[0] + TrnBoxTable.pos[box][0],
                                    TRN_CHUNK_CELLS * coord[1] + TrnBoxTable.pos[box][1]};
        chunk->m_errorField[box] = TrnNodeError(terrain, origin, s, TRN_XY_DIST * (float)s);
    }
}
