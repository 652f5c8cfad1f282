// The shore lines of a map. Only what the map record needs exists so far: a shore is made
// empty or from its chunk (which bloating copies). Game thread.
#pragma once

#include <cstdint>

#include "Engine/Map/Services/MsMap.h"

struct ShrShore;

ShrShore* ShrCreate(const MapParams* params);  // never null
// Null for a chunk it cannot use ("!bloatDataLength || bloatData").
ShrShore* ShrLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps);
void ShrFree(ShrShore* shore);

struct ShrShore {
    uint32_t chains;  // shore chains held; none so far
};
