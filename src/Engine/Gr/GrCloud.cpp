/*
 * Simulates clouds of particles that emitters release along their paths. GrCloudUpdate first moves
 * the living particles with Advance, then lets each enabled emitter add new ones with Emit, which
 * advances every newborn by the part of the frame it has already lived. Both feed one Extent, from
 * which the cloud's bound is set at the end. Emitter transforms and obstacles are read during the
 * update, so they have to be set before it. A cloud owns its emitters and holds references to
 * their models and to its rebirth cloud.
 */
#include "Engine/Gr/GrCloud.h"

#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/RandCrt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTransform.h"

namespace {

// Handles are created and resolved with this same key; the two uses must agree.
constexpr uint32_t GEOMETRY_KEY = HandleKey('g', 'r', 'g', 'm');
constexpr float PI = 3.1415927f;
constexpr uint32_t RESERVE_PER_EMITTER = 128;  // a long-lived slow emitter reserves no more

MathVec3 operator+(MathVec3 a, MathVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MathVec3 operator-(MathVec3 a, MathVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MathVec3 operator*(MathVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
MathVec3 operator/(MathVec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
MathVec3& operator+=(MathVec3& a, MathVec3 b) { return a = a + b; }
MathVec3& operator-=(MathVec3& a, MathVec3 b) { return a = a - b; }
float Dot(MathVec3 a, MathVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Such a range yields only zero, so callers skip the random draws for it.
bool IsOff(const GrRange& r) { return r.m_min == 0 && r.m_extent == 0; }

GrRange RangeOf(GrCloudMinMax m) {
    GrRange r;
    GrRangeSet(&r, m.min, m.max);
    return r;
}

// The upper end of the lifetime range: no particle of this cloud is given a longer life.
float LongestLifetime(const CIGrCloud* c) { return c->m_particleLifetime.m_min + c->m_particleLifetime.m_extent; }

// Drops the model reference each emitter holds before deleting it. Shared by GrCloudStop and the
// destructor.
void ReleaseEmitters(CIGrCloud* c) {
    for (uint32_t i = 0; i < c->m_emitters.Count(); ++i) {
        GrCloudEmitter* e = c->m_emitters[i];
        if (e->model) e->model->Release();
        delete e;
    }
    c->m_emitters.Free();
}

// The bound gathered while particles move; it starts inside out.
struct Extent {
    MathVec3 min = {INFINITY, INFINITY, INFINITY};
    MathVec3 max = {-INFINITY, -INFINITY, -INFINITY};
    void Grow(MathVec3 p) {
        min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
        max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
    }
};

// Correct only for a normal of length one, as is the reflection in CollideObstacles.
MathVec3 RemoveNormalPart(MathVec3 x, MathVec3 n) { return x - n * Dot(n, x); }

// A particle that went from the front of a plane (p0) to its back this step is put back at
// the crossing and treated by the plane's type. Returns false when it dies.
bool CollideObstacles(const CIGrCloud* c, GrCloudParticle* p, MathVec3 p0, MathVec3 v0, float t) {
    // Planes are tested in list order against the position as already changed by earlier ones.
    for (uint32_t k = 0; k < c->m_obstacles.Count(); ++k) {
        const GrCloudObstacle& o = c->m_obstacles[k];
        float depth = Dot(o.normal, p->position) + o.d;
        if (depth > 0) continue;
        float before = Dot(o.normal, p0) + o.d;
        if (before <= 0) continue;  // already behind: not this plane's business
        if (o.type == GR_CLOUD_OBSTACLE_ABSORB) return false;
        // The fraction of the step done at the crossing. With before = 3 and depth = -1, f is 0.75
        // and g, the share still to go, is 0.25. The divisor is positive here, since before is
        // above zero and depth is not.
        float f = before / (before - depth);
        float g = 1 - f;
        p->position = p->position * f + p0 * g;
        p->velocity = p->velocity * f + v0 * g;
        // The position now lies on the plane, so this asks whether the velocity already points to
        // the front. The reflection below would turn such a velocity into the plane; without its
        // normal part the particle slides along it.
        if (Dot(o.normal, p->position + p->velocity) + o.d > 0) {
            p->velocity = RemoveNormalPart(p->velocity, o.normal);
            p->acceleration = RemoveNormalPart(p->acceleration, o.normal);
            v0 = RemoveNormalPart(v0, o.normal);
        }
        switch (o.type) {
            // Reflects the velocity, then shares the slowing and the rest of the step with the
            // next case. v0 gets the same changes because a later plane in the list blends with
            // it.
            case GR_CLOUD_OBSTACLE_BOUNCE:
                p->velocity -= o.normal * (2 * Dot(o.normal, p->velocity));
                v0 -= o.normal * (2 * Dot(o.normal, v0));
                [[fallthrough]];
            case GR_CLOUD_OBSTACLE_PASS:
                // The factor is the share of velocity lost: 0.25 keeps three quarters.
                p->velocity -= p->velocity * o.factor;
                v0 -= v0 * o.factor;
                p->position += p->velocity * (t * g);  // the rest of the step
                break;
            // With no velocity and no acceleration left, the particle stays at the crossing until
            // its lifetime ends.
            case GR_CLOUD_OBSTACLE_STICK: p->velocity = p->acceleration = v0 = MathVec3{0, 0, 0}; break;
            default: FATAL_SWITCH(obstacle->type);
        }
    }
    return true;
}

// Fills the gap with the last particle, so removal is cheap but the order is not kept, and an
// index to the last particle no longer holds. The array must not be empty.
void RemoveParticle(CIGrCloud* c, uint32_t i) {
    Array<GrCloudParticle>& a = c->m_particleArray;
    a[i] = *a.Top();
    a.SetCount(a.Count() - 1);
}

// Moves particles start..last by t seconds, last first, so a removal (the last particle
// moving into the freed slot) never makes the loop visit a particle twice.
void Advance(CIGrCloud* c, uint32_t start, float t, Extent* extent) {
    Array<GrCloudParticle>& a = c->m_particleArray;
    if (!a.Count()) return;
    // A pass from index 0 covers the whole array, so the box restarts at a particle's position. A
    // newborn added behind others starts later and only widens what they have gathered.
    if (start == 0) extent->min = extent->max = a[0].position;
    for (uint32_t i = a.Count(); i-- > start;) {
        GrCloudParticle* p = &a[i];
        p->age += t;
        if (p->age > p->lifetime) {
            RemoveParticle(c, i);
            continue;
        }
        MathVec3 p0 = p->position, v0 = p->velocity;
        // Drag is taken from the velocity at the start of the step. Moving by the mean of old and
        // new velocity is exact for constant acceleration: from rest, 10 over 0.1 s gives dv = 1
        // and a move of 0.05.
        MathVec3 dv = (p->acceleration - p->velocity * c->m_drag) * t;
        p->position += (p->velocity + dv * 0.5f) * t;
        p->velocity += dv;
        if (c->m_obstacles.Count() && !CollideObstacles(c, p, p0, v0, t)) {
            RemoveParticle(c, i);
            continue;
        }
        extent->Grow(p->position);
    }
}

// The emitter's path this frame: a cubic from its last position to its new one whose end
// tangents are the velocities at both ends, so paths of consecutive frames join smoothly.
struct Hermite {
    MathVec3 c3, c2, c1, c0;
    // u runs from 0 at the start of the path to 1 at its end, and Slope is per unit of u, not per
    // second.
    MathVec3 At(float u) const { return ((c3 * u + c2) * u + c1) * u + c0; }
    MathVec3 Slope(float u) const { return (c3 * (3 * u) + c2 * 2) * u + c1; }
};

// Standard cubic Hermite coefficients: At(0) is p0, At(1) is p1, and the slopes there are m0 and
// m1. The tangents must be scaled to u, which is why Emit passes velocity times dt.
Hermite PathOf(MathVec3 p0, MathVec3 p1, MathVec3 m0, MathVec3 m1) {
    return {p0 * 2 - p1 * 2 + m0 + m1, p1 * 3 - p0 * 3 - m0 * 2 - m1, m0, p0};
}

// Position and normal vertices of one submodel of the emitter's model, in the submodel's
// frame; empty unless that submodel's geometry is a geoset.
std::vector<float> SurfaceVertices(const GrCloudEmitter* e) {
    std::vector<float> out;
    // Needs a non-empty submodel list, which GrCloudSetEmitterModel asserts when it sets a model.
    // The pick is made once per Emit call, so particles released together share a submodel.
    uint32_t k = RandCrt() % e->submodels.Count();
    uint32_t submodel = e->submodels[k];
    // An index outside the model gives an empty result, and PlaceByShape then falls back to the
    // path.
    if (submodel >= IGrModelGetSubmodelCount(e->model)) return out;
    GrIdObject* geometry = IGrModelGetSubmodelGeometry(e->model, submodel);
    if (!geometry || geometry->m_type != DDI_ID_GEOSET) return out;
    const GrGeosetData* data = static_cast<GrGeoset*>(geometry)->m_data;
    uint32_t count = 0;
    GrMatrix* matrices = nullptr;
    IGrModelGetSubmodelTransforms(e->model, submodel, &count, &matrices);
    out.resize((size_t)data->m_vertexCount * 6);
    if (data->m_vertexCount)
        DdiFvfConvert(out.data(), GR_FVF_POSITION | GR_FVF_NORMAL, data->m_vertexBytes.Ptr(), data->m_vertexFvf,
                      data->m_vertexCount, matrices);
    return out;
}

MathVec3 Row(const GrMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// Where a particle starts relative to the path point (or surface vertex) of its shape.
void PlaceByShape(const GrCloudEmitter* e, const Hermite& path, float u, const std::vector<float>& surface,
                  MathVec3* position, MathVec3* offset) {
    const bool spread = !IsOff(e->spread);
    *offset = {0, 0, 0};
    // A surface emitter with vertices sets its position further down instead. The offset is
    // returned apart from the position because Emit also uses it as the direction of the outward
    // velocity.
    if (e->shape != GR_CLOUD_SHAPE_SURFACE || surface.empty()) *position = path.At(u);
    switch (e->shape) {
        case GR_CLOUD_SHAPE_RING:
            if (spread) {
                float theta = GrRangeRandomUnit() * PI * 2;
                float rho = GrRangeSample(&e->spread);
                *offset = (Row(e->transform, 0) * std::cos(theta) + Row(e->transform, 1) * std::sin(theta)) * rho;
            }
            break;
        case GR_CLOUD_SHAPE_LINE:
            if (spread) *offset = Row(e->transform, 0) * GrRangeSample(&e->spread);
            break;
        case GR_CLOUD_SHAPE_SURFACE:
            if (!surface.empty()) {
                // Six floats per vertex: position, then normal. Each particle draws its own
                // vertex.
                uint32_t vertexCount = (uint32_t)(surface.size() / 6);
                const float* v = &surface[(size_t)(RandCrt() % vertexCount) * 6];
                *position = {v[0], v[1], v[2]};
                MathVec3 normal = {v[3], v[4], v[5]};
                if (spread) GrRangeRandomHemisphere(offset, &e->spread, &normal);
            }
            break;
        case GR_CLOUD_SHAPE_RECTANGLE:
            if (spread) {
                float a = (float)(((double)RandCrt() / RAND_CRT_MAX - 0.5) * 2);
                float b = (float)(((double)RandCrt() / RAND_CRT_MAX - 0.5) * 2);
                // The range is read as two half sizes here: its upper end along row 0 and its
                // lower end along row 1. A spread of 1 to 3 gives offsets up to 3 and 1 either
                // way.
                float halfAcross = e->spread.m_min + e->spread.m_extent;
                *offset = Row(e->transform, 0) * (halfAcross * a) + Row(e->transform, 1) * (e->spread.m_min * b);
            }
            break;
        case GR_CLOUD_SHAPE_SPHERE:
            if (spread) GrRangeRandomVector(offset, &e->spread);
            break;
        default: FATAL_SWITCH(emitter->shape);
    }
}

// Adds the frame to the emitter's timer and releases one particle for each full period in it. The
// time left over carries into the next frame, so the rate does not depend on the frame length.
void Emit(CIGrCloud* c, GrCloudEmitter* e, float dt, Extent* extent) {
    if (e->period > e->timer + dt) {
        e->timer += dt;
        return;
    }
    MathVec3 newPos = {e->transform.m[0][3], e->transform.m[1][3], e->transform.m[2][3]};
    // GrCloudUpdate returns early for a zero dt, so this division and those below are defined.
    MathVec3 vel = (newPos - e->lastPosition) / dt;
    std::vector<float> surface;
    if (e->shape == GR_CLOUD_SHAPE_SURFACE && e->model) surface = SurfaceVertices(e);
    Hermite path = PathOf(e->lastPosition, newPos, e->lastVelocity * dt, vel * dt);

    e->timer += dt;
    float longest = LongestLifetime(c);
    if (e->timer > longest)  // idle for long: skip the particles that would already be dead
        e->timer -= (float)MathRoundToUnsigned((e->timer - longest) / e->period) * e->period;
    // After the subtraction the timer holds how long ago the particle was born. With dt = 0.1,
    // period = 0.04 and a timer of 0.11, births fall at u = 0.3 and u = 0.7, aged 0.07 and 0.03,
    // and 0.03 is carried over.
    while (e->timer >= e->period) {
        e->timer -= e->period;
        float u = (dt - e->timer) / dt;  // the moment of birth within the frame
        GrCloudParticle p;
        MathVec3 offset;
        PlaceByShape(e, path, u, surface, &p.position, &offset);
        p.position += offset;
        p.velocity = e->baseVelocity;
        // Dividing by dt turns the slope per unit of u into a velocity. Each particle draws its
        // own share of it.
        if (!IsOff(e->inherit)) p.velocity += path.Slope(u) * GrRangeSample(&e->inherit) / dt;
        // The offset is not normalised, so particles that start farther out also leave faster.
        if (!IsOff(e->outward)) p.velocity += offset * GrRangeSample(&e->outward);
        if (!IsOff(e->jitter)) {
            MathVec3 j;
            p.velocity += *GrRangeRandomVector(&j, &e->jitter);
        }
        // The division relies on the positive minimum mass asserted in GrCloudAddEmitter.
        p.inverseMass = 1 / GrRangeSample(&e->mass);
        p.age = 0;
        p.lifetime = GrRangeSample(&c->m_particleLifetime);
        // Set once at birth; Advance adds only drag to it. Mass weakens the force but not gravity:
        // a force of 4 on mass 2 contributes 2.
        p.acceleration = c->m_force * p.inverseMass + c->m_gravity;
        p.variant = RandCrt() & 15;
        // The newborn is the last element, so starting Advance at its index moves it alone. It may
        // die there at once and free the slot again.
        uint32_t index = c->m_particleArray.Add(p);
        Advance(c, index, e->timer, extent);  // it has lived since its moment of birth
    }
    // The next path starts from this point with this velocity, which makes the two join.
    e->lastPosition = newPos;
    e->lastVelocity = vel;
}

}  // namespace

CIGrCloud* IGrCloudFromHandle(HGrCloud cloud) {
    return static_cast<CIGrCloud*>(GrIdResolveHandle(HandleOf(cloud), GEOMETRY_KEY, DDI_ID_GEOMETRY));
}

HGrCloud GrCloudCreate(int32_t transformIndex, float size, const MathVec3* force, const MathVec3* gravity, float drag,
                       GrCloudMinMax lifetime, float rebirthProbability, HGrCloud rebirthCloud, uint32_t flags) {
    // A rebirth cloud may be left out only when the probability is zero.
    CIGrCloud* rebirth = rebirthCloud ? IGrCloudFromHandle(rebirthCloud) : nullptr;
    ASSERT_TEXT(rebirth || !rebirthProbability, "rebirthCloudPtr || !rebirthProbability");
    ASSERT_TEXT(lifetime.min > 0, "particleLifetime.min > 0");
    GrRange life = RangeOf(lifetime);
    CIGrCloud* c = new CIGrCloud;
    GrGeometryInit(c, (uint32_t)transformIndex);
    c->m_force = *force;
    c->m_gravity = *gravity;
    c->m_drag = drag;
    c->m_particleLifetime = life;
    if (rebirth) {
        // Stored on the scale of RandCrt: 0 stays 0 and 1 becomes RAND_CRT_MAX.
        c->m_rebirthProbability = MathRoundToUnsigned(rebirthProbability * RAND_CRT_MAX);
        c->m_rebirthCloud = rebirth;
        // Balanced by the Release in the destructor, so the rebirth cloud lives at least as long
        // as this one.
        rebirth->AddRef();
    }
    // Flat quads imply quad geometry, so callers need not pass both flags.
    c->m_flags = flags & GR_CLOUD_FLAT_QUADS ? flags | GR_CLOUD_QUAD_GEOMETRY : flags;
    c->m_colorRamp.Add(0xFFFFFFFF);
    c->m_size = size;
    ASSERT(PropIsInteractive());
    return (HGrCloud)HandleCreate(c, "HGrCloud", GEOMETRY_KEY, nullptr, nullptr);
}

uint32_t GrCloudAddEmitter(HGrCloud cloud, uint32_t shape, float period, GrCloudMinMax spread,
                           const MathVec3* baseVelocity, GrCloudMinMax inherit, GrCloudMinMax outward,
                           GrCloudMinMax jitter, GrCloudMinMax mass) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    ASSERT_TEXT(period > 0, "period > 0");
    ASSERT_TEXT(mass.min > 0, "particleMass.min > 0");
    // The values follow the field order of the struct. The second period fills the timer, so a
    // first release is due at the very start of the first update.
    GrCloudEmitter* e = new GrCloudEmitter{shape,
                                           period,
                                           period,
                                           RangeOf(spread),
                                           *baseVelocity,
                                           RangeOf(inherit),
                                           RangeOf(outward),
                                           RangeOf(jitter),
                                           RangeOf(mass),
                                           {0, 0, 0},
                                           {0, 0, 0},
                                           nullptr,
                                           {},
                                           {}};
    GrMatrixIdentity(&e->transform);
    uint32_t index = c->m_emitters.Add(e);
    // Room for what the emitters release over one longest lifetime: an estimate, not a limit.
    float longest = LongestLifetime(c);
    uint32_t extra = 0;
    for (uint32_t i = 0; i < c->m_emitters.Count(); ++i) {
        // With a longest lifetime of 2 and a period of 0.25 this is 9; a period of 0.01 would give
        // about 200 and is cut to 128.
        uint32_t perLife = (uint32_t)(longest / c->m_emitters[i]->period) + 1;
        extra += perLife < RESERVE_PER_EMITTER ? perLife : RESERVE_PER_EMITTER;
    }
    c->m_particleArray.Reserve(extra);
    return index;
}

void GrCloudSetEmitterModel(HGrCloud cloud, uint32_t emitter, HGrModel model, uint32_t submodelCount,
                            const uint32_t* submodels) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    GrModel* modelPtr = model ? IGrModelFromHandle(model) : nullptr;
    ASSERT_TEXT(!model || modelPtr, "!model || modelPtr");
    ASSERT_TEXT(emitter != (uint32_t)-1, "emitter != (unsigned)-1");
    ASSERT_TEXT(submodelCount && submodels, "submodelCount && submodel");
    // An unknown index is ignored, as after GrCloudStop, which removes all emitters.
    if (emitter >= c->m_emitters.Count()) return;
    GrCloudEmitter* e = c->m_emitters[emitter];
    if (modelPtr) modelPtr->AddRef();  // first: the old and the new model may be one
    if (e->model) e->model->Release();
    e->model = modelPtr;
    // The list is copied, so the caller's array need not outlive the call.
    e->submodels.Copy(submodels, submodelCount);
}

void GrCloudSetEmitterTransform(HGrCloud cloud, uint32_t emitter) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    if (emitter >= c->m_emitters.Count()) return;
    GrCloudEmitter* e = c->m_emitters[emitter];
    // Takes the world transform that is current at the time of the call, so the caller sets that
    // one first.
    e->transform = *GrTransformGetCurrent(GR_TRANSFORM_WORLD);
    // Until the first update the last position follows the transform, so the first path does not
    // sweep in from the origin. Later it is left alone, and Emit sees the distance as motion.
    if (!c->m_updated) e->lastPosition = {e->transform.m[0][3], e->transform.m[1][3], e->transform.m[2][3]};
}

void GrCloudSetObstacles(HGrCloud cloud, uint32_t count, const float (*planes)[4], const uint32_t* types,
                         const float* factors) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    // Replaces the whole list. A plane is a unit normal and an offset d, with its front where n·p
    // + d is positive: (0, 0, 1, -5) faces up from z = 5.
    c->m_obstacles.SetCountExact(count);
    for (uint32_t i = 0; i < count; ++i)
        c->m_obstacles[i] = {{planes[i][0], planes[i][1], planes[i][2]}, planes[i][3], types[i], factors[i]};
}

uint32_t GrCloudUpdate(HGrCloud cloud, float dt, const float*, uint32_t enabledCount, const uint32_t* enabled) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    // Set even when dt is zero; from here on, changes of an emitter's transform count as motion.
    c->m_updated = 1;
    IGrPerfAddCounter(GR_COUNTER_CULL_ITEMS, c->m_particleArray.Count());  // the particle count
    if (dt == 0) return c->m_particleArray.Count() != 0;
    Extent extent;
    // Before the emitters run: newborns are advanced by Emit itself and would otherwise move
    // twice.
    Advance(c, 0, dt, &extent);
    // Emitters without an entry in enabled release nothing, and surplus entries are ignored. The
    // timer of a disabled emitter stands still.
    uint32_t n = enabledCount < c->m_emitters.Count() ? enabledCount : c->m_emitters.Count();
    for (uint32_t i = n; i-- > 0;)
        if (enabled[i]) Emit(c, c->m_emitters[i], dt, &extent);
    const float far = 1e6f;
    bool near = true;
    // A NaN fails the comparison as well, so one bad coordinate clears the bound instead of
    // entering it.
    for (float v : {extent.min.x, extent.min.y, extent.min.z, extent.max.x, extent.max.y, extent.max.z})
        near = near && std::fabs(v) < far;
    if (near) {
        // A size of 2 widens the box by 3 on every side.
        float pad = c->m_size * 1.5f;  // a particle's drawn size reaches past its centre
        MathVec3 lo = extent.min - MathVec3{pad, pad, pad}, hi = extent.max + MathVec3{pad, pad, pad};
        GrGeometrySetBox(c, &lo, &hi);
    } else {
        GrGeometryClearBound(c);  // also a cloud without particles: its extent stayed infinite
    }
    return c->m_particleArray.Count() != 0;
}

// Ends emission but leaves the living particles in place. Returns the longest time any of them has
// left, or 0 if there are none, so the caller knows how long to go on updating.
float GrCloudStop(HGrCloud cloud) {
    CIGrCloud* c = IGrCloudFromHandle(cloud);
    ReleaseEmitters(c);
    float left = 0;
    for (uint32_t i = 0; i < c->m_particleArray.Count(); ++i) {
        const GrCloudParticle& p = c->m_particleArray[i];
        if (p.lifetime - p.age > left) left = p.lifetime - p.age;
    }
    return left;
}

// Covers clouds that were never stopped. The flipbook belongs to the cloud alone and is deleted,
// while the rebirth cloud is shared and only loses a reference.
CIGrCloud::~CIGrCloud() {
    ReleaseEmitters(this);
    if (m_rebirthCloud) m_rebirthCloud->Release();
    delete m_flipbook;
}
