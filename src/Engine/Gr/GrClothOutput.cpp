/*
 * Writes the active level of a cloth into the draw's vertex and index buffers. It blends the two
 * latest steps, moves the result from the simulation's frame onto the draw's transforms, and skins
 * the locked vertices directly. Positions and normals are gathered in scratch arrays shared by all
 * cloths, so two outputs must not run at once. A writer chosen by texture-set count and side then
 * interleaves them with the texture coordinates, either as whole vertex blocks with indices or
 * corner by corner without.
 */
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrClothInternal.h"

namespace {

// Shared by every cloth's output: grown to the largest cloth drawn, never shrunk.
Array<MathVec3> s_outPositions;
Array<MathVec3> s_outNormals;

// Writes count vertices: position, normal (negated for the mirrored back side), then the
// texSets (u, v) pairs of the vertex.
typedef void (*ClothVertexWriter)(uint8_t* dest, const MathVec3* positions, const MathVec3* normals,
                                  const float* texCoords, uint32_t count);

// One instance per layout keeps the vertex size a compile-time constant: 24 + 8 * TEX_SETS bytes,
// so 32 for one set.
template <uint32_t TEX_SETS, bool MIRRORED>
void ClothWriteVertices(uint8_t* dest, const MathVec3* positions, const MathVec3* normals, const float* texCoords,
                        uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        float v[6 + 2 * TEX_SETS];
        v[0] = positions[k].x;
        v[1] = positions[k].y;
        v[2] = positions[k].z;
        if (MIRRORED) {
            // Subtracting from zero leaves a zero component as +0, where a unary minus would give
            // -0.
            v[3] = 0.0f - normals[k].x;
            v[4] = 0.0f - normals[k].y;
            v[5] = 0.0f - normals[k].z;
        } else {
            v[3] = normals[k].x;
            v[4] = normals[k].y;
            v[5] = normals[k].z;
        }
        memcpy(v + 6, texCoords + (size_t)k * 2 * TEX_SETS, sizeof(float) * 2 * TEX_SETS);
        memcpy(dest, v, sizeof v);
        // This advance must equal the cloth's m_vertexSize, which Output uses to place the
        // mirrored block and each single corner.
        dest += sizeof v;
    }
}

// Keyed by texture sets (1 to 4) and mirroring.
const ClothVertexWriter CLOTH_WRITERS[4][2] = {
    {ClothWriteVertices<1, false>, ClothWriteVertices<1, true>},
    {ClothWriteVertices<2, false>, ClothWriteVertices<2, true>},
    {ClothWriteVertices<3, false>, ClothWriteVertices<3, true>},
    {ClothWriteVertices<4, false>, ClothWriteVertices<4, true>},
};

ClothVertexWriter ClothWriter(uint32_t texSets, bool mirrored) {
    ClothVertexWriter output = texSets >= 1 && texSets <= 4 ? CLOTH_WRITERS[texSets - 1][mirrored] : nullptr;
    ASSERT(output);
    return output;
}

