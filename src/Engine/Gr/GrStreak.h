// Streaks: ribbon trails behind moving segments. Each emitter follows a segment A-B that the
// caller gives every frame (two bones, say) and, at a fixed period, drops a copy of it into a
// ring, placed on a smooth curve through the segment's recent positions. Drops keep the
// velocities they were born with and fade out over the emitter's lifetime; the ribbon joins
// consecutive drops, oldest first, up to a live drop at the segment's current place. The
// object is dynamic geometry (GrDynamic.h) that writes CloudVertex records in its own space.
// Interactive thread only. The caller closes the handle; the object owns its emitters.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrDynamic.h"

HANDLE_TYPE(HGrStreak);  // access key 'grgm'

// --- Objects and emitters ----------------------------------------------------------------------
// Misuse is fatal: a non-positive lifetime or period, an emitter index out of range.

HGrStreak GrStreakCreate(int32_t transformIndex);
// Returns the emitter's index. lifeTime: the time (or distance, GR_STREAK_BY_DISTANCE) a drop
// takes to fade from 1 to 0; dropPeriod: the same units between drops.
uint32_t GrStreakAddEmitter(HGrStreak streak, float lifeTime, float dropPeriod, float textureScale, uint32_t flags);
// One frame of an emitter, dt in seconds: the segment's ends and their velocities, in the
// object's own space.
void GrStreakUpdateEmitter(HGrStreak streak, uint32_t emitter, float dt, const MathVec3* positionA,
                           const MathVec3* velocityA, const MathVec3* positionB, const MathVec3* velocityB);
void GrStreakSetEmitterColor(HGrStreak streak, uint32_t emitter, uint32_t color);  // ARGB
// The object's bound becomes the box around what the emitters' last updates touched; an
// object none of whose emitters has drops gets a cleared bound.
void GrStreakUpdateBounds(HGrStreak streak);

// --- Records -------------------------------------------------------------------------------------

constexpr uint32_t GR_STREAK_NO_FADE = 0x1;      // alpha always 255
constexpr uint32_t GR_STREAK_FIXED_U = 0x2;      // u fixed along the trail instead of sliding
constexpr uint32_t GR_STREAK_BY_DISTANCE = 0x4;  // time is the distance end A travels

struct GrStreakDrop {
    MathVec3 a, b;
    MathVec3 velocityA, velocityB;
    float life;      // 1 at birth down to 0
    float distance;  // the emitter's total at the drop's birth
};

struct GrStreakEmitter {
    uint32_t color = 0xFFFFFFFF;
    float accumulator = 0;  // time (or distance) gathered towards the next drop
    float dropPeriod = 0;
    uint32_t first = 1;  // until the first update
    uint32_t flags = 0;
    MathVec3 previousA = {}, previousB = {};  // the segment at the update before the last
    MathVec3 currentA = {}, currentB = {};    // the segment at the last update
    float lifetime = 0;
    MathVec3 boundsMax = {}, boundsMin = {};  // of the drops the last update touched
    uint32_t capacity = 0;
    uint32_t count = 0;
    Array<GrStreakDrop> ring;  // capacity drops, allocated once
    uint32_t head = 0;         // ring index of the oldest drop
    float textureScale = 0;
    float total = 0;  // the drop periods of every drop emitted so far
};

class CIGrStreak : public CIGrGeometry {
public:
    ~CIGrStreak() override;
    uint32_t GetVertexFvf() override;
    // Vertices in the object's space, two per drop, oldest first; 16-bit indices.
    void Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount, uint16_t* indexDest,
                const GrMatrix* transforms, const GrFrustum* frustum, uint32_t* outTransformed,
                uint32_t drawFlags) override;
    uint32_t GetIndexCount() override;
    uint32_t GetVertexCount() override { return 2 * m_totalSegments; }

    Array<GrStreakEmitter*> m_emitters{64};
    uint32_t m_totalSegments = 0;  // the sum of the emitters' drop counts
};

// The object behind a handle (fatal for none or another kind).
CIGrStreak* IGrStreakFromHandle(HGrStreak streak);
