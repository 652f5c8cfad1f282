/*
 * Plans an arc once, at creation, and then evaluates it in closed form, so a projectile's place
 * follows from its elapsed time and not from the number of frames. AvProjCreate takes an entry
 * from the free list or allocates one, gives it a model and links it into the active list.
 * AvProjCollect ages the active entries, poses their models through Orient and hands them to the
 * caller; finished ones go back to the free list. The two lists and the terrain buffer are shared
 * by all flights until AvProjDestroyAll releases them.
 */
#include "Game/AgentView/AvProj.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/MapGround.h"
#include "Game/Const/ConstAgent.h"
#include "Game/AgentView/AvSound.h"
#include "Game/AgentView/AvStreak.h"

namespace {

constexpr float PROJ_MIN_DISTANCE_SQ = 144.0f;
constexpr float PROJ_MAX_DISTANCE_SQ = 25000000.0f;
constexpr float PROJ_TERRAIN_MIN_FLIGHT = 0.25f;
constexpr float PROJ_VZ_MAX = 5000.0f;
// Seconds past the end within which the impact still plays; after a longer stall the projectile
// ends silently.
constexpr float PROJ_LATE_IMPACT = 1.0f;
constexpr uint32_t PROJ_SEQUENCE = 0xF60D3909;
constexpr uint32_t PROJ_PLAY = MODEL_PLAY_ONCE | MODEL_PLAY_NO_BLEND;

// Both lists thread through the same link member, so an entry can be in one of them at a time. The
// profile is scratch space that PlanArc empties and refills for each plan.
struct ProjState {
    List<AvProjectile> active{LINK_OFFSET(AvProjectile, link)};
    List<AvProjectile> free{LINK_OFFSET(AvProjectile, link)};
    Array<MathVec3> profile;
};
ProjState s_proj;

bool Finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The parabola from start to end in the flight time, raised over the terrain profile between
// them for flights longer than a quarter second.
bool PlanArc(AvProjectile* p) {
    ASSERT_TEXT(p->end[0] != p->start[0] || p->end[1] != p->start[1] || p->end[2] != p->start[2],
                "proj->end != proj->start");
    s_proj.profile.SetCount(0);
    if (!MapQueryTerrainLine({p->start[0], p->start[1]}, {p->end[0], p->end[1]}, &s_proj.profile)) return false;
    uint32_t n = s_proj.profile.Count();
    if (!n) return false;  // a map answers at least the end; a failed one is no flight
    auto s = [p](uint32_t i) { return std::hypot(s_proj.profile[i].x - p->start[0], s_proj.profile[i].y - p->start[1]); };
    auto h = [p](uint32_t i) { return s_proj.profile[i].z - p->start[2]; };
    const float T = p->duration;
    const float lastS = s(n - 1);
    // Down is positive, so the smaller height is the upper one: the flight ends on the ground when
    // the end point lies beneath it.
    const float lastH = std::fmin(h(n - 1), p->end[2] - p->start[2]);
    const float speed = lastS / T;
    if (speed == 0 || !std::isfinite(speed)) return false;
    p->g = PROJ_GRAVITY;
    // Solves t * (vz + g * t) = lastH for t = T, so the end is reached whatever g is. Level
    // ground, 1200 units in 1 s: g 720 gives vz -720, and at 0.5 s the offset is 0.5 * (-720 +
    // 360) = -180, a peak of 180 units.
    p->vz = lastH / T - p->g * T;
    if (T > PROJ_TERRAIN_MIN_FLIGHT) {
        // A larger g lifts the whole path between its fixed ends, so samples cleared earlier stay
        // cleared and one pass is enough.
        for (uint32_t i = 1; i + 1 < n; ++i) {
            const float si = s(i), hi = h(i);
            const float ti = si / speed;
            const float d = si * T * (si - T * speed);
            if (ti * (p->vz + p->g * ti) > hi && d != 0) {
                // The g whose arc passes exactly through this sample, up to the cap. In the
                // example above, ground at -300 halfway gives d = 600 * (600 - 1200) = -360000,
                // then g = -300 * 1200 * 1200 / -360000 = 1200 and vz = -1200.
                p->g = std::fmin(PROJ_GRAVITY_MAX, (hi * speed * T - lastH * si) * speed / d);
                p->vz = lastH / T - p->g * T;
            }
        }
    }
    const float angle = std::atan2(p->end[1] - p->start[1], p->end[0] - p->start[0]);
    p->vx = std::cos(angle) * speed;
    p->vy = std::sin(angle) * speed;
    // A NaN fails these comparisons too. The limit on vz also bounds the flight time: on level
    // ground at g 720, more than about 6.9 s is refused. Some horizontal speed is required because
    // Orient gets no side vector from a vertical direction.
    return (p->vx != 0 || p->vy != 0) && std::fabs(p->g) <= PROJ_GRAVITY_MAX && std::fabs(p->vz) <= PROJ_VZ_MAX;
}

// A zero vector is left as it is, which Orient tests for.
void Normalise(float* v) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0)
        for (int i = 0; i < 3; ++i) v[i] /= len;
}
void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The model's frame at time t: the second and third rows of the matrix whose columns are the
// side, forward and up vectors.
void Orient(AvProjectile* p, float t) {
    float pos[3];
    AvProjPositionAt(p, t, pos);
    // The velocity is the derivative of the path in AvProjPositionAt, hence the factor 2 on g.
    float f[3] = {p->vx, p->vy, p->vz + 2 * p->g * t};
    Normalise(f);
    if (p->flags & PROJ_FLAG_BACKWARDS)
        for (float& c : f) c = -c;
    ASSERT_TEXT(std::fabs(f[0]) < HUGE_VALF && std::fabs(f[1]) < HUGE_VALF && std::fabs(f[2]) < HUGE_VALF,
                "(float)fabs(forward.x) < (float)HUGE_VAL");
    if (f[0] == 0 && f[1] == 0 && f[2] == 0) {
        LogMsgA(2, "Projectile forward: (%g,%g,%g)", f[0], f[1], f[2]);
        f[0] = f[1] = f[2] = 0.57735f;
    }
    const float z[3] = {0, 0, 1};
    float fz[3], u[3], side[3];
    // Flight along +x gives fz (0, -1, 0), then u (0, 0, -1), which points up as z grows
    // downwards, and side (0, 1, 0).
    Cross(f, z, fz);
    Cross(f, fz, u);
    Normalise(u);
    Cross(f, u, side);
    Normalise(side);
    ASSERT_TEXT(std::fabs(side[1]) < HUGE_VALF && std::fabs(side[2]) < HUGE_VALF && std::fabs(u[1]) < HUGE_VALF &&
                    std::fabs(u[2]) < HUGE_VALF,
                "(float)fabs(norm.y) < (float)HUGE_VAL");
    float forwardRow[3] = {side[1], f[1], u[1]};
    float upRow[3] = {side[2], f[2], u[2]};
    if (forwardRow[0] == 0 && forwardRow[1] == 0 && forwardRow[2] == 0)
        LogMsgA(2, "Projectile forward: (%g,%g,%g)", f[0], f[1], f[2]);
    ModelSetPosition(p->model, pos, forwardRow, upRow);
}