inline MathVec3 Lerp(const MathVec3& a, const MathVec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

void CIGrCloth::Output(uint32_t vertexCount, void* vertexDest, uint32_t vertexFvf, uint32_t indexCount,
                       uint16_t* indexDest, const GrMatrix* transforms, const GrFrustum*, uint32_t* outTransformed,
                       uint32_t) {
    // The writers know only the cloth's own layout, so no other destination format is accepted.
    ASSERT(vertexFvf == m_fvf);
    const bool indexed = Indexed(m_lodLevel);
    ASSERT(indexCount == (indexed ? m_ib[m_lodLevel].Count() : 0));
    ASSERT(vertexCount == (indexed ? m_vertexCount[m_lodLevel] * (m_doubleSided ? 2 : 1) : 2 * (m_ib[m_lodLevel].Count() / 3 * 3)));
    *outTransformed = 1;  // the simulation is in world space already
    uint32_t verts = m_vertexCount[m_lodLevel];
    // Level 1 is a prefix of level 0, so the rest positions, groups, weights and texture
    // coordinates stored for level 0 serve both levels by the same index.
    ASSERT(verts <= m_restPositions.Count());
    ASSERT(verts == m_normals.Count() && verts == m_normalsPrev.Count());

    // Between steps the draw blends the two latest by how far the timer has run.
    float t = 1.0f - m_stepTimer / GR_CLOTH_STEP;
    // The anchor is blended by the same t as the points, so both refer to the same moment. With
    // 1/60 s left on the timer, t is 0.5.
    GrMatrix frame;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) frame.m[r][c] = m_framePrev.m[r][c] + (m_frame.m[r][c] - m_framePrev.m[r][c]) * t;
    frame.flags = m_framePrev.flags | m_frame.flags;
    // Re-attaches the world-space simulation to this draw's transforms.
    GrMatrixInverse(&frame);
    // Carries a simulated point out of the blended anchor frame and into transforms[0]. If the two
    // frames agree, it is the identity up to rounding.
    GrMatrix rel;
    GrMatrixMultiply(&rel, &transforms[0], &frame);

    // The two arrays grow together, so checking one is enough. Entries from verts on may be left
    // over from another cloth.
    if (s_outPositions.Count() < verts) {
        s_outPositions.SetCountExact(verts);
        s_outNormals.SetCountExact(verts);
    }
    MathVec3* out = s_outPositions.Ptr();
    MathVec3* normals = s_outNormals.Ptr();

    uint32_t m_numLockedVerts = this->m_numLockedVerts;
    ASSERT(m_vertGroups.Count() >= m_numLockedVerts);
    // Locked vertices skip the simulation and the blend, so they follow this draw's transforms
    // without lag.
    for (uint32_t i = 0; i < m_numLockedVerts && i < verts; ++i)
        GrMatrixTransformPoint(&transforms[m_vertGroups[i]], &out[i], &m_restPositions[i]);

    GrClothPoints& cps = m_cps[m_lodLevel];
    const MathVec3* current = cps.Current();
    const MathVec3* previous = cps.Previous();
    bool softLock = m_flags & GR_CLOTH_SOFT_LOCK;
    if (softLock) {
        ASSERT(m_vertGroups.Count() >= verts);
        ASSERT(m_softLock.Count() == m_cps[0].GetPositionCount() - m_numLockedVerts);
    }
    for (uint32_t i = m_numLockedVerts; i < verts; ++i) {
        MathVec3 p = Lerp(previous[i], current[i], t);
        MathVec3 s;
        GrMatrixTransformPoint(&rel, &s, &p);
        if (softLock) {
            MathVec3 k;
            GrMatrixTransformPoint(&transforms[m_vertGroups[i]], &k, &m_restPositions[i]);
            // The weight moves the point from simulated to skinned: x 8 simulated, 4 skinned and
            // weight 0.25 give 7. Weights start at the first free vertex, hence the subtraction.
            s = Lerp(s, k, m_softLock[i - m_numLockedVerts]);
        }
        out[i] = s;
    }

    // Level 1 draws the latest normals as they are: cheaper, and too far away to show it.
    for (uint32_t i = 0; i < verts; ++i) {
        MathVec3 n = m_lodLevel == 0 ? Lerp(m_normalsPrev[i], m_normals[i], t) : m_normals[i];
        GrMatrixTransformVector(&rel, &normals[i], &n);
    }

    uint8_t* dest = (uint8_t*)vertexDest;
    if (!indexed) {
        // Every corner written on its own: the front triangles, then the back ones reversed.
        const Array<uint16_t>& ib = m_ib[m_lodLevel];
        const uint32_t pairs = 2 * m_texSets;
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            ClothVertexWriter write = ClothWriter(m_texSets, mirrored != 0);
            for (uint32_t t = 0; t + 2 < ib.Count(); t += 3) {
                for (uint32_t k = 0; k < 3; ++k) {
                    // The back pass reads each triangle from its last corner, so (4, 5, 6) is
                    // written as 6, 5, 4 and faces the other way, matching the reversed indices of
                    // the indexed path.
                    uint32_t i = ib[mirrored ? t + 2 - k : t + k];
                    write(dest, &out[i], &normals[i], m_texCoords.Ptr() + (size_t)i * pairs, 1);
                    dest += m_vertexSize;
                }
            }
        }
        // No indices are written on this path; indexCount was checked to be 0 above.
        return;
    }
    ClothWriter(m_texSets, false)(dest, out, normals, m_texCoords.Ptr(), verts);
    // The mirrored copy starts right after the first verts vertices, which is where the reversed
    // triangles' offset indices point.
    if (m_doubleSided)
        ClothWriter(m_texSets, true)(dest + (size_t)m_vertexSize * verts, out, normals, m_texCoords.Ptr(), verts);
    // The list already holds the reversed triangles for a double-sided level, so one copy covers
    // both sides.
    if (indexCount) memcpy(indexDest, m_ib[m_lodLevel].Ptr(), (size_t)indexCount * sizeof(uint16_t));
}
