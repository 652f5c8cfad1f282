// Fireworks over the current map: flashes and rockets that rise with a smoke trail and burst
// into coloured sparks around the camera, with a light that flashes in the colour of the
// latest burst, while a night look is forced on the environment. Particles live in four
// rows; every object kind spawns on a random timer of its own, and at most 19 objects live
// at once over all shows. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Sound/SndPlay.h"

struct Environment;

constexpr uint32_t FIREWORKS_MAX_OBJECTS = 20;  // live objects stay below it
constexpr uint32_t FIREWORKS_KINDS = 3;         // flash, ring-burst rocket, sphere-burst rocket
constexpr uint32_t FIREWORKS_ROWS = 4;
constexpr float FIREWORK_SKY_RADIUS = 14036.0f;

struct FireworkParticle {
    MathVec3 position, velocity, acceleration;
    float age, life, startSize, endSize;
    uint32_t colour;  // ARGB
    bool drivesLight;
    float fadeIn, hold;  // shares of the life
};

struct FireworkObject {
    uint32_t kind;
    MathVec3 start, burst;
    float age, trailTimer;
};

struct FireworksShow {
    FireworksShow() : objects(8) {
        for (Array<FireworkParticle>& row : rows) row.SetChunk(3);
    }

    Array<FireworkObject> objects;
    float timers[FIREWORKS_KINDS] = {};
    Array<FireworkParticle> rows[FIREWORKS_ROWS];
    HGrLight light = nullptr;
    bool lightBusy = false;
    uint32_t palette = 0;
    HGrDynaset geosets[FIREWORKS_ROWS] = {};  // one per row, rewritten each frame
    HGrModel model = nullptr;                 // the four rows
    HSound sound = nullptr;                   // the show's looping sound, or none
};

// Non-zero when the show started; 0, changing nothing, while one runs. The names are the
// caller's data (row textures, the sky layer, the sound).
uint32_t EnvFireworksStart(Environment* environment, const char16_t* const textures[4], const char16_t* sky,
                           const char16_t* sound, uint32_t palette);
void FireworksUpdate(FireworksShow* show, float dt, const MathVec3& view);
void FireworksDestroy(FireworksShow* show);
// Adds the show's model (EnvRender).
void FireworksRender(FireworksShow* show, Array<HGrModel>* models);
uint32_t FireworksLiveObjects();  // over all shows

// Drawing and sound (EnvFireworksDraw.cpp): the four rows' dynamic geosets, materials (a
// missing texture name draws white) and model, and the sound played looping when named.
void FireworksCreateDrawing(FireworksShow* show, const char16_t* const textures[FIREWORKS_ROWS], const char16_t* sound);
void FireworksDestroyDrawing(FireworksShow* show);
// Rewrites every row as quads facing the camera along the half axes right and up.
void FireworksBuildRows(FireworksShow* show, const MathVec3& right, const MathVec3& up);
// A particle's fade at the share s of its life.
float FireworksFade(const FireworkParticle& particle, float s);
