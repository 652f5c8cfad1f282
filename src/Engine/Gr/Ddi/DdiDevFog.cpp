/*
 * Turns fog and haze commands into shader constants, writing the outputs only once the distance
 * check has passed, so a refused command leaves the caller's arrays untouched.
 */
#include "Engine/Gr/Ddi/DdiDevFog.h"

bool DdiDevFogValues(const DdiCmdSetFog& cmd, float constants[4], float color[4], uint32_t* argb) {
    if (!(cmd.end != 0.0f && cmd.end >= cmd.start)) return false;
    float range = cmd.end - cmd.start;
    constants[0] = cmd.start;
    constants[1] = cmd.end;
    constants[2] = 1.0f / range;
    constants[3] = cmd.end / range;
    color[0] = (float)((cmd.color >> 16) & 0xFF) / 255.0f;
    color[1] = (float)((cmd.color >> 8) & 0xFF) / 255.0f;
    color[2] = (float)(cmd.color & 0xFF) / 255.0f;
    color[3] = 1.0f;
    *argb = cmd.color;
    return true;
}

bool DdiDevHazeValues(const DdiCmdSetHaze& cmd, float constants[4]) {
    float nearDist = cmd.start, farDist = cmd.end;
    // The negated comparison also refuses a NaN distance. A haze from 100 to 300 yields 100,
    // 0.0025, 0.005 and 1.5.
    if (!(farDist > nearDist)) return false;
    float range = farDist - nearDist;
    constants[0] = nearDist;
    constants[1] = 1.0f / (2.0f * range);
    constants[2] = 1.0f / range;
    constants[3] = farDist / range;
    return true;
}
