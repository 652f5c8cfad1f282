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
#include "Engine/Model/Model.h"
#include "Game/Composite/Data/CpsData.h"

HANDLE_TYPE(HComposite);  // access key 'comp'

// The composite-model layer's start (loads the composite data file, which the program
// cannot run without) and end.
void CpsInit();
void CpsShutdown();

// A creature composite from a skeleton file and a geometry file (0: the skeleton's own). The
// out model (may be null) is a new handle; the out scale (may be null) 1.0.
HComposite CpsCreateMonster(uint32_t skeletonFileId, uint32_t geometryFileId, const float position[3], HModel* model,
                            float* scale);
// The local player's composite (null: none), which entry points given a null handle use; it
// holds a reference of its own, and CpsShutdown drops it.
void CpsSetLocalPlayer(HComposite composite);
// A new handle to the composite's model.
HModel CpsGetModel(HComposite composite);
// Equipment, slots 0-8: an item (0: none) with a dye (0: the item's own), following the
// costume rules; the item worn; the linked model that shows it (null when none; `which`
// picks link 1 of a two-handed item), a new handle; the class flags of that model.
void CpsSetSlotItem(HComposite composite, uint32_t slot, uint32_t itemId, uint32_t dyeColor);
uint32_t CpsGetSlotItem(HComposite composite, uint32_t slot);
HModel CpsGetSlotModel(HComposite composite, uint32_t slot, uint32_t which);
uint32_t CpsGetSlotClassFlags(HComposite composite, uint32_t slot);
// Replaces the model's geometry by the character's composite part ids, when it has any.
void CpsSetNpcGeometry(HComposite composite, uint32_t agent);
// Once per frame: rebuilds what the composites have pending.
void CpsUpdatePending();

// What a player composite wears that is itself a composite item, for a character summary.
struct CpsSummary {
    uint32_t appearance;  // the packed appearance
    uint32_t count;       // entries used, 0 to 5
    uint32_t ids[5];      // composite ids
    uint32_t colors[5];
    uint32_t colorExtras[5];
};

// Fills the summary of the composite, or of the local player's with a null handle, from its
// slots 4, 2, 6, 3, 5 that show composite items (entries past the count stay as they were);
// returns 1. Without a composite the summary is zeroed and the result is 0.
uint32_t CpsPlayerGetSummary(HComposite composite, CpsSummary* summary);
// The item's data changed (a dye): every composite that wears it takes the new data.
void CpsRefreshItem(uint32_t item);
// CpsAddManifestFiles and CpsAddAllManifestFiles (Game/Composite/Data/CpsData.h) append the
// archive files the composites of the given ids need, or all composites.

// The data file's queries. The ids of a part type (CpsDataGetIds). The class of a composite
// id, or CPS_DATA_CLASSES for 0 and unknown ids; whether it is an item (class 14 or more);
// whether it exists with that profession and class.
const uint16_t* CpsGetIds(uint32_t type, uint32_t race, uint32_t profession, uint32_t* count);
uint32_t CpsGetClass(uint32_t id);
bool CpsIsItem(uint32_t id);
bool CpsMatchesClass(uint32_t id, uint32_t profession, uint32_t classId);
// Draws the team colour and the tabard (or only the colour, with a null tabard) into a texture.
struct CpsTabard;
void CpsBlitTabard(HGrTexture texture, uint32_t resolution, uint32_t teamColor, const CpsTabard* tabard);
