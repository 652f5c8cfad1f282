// The model engine: model instances (HModel) made from model files, whose geometry and
// skeleton are loaded once per file name and shared, built into graphics models and
// animated every frame. Game thread only (the interactive context): every creator makes
// graphics objects. The creator of an HModel closes it with HandleClose.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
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


// --- Shared data ---------------------------------------------------------------------------

// While 0 (the start), closing the last instance destroys the unused shared data at once;
// the program's start sets it to 1 on its first frame.
void ModelSetKeepUnused(uint32_t keep);
// Destroys the shared data whose last holder went more than 1000 ms ago.
void ModelPurgeUnused();
// At quit: destroys every unused shared object and the model textures.
void ModelReleaseUnused();

// --- Materials, effects and textures --------------------------------------------------------

// Frees both effect tables, then reads the archive's effects file (fileId, when not 0) and a
// loose one (path, when given). A file that fails is logged and leaves its table empty.
void ModelEffectsLoad(uint32_t fileId, const char16_t* path);
constexpr uint32_t MODEL_EFFECTS_FILE_ID = 206255;
// The lighting mode of model materials (0 or 1), set by the map from its level and by the
// pre-game scenes; a change destroys released material sets. Game thread.
uint32_t ModelGetTextureQuality();
void ModelSetTextureQuality(uint32_t value);
// Push (non-zero) or pop: while pushed, models draw without waiting for their textures.
void ModelForceSyncTextures(int push);
// A white 4x4 DXT1 texture of three levels, for previews whose image cannot be read.
HGrTexture ModelTexCreatePlaceholder(uint32_t flags);

// Of each model file: a new handle on its one geoset (0 when the file does not exist; left
// as it was when the file cannot be clustered, which is logged), the index of its texture
// in textures (one per distinct texture file; *textureCount of them, the rest up to
// fileNameCount set to 0) and its flags (bit 0 geometry class 0x20, bit 1 texture
// coordinates). The caller owns the handles.
void ModelGetClusterInfo(uint32_t fileNameCount, const char16_t* const* fileNames, HGrGeoset* geosets,
                         uint32_t* textureCount, uint32_t* textureIndices, HGrTexture* textures,
                         uint32_t* clusterFlags);

// --- Model files in the archive -------------------------------------------------------------

// Expands a stored model file (chunk-file types 2 and 5) of archive file fileId into its
// expanded stream (2) and collision stream (11). The content download passes a state word
// (0 at first): for a type 5 file the first call expands and leaves *state non-zero, the
// second writes the two UI images (streams 1 and 12) and clears it. False only when a
// chunk failed to expand; a wrong type or a stream that cannot be written returns true.
// Any one thread at a time: it touches no state of the model engine.
bool ModelFileBloat(uint32_t fileId, uint32_t bytes, const void* data, uint32_t* state);

// --- Collision data ----------------------------------------------------------------------------

// The collision data stream (11) of an archive model file, expanding the stored file once
// when the stream is missing, or a loose file itself. Null after logging "Model: collision
// data for model file '%S' could not be opened (%u)"; *error gets the open's error.
HFile ModelLoadCollision(const char16_t* fileName, uint32_t* error);
// Reads the collision file's class flags (chunk 4012; 0 without it) and appends its 16-byte
// collision records (4004) and bounding cylinder records (4007) to the arrays given. Any
// argument but the file may be null; a null file reads nothing. Chunks that are truncated or
// of another version are skipped.
void ModelReadCollision(HFile file, uint32_t* skeletonFlags, uint32_t* geometryFlags, Array<uint8_t>* records,
                        Array<uint8_t>* cylinders);
// Appends the plane sets of chunk 4011: per set its collision flags and plane count, and its
// planes (4 floats each). A set of an unknown kind is skipped.
void ModelReadCollisionPlanes(HFile file, Array<uint32_t>* flags, Array<uint32_t>* planeCounts, Array<float>* planes);

// --- File data of an instance --------------------------------------------------------------

// Bounding cylinder 0-2 of the skeleton (36, 72, 0 unless the file gives one).
void ModelGetCylinder(HModel model, uint32_t index, float* radius, float* height, float* third);
// The model's (skeleton's) file name, truncated to `capacity` characters with its end.
void ModelGetFileName(HModel model, uint32_t capacity, char16_t* fileName);
uint32_t ModelGetFileFlags(HModel model);          // the geometry's class flags
uint32_t ModelGetSkeletonFileFlags(HModel model);  // the skeleton's class flags
// The action point key at which the file asks to be linked to a parent (0: none), and the
// scale it asks for there (1.0 when the file gives 0).
uint32_t ModelGetLinkPoint(HModel model);
float ModelGetLinkScale(HModel model);
// Appends the key of every action point of the skeleton, in table order.
void ModelGetActionPointIds(HModel model, Array<uint32_t>* ids);
// Appends the sound file path of every sound group record of that group (paths stay the
// skeleton's; valid while the model lives).
void ModelGetSoundFiles(HModel model, uint32_t groupId, Array<const char16_t*>* files);

// --- Collision layers, action points and cameras of an instance ---------------------------
// Collision layers are 1-based: layer n is the file's collision geoset n - 1. The layer
// queries set the world transform slot from the instance's placement.

// Keeps the caller's *geoset (null at first) holding the layer's triangles under a disc of
// the radius around point, looked for from 12000 units above it, in world space. *checksum
// (0 at first) tells what the geoset holds: the same triangles again leave both as they are
// (*changed 0); new ones replace the geoset, none close it (*changed 1). A layer the file
// does not have finds nothing. The triangles are at most 21845: a 16-bit list indexes them.
void ModelQueryDecalGeoset(HModel model, const MathVec3* point, uint32_t layer, float radius, HGrGeoset* geoset,
                           uint32_t* checksum, uint32_t* changed);
// Sweeps a disc of the radius (0: a ray) from origin along direction against the layers in
// order, each from the caller's *distance: the first layer hit (not the nearest hit) gives
// 1, *layer and the lowered *distance; 0 and *layer 0 when none is hit.
uint32_t ModelCollideSweep(HModel model, const MathVec3* origin, const MathVec3* direction, float radius,
                           float* distance, uint32_t* layer);
// 1 and the z of the first surface of the layer (non-zero, "layer") under a disc of the
// radius coming down from 12000 units above point; 0 when the file has no such layer or
// nothing is below.
uint32_t ModelGetCollisionHeight(HModel model, const MathVec3* point, uint32_t layer, float radius, float* height);
// Once the instance is ready, appends the position (and the direction, when directions is
// given) of every action point with that key: as last posed, or the instance's position
// (and forward) before the first pose.
void ModelGetActionPoints(HModel model, uint32_t key, Array<MathVec3>* positions, Array<MathVec3>* directions);
// Kind 2 only: when exactly one action point has the anchor key, 1 with its position and the
// radius of the third cylinder record; otherwise 0.
uint32_t ModelGetAnchorSphere(HModel model, uint32_t kind, MathVec3* centre, float* radius);
constexpr uint32_t MODEL_ANCHOR_KEY = 0x64B0B3FA;
// The animated camera with that id at the primary sequence's time (the last record with
// the id wins), read from the model file on the first call. 1 when the file has the camera;
// otherwise 0 with position (0, 0, 0), rotation (-0.7071068, 0, 0, 0.7071068) and scalar 1.
// A model file that cannot be opened is logged once and read no more.
uint32_t ModelGetCamera(HModel model, uint32_t cameraId, MathVec3* position, float rotation[4], float* scalar);
