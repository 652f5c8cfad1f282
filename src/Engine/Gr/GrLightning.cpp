/*
 * Runs the life of an object's bolts: firing, ageing, reshaping and returning their memory.
 * Callers hold a handle, which the calls after creation resolve to the object again. Bolts name
 * their source and target by array index, so those entries must keep their places. An update ages
 * the live bolts first, reshapes them when the restrike timer runs out, and then lets the enabled
 * sources spawn new ones. Point buffers pass between live bolts and a free list.
 */
#include "Engine/Gr/GrLightning.h"

#include <bit>
#include <cmath>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/RandCrt.h"
#include "Engine/Gr/GrCloudVertex.h"
#include "Engine/Gr/GrLightningInternal.h"

namespace {

constexpr uint32_t GEOMETRY_KEY = HandleKey('g', 'r', 'g', 'm');
// The firing loop in GrLightningUpdate subtracts the period until the timer no longer exceeds it,
// so a period of zero would keep it from ending.
constexpr float MIN_PERIOD = 0.01f;
constexpr float PI = 3.1415927f;
// More ramp samples would not show in a bolt's short life.
constexpr uint32_t COLOR_RAMP_MAX_SAMPLES = 16;

MathVec3 Vec3(const float v[3]) { return {v[0], v[1], v[2]}; }

// Picks a random point around an anchor. Sources and targets both fit because they share position,
// shape and range; towards matters to the hemisphere alone.
template <typename Endpoint>
MathVec3 SampleEndpoint(const Endpoint& ep, const MathVec3& towards) {
    MathVec3 offset;
    switch (ep.shape) {
        case GR_LIGHTNING_SHAPE_RING: {
            float theta = (float)RandCrt() / (float)RAND_CRT_MAX * PI * 2.0f;
            float rho = GrRangeSample(&ep.range);
            offset = {(float)(rho * std::cos((double)theta)), (float)(rho * std::sin((double)theta)), 0.0f};
            break;
        }
        case GR_LIGHTNING_SHAPE_HEMISPHERE: GrRangeRandomHemisphere(&offset, &ep.range, &towards); break;
        case GR_LIGHTNING_SHAPE_BALL: GrRangeRandomVector(&offset, &ep.range); break;
        default: FATAL_SWITCH(ep.shape);
    }
    return {ep.position.x + offset.x, ep.position.y + offset.y, ep.position.z + offset.z};
}

// Offsets the midpoint of [a, b] from the average of its ends, then halves the span: a span
// twice as long moves its midpoint twice as far, so the jaggedness looks alike at every scale.
void Subdivide(CIGrLightning* l, float* points, uint32_t a, uint32_t b) {
    // Scale is measured against numSegments, while the first span covers numSegments + 1 steps.
    // With 3 segments, span 0..4 sets point 2 at scale 4/3, then 0..2 sets point 1 and 2..4 sets
    // point 3, both at scale 2/3.
    float n = (float)l->m_params.numSegments;
    // A span of one step has no point inside and ends the halving. The left half recurses and the
    // right half continues in this loop.
    while (b - a >= 2) {
        uint32_t mid = a + (b - a) / 2;
        float scale = (float)(b - a) / n;
        uint32_t r1 = RandCrt();
        uint32_t r2 = RandCrt();
        float spread = l->m_params.jitter * scale;
        points[2 * mid] = (points[2 * a] + points[2 * b]) / 2.0f + spread * ((float)r2 * GR_RANGE_SIGNED_SCALE - 1.0f);
        points[2 * mid + 1] =
            (points[2 * a + 1] + points[2 * b + 1]) / 2.0f + spread * ((float)r1 * GR_RANGE_SIGNED_SCALE - 1.0f);
        Subdivide(l, points, a, mid);
        a = mid;
    }
}

// Gives a bolt a new path and phase but leaves its ends and age alone, so it serves fresh bolts
// and restrikes alike. It writes every pair, so a reused buffer may arrive with old contents.
void Displace(CIGrLightning* l, GrLightningBolt* bolt) {
    uint32_t n = l->m_params.numSegments;
    float* points = bolt->points;
    points[0] = points[1] = 0.0f;
    points[2 * (n + 1)] = points[2 * (n + 1) + 1] = 0.0f;
    Subdivide(l, points, 0, n + 1);
    bolt->phase = (float)RandCrt() / (float)RAND_CRT_MAX;
}

// Fires one bolt at a random target that both the caller's mask and the source's own mask allow.
// With none it creates nothing, which also keeps the remainder below from dividing by zero.
void Spawn(CIGrLightning* l, uint32_t sourceIndex, uint32_t targetMask) {
    const GrLightningSource& source = l->m_sources[sourceIndex];
    uint32_t origBits = targetMask & source.targetMask;
    if (!origBits) return;
    uint32_t bits = origBits;
    // Clears the lowest set bit k times; the lowest one left is the pick. For bits 10110 the count
    // is 3: with k = 1, bit 1 goes, 10100 remains and target 2 is struck.
    for (uint32_t k = RandCrt() % (uint32_t)std::popcount(bits); k > 0; --k) bits &= bits - 1;
    uint32_t index = (uint32_t)std::countr_zero(bits);
    ASSERT_TEXT((1u << index) & origBits, "(1 << index) & origBits");
    const GrLightningTarget& target = l->m_targets[index];

    GrLightningBolt bolt = {};
    bolt.sourceIndex = sourceIndex;
    bolt.targetIndex = index;
    MathVec3 back = {source.position.x - target.position.x, source.position.y - target.position.y,
                     source.position.z - target.position.z};
    bolt.end = SampleEndpoint(target, back);
    GrRange lifetime;
    GrRangeSet(&lifetime, l->m_params.lifetimeMin, l->m_params.lifetimeMax);
    bolt.lifetime = GrRangeSample(&lifetime);
    MathVec3 forth = {-back.x, -back.y, -back.z};
    bolt.start = SampleEndpoint(source, forth);
    // A buffer from the free list fits without a size check because numSegments stays as it was
    // set at creation.
    if (l->m_freePoints.Count()) {
        bolt.points = *l->m_freePoints.Top();
        l->m_freePoints.RemoveSwap(l->m_freePoints.Count() - 1);
    } else {
        bolt.points = (float*)MemAlloc(sizeof(float) * 2 * (l->m_params.numSegments + 2), 0, __FILE__, __LINE__);
    }
    // Displace must work on the stored record, not the local copy, or the phase it draws would be
    // lost.
    uint32_t at = l->m_bolts.Add(bolt);
    Displace(l, l->m_bolts.At(at));
}

GrLightningSource* SourceAt(CIGrLightning* l, uint32_t index) {
    uint32_t count = l->m_sources.Count();
    ASSERT_TEXT(index < count, "index < m_sources.Count()");
    return l->m_sources.At(index);
}

GrLightningTarget* TargetAt(CIGrLightning* l, uint32_t index) {
    uint32_t count = l->m_targets.Count();
    ASSERT_TEXT(index < count, "index < m_targets.Count()");
    return l->m_targets.At(index);
}

void SetRange(GrRange* range, const float minMax[2]) { GrRangeSet(range, minMax[0], minMax[1]); }

// Bits 0..count-1; all 32 once there are that many.
uint32_t ExistingMask(uint32_t count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

}  // namespace

// All geometry handles share the key, so a valid handle may still name another kind of geometry;
// the cast tells them apart.
CIGrLightning* IGrLightningFromHandle(HGrLightning lightning) {
    GrIdObject* object = GrIdResolveHandle(HandleOf(lightning), GEOMETRY_KEY, DDI_ID_GEOMETRY);
    ASSERT_TEXT(object, "ptr");
    CIGrLightning* result = dynamic_cast<CIGrLightning*>(object);
    ASSERT_TEXT(result, "another kind of geometry");
    return result;
}

// A point buffer belongs either to one live bolt or to the free list, so the two loops free it
// once.
CIGrLightning::~CIGrLightning() {
    for (uint32_t i = 0; i < m_bolts.Count(); ++i) MemFree(m_bolts[i].points);
    for (uint32_t i = 0; i < m_freePoints.Count(); ++i) MemFree(m_freePoints[i]);
}

uint32_t CIGrLightning::GetVertexFvf() { return CloudVertex::Fvf; }

HGrLightning GrLightningCreate(int32_t transformIndex, const float lifetime[2], float restrikeRate,
                               uint32_t numSegments, float scrollRate, float textureLength, float halfWidth,
                               float jitter, uint32_t flags) {
    ASSERT(PropIsInteractive());
    // The index list of a bolt needs one segment at least; the count comes from model files.
    if (numSegments == 0) {
        LogMsgA(LOG_ERROR, "Lightning: 0 segments per bolt; refused.\n");
        return nullptr;
    }
    CIGrLightning* l = new CIGrLightning;
    GrGeometryInit(l, (uint32_t)transformIndex);
    l->m_params = {lifetime[0], lifetime[1],   flags,     restrikeRate, numSegments,
                   scrollRate,  textureLength, halfWidth, jitter};
    // One white entry and a ramp rate of 0 give Output a colour even when no ramp is ever set.
    l->m_colorRamp.Add(0xFFFFFFFFu);
    // Infinity stays infinity when an update subtracts dt, so a rate of 0 never restrikes. A rate
    // of 4 starts at 0.25 seconds.
    l->m_restrikeTimer = restrikeRate != 0.0f ? 1.0f / restrikeRate : std::numeric_limits<float>::infinity();
    return (HGrLightning)HandleCreate(l, "HGrLightning", GEOMETRY_KEY, nullptr, nullptr);
}

uint32_t GrLightningAddSource(HGrLightning lightning, uint32_t shape, float period, const float range[2],
                              const float position[3], uint32_t targetMask) {
    CIGrLightning* l = IGrLightningFromHandle(lightning);
    GrLightningSource source = {};
    source.position = Vec3(position);
    source.shape = shape;
    SetRange(&source.range, range);
    source.period = period <= MIN_PERIOD ? MIN_PERIOD : period;
    source.timer = source.period * ((float)RandCrt() / (float)RAND_CRT_MAX);
    source.targetMask = targetMask;
    return l->m_sources.Add(source);
}

void GrLightningAddTarget(HGrLightning lightning, uint32_t shape, const float range[2], const float position[3]) {
    CIGrLightning* l = IGrLightningFromHandle(lightning);
    ASSERT_TEXT(l->m_targets.Count() < GR_LIGHTNING_MAX_TARGETS, "m_targets.Count() < 32");
    GrLightningTarget target = {};
    target.position = Vec3(position);
    target.shape = shape;
    SetRange(&target.range, range);
    l->m_targets.Add(target);
}

void GrLightningSetSource(HGrLightning lightning, uint32_t index, uint32_t shape, float period, const float range[2],
                          const float position[3], uint32_t targetMask) {
    CIGrLightning* l = IGrLightningFromHandle(lightning);
    GrLightningSource* source = SourceAt(l, index);
    SetRange(&source->range, range);
    source->shape = shape;
    source->period = period <= MIN_PERIOD ? MIN_PERIOD : period;
    source->targetMask = targetMask;
    // Taken before the position is overwritten. Moving the live bolts by the difference keeps
    // their random scatter around the anchor.
    MathVec3 d = {position[0] - source->position.x, position[1] - source->position.y, position[2] - source->position.z};
    source->position = Vec3(position);
    for (uint32_t i = 0; i < l->m_bolts.Count(); ++i) {
        GrLightningBolt& bolt = l->m_bolts[i];
        if (bolt.sourceIndex != index) continue;
        bolt.start = {bolt.start.x + d.x, bolt.start.y + d.y, bolt.start.z + d.z};
    }
}

void GrLightningSetTarget(HGrLightning lightning, uint32_t index, uint32_t shape, const float range[2],
                          const float position[3]) {
    CIGrLightning* l = IGrLightningFromHandle(lightning);
    GrLightningTarget* target = TargetAt(l, index);
    SetRange(&target->range, range);
    target->shape = shape;
    MathVec3 d = {position[0] - target->position.x, position[1] - target->position.y, position[2] - target->position.z};
    target->position = Vec3(position);
    for (uint32_t i = 0; i < l->m_bolts.Count(); ++i) {
        GrLightningBolt& bolt = l->m_bolts[i];
        if (bolt.targetIndex != index) continue;
        bolt.end = {bolt.end.x + d.x, bolt.end.y + d.y, bolt.end.z + d.z};
    }
}

void GrLightningSetColorRamp(HGrLightning lightning, uint32_t keyCount, const float* keyTimes,
                             const uint32_t* keyColors) {
    CIGrLightning* l = IGrLightningFromHandle(lightning);
    ASSERT(keyCount >= 1);
    if (keyCount < 2) {
        l->m_colorRamp.SetCountExact(1);
        l->m_colorRamp[0] = keyColors[0];
        l->m_colorRampRate = 0.0f;
        return;
    }
    float rate = 0.0f;
    // The samples are planned for lifetimeMax, the longest a bolt may live. The rate is kept
    // because Output needs it to turn an age into a ramp index.
    uint32_t count = GrRangeRampCount(l->m_params.lifetimeMax, COLOR_RAMP_MAX_SAMPLES, &rate);
    l->m_colorRampRate = rate;
    l->m_colorRamp.SetCountExact(count);
    GrRangeRampResampleColor(l->m_colorRamp.Ptr(), count, rate, keyCount, keyTimes, keyColors);
}

uint32_t GrLightningUpdate(HGrLightning lightning, float dt, uint32_t sourceMask, uint32_t targetMask) {
    CIGrLightning* l = IGrLightningFromHandle(lightning);
    // The limit also bounds the firing loop below: at the shortest period, one second is about 100
    // bolts per source.
    if (dt > 1.0f) dt = 1.0f;
    sourceMask &= ExistingMask(l->m_sources.Count());
    targetMask &= ExistingMask(l->m_targets.Count());

    // Ageing. A finished bolt gives its point buffer back and the last bolt takes its slot,
    // to be aged in turn.
    const float inf = std::numeric_limits<float>::infinity();
    MathVec3 lo = {inf, inf, inf};
    MathVec3 hi = {-inf, -inf, -inf};
    for (uint32_t i = 0; i < l->m_bolts.Count();) {
        GrLightningBolt& bolt = l->m_bolts[i];
        bolt.age += dt;
        if (bolt.age > bolt.lifetime) {
            // The buffer must be saved before RemoveSwap replaces or drops this record; bolt is
            // not to be used after that.
            l->m_freePoints.Add(bolt.points);
            l->m_bolts.RemoveSwap(i);
            continue;
        }
        for (const MathVec3* position : {&bolt.start, &bolt.end}) {
            ASSERT_TEXT(position->x != (float)HUGE_VAL, "position.x != (float)HUGE_VAL");
            lo = {std::fmin(lo.x, position->x), std::fmin(lo.y, position->y), std::fmin(lo.z, position->z)};
            hi = {std::fmax(hi.x, position->x), std::fmax(hi.y, position->y), std::fmax(hi.z, position->z)};
        }
        ++i;
    }
    // With no bolts left the last box stays: the object reappears where it was.
    if (l->m_bolts.Count()) GrGeometrySetBox(l, &lo, &hi);

    // The timer restarts at a full interval and carries no overshoot, so one update reshapes the
    // bolts at most once, however large dt is.
    l->m_restrikeTimer -= dt;
    if (l->m_restrikeTimer <= 0.0f && l->m_params.restrikeRate > 0.0f) {
        l->m_strikePhase = (float)RandCrt() * GR_RANGE_SIGNED_SCALE - 1.0f;
        l->m_restrikeTimer = 1.0f / l->m_params.restrikeRate;
        for (uint32_t i = 0; i < l->m_bolts.Count(); ++i) Displace(l, l->m_bolts.At(i));
    }

    // Firing comes last, so a new bolt starts at age 0 and is not aged or reshaped by the update
    // that made it.
    for (uint32_t i = l->m_sources.Count(); i-- > 0;) {
        if (i >= 32 || !(sourceMask & (1u << i))) continue;  // a disabled source's timer stands still
        GrLightningSource* source = l->m_sources.At(i);
        source->timer += dt;
        // Period 0.25, timer 0.2 and dt 0.6 give 0.8, then 0.55, 0.3 and 0.05: three firings. The
        // time is used up even when Spawn finds no target, so those firings are not made up later.
        while (source->timer > source->period) {
            source->timer -= source->period;
            Spawn(l, i, targetMask);
            source = l->m_sources.At(i);
        }
    }
    return l->m_bolts.Count() != 0;
}
