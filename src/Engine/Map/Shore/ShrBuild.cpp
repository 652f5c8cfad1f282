/*
 * Turns the surf chains found for one cell into drawable models. For each chain, ShrBuildCell has
 * ShrBuildStrip make a geoset and MakeMaterial a material, then joins them into one model and
 * clones it as a second layer. ShrBuildStripData lays a quad on each segment that starts in the
 * cell, with corners pushed out along ShrChainNormal, and Unfold then corrects folded quads.
 * Geosets, materials and wave periods are appended together, so one strip index serves them all
 * and also picks the strip's texture transform. The renderer's materialMode carries the outcome of
 * the device test from one strip to the next.
 */
#include "Engine/Map/Shore/ShrBuild.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Shore/Shr.h"

namespace {

// World units per texel row across the band and per texel column along it.
constexpr float SHR_BAND_SCALE = 96.0f / 112.0f;
constexpr uint32_t SHR_MATERIAL_SORT = 6;
constexpr uint32_t SHR_MATERIAL_FLAGS = 0x40;
constexpr uint32_t SHR_MODE_TRY_STAGES = 1;
constexpr uint32_t SHR_MODE_STAGES = 2;
constexpr size_t SHR_MAX_STRIP_VERTICES = 0x10000;

// Half-open on both axes, so a point on the edge shared by two cells falls in the higher one alone
// and its segment is not built twice.
bool InCell(const MathRect& cell, const MathVec2& p) { return cell.x0 <= p.x && p.x < cell.x1 && cell.y0 <= p.y && p.y < cell.y1; }

// Pushes the outer vertex first, then the inner one; the index pattern and Unfold rely on that
// order. SHR_WHITE has alpha 0, so the band fades out towards its outer edge.
void AppendPair(std::vector<ShrVertex>* out, const MathVec2& p, const MathVec2& n, float width, float zInner,
                float zOuter, uint32_t innerColour, float u) {
    out->push_back({p.x + width * n.x, p.y + width * n.y, zOuter, SHR_WHITE, u, 1.0f});
    out->push_back({p.x, p.y, zInner, innerColour, u, 0.0f});
}

// Where the outer edge folds over itself at a tight bend a quad's second triangle faces
// down; swapping its outer corners turns it back up.
void Unfold(std::vector<ShrVertex>* v, const std::vector<uint32_t>& quads) {
    // Quads that follow each other share a vertex pair, so a swap at b + 2 also changes the first
    // corner of the next quad; they are tested in build order for that reason. z grows down, so a
    // triangle facing up has a negative m.z.
    for (uint32_t b : quads) {
        const ShrVertex& a = (*v)[b];
        const ShrVertex& p = (*v)[b + 2];
        const ShrVertex& c = (*v)[b + 3];
        MathVec3 e1{c.x - p.x, c.y - p.y, c.z - p.z};
        MathVec3 e2{a.x - p.x, a.y - p.y, a.z - p.z};
        MathVec3 m{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        float scale = m.x * m.x + m.y * m.y + m.z * m.z;
        MathFastRecipSqrt(&scale);
        if (m.z * scale >= 0.0f) std::swap((*v)[b], (*v)[b + 2]);
    }
}

// strip becomes the material's texture transform index and must equal the strip's place in the
// model, because ShrWaveApply sets the matrix by that same number. The first strip settles
// materialMode: 1 turns into 2 when two stages are accepted and into 0 when they are not, and
// later strips skip the test.
HGrMaterial MakeMaterial(ShrRenderer* renderer, const ShrChain& chain, uint32_t strip) {
    HGrTexture texture = GrTextureCreateFromFile(chain.texture.c_str(), 0);
    HGrMaterial material = nullptr;
    if (renderer->materialMode) {
        const uint32_t passOp[] = {7}, stageCount[] = {2}, stageOp[] = {0x0C03, 0x0C}, colourOp[] = {0x0D, 0x0D},
                       alphaOp[] = {0x0D, 0x0D}, flags[] = {0x2900, 0};
        const HGrTexture textures[] = {texture, nullptr};
        const int32_t arrays[] = {0, 0}, transforms[] = {(int32_t)strip, -1};
        material = GrMaterialCreateMultipass(1, passOp, stageCount, 2, stageOp, textures, colourOp, alphaOp, flags,
                                             arrays, transforms, SHR_MATERIAL_FLAGS, SHR_MATERIAL_SORT);
        if (renderer->materialMode & SHR_MODE_TRY_STAGES) {
            // Asked once per renderer: a device that cannot draw two stages never will.
            renderer->materialMode &= ~SHR_MODE_TRY_STAGES;
            // Without a device there is nothing to ask, so the two-stage material is kept
            // untested.
            if (!GrDeviceIsCreated() || GrDeviceValidateMaterial(nullptr, material)) {
                renderer->materialMode |= SHR_MODE_STAGES;
            } else {
                HandleClose(HandleOf(material));
                material = nullptr;
                renderer->materialMode &= ~SHR_MODE_STAGES;
            }
        }
    }
    if (!material) {
        const uint32_t op[] = {7}, flags[] = {0x2962};
        const int32_t transforms[] = {(int32_t)strip};
        material = GrMaterialCreate(1, &texture, op, flags, nullptr, transforms, SHR_MATERIAL_FLAGS, SHR_MATERIAL_SORT);
    }
    HandleClose(HandleOf(texture));
    return material;
}

}  // namespace

// Adds up the left perpendiculars of k segments on either side of the point, so longer segments
// weigh more. Open chains drop the segments beyond their ends. Loops under 8 points use k = 1:
// with 4 points, index 0 sums the segments 3-0 and 0-1. A loop may be asked for index count, which
// wraps to 0.
MathVec2 ShrChainNormal(uint32_t count, const MathVec2* points, uint32_t loop, uint32_t index) {
    ASSERT_TEXT(loop || index < count, "loop || index < pointCount");
    const int32_t n = (int32_t)count;
    const int32_t i = loop ? (int32_t)(index % count) : (int32_t)index;
    const int32_t k = loop && count < 8 ? 1 : 2;
    MathVec2 sum{0.0f, 0.0f};
    for (int32_t j = i - k; j <= i + k - 1; ++j) {
        int32_t a = j, b = j + 1;
        if (loop) {
            // The remainder of a negative number is negative in C++, hence the added n: with n =
            // 5, -1 becomes 4.
            a = ((a % n) + n) % n;
            b = ((b % n) + n) % n;
        } else if (a < 0 || b >= n) {
            continue;
        }
        sum.x -= points[b].y - points[a].y;
        sum.y += points[b].x - points[a].x;
    }
    MathVec2 out{};
    MathNormalize2Copy(&out, &sum);
    return out;
}

void ShrBuildStripData(const MathRect& cell, uint32_t count, const MathVec2* points, float altitude, uint32_t loop,
                       Coord2u textureDims, float opacity, std::vector<ShrVertex>* vertices,
                       std::vector<uint16_t>* indices) {
    ASSERT_TEXT(points, "points");
    ASSERT_TEXT(count >= 2, "pointCount >= 2");
    vertices->clear();
    indices->clear();
    const float width = (float)textureDims.y * SHR_BAND_SCALE;
    const float z0 = altitude - 1.0f;
    // Comes to half of z0: altitude -9 gives z0 = -10 at the waterline and -5 at the outer edge,
    // which is lower because z grows down.
    const float zo = z0 + ((z0 * 0.5f - z0) / width) * width;
    // The shift binds before the or, so opacity 0.5 gives 127 and the colour 0x7FFFFFFF. Opacity
    // must stay within 0..1, or the alpha no longer fits its byte.
    const uint32_t edge = SHR_WHITE | MathFloorToUnsigned(opacity * 255.0f) << 24;
    // The last segment's start: a loop has one more segment, from its last point back to the
    // first.
    const uint32_t last = loop ? count - 1 : count - 2;
    std::vector<uint32_t> quads;
    float u = 0.0f;
    for (uint32_t i = 0; i <= last; ++i) {
        const MathVec2& p = points[i];
        if (!InCell(cell, p)) continue;
        // 16-bit indices: a chunk's chain may not run a strip past them.
        if (vertices->size() + 4 > SHR_MAX_STRIP_VERTICES) break;
        ASSERT_TEXT(i + 1 < count || loop, "(i + 1 < pointCount) || loop");
        const uint32_t next = (i + 1) % count;
        const MathVec2& q = points[next];
        const MathVec2 normal = ShrChainNormal(count, points, loop, i);
        const uint32_t b = (uint32_t)vertices->size();
        AppendPair(vertices, p, normal, width, z0, zo, i == 0 && !loop ? SHR_WHITE : edge, u);
        float length = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        MathSqrt(&length);
        // u grows with the length laid in this cell and starts from 0 in each cell: 96 units on a
        // texture 128 wide add 112 / 128 = 0.875.
        u += length / 96.0f * 112.0f / (float)textureDims.x;
        // Corners 2 and 3 are not stored yet: they are the pair at q, which comes either from the
        // next segment or from the end pair below.
        for (uint32_t offset : {0u, 3u, 1u, 0u, 2u, 3u}) indices->push_back((uint16_t)(b + offset));
        quads.push_back(b);
        // Closes a run where no following segment will supply the pair at q. A loop gets its own
        // closing pair instead of reusing the first one, so u keeps rising to the end. On an open
        // chain the final inner vertex has alpha 0, like the very first, which fades both tips.
        if (i == last || !InCell(cell, q)) {
            const MathVec2 endNormal = next == i ? normal : ShrChainNormal(count, points, loop, i + 1);
            AppendPair(vertices, q, endNormal, width, z0, zo, i == last && !loop ? SHR_WHITE : edge, u);
        }
    }
    Unfold(vertices, quads);
}

HGrGeoset ShrBuildStrip(const MathRect& cell, uint32_t count, const MathVec2* points, float altitude, uint32_t loop,
                        Coord2u textureDims, float opacity) {
    std::vector<ShrVertex> vertices;
    std::vector<uint16_t> indices;
    ShrBuildStripData(cell, count, points, altitude, loop, textureDims, opacity, &vertices, &indices);
    if (vertices.empty()) return nullptr;
    // The geoset adopts both blocks (flags 3).
    auto* ownVertices = static_cast<ShrVertex*>(MEM_ALLOC(vertices.size() * sizeof(ShrVertex)));
    auto* ownIndices = static_cast<uint16_t*>(MEM_ALLOC(indices.size() * sizeof(uint16_t)));
    memcpy(ownVertices, vertices.data(), vertices.size() * sizeof(ShrVertex));
    memcpy(ownIndices, indices.data(), indices.size() * sizeof(uint16_t));
    return GrGeosetCreate((uint32_t)vertices.size(), SHR_STRIP_FVF, ownVertices, (uint32_t)indices.size(), ownIndices,
                          GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
}

void ShrBuildCell(ShrCell* cell, ShrRenderer* renderer, const MathRect& rect, const std::vector<ShrChain*>& chains) {
    // The old models go first, which lets a filled cell be rebuilt in place and leaves it empty
    // when no chain yields a strip.
    ShrCellRelease(cell);
    std::vector<HGrGeoset> geosets;
    std::vector<HGrMaterial> materials;
    for (ShrChain* chain : chains) {
        HGrGeoset geoset = ShrBuildStrip(rect, (uint32_t)chain->points.size(), chain->points.data(), chain->altitude,
                                         chain->loop, ShrChainGetTextureDims(chain), chain->opacity);
        if (!geoset) continue;
        materials.push_back(MakeMaterial(renderer, *chain, (uint32_t)geosets.size()));
        geosets.push_back(geoset);
        // A period that is no finite number (from the chunk) holds the phase as a rate of 0 does.
        const float period = chain->waveRate != 0.0f ? 1.0f / chain->waveRate : 0.0f;
        // Despite its name the list holds periods in seconds: a waveRate of 0.25 is stored as 4.
        cell->waveRates.push_back(std::isfinite(period) ? period : 0.0f);
    }
    cell->stripCount = (uint32_t)geosets.size();
    if (geosets.empty()) return;
    cell->model = GrModelCreate(cell->stripCount, geosets.data(), materials.data(), nullptr, nullptr);
    // The second layer needs a model of its own, since ShrWaveApply gives the two layers different
    // colours and texture shifts.
    cell->second = GrModelClone(cell->model);
    for (uint32_t i = 0; i < cell->stripCount; ++i) {
        HandleClose(HandleOf(geosets[i]));
        HandleClose(HandleOf(materials[i]));
    }
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(cell->model, 0);
    GrModelSetTransform(cell->second, 0);
}
