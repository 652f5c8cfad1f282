// Dynamic geometry: objects whose vertices are produced on the CPU each time they are drawn
// (dynasets filled by game code; cloth, clouds, lightning and streaks later). They share
// one base registered under DDI_ID_GEOMETRY; a back end never reads one directly but asks
// it, through query slots 10 to 13, for its format and counts and then lets it write its
// vertices and indices straight into the back end's buffers. The simplest kind, the
// dynaset, is a vertex array and a 16-bit index array that callers lock, fill and unlock.
// Interactive thread only (the back ends read them while flushing, on that thread).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrId.h"

struct GrMatrix;
class GrFrustum;
HANDLE_TYPE(HGrDynaset);  // access key 'grgm'

// The base of every dynamic geometry object. Destroying it (the last reference) releases
// its id on every device that holds it.
class CIGrGeometry : public GrIdObject {
public:
    ~CIGrGeometry() override = default;
    virtual uint32_t SpareQuery() { return 0; }  // nothing calls it
    virtual uint32_t GetVertexFvf() = 0;
    // Writes exactly vertexCount vertices of destFvf and indexCount indices, the counts and
    // format the object reported for this draw. *outTransformed = 1 when the vertices
    // already have the model's transforms applied.
    virtual void Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount,
                        uint16_t* indexDest, const GrMatrix* transforms, const GrFrustum* frustum,
                        uint32_t* outTransformed, uint32_t extra) = 0;
    virtual uint32_t GetIndexCount() { return 0; }
    virtual uint32_t GetVertexCount() = 0;

    GrBound m_bound = {};
    Array<uint32_t> m_groupTransformCount;  // per group, 1 to 4
    Array<uint32_t> m_transformIndex;       // model transform per transform slot, group 0's first
    uint32_t m_transformRange = 0;          // largest m_transformIndex entry + 1
    uint32_t m_groupCount = 1;
};

// --- The base ------------------------------------------------------------------------------

// Registers the object with one group using model transform transformIndex.
void GrGeometryInit(CIGrGeometry* object, uint32_t transformIndex);
// groupCount groups (0 means 1); counts null for 1 each (each non-zero); indices null for
// zeros, max(groupCount, transformCount) of them.
void GrGeometryInitGroups(CIGrGeometry* object, uint32_t groupCount, const uint32_t* groupTransformCounts,
                          uint32_t transformCount, const uint32_t* transformIndices);
// The bound of [min, max]; cleared when a coordinate lies beyond ±1e6 (or is NaN).
void GrGeometrySetBox(CIGrGeometry* object, const MathVec3* min, const MathVec3* max);
void GrGeometryClearBound(CIGrGeometry* object);
// The bound into each of m_groupCount slots.
void GrGeometryGetGroupBounds(CIGrGeometry* object, GrBound* out);
void GrGeometryGetTransformTables(CIGrGeometry* object, const uint32_t** outCounts, const uint32_t** outIndices);

// --- Device query slots 10 to 13 -------------------------------------------------------------

uint32_t DdiGeometryGetFvf(uint32_t geometryId);
uint32_t DdiGeometryGetIndexCount(uint32_t geometryId);
uint32_t DdiGeometryGetVertexCount(uint32_t geometryId);
void DdiGeometryOutput(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount,
                       uint16_t* indexDest, uint32_t geometryId, uint32_t frustumId, const GrMatrix* transforms,
                       uint32_t* outTransformed, uint32_t extra);

// --- Dynasets --------------------------------------------------------------------------------
// Misuse is fatal: locking twice, unlocking what is not locked, another object's handle.
// A dynaset is drawn in its own format and never converts: fill it in the format you draw.

HGrDynaset GrDynasetCreate(uint32_t fvf, uint32_t transformIndex);
// count vertices of the dynaset's size; storage grows, never shrinks, and keeps its bytes.
uint8_t* GrDynasetLockVertices(HGrDynaset dynaset, uint32_t count);
// min and max bound the vertices just written.
void GrDynasetUnlockVertices(HGrDynaset dynaset, const MathVec3* min, const MathVec3* max);
uint16_t* GrDynasetLockIndices(HGrDynaset dynaset, uint32_t count);
void GrDynasetUnlockIndices(HGrDynaset dynaset);
// A copy of count indices (0 frees them); ignores the lock.
void GrDynasetSetIndices(HGrDynaset dynaset, uint32_t count, const uint16_t* indices);

class CIGrDynaset : public CIGrGeometry {
public:
    ~CIGrDynaset() override = default;
    uint32_t GetVertexFvf() override { return m_vertexFvf; }
    void Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount, uint16_t* indexDest,
                const GrMatrix* transforms, const GrFrustum* frustum, uint32_t* outTransformed,
                uint32_t extra) override;
    uint32_t GetIndexCount() override { return m_index.Count(); }
    uint32_t GetVertexCount() override { return m_vertexCount; }

    uint32_t m_indicesLocked = 0;
    uint32_t m_verticesLocked = 0;
    Array<uint16_t> m_index{128};
    Array<uint8_t> m_vertexData{256};
    uint32_t m_vertexCount = 0;
    uint32_t m_vertexFvf = 0;
    uint32_t m_vertexSize = 0;
};
