/*
 * Turns the live bolts into ribbon triangles for one draw. A bolt of n segments becomes a start
 * tip, an edge pair at each of n inner points and an end tip, 2n + 2 vertices in all. Indexed()
 * decides whether they go straight to the output with indices or through a scratch buffer as whole
 * triangles. The caller's counts must come from the same bolt list, or the asserts fail.
 */
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrCloudVertex.h"
#include "Engine/Gr/GrLightningInternal.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTransform.h"

namespace {

inline MathVec3 Sub(const MathVec3& a, const MathVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline CloudVertex MakeVertex(const MathVec3& p, uint32_t color, float u, float v) {
    return {p.x, p.y, p.z, color, u, v};
}

}  // namespace

void CIGrLightning::Output(uint32_t vertexCount, void* vertices, uint32_t vertexFvf, uint32_t indexCount,
                           uint16_t* indices, const GrMatrix* transforms, const GrFrustum* frustum,
                           uint32_t* outTransformed, uint32_t drawFlags) {
    typedef CloudVertex Vertex;
    ASSERT(vertexFvf == Vertex::Fvf);
    const bool indexed = Indexed();
    ASSERT(vertexCount == GetVertexCount());
    ASSERT(indexCount == GetIndexCount());
    *outTransformed = 0;  // in the object's space: the back end applies its transform

    // The camera in the object's space: the ribbons turn their faces to it.
    MathVec3 eyeWorld;
    // The view's inverse takes the camera's origin to world space; the inverse of the object's
    // transform then brings it here.
    GrMatrixInvTransformPoint(GrFrustumGetView(frustum), &eyeWorld, 0.0f, 0.0f, 0.0f);
    MathVec3 eye;
    GrMatrixInvTransformPoint(&transforms[0], &eye, eyeWorld.x, eyeWorld.y, eyeWorld.z);

    Vertex* out = (Vertex*)vertices;
    uint16_t* pi = indices;
    uint32_t n = m_params.numSegments;
    // Without indices a bolt is built in the scratch ribbon and written out triangle by triangle.
    static thread_local std::vector<Vertex> s_ribbon;
    if (!indexed) s_ribbon.resize(2 * (size_t)n + 2);
    // n inner points cut the bolt into n + 1 equal steps: 3 segments put them at 0.25, 0.5 and
    // 0.75.
    float segmentFraction = 1.0f / (float)(n + 1);
    uint32_t first = 0;  // the bolt's first vertex in the draw
    for (uint32_t k = 0; k < m_bolts.Count(); ++k) {
        const GrLightningBolt& bolt = m_bolts[k];
        const MathVec3& s = bolt.start;
        MathVec3 d = Sub(bolt.end, s);
        float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        float recipLen = 1.0f / len;
        MathVec3 dir = {d.x * recipLen, d.y * recipLen, d.z * recipLen};
        // Across both the bolt and the line of sight.
        MathVec3 w = Cross(Sub(eye, s), dir);
        float recipW = w.x * w.x + w.y * w.y + w.z * w.z;
        MathFastRecipSqrt(&recipW);
        w = {w.x * recipW, w.y * recipW, w.z * recipW};
        MathVec3 n1 = {dir.y, -dir.x, 0.0f};  // dir × (0, 0, 1)
        MathVec3 n2 = Cross(dir, n1);

        float u = m_strikePhase;
        // The remainder drops whole texture repeats, so u stays small as the bolt ages. Rate 2 at
        // age 0.7 gives fmod(-0.7, 0.5) = -0.2, a shift of -0.4. A rate of 0 must skip the
        // division.
        if (m_params.scrollRate != 0.0f)
            u += (float)std::fmod((double)-bolt.age, (double)(1.0f / m_params.scrollRate)) * m_params.scrollRate;
        if (m_params.flags & GR_LIGHTNING_PHASE_OFFSET) u += bolt.phase;

        uint32_t color = m_colorRamp[MathRoundToUnsigned(bolt.age * m_colorRampRate)];
        if (drawFlags & GR_EFFECT_DRAW_HALVE) color = GrEffectHalveColor(color);

        Vertex* pv = indexed ? out : s_ribbon.data();
        *pv++ = MakeVertex(s, color, u, 0.5f);
        // Length 12, 3 segments and a texture length of 6 give steps of 0.5, two repeats over the
        // four steps.
        float step = len / (float)(n + 1) / m_params.textureLength;
        float t = 0.0f;
        float hw = m_params.halfWidth;
        for (uint32_t i = 1; i <= n; ++i) {
            t += segmentFraction;  // repeated addition, as the texture coordinate is
            u += step;
            float x = bolt.points[2 * i];
            float y = bolt.points[2 * i + 1];
            // The stored offsets are fractions of the length, hence the factor len; y runs along
            // n1 and x along n2.
            MathVec3 c = {s.x + dir.x * (t * len) + len * (y * n1.x + x * n2.x),
                          s.y + dir.y * (t * len) + len * (y * n1.y + x * n2.y),
                          s.z + dir.z * (t * len) + len * (y * n1.z + x * n2.z)};
            *pv++ = MakeVertex({c.x + hw * w.x, c.y + hw * w.y, c.z + hw * w.z}, color, u, 0.0f);
            *pv++ = MakeVertex({c.x - hw * w.x, c.y - hw * w.y, c.z - hw * w.z}, color, u, 1.0f);
        }
        u += step;
        *pv++ = MakeVertex(bolt.end, color, u, 0.5f);

        // A fan at each tip, a strip between: indices into the draw, or the triangles' vertices.
        auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
            // Indexed() caps the draw at 65536 vertices, so the largest index, 65535, survives the
            // cast.
            if (indexed) {
                *pi++ = (uint16_t)(first + a), *pi++ = (uint16_t)(first + b), *pi++ = (uint16_t)(first + c);
            } else {
                *out++ = s_ribbon[a], *out++ = s_ribbon[b], *out++ = s_ribbon[c];
            }
        };
        triangle(0, 2, 1);
        // Joins neighbouring edge pairs, n - 1 quads. For n = 3 the pairs (1,2), (3,4) and (5,6)
        // make four triangles, six with the tips; n = 1 has no quads.
        for (uint32_t j = 0; j + 1 < n; ++j) {
            uint32_t c = 1 + 2 * j;
            triangle(c, c + 1, c + 2);
            triangle(c + 1, c + 3, c + 2);
        }
        triangle(2 * n - 1, 2 * n, 2 * n + 1);
        // Without indices, triangle has already advanced out.
        if (indexed) {
            out = pv;
            first += 2 * n + 2;
        }
    }
    ASSERT(out == (Vertex*)vertices + vertexCount);
    ASSERT(!indexed || pi == indices + indexCount);
}
