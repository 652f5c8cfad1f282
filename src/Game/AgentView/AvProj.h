// Projectiles: a model (an arrow, a bolt) flown from a start to an end point in a given time
// along a vertical parabola, raised where it must pass over the terrain between the two, that
// plays its impact when it arrives. The agent views' model gathering moves them once a frame.
// World z grows downwards: a positive g makes the path rise first. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Model/Model.h"

constexpr uint32_t PROJ_FLAG_BACKWARDS = 0x1;  // the model flies tail first
constexpr float PROJ_GRAVITY = 720.0f;
constexpr float PROJ_GRAVITY_MAX = 7200.0f;

struct AvProjectile {
    HModel model;
    float start[3];
    float end[3];
    float duration;
    float vx, vy, vz;
    uint32_t flags;
    float elapsed;
    float g;
    uint32_t streakClass;  // of the trail still to start (0: none)
    CLink link;
};

// The projectile of the model file from start to end in `duration` seconds, or null: for a
// flight time that is not finite and positive, ends not finite, ends nearer than 12 or farther
// than 5000 units, a model file still loading, or no arc that clears the terrain.
AvProjectile* AvProjCreate(const char16_t* modelFile, const float start[3], const float end[3], float duration,
                           uint32_t flags);
void AvProjSetStreak(AvProjectile* projectile, uint32_t streakClass);
// Moves every flying projectile and appends its model; those past their flight time end.
bool AvProjCollect(float elapsed, Array<HModel>* models);
// Map end.
void AvProjDestroyAll();
// Where the projectile is after t seconds of flight.
void AvProjPositionAt(const AvProjectile* projectile, float t, float out[3]);
