/*
 * Turns a cloud's particles into vertices, with indices for quad clouds small enough for 16 bits.
 * The setters do the slow work ahead: they sample the colour and scale ramps at one shared rate
 * and lay out a texture rectangle per flip-book cell, so that Output can look them up by a
 * particle's age. Ramp length comes from the cloud's lifetime, which therefore has to be set
 * first. The count methods and Output read the same flags and particle count, so the cloud must
 * stay unchanged between sizing the buffers and filling them.
 */
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrCloud.h"
#include "Engine/Gr/GrCloudVertex.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr uint32_t RAMP_MAX_SAMPLES = 256;

// A flat quad's corner directions: T[k] = (0.5 cos(k × 22.5°), −0.5 sin(k × 22.5°)); a
// particle's variant v takes T[v], T[v + 4], T[v + 8], T[v + 12].
struct FlatTable {
    // Entries four apart are a quarter turn apart, so the four a particle takes form a square:
    // variant 0 gets (0.5, 0), (0, -0.5), (-0.5, 0) and (0, 0.5). Its diagonal is 1, which makes a
    // flat quad's side about 0.71 of a camera-facing one of the same size.
    float t[16][2];
    FlatTable() {
        for (int k = 0; k < 16; ++k) {
            double a = k * 22.5 * 3.14159265358979323846 / 180;
            t[k][0] = (float)(0.5 * std::cos(a));
            t[k][1] = (float)(-0.5 * std::sin(a));
        }
    }
};
const FlatTable s_flat;

MathVec3 operator+(MathVec3 a, MathVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MathVec3 operator*(MathVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Has a side effect: the sampling rate lands in m_rampRate, which RampIndex uses for both ramps.
uint32_t RampCount(CIGrCloud* c) {
    return GrRangeRampCount(c->m_particleLifetime.m_min + c->m_particleLifetime.m_extent, RAMP_MAX_SAMPLES,
                            &c->m_rampRate);
}

// The clamp holds a particle at the end of its life on the last entry, and gives 0 for a one-entry
// ramp at any age. The colour ramp must not be empty, since the unsigned Count() - 1 would wrap.
uint32_t RampIndex(const CIGrCloud* c, const GrCloudParticle& p) {
    uint32_t i = GrRangeRampIndex(p.age, c->m_rampRate);
    return std::min(i, c->m_colorRamp.Count() - 1);
}

// 16384 quads have 65536 corners, so the last index is 65535, the largest a uint16_t holds.
bool Indexed(const CIGrCloud* c) { return c->m_particleArray.Count() <= GR_CLOUD_MAX_INDEXED_QUADS; }

// Back to front along the view direction, taken into the cloud's own space.
void SortBackToFront(CIGrCloud* c, const GrMatrix& m, const GrMatrix& view) {
    // Depth is row 2 of the view applied to the transformed position. Folding both matrices into q
    // leaves one dot product per particle; the translations are left out because they add the same
    // amount to each key.
    MathVec3 q = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        q.x += m.m[i][0] * view.m[2][i];
        q.y += m.m[i][1] * view.m[2][i];
        q.z += m.m[i][2] * view.m[2][i];
    }
    auto key = [q](const GrCloudParticle& p) { return q.x * p.position.x + q.y * p.position.y + q.z * p.position.z; };
    // Sorted in place so next frame's nearly unchanged order costs little and needs no memory.
    std::sort(c->m_particleArray.Ptr(), c->m_particleArray.Term(),
              [&key](const GrCloudParticle& a, const GrCloudParticle& b) { return key(a) > key(b); });
}

}  // namespace

void GrCloudSetColorRamp(HGrCloud cloud, uint32_t keyCount, const float* times, const uint32_t* colors) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    ASSERT_TEXT(keyCount, "rampKeyCount");
    ASSERT_TEXT(times, "rampTime");
    ASSERT_TEXT(colors, "rampColor");
    if (keyCount < 2 && !c->m_scaleRamp.Count()) {
        c->m_colorRamp.SetCountExact(1);
        c->m_colorRamp[0] = colors[0];
        c->m_rampRate = 0;
        return;
    }
    uint32_t n = RampCount(c);
    c->m_colorRamp.SetCountExact(n);
    if (keyCount < 2)  // beside a scale ramp: as long as it, one colour throughout
        for (uint32_t i = 0; i < n; ++i) c->m_colorRamp[i] = colors[0];
    else GrRangeRampResampleColor(c->m_colorRamp.Ptr(), n, c->m_rampRate, keyCount, times, colors);
}

