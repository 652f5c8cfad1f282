/*
 * Turns the successive places of a moving two-ended segment into the vertices and indices of a
 * fading ribbon. GrStreakUpdateEmitter hands each frame to UpdateEmitter, which ages the drops in
 * the emitter's ring, adds those that fell due and ends with a live drop. m_totalSegments must
 * equal the sum of the drop counts, because GetVertexCount is derived from it and Output insists
 * on a match. GrStreakUpdateBounds merges the boxes the updates left, so it belongs after them.
 */
#include "Engine/Gr/GrStreak.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrCloudVertex.h"

namespace {

constexpr uint32_t GEOMETRY_KEY = HandleKey('g', 'r', 'g', 'm');

MathVec3 operator+(MathVec3 a, MathVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MathVec3 operator-(MathVec3 a, MathVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MathVec3 operator*(MathVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

void GrowBounds(GrStreakEmitter* e, const MathVec3& p) {
    e->boundsMin = {std::fmin(e->boundsMin.x, p.x), std::fmin(e->boundsMin.y, p.y), std::fmin(e->boundsMin.z, p.z)};
    e->boundsMax = {std::fmax(e->boundsMax.x, p.x), std::fmax(e->boundsMax.y, p.y), std::fmax(e->boundsMax.z, p.z)};
}

// From c (t = 0) to n (t = 1), with p the point before c: a cubic whose tangent at c is
// (n - p) / 2, so consecutive frames join smoothly without knowing the next point.
MathVec3 StreakCurve(float t, const MathVec3& p, const MathVec3& c, const MathVec3& n) {
    // The weights of c, p and n add up to 1. At t = 1, s is 0.5 and only n is left; at t = 0.5, s
    // is 0.15625 and the weights are 0.6875, -0.09375 and 0.40625.
    float s = 0.75f * t * t - 0.25f * t * t * t;
    return c * (1 - 2 * s) + p * (s - t / 2) + n * (s + t / 2);
}

// Order 0 is the oldest drop and count - 1 the newest: with head 6 and capacity 8, order 3 is slot
// 1.
GrStreakDrop* DropAt(GrStreakEmitter* e, uint32_t order) { return &e->ring[(e->head + order) % e->capacity]; }

// The ring's size is an estimate from lifetime and period; when a burst would overrun it,
// the oldest drop goes, so the trail shortens at its faded end rather than writing past
// the ring.
GrStreakDrop* AppendDrop(GrStreakEmitter* e) {
    if (e->count == e->capacity) {
        e->head = (e->head + 1) % e->capacity;
        --e->count;
    }
    // The slot may still hold an old drop's values, so the caller must set every field.
    ++e->count;
    return DropAt(e, e->count - 1);
}

GrStreakEmitter* EmitterAt(CIGrStreak* s, uint32_t emitter) {
    ASSERT_TEXT(emitter < s->m_emitters.Count(), "emitter < m_emitters.Count()");
    return s->m_emitters[emitter];
}

void UpdateEmitter(GrStreakEmitter* e, float dt, const MathVec3& a, const MathVec3& va, const MathVec3& b,
                   const MathVec3& vb) {
    e->boundsMax = {-INFINITY, -INFINITY, -INFINITY};
    e->boundsMin = {INFINITY, INFINITY, INFINITY};
    if (e->first) {
        e->first = 0;
        e->currentA = e->previousA = a;
        e->currentB = e->previousB = b;
    }
    if (e->count > 1) --e->count;  // the last update's live drop; a lone drop starts the trail
    // In this mode dt becomes a distance, and ageing and drift below scale with it. While end A
    // stands still it is 0 and nothing ages.
    if (e->flags & GR_STREAK_BY_DISTANCE) {
        MathVec3 d = a - e->currentA;
        dt = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    float f = dt / e->lifetime;
    // The oldest drop goes only when the one after it would fade out too, so one fully faded drop
    // stays as the ribbon's tail. With lives 0.05, 0.1 and 0.4 and f = 0.2, the first goes and the
    // second is clamped to 0 below.
    while (e->count >= 2 && DropAt(e, 1)->life <= f) {
        e->head = (e->head + 1) % e->capacity;
        --e->count;
    }
    for (uint32_t i = 0; i < e->count; ++i) {
        GrStreakDrop* d = DropAt(e, i);
        d->life = std::fmax(d->life - f, 0.0f);
        d->a = d->a + d->velocityA * dt;
        d->b = d->b + d->velocityB * dt;
        GrowBounds(e, d->a);
        GrowBounds(e, d->b);
    }

    e->accumulator += dt;
    // With lifetime 1, period 0.25 and 2.1 gathered, four periods are skipped and 1.1 remains,
    // enough for four drops.
    if (e->accumulator > e->lifetime)  // long idle: skip the drops that would already have faded
        e->accumulator -= (float)MathRoundToUnsigned((e->accumulator - e->lifetime) / e->dropPeriod) * e->dropPeriod;
    while (e->accumulator >= e->dropPeriod) {
        e->total += e->dropPeriod;
        e->accumulator -= e->dropPeriod;
        GrStreakDrop* d = AppendDrop(e);
        // What is left in the accumulator is the drop's age at the end of this frame. With period
        // 0.1, dt 0.25 and nothing gathered before, the first drop has age 0.15, so it was born at
        // t = 0.4 and has drifted for 0.15 since. dt cannot be 0 here: the loop always leaves less
        // than one period, so only a positive dt gets back in.
        float t = (dt - e->accumulator) / dt;
        d->a = StreakCurve(t, e->previousA, e->currentA, a) + va * e->accumulator;
        d->b = StreakCurve(t, e->previousB, e->currentB, b) + vb * e->accumulator;
        d->velocityA = va;
        d->velocityB = vb;
        d->life = 1 - e->accumulator / e->lifetime;
        d->distance = e->total;
    }
    // The history moves on only now, because the curve above needs both earlier places.
    e->previousA = e->currentA;
    e->currentA = a;
    e->previousB = e->currentB;
    e->currentB = b;

    // Appended on every update, so an updated emitter has at least one drop; the next update takes
    // it off again once others precede it.
    GrStreakDrop* live = AppendDrop(e);
    *live = {a, b, va, vb, 1, e->total + e->accumulator};
    GrowBounds(e, a);
    GrowBounds(e, b);
}

uint32_t DropColor(const GrStreakEmitter* e, const GrStreakDrop* d, uint32_t drawFlags) {
    // Life scales the emitter's own alpha: life 0.5 with alpha 128 gives 64. Without fading, that
    // alpha is ignored as well.
    uint32_t alpha = e->flags & GR_STREAK_NO_FADE ? 255 : MathFloorToUnsigned(d->life * (float)(e->color >> 24));
    uint32_t color = alpha << 24 | (e->color & 0xFFFFFF);
    return drawFlags & GR_EFFECT_DRAW_HALVE ? GrEffectHalveColor(color) : color;
}

}  // namespace

CIGrStreak* IGrStreakFromHandle(HGrStreak streak) {
    return static_cast<CIGrStreak*>(GrIdResolveHandle(HandleOf(streak), GEOMETRY_KEY, DDI_ID_GEOMETRY));
}

HGrStreak GrStreakCreate(int32_t transformIndex) {
    CIGrStreak* s = new CIGrStreak;
    GrGeometryInit(s, (uint32_t)transformIndex);
    ASSERT(PropIsInteractive());
    return (HGrStreak)HandleCreate(s, "HGrStreak", GEOMETRY_KEY, nullptr, nullptr);
}

uint32_t GrStreakAddEmitter(HGrStreak streak, float lifeTime, float dropPeriod, float textureScale, uint32_t flags) {
    CIGrStreak* s = IGrStreakFromHandle(streak);
    ASSERT_TEXT(dropPeriod > 0, "period > 0");
    ASSERT_TEXT(lifeTime > 0, "lifeTime > 0");
    GrStreakEmitter* e = new GrStreakEmitter;
    e->dropPeriod = dropPeriod;
    e->flags = flags;
    e->lifetime = lifeTime;
    e->boundsMax = {-INFINITY, -INFINITY, -INFINITY};
    e->boundsMin = {INFINITY, INFINITY, INFINITY};
    // Three beyond the drops one lifetime holds: the faded tail drop, the live drop, and
    // one for rounding.
    e->capacity = MathCeilToUnsigned(lifeTime / dropPeriod) + 3;
    // A lifetime of 1 and a period of 0.25 give 4 + 3 = 7 slots.
    e->ring.SetCountExact(e->capacity);
    e->textureScale = textureScale;
    return s->m_emitters.Add(e);
}

void GrStreakUpdateEmitter(HGrStreak streak, uint32_t emitter, float dt, const MathVec3* positionA,
                           const MathVec3* velocityA, const MathVec3* positionB, const MathVec3* velocityB) {
    CIGrStreak* s = IGrStreakFromHandle(streak);
    GrStreakEmitter* e = EmitterAt(s, emitter);
    // The old count comes off before the update changes it, which keeps the total exact without
    // summing all emitters.
    s->m_totalSegments -= e->count;
    UpdateEmitter(e, dt, *positionA, *velocityA, *positionB, *velocityB);
    s->m_totalSegments += e->count;
}

void GrStreakSetEmitterColor(HGrStreak streak, uint32_t emitter, uint32_t color) {
    EmitterAt(IGrStreakFromHandle(streak), emitter)->color = color;
}

void GrStreakUpdateBounds(HGrStreak streak) {
    CIGrStreak* s = IGrStreakFromHandle(streak);
    MathVec3 lo = {INFINITY, INFINITY, INFINITY}, hi = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t i = 0; i < s->m_emitters.Count(); ++i) {
        const GrStreakEmitter* e = s->m_emitters[i];
        lo = {std::fmin(lo.x, e->boundsMin.x), std::fmin(lo.y, e->boundsMin.y), std::fmin(lo.z, e->boundsMin.z)};
        hi = {std::fmax(hi.x, e->boundsMax.x), std::fmax(hi.y, e->boundsMax.y), std::fmax(hi.z, e->boundsMax.z)};
    }
    // Emitters that were never updated still have inverted infinite boxes, which leave lo and hi
    // unchanged. The axes grow together, so testing x is enough.
    if (lo.x > hi.x)  // nothing was touched: no box rather than an inside-out one
        GrGeometryClearBound(s);
    else GrGeometrySetBox(s, &lo, &hi);
}

CIGrStreak::~CIGrStreak() {
    for (uint32_t i = 0; i < m_emitters.Count(); ++i) delete m_emitters[i];
}

uint32_t CIGrStreak::GetVertexFvf() { return CloudVertex::Fvf; }

// Each pair of neighbouring drops makes a quad of six indices: 5 drops give 24. Empty emitters are
// skipped because count - 1 would wrap.
uint32_t CIGrStreak::GetIndexCount() {
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_emitters.Count(); ++i)
        if (m_emitters[i]->count) count += 6 * (m_emitters[i]->count - 1);
    return count;
}

void CIGrStreak::Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount,
                        uint16_t* indexDest, const GrMatrix*, const GrFrustum*, uint32_t* outTransformed,
                        uint32_t drawFlags) {
    ASSERT_TEXT(vertexCount == m_totalSegments * 2, "vertexCount == m_totalSegments * 2");
    ASSERT_TEXT(destFvf == CloudVertex::Fvf, "vertexFvf == Vertex::Fvf");
    *outTransformed = 0;
    CloudVertex* pv = static_cast<CloudVertex*>(vertexDest);
    CloudVertex* pvTerm = pv + vertexCount;
    for (uint32_t i = 0; i < m_emitters.Count(); ++i) {
        GrStreakEmitter* e = m_emitters[i];
        // In the sliding case, with texture scale 1 and lifetime 2, a drop 0.5 behind the live one
        // gets u = 0.75.
        for (uint32_t k = 0; k < e->count; ++k) {
            const GrStreakDrop* d = DropAt(e, k);
            uint32_t color = DropColor(e, d, drawFlags);
            // Without a fixed u the live drop sits at u = 1 and the texture slides with the trail.
            float u = e->flags & GR_STREAK_FIXED_U
                          ? e->textureScale * d->distance / e->lifetime
                          : e->textureScale * (d->distance - (e->total + e->accumulator)) / e->lifetime + 1;
            *pv++ = {d->a.x, d->a.y, d->a.z, color, u, 0};
            *pv++ = {d->b.x, d->b.y, d->b.z, color, u, 1};
        }
    }
    ASSERT_TEXT(pv == pvTerm, "pv == pvTerm");

    uint16_t* pi = indexDest;
    uint16_t* piTerm = indexDest + indexCount;
    uint32_t b = 0;
    for (uint32_t i = 0; i < m_emitters.Count(); ++i) {
        uint32_t n = m_emitters[i]->count;
        if (!n) continue;
        // b is the older drop's A vertex, b + 1 its B, and b + 2 and b + 3 the newer drop's. The
        // extra step of 2 after the loop passes the last drop, so no quad joins two emitters: with
        // 3 and 2 drops, quads start at 0, 2 and 6.
        for (uint32_t gap = 0; gap + 1 < n; ++gap, b += 2) {
            ASSERT_TEXT(pi + 6 <= piTerm, "pi + 6 <= piTerm");
            const uint32_t quad[6] = {b, b + 2, b + 3, b, b + 3, b + 1};
            for (uint32_t q : quad) *pi++ = (uint16_t)q;
        }
        b += 2;
    }
    ASSERT_TEXT(pi == piTerm, "pi == piTerm");
}
