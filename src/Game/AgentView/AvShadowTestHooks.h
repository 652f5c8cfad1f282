// What tests read of a shadow and of the pool.
#pragma once

#include <cstdint>

#include "Engine/Map/MapOverlay.h"
#include "Game/AgentView/AvShadow.h"

struct AvShadowTestState {
    int32_t group;    // -1 a blob
    int32_t texture;  // -1 none
    float fade;
    float fadeRate;
    float extent[2];
    bool inTransition;
    bool registered;
    HMapOverlay decal;
};

bool AvShadowTestGet(HShadow shadow, AvShadowTestState* out);
uint32_t AvShadowTestPoolSize();
uint32_t AvShadowTestTransitions();
