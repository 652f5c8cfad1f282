// Shared by the map record's procedures (MapFile.cpp, MapBloat.cpp, Map.cpp).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Services/Riff.h"

namespace IMap {

constexpr uint32_t MAP_STREAM_STRIPPED = 0;  // the file as delivered
constexpr uint32_t MAP_STREAM_BLOATED = 1;   // the client's own Bloated copy
constexpr uint32_t MAP_NAME_CHARS = 300;
constexpr uint32_t MAP_NAMES_CHUNK = 4096;  // the dependency list grows this many characters at a time

// The name as the log shows it: an archive file id as "%#08x", another path as it is.
void MapPrintableName(const char16_t* name, char16_t out[MAP_NAME_CHARS]);
// "Map '%s' %s chunk '%s %s %s'": the chunk that failed, "corrupt" or "missing".
void MapLogChunkError(const char16_t* name, const char* what, uint32_t kind, uint32_t stage, uint32_t chunkType);

// Empties `names` and reads the kind's Dependencies chunk of that stage into it, closed by
// one more 0, when the file has one. False, with the "corrupt" line, when it does not read.
bool MapReadDependencies(HRiff riff, const char16_t* name, uint32_t kind, uint32_t stage, Array<char16_t>* names);

}  // namespace IMap
