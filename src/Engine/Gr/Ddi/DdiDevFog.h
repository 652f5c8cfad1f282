// The fog and haze values both render back ends hand their shaders, from the set-fog and
// set-haze commands. Pure; the back end keeps the values in its context.
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/GrDdi.h"

// Whether fog is on: a non-zero end at or past the start. Only then are the constants
// (start, end, 1 / range, end / range), the colour (red, green, blue, 1) and the colour as
// the command gave it (ARGB) written.
bool DdiDevFogValues(const DdiCmdSetFog& cmd, float constants[4], float color[4], uint32_t* argb);
// Whether haze is on: an end past the start. Only then are the constants
// (near, 1 / (2 range), 1 / range, far / range) written.
bool DdiDevHazeValues(const DdiCmdSetHaze& cmd, float constants[4]);
