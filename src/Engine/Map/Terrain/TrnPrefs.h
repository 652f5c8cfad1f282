// The terrain's process-wide preferences (texture quality and reflections) and the
// read-only tables built once at program start for the chunk builders and the height and
// light-map codecs. Preferences: game thread. Tables: any thread after start.
#pragma once

#include <cstdint>

struct TrnTerrain;

enum TrnPrefKind : uint32_t { TRN_PREF_REFLECTIONS = 1, TRN_PREF_TEX_QUALITY = 2 };
constexpr uint32_t MAP_PREF_REFLECTIONS_TERM = 4;
constexpr uint32_t MAP_PREF_TEX_QUALITY_TERM = 5;

// Set: other kinds are ignored; the value is stored, then checked (fatal: reflections of 4
// or more, texture quality of 5 or more). Get: fatal for another kind.
void TrnSetPref(uint32_t kind, uint32_t value);
uint32_t TrnGetPref(uint32_t kind);
// Brings a client terrain to the texture quality preference ("terrainPtr", "terrainPtr->type
// == TERRAIN_TYPE_CLIENT"); nothing when it already has it.
void TrnApplyPrefs(TrnTerrain* terrainPtr);

// Start-up tables.
constexpr uint32_t TRN_GRID_SIDE = 33;  // vertices per chunk side
constexpr uint32_t TRN_PACKED_ENTRIES = 440;
extern float TrnTexCoordTable[TRN_GRID_SIDE];                       // u and v of a chunk's grid column or row
extern uint32_t TrnGridVertexIndex[TRN_GRID_SIDE * TRN_GRID_SIDE];  // grid point -> vertex number of the triangle table
extern uint32_t TrnRecip7Table[256];                                // 0x70000 / i, 0 at 0
extern uint32_t TrnRecip256Table[256], TrnRecip65536Table[256];     // 256 / i and 65536 / i, 0 at 0
// Packed factors A, B, C: one 16-bit value in all four lanes of each entry.
extern uint64_t TrnPackedRecipTables[3][TRN_PACKED_ENTRIES];

