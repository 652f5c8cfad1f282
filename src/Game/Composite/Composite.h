// Composite models: the character and creature models assembled at run time from parts and
// dressed with equipment. What the game-state modules call of them; game thread only.
//
// Other names of these entry points: CpsItemChanged is CpsRefreshItem, CpsGetCompositeFiles
// and CpsManifestAddAll are CpsAddManifestFiles and CpsAddAllManifestFiles, CpsDrawCape is
// CpsBlitTabard.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTexture.h"

HANDLE_TYPE(HComposite);  // access key 'comp'

// The composite-model layer's start and end.
void CompositeInitialize();
void CompositeShutdown();

// What a player composite wears that is itself a composite item, for a character summary.
struct CpsSummary {
    uint32_t appearance;  // the packed appearance
    uint32_t count;       // entries used, 0 to 5
    uint32_t ids[5];      // composite ids
    uint32_t colors[5];
    uint32_t colorExtras[5];
};

// Fills the summary of the composite, or of the local player's with a null handle; returns 1.
// Without a composite the summary is zeroed and the result is 0.
uint32_t CpsPlayerGetSummary(HComposite composite, CpsSummary* summary);
// The item's data changed (a dye): every composite that wears it takes the new data.
void CpsRefreshItem(uint32_t item);
// Append to `files` the archive files the composites of the given ids need, or of all
// composites.
void CpsAddManifestFiles(uint32_t count, const uint32_t* ids, Array<uint32_t>* files);
void CpsAddAllManifestFiles(Array<uint32_t>* files);
// Draws the team colour and the tabard (or only the colour, with a null tabard) into a texture.
struct CpsTabard;
void CpsBlitTabard(HGrTexture texture, uint32_t resolution, uint32_t teamColor, const CpsTabard* tabard);
