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
