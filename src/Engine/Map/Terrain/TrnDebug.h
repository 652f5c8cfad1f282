// The chunk debug model (TrnChunkDebug.cpp). Game thread.
#pragma once

struct TrnChunk;
struct TrnTerrain;

// With the terrain's debug display on, makes the chunk's fins when it has none; with it off,
// releases them.
void TrnChunkDebugModel(TrnChunk* chunk, TrnTerrain* terrain);
