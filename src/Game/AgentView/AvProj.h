// Projectiles: models that fly a parabola from a start to an end point in a given time. So far
// creation makes none; the gadget view already launches through it.
#pragma once

#include <cstdint>

struct AvProjectile;

// The projectile of the model file from start to end in `duration` seconds, or null.
AvProjectile* AvProjCreate(const char16_t* modelFile, const float start[3], const float end[3], float duration,
                           uint32_t flags);
