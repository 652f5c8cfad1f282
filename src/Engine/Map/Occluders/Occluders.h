// The occluders of a map. Only what the map record needs exists so far: a set is made
// empty or from its chunk (which bloating copies). Game thread.
#pragma once

#include <cstdint>

struct OccludersSet;

OccludersSet* OccludersCreate();  // never null
// Null for a chunk it cannot use.
OccludersSet* OccludersImport(uint32_t bytes, const void* data, const char16_t* deps);
void OccludersDestroy(OccludersSet* occluders);

struct OccludersSet {
    uint32_t count;  // none so far
};

// The occlusion planes (4 corners each) seen from the eye, at most maxCount; none yet.
uint32_t OccGetPlanes(const OccludersSet* occluders, const float eye[3], float (*quads)[4][3], uint32_t maxCount);
// "Occlusion plane rendering is only enabled for Dev. build versions." (Debug).
void OccLogDevOnly(const OccludersSet* occluders);