// Closes the model's handle and keeps the entry for a later AvProjCreate, so a pointer to a
// finished projectile may come to name another flight.
void Retire(AvProjectile* p) {
    HandleClose(HandleOf(p->model));
    p->model = nullptr;
    s_proj.free.Link(p, LIST_LINK_BEFORE, nullptr);
}

}  // namespace

AvProjectile* AvProjCreate(const char16_t* modelFile, const float start[3], const float end[3], float duration,
                           uint32_t flags) {
    // Server values: a bad flight time or point makes no projectile rather than reaching the
    // orientation's assertions.
    if (!(duration > 0) || !std::isfinite(duration) || !Finite3(start) || !Finite3(end) || !modelFile) return nullptr;
    const float dx = end[0] - start[0], dy = end[1] - start[1];
    const float distSq = dx * dx + dy * dy;
    // The distance is horizontal; its minimum also ensures that start and end differ, as PlanArc
    // asserts.
    if (distSq > PROJ_MAX_DISTANCE_SQ || distSq < PROJ_MIN_DISTANCE_SQ) return nullptr;
    if (!ModelPreloadFile(modelFile)) return nullptr;
    AvProjectile* p = s_proj.free.Head();
    if (p) p->link.Unlink();
    else p = new AvProjectile();
    p->model = ModelCreateFromFile(modelFile, start, MODEL_FLAG_NO_IMPOSTOR, nullptr);
    for (int i = 0; i < 3; ++i) {
        p->start[i] = start[i];
        p->end[i] = end[i];
    }
    p->duration = duration;
    p->flags = flags;
    p->elapsed = 0;
    p->streakClass = 0;
    // The model exists by now, so a failed plan goes through Retire to close it.
    if (!PlanArc(p)) {
        Retire(p);
        return nullptr;
    }
    ModelPlaySequenceById(p->model, PROJ_SEQUENCE, PROJ_PLAY);
    s_proj.active.Link(p, LIST_LINK_BEFORE, nullptr);
    return p;
}

