// The map file's own chunks: the header check, the dependency name lists and the map
// parameters; and the chunk id scheme. No state: any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Services/MsMap.h"

// Chunk ids: kind in bits 0-23, chunk type in 24-27, stage in 28-31.
constexpr uint32_t MAP_CHUNK_TYPE_SHIFT = 24;
constexpr uint32_t MAP_CHUNK_STAGE_SHIFT = 28;
enum MapChunkType : uint32_t { MAP_CHUNK_TYPE_DATA = 0, MAP_CHUNK_TYPE_DEPENDENCIES = 1, MAP_CHUNK_TYPES = 2 };
inline uint32_t MapChunkId(uint32_t kind, uint32_t chunkType, uint32_t stage) {
    return kind | chunkType << MAP_CHUNK_TYPE_SHIFT | stage << MAP_CHUNK_STAGE_SHIFT;
}
extern const char* const s_stageText[MAP_STAGES];
extern const char* const s_typeText[MAP_CHUNK_TYPES];

// True for a header chunk of at least 8 bytes with the signature and version 3 (another
// version logs "Map incorrect header version (found %u, expected %u)").
bool MapHeaderCheck(uint32_t bytes, const void* data);

// Dependency names: 16-bit names, each with its 0, one after the other; a list given to a
// kind ends with an empty name. A valid name has 1 to 259 characters and is an archive file
// id path or a relative path without a ".." part, a drive letter, a leading separator or a
// UNC form. Read appends a chunk's names to the list; on an invalid name it logs it, takes
// back what it appended and fails. Write is fatal on an invalid name ("pathValid").
bool MapPathRead(uint32_t bytes, const void* data, Array<char16_t>* names);
void MapPathWrite(const char16_t* names, Array<uint8_t>* out);
bool MapPathIsValid(const char16_t* name, uint32_t chars);

// Parameters of a new map: dims whole multiples of 3072 ("chunkDims.x * CHUNK_DIMS ==
// dims.x"), centred on the origin, level 3. Sets the model lighting mode to 1.
void MapParamsCreate(MapParams* params, const MathVec2* dims);
// Parses a Map Parameters chunk and un-keys its navigation words with the file name
// (fatal: empty, "filename[0]"). 1 on success; 0 for a chunk of 16 bytes, a short one, a
// foreign signature or version, or a rectangle no terrain can cover.
int MapParamsRead(MapParams* params, const char16_t* filename, uint32_t bytes, const void* data);

constexpr uint32_t MAP_HEADER_SIGNATURE = 0x39871124;
constexpr uint32_t MAP_HEADER_VERSION = 3;
constexpr uint32_t MAP_PATH_SIGNATURE = 0x29939830;
constexpr uint32_t MAP_PATH_SIGNATURE_OLD = 0x76981124;
constexpr uint32_t MAP_PATH_VERSION = 1;
constexpr uint32_t MAP_PATH_MAX_CHARS = 259;
constexpr uint32_t MAP_PARAMS_SIGNATURE = 0x5943EEEF;
constexpr uint32_t MAP_PARAMS_VERSION = 2;
constexpr uint32_t MAP_PARAMS_BYTES = 41;
constexpr float MAP_CHUNK_DIMS = 3072.0f;  // world units per terrain chunk side
