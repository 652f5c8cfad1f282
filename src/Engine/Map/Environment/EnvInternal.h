// What the environment's own files share: device writes of the blended fog and haze, and
// the release of an import that failed.
#pragma once

#include "Engine/Map/Environment/EnvApi.h"

// Whether a current graphics device exists to take fog and haze (none before the first).
bool EnvDeviceReady();
// Device fog: the group's colour, opaque, from fogStart to fogEnd x scale; device haze:
// (-hazeNear, -hazeFar). Nothing without a device.
void EnvWriteFog(const EnvFogGroup& fog, float scale);
void EnvWriteHaze(const EnvFogGroup& fog);
// Frees records, tags and names of an environment never bound.
void EnvFreeImported(Environment* environment);
