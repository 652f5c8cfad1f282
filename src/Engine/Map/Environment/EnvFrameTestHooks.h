// Test knobs of the environment's frame answers (EnvFrame.cpp): while the feedback knob is
// set, the three water answers are the knobs' instead of the blended ones; a model that stands
// in for the clouds and the sky; and the process-wide wind clock (EnvBlend.cpp).
#pragma once

#include <cstdint>

#include "Engine/Gr/GrModel.h"

struct EnvFrameKnobs {
    uint32_t waterFeedback = 0;
    uint32_t waterFlags = 0;
    float waterLevel = 0.0f;
    HGrModel sky = nullptr;  // when set, every EnvRender appends it and nothing else
};
EnvFrameKnobs& EnvFrameTestKnobs();
float EnvWindTime();  // seconds the gusts have run
