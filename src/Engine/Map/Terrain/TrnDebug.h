// The chunk debug model (TrnChunkDebug.cpp) and what it shares with the chunk models
// (TrnChunkModel.cpp). Game thread.
#pragma once

#include "Engine/Gr/GrModel.h"

struct TrnChunk;
struct TrnTerrain;

// With the terrain's debug display on, makes the chunk's fins when it has none; with it off,
// releases them.
void TrnChunkDebugModel(TrnChunk* chunk, TrnTerrain* terrain);

// The terrain's models hold world coordinates: they are placed by the identity.
void TrnModelPlaceAtIdentity(HGrModel model);
