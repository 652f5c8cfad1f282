// The light layer: how strongly the sun lights each vertex, from the four triangles around
// it in the height grid.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// Heights at a vertex and its four neighbours: up is one row back (y - 1), down one row on (y +
// 1). Callers put the centre height where a neighbour is missing.
struct TrnStencil {
    float up, left, centre, right, down;
};

MathVec3 TrnUnitSum(MathVec3 a, const MathVec3& b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    return a;
}

// Sums the unit normals of four triangles that meet at the vertex, rescales the sum, takes its dot
// with the light and brightens that as 1 - (1 - dot)^4. A dot of 0.5 gives 1 - 0.0625 = 0.9375,
// stored as 239; 0 or less gives 0.
uint8_t TrnIntensityVertex(const TrnStencil& s, const MathVec3& light) {
    const float d = TRN_XY_DIST;
    const MathVec3 up = {0.0f, -d, s.up}, left = {-d, 0.0f, s.left}, centre = {0.0f, 0.0f, s.centre};
    const MathVec3 right = {d, 0.0f, s.right}, down = {0.0f, d, s.down};
    MathVec3 nA, nB, nC, nD;
    // With this corner order each normal has a positive z whatever the heights, so the four face
    // the same way and their sum cannot cancel out.
    TrnTriangleNormal(&nA, up, centre, left);
    TrnTriangleNormal(&nB, up, right, centre);
    TrnTriangleNormal(&nC, left, centre, down);
    TrnTriangleNormal(&nD, centre, right, down);
    MathVec3 n = TrnUnitSum(TrnUnitSum(TrnUnitSum(nA, nB), nC), nD);
    float scale = n.x * n.x + n.y * n.y + n.z * n.z;
    MathFastRecipSqrt(&scale);
    // The y term is left out because light.y has to be 0.
    float dot = (n.x * scale) * light.x + (n.z * scale) * light.z;
    dot = dot < 0.0f ? 0.0f : (dot > 1.0f ? 1.0f : dot);
    float dark = 1.0f - dot;
    dark = dark * dark;
    return (uint8_t)MathRoundToUnsigned(255.0f * (1.0f - dark * dark));
}

}  // namespace

// Cross product of c - b and a - b, scaled to unit length. Swapping two corners flips its sign,
// and the corners must not lie on one line, since a zero product has no direction.
MathVec3* TrnTriangleNormal(MathVec3* out, const MathVec3& a, const MathVec3& b, const MathVec3& c) {
    const MathVec3 u = {c.x - b.x, c.y - b.y, c.z - b.z}, v = {a.x - b.x, a.y - b.y, a.z - b.z};
    MathVec3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    float scale = n.x * n.x + n.y * n.y + n.z * n.z;
    MathFastRecipSqrt(&scale);
    *out = {n.x * scale, n.y * scale, n.z * scale};
    return out;
}

void TrnIntensityMap(const uint32_t dims[2], const MathVec3& lightDir, const float* heights, uint8_t* out) {
    ASSERT_TEXT(lightDir.y == 0, "lightDir.y == 0");
    const uint32_t w = dims[0], h = dims[1];
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float* row = heights + (size_t)y * w;
            TrnStencil s;
            s.centre = row[x];
            s.left = x > 0 ? row[x - 1] : s.centre;
            s.right = x + 1 < w ? row[x + 1] : s.centre;
            // The index is signed because x - w is negative here; in uint32_t it would wrap to a
            // huge positive offset.
            s.up = y > 0 ? row[(int64_t)x - (int64_t)w] : s.centre;
            s.down = y + 1 < h ? row[x + w] : s.centre;
            out[(size_t)y * w + x] = TrnIntensityVertex(s, lightDir);
        }
}

void TrnIntensityBuild(const uint32_t dims[2], const MathVec3& lightDir, const float* heights, Array<uint8_t>* out) {
    ASSERT_TEXT(lightDir.y == 0, "lightDir.y == 0");
    const uint32_t w = dims[0], h = dims[1];
    ASSERT(w % TRN_CHUNK_CELLS == 0 && h % TRN_CHUNK_CELLS == 0);
    const size_t count = (size_t)w * h;
    float* rows = (float*)MEM_ALLOC((count ? count : 1) * sizeof(float));
    uint8_t* light = (uint8_t*)MEM_ALLOC(count ? count : 1);
    const uint32_t tilesX = w / TRN_CHUNK_CELLS;
    // Index in the tiled layout: blocks of 32 x 32 values, 1024 each. With w = 64, (33, 1) is 1 *
    // 1024 + 1 * 32 + 1 = 1057.
    auto tileIndex = [tilesX](uint32_t x, uint32_t y) {
        return ((size_t)(y / 32) * tilesX + x / 32) * 1024 + (y % 32) * 32 + x % 32;
    };
    // Neighbours across a tile's edge lie far apart in that layout, so the heights are unrolled
    // into plain rows for TrnIntensityMap and the result is put back in tile order.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) rows[(size_t)y * w + x] = heights[tileIndex(x, y)];
    TrnIntensityMap(dims, lightDir, rows, light);
    uint8_t* dest = out->AddRaw((uint32_t)count);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) dest[tileIndex(x, y)] = light[(size_t)y * w + x];
    MemFree(light);
    MemFree(rows);
}

void TrnIntensityUpdateRect(TrnTerrain* terrain, const TrnSampleRect& rect) {
    ASSERT(rect.x1 <= terrain->dims[0] + 1 && rect.y1 <= terrain->dims[1] + 1);
    ASSERT(rect.x0 <= rect.x1 && rect.y0 <= rect.y1);
    // Made with y = 0, as TrnIntensityVertex needs.
    const MathVec3 light = {terrain->tex.elevationCos, 0.0f, terrain->tex.elevationSin};
    TrnSampleMap<float>& heights = terrain->mapMgr.heights;
    TrnSampleIter<uint8_t> out;
    out.Start(&terrain->mapMgr.intensity, rect);
    for (; !out.Done(); out.Next()) {
        const uint32_t x = out.x, y = out.y;
        TrnStencil s;
        s.centre = heights.At(x, y);
        s.left = x > 0 ? heights.At(x - 1, y) : s.centre;
        s.up = y > 0 ? heights.At(x, y - 1) : s.centre;
        s.right = x + 1 < rect.x1 ? heights.At(x + 1, y) : s.centre;
        s.down = y + 1 < rect.y1 ? heights.At(x, y + 1) : s.centre;
        out.Get() = TrnIntensityVertex(s, light);
    }
}
