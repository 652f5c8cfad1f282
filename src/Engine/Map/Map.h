// What the download layer needs of the map module: the conversion of downloaded map files
// into the form the map reads.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

// Converts a downloaded map chunk file (chunk-file type 3) into its stored form. Game
// thread only. False when the file cannot be converted.
bool MapBloat(uint32_t fileId, uint32_t bytes, const void* data, uint32_t reserved0, uint32_t reserved1,
              uint32_t reserved2);
// Converts a downloaded "ATTX" texture into newData, which then begins with the received
// bytes. Any thread.
void MapBloatTexture(uint32_t bytes, const void* data, Array<uint8_t>* newData);

// What the sound system asks of the map for occlusion. Game thread.
// 1 while a current map exists, else 0.
int MapIsCreated();
// Non-zero when the segment from..to is blocked by a placed prop or, with flag 0x10, by the
// terrain; *fraction tells where along it (0..1) the nearer blocker lies. Equal end points
// give 0. `propParam` is the prop test's parameter.
int MapQueryLine(const float from[3], const float to[3], uint32_t queryFlags, float* fraction, float propParam);
