// The cloth object and the step, for the engine's own callers, tests and benchmarks: the
// step can run on plain transform arrays, without a model.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrCloth.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrMatrix.h"

struct GrClothSpring {
    uint32_t index[2];  // vertices of the spring's level
    float rest;
};

struct GrClothCollider {
    uint32_t type;  // GrClothColliderType
    uint32_t transformIndex;
    MathVec3 position;
    MathVec3 direction;  // any length
    float radius;
};

// A level-0 vertex that level 1 lacks: rebuilt from three level-1 vertices.
struct GrClothLodRebuild {
    float weights[3];
    uint16_t vertices[3];
};

// One level's points. The two position blocks swap roles at every step (Verlet keeps the
// previous positions instead of velocities).
struct GrClothPoints {
    Array<MathVec3> m_block[2];
    uint32_t m_current = 0;  // which block holds the current positions
    uint32_t m_count = 0;
    Array<GrClothSpring> m_springs{21};
    Array<MathVec3> m_lockedRest{21};    // model space, when the level was filled
    Array<MathVec3> m_lockedTarget{21};  // world space, this step

    MathVec3* Current() { return m_block[m_current].Ptr(); }
    MathVec3* Previous() { return m_block[m_current ^ 1].Ptr(); }
    uint32_t GetPositionCount() const { return m_count; }
};

// 16-bit indices reach this many vertices of one draw.
constexpr uint64_t GR_CLOTH_MAX_INDEXED_VERTICES = 65536;

class CIGrCloth : public CIGrGeometry {
public:
    ~CIGrCloth() override = default;
    uint32_t SpareQuery() override { return m_modelTag; }
    uint32_t GetVertexFvf() override { return m_fvf; }
    void Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount, uint16_t* indexDest,
                const GrMatrix* transforms, const GrFrustum* frustum, uint32_t* outTransformed,
                uint32_t extra) override;
    uint32_t GetIndexCount() override;
    uint32_t GetVertexCount() override;
    // A level is drawn indexed when 16-bit indices reach all its vertices, the mirrored copy
    // included; past that a double-sided level is written as its triangles' own vertices
    // (front, then the reversed back triangles) with no indices.
    bool Indexed(uint32_t lod) const { return !m_doubleSided || 2 * (uint64_t)m_vertexCount[lod] <= GR_CLOTH_MAX_INDEXED_VERTICES; }

    GrClothPoints m_cps[2];
    uint32_t m_modelTag = 0;
    uint32_t m_doubleSided = 0;
    uint32_t m_firstUpdate = 1;
    uint32_t m_flags = 0;
    uint32_t m_fvf = 0;
    // Per level: the triangles, then (indexed double-sided levels) the reversed mirrored ones.
    Array<uint16_t> m_ib[2] = {Array<uint16_t>(128), Array<uint16_t>(128)};
    GrMatrix m_frame = {};      // the anchor at the latest step
    GrMatrix m_framePrev = {};  // one step earlier
    float m_lastScale = 1.0f;   // the anchor scale the rest lengths carry
    uint32_t m_lodLevel = 0;
    float m_stepTimer = 0.0f;  // seconds until the next step is due
    Array<MathVec3> m_normals{21};
    Array<MathVec3> m_normalsPrev{21};
    uint32_t m_numLockedVerts = 0;
    uint32_t m_numLodLevels = 1;
    Array<GrClothCollider> m_colliders{7};
    uint32_t m_vertexSize = 0;
    Array<float> m_texCoords;  // texSets (u, v) pairs per level-0 vertex
    uint32_t m_texSets = 0;
    Array<GrClothLodRebuild> m_lodRebuild{12};
    uint32_t m_vertexCount[2] = {};
    Array<uint32_t> m_vertGroups;
    Array<MathVec3> m_restPositions;  // model space, every level-0 vertex
    Array<float> m_softLock;          // per free level-0 vertex
};

// What one step reads of the model: the submodel's transforms (indexed by the vertex
// groups) and the model transforms the colliders hang on.
struct GrClothPose {
    uint32_t modelTag;
    const GrMatrix* transforms;
    uint32_t transformCount;
    const GrMatrix* (*modelTransform)(void* context, uint32_t index);
    void* context;
};

// The seconds of one step (single precision, as the timer counts them).
constexpr float GR_CLOTH_STEP = 1.0f / 30.0f;

CIGrCloth* IGrClothFromHandle(HGrCloth cloth);  // fatal for none or another kind of object
bool IGrClothIsEnabled();                       // GrClothEnable's switch
void IGrClothUpdate(CIGrCloth* cloth, float dt, uint32_t iterations, const GrClothPose* pose, const float force[3],
                    float inertia);
// The accumulated normals scaled to about unit length (one refinement of a bit-pattern
// guess; exact only when the squared length is a power of 4).
void IGrClothNormalize(MathVec3* normal);
