// What the environment's own files share: device writes of the blended fog and haze, and
// the release of an import that failed.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Engine/Map/Environment/EnvApi.h"

// Whether a current graphics device exists to take fog and haze (none before the first).
bool EnvDeviceReady();
// Device fog: the group's colour, opaque, from fogStart to fogEnd x scale; device haze:
// (-hazeNear, -hazeFar). Nothing without a device.
void EnvWriteFog(const EnvFogGroup& fog, float scale);
void EnvWriteHaze(const EnvFogGroup& fog);
// Frees records, tags and names of an environment never bound.
void EnvFreeImported(Environment* environment);

// The parameter block a selection key names: a zone record's, or the global record's for -1
// (and for a key no record has).
inline const EnvParams& EnvParamsOf(const Environment* environment, int32_t key) {
    return key < 0 || (uint32_t)key >= environment->envArray.Count() ? environment->global.params
                                                                     : environment->envArray[key]->params;
}

// Closes a graphics handle if there is one and forgets it.
template <typename H>
void EnvClose(H& handle) {
    if (handle) HandleClose(HandleOf(handle));
    handle = nullptr;
}

// The vertices of the cloud disc, the sky dome and the sun: position, colour, one texture
// pair (the graphics engine's vertex format 0x109).
constexpr uint32_t ENV_FVF_POSITION_COLOUR_UV = 0x109;
struct EnvVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
