#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Sound/SndCategory.h"

int32_t SndVolumeToUnits(float volume) {
    ASSERT(volume >= 0.0f);
    ASSERT(volume <= 1.0f);
    // Below 1% the decibel curve is inaudible anyway; -10000 is the floor devices accept.
    if (volume < 0.01f) return SND_UNITS_SILENT;
    int32_t result = (int32_t)(2000.0f * std::log10(volume));
    ASSERT(result <= 0);
    return result;
}

float SndUnitsToVolume(int32_t units) { return std::pow(10.0f, (float)units / 2000.0f); }