// Takes effect if called before the first frame that advances the flight, since AvProjCollect
// starts the trail where the old elapsed time was 0.
void AvProjSetStreak(AvProjectile* projectile, uint32_t streakClass) {
    ASSERT_TEXT(streakClass < STREAK_CLASSES, "streakClass < STREAK_CLASSES");
    projectile->streakClass = streakClass;
}

void AvProjPositionAt(const AvProjectile* p, float t, float out[3]) {
    out[0] = p->start[0] + p->vx * t;
    out[1] = p->start[1] + p->vy * t;
    out[2] = p->start[2] + t * (p->vz + p->g * t);
}

bool AvProjCollect(float elapsed, Array<HModel>* models) {
    for (AvProjectile* p = s_proj.active.Head(); p;) {
        // Taken first, since Retire relinks p into the free list.
        AvProjectile* next = s_proj.active.Next(p);
        const float old = p->elapsed;
        p->elapsed += elapsed;
        if (p->elapsed > p->duration) {
            if (p->elapsed - p->duration < PROJ_LATE_IMPACT) {
                float at[3];
                // The place is the arc's end, not the overshoot. The sound needs the model, so it
                // comes before Retire.
                AvProjPositionAt(p, p->duration, at);
                AvSoundPlayModelEvent(p->model, 0, at, false);
            }
            p->link.Unlink();
            Retire(p);
        } else {
            Orient(p, p->elapsed);
            ModelUpdate(p->model, elapsed, nullptr, 0);
            // The receiver gets a duplicate handle, separate from the one Retire closes.
            models->Add((HModel)HandleDup(HandleOf(p->model)));
            // The trail is made over the flight time left; the streak list owns it. A first
            // frame of no time would leave the flight at 0 for the next frame too: one trail.
            if (old == 0 && p->streakClass) {
                AvStreakCreate(p->streakClass, p->model, std::fmax(0.0f, p->duration - p->elapsed),
                               AV_STREAK_NO_HANDLE, true);
                p->streakClass = 0;
            }
        }
        p = next;
    }
    return true;
}

void AvProjDestroyAll() {
    // Retire feeds the free list, so this loop has to run before the one that deletes.
    while (AvProjectile* p = s_proj.active.Head()) {
        p->link.Unlink();
        Retire(p);
    }
    while (AvProjectile* p = s_proj.free.Head()) {
        p->link.Unlink();
        delete p;
    }
    s_proj.profile.Free();
}
