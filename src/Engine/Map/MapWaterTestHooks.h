// Test knobs of the water surface (MapWater.cpp): what the last reflection was drawn from,
// the four wave phases, the scroll offsets and the noise phase all surfaces share.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/GrModel.h"

struct MapWaterReflectionRecord {
    uint32_t passes = 0;               // reflections drawn so far
    std::vector<HGrModel> lastModels;  // the models of the last one
};
MapWaterReflectionRecord& MapWaterTestReflections();
float* MapWaterTestWavePhases();

// The scroll offsets and the noise phase all surfaces share.
struct MapWaterScroll {
    float pattern[2];
    float bump[2];
    float noisePhase;
};
MapWaterScroll& MapWaterTestScroll();
