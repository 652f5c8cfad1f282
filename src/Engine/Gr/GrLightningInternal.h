// The lightning object, for the engine's tests.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrLightning.h"
#include "Engine/Gr/GrRange.h"

// 16-bit indices reach this many vertices of one draw.
constexpr uint64_t GR_LIGHTNING_MAX_INDEXED_VERTICES = 65536;

struct GrLightningSource {
    MathVec3 position;
    uint32_t shape;
    GrRange range;
    float timer;   // seconds run towards the next firing
    float period;  // seconds, at least 0.01
    uint32_t targetMask;
};

struct GrLightningTarget {
    MathVec3 position;
    uint32_t shape;
    GrRange range;
};

// A point buffer holds numSegments + 2 sideways offsets (x, y) as fractions of the bolt's
// length; the first and last are always (0, 0).
struct GrLightningBolt {
    MathVec3 start;
    MathVec3 end;
    float age;  // seconds
    float lifetime;
    float* points;
    float phase;  // 0 to 1
    uint32_t sourceIndex;
    uint32_t targetIndex;
};

struct GrLightningParams {
    float lifetimeMin;
    float lifetimeMax;
    uint32_t flags;
    float restrikeRate;
    uint32_t numSegments;
    float scrollRate;
    float textureLength;
    float halfWidth;
    float jitter;
};

class CIGrLightning : public CIGrGeometry {
public:
    ~CIGrLightning() override;
    uint32_t GetVertexFvf() override;
    // extra: the draw flags (0x2000 halves every colour).
    void Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount, uint16_t* indexDest,
                const GrMatrix* transforms, const GrFrustum* frustum, uint32_t* outTransformed,
                uint32_t extra) override;
    // Ribbons whose vertices 16-bit indices can all reach are indexed; past that every bolt is
    // written as its triangles' own vertices and no indices.
    bool Indexed() const {
        return (2 * (uint64_t)m_params.numSegments + 2) * m_bolts.Count() <= GR_LIGHTNING_MAX_INDEXED_VERTICES;
    }
    uint32_t GetIndexCount() override { return Indexed() ? 6 * m_params.numSegments * m_bolts.Count() : 0; }
    uint32_t GetVertexCount() override {
        return Indexed() ? (2 * m_params.numSegments + 2) * m_bolts.Count() : 6 * m_params.numSegments * m_bolts.Count();
    }

    Array<GrLightningBolt> m_bolts{5};
    Array<uint32_t> m_colorRamp;
    float m_restrikeTimer = 0.0f;
    Array<float*> m_freePoints{64};  // point buffers of finished bolts, reused last-in first
    GrLightningParams m_params = {};
    float m_colorRampRate = 0.0f;  // ramp samples per second of bolt age
    Array<GrLightningSource> m_sources{7};
    Array<GrLightningTarget> m_targets{10};
    float m_strikePhase = 0.0f;  // texture offset of every bolt, new at each restrike
};

CIGrLightning* IGrLightningFromHandle(HGrLightning lightning);  // fatal for none or another kind
