/*
 * Runs a fireworks show as a small simulation. EnvFireworksStart creates the show, keeps a copy of
 * the global environment record and gives the record a night look. On each FireworksUpdate, timers
 * create objects, the particles already in the rows are stepped, the objects add new particles,
 * and the light and the quads are then set from the result. Objects only emit; what is drawn is
 * the particles. One particle at a time may drive the show's light, and the count of live objects
 * is shared by all shows.
 */
#include "Engine/Map/Environment/EnvFireworks.h"

#include <cmath>
#include <numbers>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/RandCrt.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Environment/EnvInternal.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Bounds a and b of the random wait per kind. FireworksUpdate takes r2 * (a + r1 * (b - a)): for a
// flash with both draws at 0.5 that is 0.5 * 3 = 1.5.
constexpr float SPAWN_RANGE[FIREWORKS_KINDS][2] = {{5.0f, 1.0f}, {3.0f, 0.25f}, {3.0f, 0.5f}};
constexpr float ROCKET_FLIGHT = 1.0f;
// The timer restarts from zero, so puffs fall on whole frames: at 60 frames a second 0.025 is
// passed on every second frame, giving about 30 puffs per flight, not 40.
constexpr float TRAIL_INTERVAL = ROCKET_FLIGHT / 40.0f;
constexpr uint32_t RING_SPARKS = 59, SPHERE_SPARKS = 99;  // each plus the light's particle
constexpr float LIGHT_SHARE = 2.0f;
constexpr uint8_t PALETTE[2][6][3] = {
    {{16, 247, 255}, {0, 150, 233}, {0, 211, 255}, {238, 69, 0}, {200, 41, 0}, {247, 158, 0}},
    {{33, 135, 90}, {7, 255, 230}, {76, 200, 63}, {41, 137, 6}, {44, 185, 131}, {163, 105, 144}},
};

// Equals the summed length of the shows' object lists; code that adds to or removes from such a
// list must change it too.
uint32_t s_liveObjects = 0;

