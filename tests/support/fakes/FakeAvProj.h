// The terrain line the projectiles plan over, scripted for the agent views' tests: the points
// given (z downwards), else flat ground at z 0 sampled at the two ends and the middle.
#pragma once

#include <vector>

#include "Base/Rtl/Math.h"

extern std::vector<MathVec3> g_fakeAvProjProfile;
