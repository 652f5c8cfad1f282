// What the cache, the decode thread and the playing sounds read of the sound settings
// beyond Snd.h. Defined with the start and settings. Game thread.
#pragma once

#include "Engine/Sound/Snd.h"

// The squared maximum-distance scale: a sound with its own distance d is audible within
// (scale x d) squared.
float SndGetMaxDistanceScaleSq();