void GrCloudSetScaleRamp(HGrCloud cloud, uint32_t keyCount, const float* times, const float* scales) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    ASSERT_TEXT(keyCount, "rampKeyCount");
    ASSERT_TEXT(times, "rampTime");
    ASSERT_TEXT(scales, "rampScale");
    if (keyCount < 2) {
        c->m_scaleRamp.Free();
        c->m_size = scales[0];
        return;
    }
    uint32_t n = RampCount(c);
    c->m_scaleRamp.SetCountExact(n);
    if (c->m_colorRamp.Count() != n) {  // both ramps are read with one index
        // Only the first colour survives the resize, so a colour ramp meant to stay must already
        // have n entries or be set afterwards.
        uint32_t first = c->m_colorRamp[0];
        c->m_colorRamp.SetCountExact(n);
        for (uint32_t i = 0; i < n; ++i) c->m_colorRamp[i] = first;
    }
    GrRangeRampResampleFloat(c->m_scaleRamp.Ptr(), n, c->m_rampRate, keyCount, times, scales);
    c->m_size = 0;
    for (uint32_t i = 0; i < keyCount; ++i) c->m_size = std::max(c->m_size, scales[i]);
}

void GrCloudSetFlipbook(HGrCloud cloud, uint32_t cellsAcross, uint32_t cellsDown, uint32_t firstCell,
                        uint32_t cellCount, float framesPerSecond) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    ASSERT_TEXT(cellsAcross && cellsDown && cellCount, "cellsAcross && cellsDown && cellCount");
    c->m_flags |= GR_CLOUD_QUAD_GEOMETRY;
    if (!c->m_flipbook) c->m_flipbook = new GrCloudFlipbook;
    GrCloudFlipbook* f = c->m_flipbook;
    f->cellsAcross = cellsAcross;
    f->cellsDown = cellsDown;
    f->firstCell = firstCell;
    f->cellCount = cellCount;
    f->framesPerSecond = framesPerSecond;
    f->cells.SetCountExact(8 * cellCount);
    float across = 1.0f / (float)cellsAcross, down = 1.0f / (float)cellsDown;
    // With 4 cells across, 2 down and firstCell 3, entry 2 is cell 5: column 1, row 1, so left
    // 0.25, top 0.5, right 0.5, bottom 1.
    for (uint32_t j = 0; j < cellCount; ++j) {
        uint32_t cell = firstCell + j;
        float left = (float)(cell % cellsAcross) * across, top = (float)(cell / cellsAcross) * down;
        float right = left + across, bottom = top + down;
        const float corners[8] = {left, top, right, top, right, bottom, left, bottom};
        for (int k = 0; k < 8; ++k) f->cells[8 * j + k] = corners[k];
    }
}

uint32_t CIGrCloud::GetVertexFvf() { return CloudVertex::Fvf; }

uint32_t CIGrCloud::GetIndexCount() {
    if (!(m_flags & GR_CLOUD_QUAD_GEOMETRY) || !Indexed(this)) return 0;
    return 6 * m_particleArray.Count();
}

// Ten particles need 30 vertices as triangles, or 40 vertices and 60 indices as quads; 16385 quads
// need 98310 vertices and no indices.
uint32_t CIGrCloud::GetVertexCount() {
    if (!(m_flags & GR_CLOUD_QUAD_GEOMETRY)) return 3 * m_particleArray.Count();
    return (Indexed(this) ? 4 : 6) * m_particleArray.Count();
}

