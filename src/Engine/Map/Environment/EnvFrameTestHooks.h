// Test knobs of the environment's frame answers (EnvFrame.cpp): while the feedback knob is
// set, the three water answers are the knobs' instead of the blended ones; a model every draw
// appends (the sky); and the process-wide wind clock (EnvBlend.cpp).
#pragma once

#include <cstdint>

#include "Engine/Gr/GrModel.h"

struct EnvFrameKnobs {
    uint32_t waterFeedback = 0;
    uint32_t waterFlags = 0;
    float waterLevel = 0.0f;
    HGrModel sky = nullptr;  // appended by every EnvRender when set
};
EnvFrameKnobs& EnvFrameTestKnobs();
float EnvWindTime();  // seconds the gusts have run
