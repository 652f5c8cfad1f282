// Test knobs of the environment's frame answers (EnvFrame.cpp): water answers that win over
// the blended ones when set, and a model its draw appends (the sky); and the process-wide
// wind clock (EnvBlend.cpp).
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
