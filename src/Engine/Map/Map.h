// The map front end: the current map of the game (context slot 5), loaded by file name
// and unloaded, and the conversion of downloaded map files into the form the map reads.
// Game thread, except where a function says otherwise.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Services/MsProgress.h"

struct MapData;

// --- Loading ----------------------------------------------------------------------------------

// Makes the named map current and returns true: a map that cannot be read ("(null)", a
// missing or broken file) gives the 6144 x 6144 empty map ("Creating default map"). The
// previous map stays current until the new one is complete, then is destroyed. The
// callback (may be null) hears the load's progress as a fraction.
bool MapLoad(const char16_t* fileName, MsProgressProc callback, void* userValue);
// Stops every sound with a 500 ms fade, destroys the current map and leaves none.
void MapUnload();
// The current map, or null.
MapData* MapGetCurrent();

// --- Downloads ------------------------------------------------------------------------------

// Bloats a downloaded client map file (chunk-file type 3) and writes the result into stream
// 1 of archive file fileId; out (a scratch array when null) keeps the written bytes. Any one
// thread at a time. False when a chunk cannot be bloated or the stream cannot be written.
bool MapBloatFile(uint32_t fileId, uint32_t bytes, const void* data, Array<uint8_t>* out, MsProgressProc callback,
                  void* userValue);
// Converts a downloaded "ATTX" texture into newData, which then begins with the received
// bytes. Any thread.
void MapBloatTexture(uint32_t bytes, const void* data, Array<uint8_t>* newData);

// --- Queries ------------------------------------------------------------------------------------

// 1 while a current map exists, else 0.
int MapIsCreated();
// Non-zero when the current map's path data were found not to match the server's. The path
// data are not compared yet: always 0.
int MapPathMismatch();
// Non-zero when the segment from..to is blocked by a placed prop or, with flag 0x10, by the
// terrain; *fraction tells where along it (0..1) the nearer blocker lies. Equal end points
// give 0. `propParam` is the prop test's parameter. Nothing blocks a line yet.
int MapQueryLine(const float from[3], const float to[3], uint32_t queryFlags, float* fraction, float propParam);