void CIGrCloud::Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount,
                       uint16_t* indexDest, const GrMatrix* transforms, const GrFrustum* frustum,
                       uint32_t* outTransformed, uint32_t drawFlags) {
    ASSERT_TEXT(destFvf == CloudVertex::Fvf, "vertexFvf == CloudVertex::Fvf");
    ASSERT_TEXT(vertexCount == GetVertexCount(), "vertexCount == GetVertexCount()");
    ASSERT_TEXT(indexCount == GetIndexCount(), "indexCount == GetIndexCount()");
    *outTransformed = 1;
    const GrMatrix& m = transforms[0];
    const GrMatrix& view = *GrFrustumGetView(frustum);
    const uint32_t count = m_particleArray.Count();
    // Sorting reorders the particle array itself, so an index into it may mean another particle
    // afterwards.
    if ((drawFlags & GR_EFFECT_DRAW_SORT_MASK) && count >= 2) SortBackToFront(this, m, view);
    // Row 0's length serves as the scale of the whole transform, so the transform is taken to
    // scale uniformly.
    float s = m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2];
    MathSqrt(&s);
    const bool halve = drawFlags & GR_EFFECT_DRAW_HALVE;
    const bool scaled = m_scaleRamp.Count() != 0;
    CloudVertex* pv = static_cast<CloudVertex*>(vertexDest);

    if (!(m_flags & GR_CLOUD_QUAD_GEOMETRY)) {
        float sigma = scaled ? s : m_size * s;
        // These corners pair with the texture coordinates below as u = 0.5 + x / sigma and v = 0.5
        // - y / sigma: the top corner, at y = 1.5 sigma, gets v = -1.
        const float shape[3][2] = {{0, 1.5f * sigma}, {sigma, -0.5f * sigma}, {-sigma, -0.5f * sigma}};
        MathVec3 corner[3];
        for (int k = 0; k < 3; ++k) GrMatrixInvTransformVector(&view, &corner[k], shape[k][0], shape[k][1], 0);
        // The triangle's [0, 1] texture square covers the particle's square of side sigma.
        const float uv[3][2] = {{0.5f, -1}, {1.5f, 1}, {-0.5f, 1}};
        for (uint32_t j = 0; j < count; ++j) {
            const GrCloudParticle& p = m_particleArray[j];
            uint32_t i = RampIndex(this, p);
            uint32_t color = halve ? GrEffectHalveColor(m_colorRamp[i]) : m_colorRamp[i];
            float size = scaled ? m_scaleRamp[i] : 1;
            MathVec3 at;
            GrMatrixTransformPoint(&m, &at, &p.position);
            for (int k = 0; k < 3; ++k) {
                MathVec3 q = at + corner[k] * size;
                *pv++ = {q.x, q.y, q.z, color, uv[k][0], uv[k][1]};
            }
        }
        return;
    }

    MathVec3 facing[4];
    const float half = s / 2;
    const float square[4][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};
    for (int k = 0; k < 4; ++k) GrMatrixInvTransformVector(&view, &facing[k], square[k][0], square[k][1], 0);
    const float plain[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const bool indexed = Indexed(this);
    // Unindexed quads are two triangles, corners (0, 1, 3) and (3, 1, 2), as the indices say.
    const int unindexedCorner[6] = {0, 1, 3, 3, 1, 2};
    for (uint32_t j = 0; j < count; ++j) {
        const GrCloudParticle& p = m_particleArray[j];
        uint32_t i = RampIndex(this, p);
        uint32_t color = halve ? GrEffectHalveColor(m_colorRamp[i]) : m_colorRamp[i];
        float size = scaled ? m_scaleRamp[i] : m_size;
        MathVec3 corner[4];
        // The position follows the transform but the corners take just its scale, so the quad
        // stays parallel to the XY plane. Variants four apart give the same square with its
        // texture a quarter turn round.
        if (m_flags & GR_CLOUD_FLAT_QUADS)
            for (uint32_t k = 0; k < 4; ++k) {
                const float* t = s_flat.t[(p.variant + 4 * k) % 16];
                corner[k] = {s * t[0], s * t[1], 0};
            }
        else std::copy(facing, facing + 4, corner);
        const float* uv = plain;
        // At 10 cells per second, age 0.52, firstCell 2 and cellCount 4, 5.2 + 2 rounds to 7 and 7
        // % 4 picks table entry 3, which is grid cell 5.
        if (m_flipbook) {
            const GrCloudFlipbook& f = *m_flipbook;
            // The first cell counts again here, so an animation starts at table entry
            // firstCell mod cellCount: animations are authored that way.
            uint32_t frame = MathRoundToUnsigned(f.framesPerSecond * p.age + (float)f.firstCell) % f.cellCount;
            uv = &f.cells.Ptr()[8 * frame];
        }
        MathVec3 at;
        GrMatrixTransformPoint(&m, &at, &p.position);
        MathVec3 q[4];
        for (int k = 0; k < 4; ++k) q[k] = at + corner[k] * size;
        if (indexed) {
            for (int k = 0; k < 4; ++k) *pv++ = {q[k].x, q[k].y, q[k].z, color, uv[2 * k], uv[2 * k + 1]};
            // At most 4 × 16383 = 65532, so b + 3 still fits 16 bits.
            uint16_t b = (uint16_t)(4 * j);
            const uint16_t quad[6] = {
                b, (uint16_t)(b + 1), (uint16_t)(b + 3), (uint16_t)(b + 3), (uint16_t)(b + 1), (uint16_t)(b + 2)};
            std::copy(quad, quad + 6, indexDest + 6 * j);
        } else {
            // Without indices, corners 1 and 3, which both triangles share, are written twice.
            for (int k : unindexedCorner) *pv++ = {q[k].x, q[k].y, q[k].z, color, uv[2 * k], uv[2 * k + 1]};
        }
    }
}
