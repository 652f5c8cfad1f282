// The model engine: model instances (HModel) made from model files, whose geometry and
// skeleton are loaded once per file name and shared, built into graphics models and
// animated every frame. Game thread only (the interactive context): every creator makes
// graphics objects. The creator of an HModel closes it with HandleClose.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"

HANDLE_TYPE(HModel);  // access key 'mdl '; a handle that does not resolve is fatal ("iModel")

// --- Instances -----------------------------------------------------------------------------

// Loads (or finds) the file's shared data and builds an instance at position with the
// creation flags below and up to six blit textures (null, or six entries that may be null;
// the instance keeps its own handles). fileName is an archive id path or a file path
// ("fileName"). A file that does not load still gives an instance: the white placeholder.
HModel ModelCreateFromFile(const char16_t* fileName, const float position[3], uint32_t flags,
                           const HGrTexture* blits);
HModel ModelCreateFromFileSimple(const char16_t* fileName, const float position[3]);
// An instance over a private copy of a skeleton file's skeleton and an empty geometry,
// whose geometry is then combined from part files ("skelFileName"); never an impostor.
HModel ModelCreateFromSkeleton(const char16_t* skelFileName, const float position[3], uint32_t flags,
                               const HGrTexture* blits);
// Rebuilds the instance from its skeleton and part geometries named by archive file ids or
// by names (geomCount > 0: "geomCount"; "geomFileNames"). out: one int per part for the
// combination, or null.
void ModelCreateCombined(HModel model, uint32_t geomCount, const uint32_t* fileIds, int32_t* out);
void ModelCreateCombinedFromNames(HModel model, uint32_t geomCount, const char16_t* const* geomFileNames,
                                  int32_t* out);

// Creation flags.
constexpr uint32_t MODEL_FLAG_COMBINED_MARK = 0x1;  // a combined rebuild marks its geometry
constexpr uint32_t MODEL_FLAG_NO_IMPOSTOR = 0x2;
constexpr uint32_t MODEL_FLAG_SILENT = 0x4;         // no sound emitters, no sequence sounds
constexpr uint32_t MODEL_FLAG_INTERFACE_SOUND = 0x8;
constexpr uint32_t MODEL_FLAG_FULL_DETAIL = 0x10;

// --- Every frame ---------------------------------------------------------------------------

// Once a frame before the owners update their models: advances the model clock by seconds
// and purges shared data unused for 1000 ms about every ten seconds of model time.
void ModelFrameUpdate(float seconds);
// Advances the instance by the seconds since its last update, poses it, sets its world
// matrix from its placement (the world slot's current matrix is replaced) and appends the
// graphics models to draw to models (when given; the instance keeps owning them).
void ModelUpdate(HModel model, float seconds, Array<HGrModel>* models, uint32_t flags);

// Update flags, passed on to linked children.
constexpr uint32_t MODEL_UPDATE_NO_LOD = 0x2;
constexpr uint32_t MODEL_UPDATE_HIDE_EMITTERS = 0x4;
constexpr uint32_t MODEL_UPDATE_NO_QUEUE = 0x8;
constexpr uint32_t MODEL_UPDATE_HIDE_MAIN = 0x10;

// Starts the sequence with that id at its start; nothing when the model has none of it.
void ModelPlaySequenceById(HModel model, uint32_t sequenceId, uint32_t flags);

// Counters: push (non-zero) adds one, pop takes it back. While ModelForceAnimate holds, no
// model is drawn as an impostor; while ModelForceFullDetail holds, every model is at full
// detail. ModelForceAnimate returns the amount added (+1 or -1).
int32_t ModelForceAnimate(int push);
void ModelForceFullDetail(int push);

// The model lighting mode, 0 or 1: set by the map from its level and by the pre-game
// scenes; materials built after a change follow it. Game thread.
void ModelSetTextureQuality(uint32_t quality);
uint32_t ModelGetTextureQuality();

// --- Shared data ---------------------------------------------------------------------------

// While 0 (the start), closing the last instance destroys the unused shared data at once;
// the program's start sets it to 1 on its first frame.
void ModelSetKeepUnused(uint32_t keep);
// Destroys the shared data whose last holder went more than 1000 ms ago.
void ModelPurgeUnused();
// At quit: destroys every unused shared object and the model textures.
void ModelReleaseUnused();

// --- Model files in the archive -------------------------------------------------------------

// Expands a stored model file (chunk-file types 2 and 5) of archive file fileId into its
// expanded stream (2) and collision stream (11). The content download passes a state word
// (0 at first): for a type 5 file the first call expands and leaves *state non-zero, the
// second writes the two UI images (streams 1 and 12) and clears it. False only when a
// chunk failed to expand; a wrong type or a stream that cannot be written returns true.
// Any one thread at a time: it touches no state of the model engine.
bool ModelFileBloat(uint32_t fileId, uint32_t bytes, const void* data, uint32_t* state);
