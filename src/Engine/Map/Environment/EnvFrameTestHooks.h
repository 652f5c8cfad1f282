// Test knobs of the environment's frame answers (EnvFrame.cpp): what the default
// environment reports about water, and a model its draw appends (the sky).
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
