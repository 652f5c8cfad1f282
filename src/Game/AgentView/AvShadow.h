// Agent shadows: every visible character casts one on the ground. The characters nearest
// the focus point cast a projected shadow (their model drawn from the sun into a small
// texture of a shared pool, laid on the ground as a decal stretched along the light); all
// others cast a round blob. The pool holds one, nine or thirty-two textures by shadow
// quality, so the textures move between characters as they come closer or go away, with a
// 0.25 s fade out and in. Game thread only: the character view creates and draws its
// shadow while animating; the agent-view frame completes transitions and runs the
// proximity pass.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Model/Model.h"

HANDLE_TYPE(HShadow);  // access key 'shdw'; the creator closes it

constexpr uint32_t AV_SHADOW_QUALITIES = 5;       // 0 and 1 blobs only; 2, 3, 4 pools of 1, 9, 32
constexpr float AV_SHADOW_FADE_DISTANCE = 1000;   // shadows weaken from here to the maximum
constexpr float AV_SHADOW_GIANT_RADIUS = 150;     // scaled radius (or 200 of height): always a blob

// The module's life: light, blob texture and pool at start; everything at stop. The
// quality setting outlives them.
void AvShadowStart();
void AvShadowStop();

// Quality 0 to 4 (other values are fatal: the setting is the program's own). A change
// rebuilds the pool and turns every shadow back into a blob until the next proximity pass.
uint32_t AvShadowGetQuality();
void AvShadowSetQuality(uint32_t quality);
// How far from the camera a character keeps a shadow: 2500 at quality 4, else 1500.
float AvShadowDistanceMax();

// A shadow for the model at position; the focus agent's shadow hands out the pool's
// textures at once. Giants (scaled cylinder radius of 150 or height of 200 and more) get a
// blob that takes no part in the proximity passes.
HShadow AvShadowCreate(HModel model, const float position[3], bool focus);
// Each frame: fades, colours and places the shadow. distance is the character's distance
// from the focus point. *rendered becomes 1 when a projected shadow was drawn.
void AvShadowDraw(HShadow shadow, HModel model, const float position[3], uint32_t plane, float elapsed,
                  float distance, uint32_t* rendered);
// Fades the shadow out over seconds from full strength; 0 shows it fully at once.
void AvShadowFadeOut(HShadow shadow, float seconds);

// The proximity pass around the focus point: the pool's textures go to the nearest shadows
// (the focus shadow first) through fade transitions. Nothing while a transition runs.
void AvShadowUpdateProximity(float elapsed, const float focusPoint[3]);
// Each frame: finishes the transitions whose fade-out has ended.
void AvShadowCompleteTransitions();
