// The placed locations of a map: two lists of points with a value and an angle, kept as
// the map file gives them (nothing in the client reads them after loading). Game thread,
// or the one thread that bloats.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct Locations;

Locations* LocCreate();                                // two empty lists, never null
Locations* LocLoad(uint32_t bytes, const void* data);  // a Bloated chunk; null when it fails to read
// Appends the lists of a chunk of that stage (Raw and Bloated: 16-byte records). False on
// a short or foreign header, a sub-chunk tag other than 0, 1 and the closing 255, or a
// count or record past the chunk's end.
bool LocRead(Locations* locations, uint32_t stage, uint32_t bytes, const void* data);
// Turns a Stripped chunk into its Bloated form, appended to out. False as LocRead.
bool LocBloat(uint32_t bytes, const void* data, Array<uint8_t>* out);
void LocDestroy(Locations* locations);

struct LocRecord {
    float x, y, value, angle;
};
constexpr uint32_t LOC_LISTS = 2;
struct Locations {
    Array<LocRecord> lists[LOC_LISTS] = {Array<LocRecord>(16), Array<LocRecord>(16)};
};

constexpr uint32_t LOC_SIGNATURE = 0x090923F8;