MathVec3 Add(const MathVec3& a, const MathVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MathVec3 Scale(const MathVec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MathVec3 Normalized(const MathVec3& a) {
    float length = std::sqrt(Dot(a, a));
    return length > 0.0f ? Scale(a, 1.0f / length) : MathVec3{0.0f, 0.0f, 0.0f};
}

// Up is negative z, so the minus sign puts the point overhead, between about 2738 and 13349 high.
// The azimuth covers half a circle, with y at or below zero. x and y are not shortened by the
// elevation, so the points lie on a cylinder, not a sphere.
MathVec3 RandomSkyPoint() {
    float a = RandRangeFloat(-PI, 0.0f), e = RandRangeFloat(PI / 16.0f, 2.0f * PI / 5.0f);
    return {std::cos(a) * FIREWORK_SKY_RADIUS, std::sin(a) * FIREWORK_SKY_RADIUS, -std::sin(e) * FIREWORK_SKY_RADIUS};
}

MathVec3 RandomDirection() {
    float r1 = (float)RandCrt(), r2 = (float)RandCrt(), r3 = (float)RandCrt();
    auto map = [](float r) { return r * 2.0f / (float)RAND_CRT_MAX - 1.0f; };
    MathVec3 v = {map(r3), map(r2), map(r1)};
    return Dot(v, v) < 0.01f ? MathVec3{0.0f, 0.0f, -1.0f} : v;
}

// The light is granted only while no other particle holds it. A later burst still adds its
// particle, but the light stays with the earlier one until StepParticles retires that.
void AddParticle(FireworksShow* show, uint32_t row, const FireworkParticle& particle, bool light) {
    FireworkParticle p = particle;
    p.drivesLight = light && !show->lightBusy;
    if (p.drivesLight) show->lightBusy = true;
    show->rows[row].Add(p);
}

FireworkParticle Particle(const MathVec3& at, const MathVec3& velocity, float life, float startSize, float endSize,
                          uint32_t colour, float fadeIn, float hold) {
    return {at, velocity, {0, 0, 0}, 0.0f, life, startSize, endSize, colour, false, fadeIn, hold};
}

uint32_t BurstColour(const FireworksShow* show) {
    const uint8_t* c = PALETTE[show->palette ? 1 : 0][RandCrt() % 6];
    return 0xFF000000u | (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
}

// Kind 1 sends its sparks out in the plane across a random axis d at one shared speed, so they
// form a growing ring; otherwise they leave in random directions at 2000 and form a sphere.
void Burst(FireworksShow* show, const FireworkObject& rocket) {
    const MathVec3& p = rocket.burst;
    if (rocket.kind == 1) {
        float speed = 1200.0f + RandFloat() * 1300.0f;
        MathVec3 d = Normalized(RandomDirection());
        float end = RandRangeFloat(4000.0f, 7500.0f), fadeIn = RandRangeFloat(0.05f, 0.15f),
              hold = RandRangeFloat(0.0f, 0.6f);
        AddParticle(show, 0, Particle(p, {0, 0, 0}, 0.6f, 250.0f, end, 0xFFFFFFFF, fadeIn, hold), false);
        uint32_t colour = BurstColour(show);
        for (uint32_t i = 0; i < RING_SPARKS; ++i) {
            MathVec3 e = Normalized(RandomDirection());
            // An e close to d leaves almost nothing once its part along d is taken away, so it is
            // drawn again, once. With d = (0, 0, 1) and e = (0.6, 0, 0.8) what is left is (0.6, 0,
            // 0), normalized to (1, 0, 0).
            if (Dot(e, d) >= 0.95f) e = Normalized(RandomDirection());
            MathVec3 across = Normalized(Add(e, Scale(d, -Dot(e, d))));
            AddParticle(show, 0, Particle(p, Scale(across, speed), 2.0f, 100.0f, 500.0f, colour, 0.1f, 0.3f), false);
        }
        // Has no size and so shows nothing: it is there to carry the burst's colour to the light
        // for two seconds.
        AddParticle(show, 0, Particle(p, {0, 0, 0}, 2.0f, 0.0f, 0.0f, colour, 0.1f, 0.3f), true);
        return;
    }
    uint32_t colour = BurstColour(show);
    for (uint32_t i = 0; i < SPHERE_SPARKS; ++i)
        AddParticle(
            show, 1,
            Particle(p, Scale(Normalized(RandomDirection()), 2000.0f), 2.0f, 100.0f, 1000.0f, colour, 0.1f, 0.3f),
            false);
    AddParticle(show, 1, Particle(p, {0, 0, 0}, 2.0f, 0.0f, 0.0f, colour, 0.1f, 0.3f), true);
}

// False when the object has done its work.
bool UpdateObject(FireworksShow* show, FireworkObject* object, float dt) {
    if (object->kind == 0) {
        AddParticle(show, 0, Particle(RandomSkyPoint(), {0, 0, 0}, 0.6f, 250.0f, 5000.0f, 0xFFFFFFFF, 0.1f, 0.0f),
                    true);
        return false;
    }
    object->age += dt;
    // Capped so that a long last frame does not carry the trail past the burst point.
    float share = std::fmin(1.0f, object->age / ROCKET_FLIGHT);
    MathVec3 position = Add(object->start, Scale(Add(object->burst, Scale(object->start, -1.0f)), share));
    object->trailTimer += dt;
    if (object->trailTimer > TRAIL_INTERVAL) {
        object->trailTimer = 0.0f;
        AddParticle(show, 2, Particle(position, {0, 0, 0}, 2.0f, 100.0f, 2000.0f, 0x30FFFFFF, 0.1f, 0.4f), false);
    }
    if (object->age <= ROCKET_FLIGHT) return true;
    Burst(show, *object);
    return false;
}

FireworkObject CreateObject(uint32_t kind) {
    FireworkObject object = {kind, {0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f};
    if (kind) {
        object.burst = RandomSkyPoint();
        object.start = {object.burst.x, object.burst.y, 0.0f};
    }
    return object;
}


void StepParticles(FireworksShow* show, float dt) {
    for (Array<FireworkParticle>& row : show->rows) {
        // Goes from the back because a dead particle's slot is filled with the last one, which has
        // then already been stepped; going forward would skip it.
        for (uint32_t i = row.Count(); i-- > 0;) {
            FireworkParticle& p = row[i];
            p.age += dt;
            if (p.age <= p.life) {
                p.position = Add(p.position, Scale(Add(p.velocity, Scale(p.acceleration, dt / 2.0f)), dt));
                p.velocity = Add(p.velocity, Scale(p.acceleration, dt));
                continue;
            }
            // Must come before the slot is overwritten: without clearing lightBusy no later burst
            // could take the light.
            if (p.drivesLight) {
                show->lightBusy = false;
                uint32_t black = 0xFF000000;
                if (show->light) GrLightSetColor(show->light, &black, 0.0f);
            }
            p = row[row.Count() - 1];  // order is not kept
            row.SetCount(row.Count() - 1);
        }
    }
}

void LightFromDriver(FireworksShow* show) {
    for (Array<FireworkParticle>& row : show->rows) {
        for (uint32_t i = 0; i < row.Count(); ++i) {
            const FireworkParticle& p = row[i];
            if (!p.drivesLight || !show->light) continue;
            float s = std::fmin(1.0f, std::fmax(0.0f, p.age / p.life));
            MathVec3 towardsOrigin = Normalized(Scale(p.position, -1.0f));
            if (Dot(towardsOrigin, towardsOrigin) > 0.0f) GrLightSetDirection(show->light, &towardsOrigin, false);
            GrLightSetColor(show->light, &p.colour, LIGHT_SHARE * FireworksFade(p, s));
        }
    }
}

}  // namespace

uint32_t FireworksLiveObjects() { return s_liveObjects; }

float FireworksFade(const FireworkParticle& p, float s) {
    if (p.fadeIn != 0.0f && s < p.fadeIn) return s / p.fadeIn;
    float h = p.fadeIn + p.hold;
    return s >= h ? 1.0f - (s - h) / (1.0f - h) : 1.0f;
}

void FireworksUpdate(FireworksShow* show, float dt, const MathVec3& view) {
    for (uint32_t kind = 0; kind < FIREWORKS_KINDS; ++kind) {
        show->timers[kind] -= dt;
        if (show->timers[kind] > 0.0f) continue;
        float r1 = RandFloat(), r2 = RandFloat();
        float a = SPAWN_RANGE[kind][0], b = SPAWN_RANGE[kind][1];
        // Set again even when the limit below blocks the object, so a missed spawn is dropped, not
        // made up later.
        show->timers[kind] = r2 * (a + r1 * (b - a));
        if (s_liveObjects + 1 < FIREWORKS_MAX_OBJECTS) {
            show->objects.Add(CreateObject(kind));
            ++s_liveObjects;
        }
    }
    // Runs before the objects, so that particles added in this frame start at age 0 rather than
    // one step old.
    StepParticles(show, dt);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < show->objects.Count(); ++i) {
        FireworkObject object = show->objects[i];
        if (UpdateObject(show, &object, dt)) {
            show->objects[kept++] = object;
        } else {
            --s_liveObjects;
        }
    }
    show->objects.SetCount(kept);
    LightFromDriver(show);
    // The quads face the camera: half axes across the view, level, and up from it.
    MathVec3 right = Normalized({view.y, -view.x, 0.0f});
    MathVec3 up = {view.y * right.z - view.z * right.y, view.z * right.x - view.x * right.z,
                   view.x * right.y - view.y * right.x};
    FireworksBuildRows(show, Scale(right, 0.5f), Scale(up, 0.5f));
}

void FireworksDestroy(FireworksShow* show) {
    if (!show) return;
    // Objects still alive leave the shared count with their show; left in, they would use up the
    // limit for later ones.
    s_liveObjects -= show->objects.Count();
    FireworksDestroyDrawing(show);
    EnvClose(show->light);
    delete show;
}

uint32_t EnvFireworksStart(Environment* environment, const char16_t* const textures[4], const char16_t* sky,
                           const char16_t* sound, uint32_t palette) {
    if (environment->fireworks) return 0;
    FireworksShow* show = new FireworksShow;
    show->palette = palette;
    uint32_t black = 0xFF000000;
    show->light = GrLightCreate(GR_LIGHT_DIRECTIONAL, &black, 0.0f);
    MathVec3 down = {0.0f, 0.0f, 1.0f};
    GrLightSetDirection(show->light, &down, false);
    FireworksCreateDrawing(show, textures, sound);
    environment->fireworks = show;
    environment->savedGlobal = environment->global.params;
    // The saved copy needs references of its own: the loop below releases two of the global
    // record's names, and EnvFireworksStop releases the rest before putting the copy back.
    EnvRecordAcquireNames(&environment->savedGlobal);
    environment->saved = true;
    EnvParams& g = environment->global.params;
    g.light.dualIntensity = 0.2f;
    g.light.lightIntensity = 0.8960940f;
    g.light.dualColor = {0x76, 0x74, 0x69};
    g.light.lightColor = {0xFF, 0x7F, 0x76};
    g.fog.fogColor = {0, 0, 0};
    g.post.postValue0 = 0.6f;
    g.sky.skyHazeRange = 1.0f;
    g.sky.sunSize = 0.0f;
    for (uint32_t i = 1; i < 3; ++i) {
        EnvNameRelease(g.sky.skyTexture[i]);
        g.sky.skyTexture[i] = nullptr;
    }
    EnvSkyReset(environment);
    EnvSkyCacheTexture(&environment->sky, sky);
    return 1;
}
