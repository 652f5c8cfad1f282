// Composite models: the character and creature models assembled at run time from parts and
// dressed with equipment. What the game-state modules call of them; game thread only.
//
// Other names of these entry points: CpsItemChanged is CpsRefreshItem, CpsGetCompositeFiles
// and CpsManifestAddAll are CpsAddManifestFiles and CpsAddAllManifestFiles; CpsDrawCape is
// CpsBlitTabard over a guild's seven cape words.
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
// A player composite from a packed appearance (flags CPS_PLAYER_*, resolution 0 full or 1
// half); the out model (may be null) is a new handle, the out scale (may be null) the model's.
HComposite CpsCreatePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance, const float position[3],
                           HModel* model, float* scale);
// A creature composite for an agent of a character class: the class's files with the
// agent's tint (hue-shifted skin shared per class) and scale.
HComposite CpsCreateMonsterForAgent(uint32_t agent, uint32_t classId, const float position[3], HModel* model,
                                    float* scale);
// A stand-alone model of a composite item (an item id with ITEM_FLAG_COMPOSITE), dressed for
// the local player's sex.
HModel CpsCreateItemModel(uint32_t itemId, const float position[3]);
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
// Player composites (a null handle: the local player's): empty the item components; put a
// composite id on its component (a colour extra other than 0 marks the colour as a dye);
// change which base and item components show (bits 0-7: show first clears, then sets).
void CpsClearItems(HComposite composite);
void CpsSetComponentItem(HComposite composite, uint32_t compositeId, uint32_t color, uint32_t colorExtra);
void CpsSetComponentMask(HComposite composite, uint32_t showBase, uint32_t hideBase, uint32_t showItem,
                         uint32_t hideItem);
// The appearance changed: 1 when applied in place (the out scale, may be null, the new
// scale), 0 when race, sex or profession differ and a new composite must be built.
uint32_t CpsUpdateAppearance(HComposite composite, uint32_t appearance, float* scale);
// Team colour (non-zero) and emblem; team colour (0: the tabard's colours) with a tabard;
// the emblem taken off.
void CpsSetTeamColor(HComposite composite, uint32_t teamColor);
void CpsSetTabard(HComposite composite, const struct CpsTabard* tabard, uint32_t teamColor);
void CpsClearTeamColor(HComposite composite);
// The geometry file of a composite item for the local player's sex (0, logged, when none).
uint32_t CpsGetGeometry(uint32_t compositeId);
// Inventory and store icons: the UI texture stored with an item's model, coloured with its
// dye where it has a mask; missing art gives the fallback icon or a white 4x4 texture.
HGrTexture CpsItemLoadUiTexture(uint32_t itemId);
HGrTexture CpsLoadUiTexture(uint32_t fileId, uint32_t itemFlags);
HGrTexture CpsLoadUiTextureColored(uint32_t fileId, uint32_t itemFlags, uint32_t color, uint32_t colorExtra);
HGrTexture CpsLoadUiTextureFile(uint32_t fileId);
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
// A guild's tabard (cape) as the tabard window and the server describe it.
struct CpsTabard {
    uint32_t mainColor;     // packed guild colours (< 256)
    uint32_t patternColor;
    uint32_t emblemColor;
    uint32_t shape;         // 0..8
    uint32_t pattern;       // 0..31
    uint32_t emblem;        // 0..173
    uint32_t style;         // 0 none, 1..13
};
// Draws the team colour (0: none) and the tabard (or only the colour, with a null tabard)
// into a texture of blit id 2's layout at a resolution; one of the two is required.
void CpsBlitTabard(HGrTexture texture, uint32_t resolution, uint32_t teamColor, const CpsTabard* tabard);
// The same with a guild's cape as the mission and guild clients keep it: seven words in the
// order of CpsTabard.
void CpsDrawCape(HGrTexture texture, uint32_t resolution, const uint32_t* cape, uint32_t teamColor);
// An empty texture of blit id 2's size at a resolution, for a stand-alone tabard view.
HGrTexture CpsCreateTabardTexture(uint32_t resolution);
