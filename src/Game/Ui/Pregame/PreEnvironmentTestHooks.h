// What tests read of a scene beyond its public entry points: its birds (null for a scene
// without birds or past the tenth).
#pragma once

#include <cstdint>

#include "Engine/Model/Model.h"

class PreEnvironment;

HModel PreEnvironmentTestBird(PreEnvironment* scene, uint32_t index);
