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

// --- Preloading -------------------------------------------------------------------------------

// Asks for a model file ahead of its use so that its shared data are loaded by then. True
// when the model is ready or nothing needs doing (a name that is no archive id path), false
// while it still loads.
bool ModelPreloadFile(const char16_t* fileName);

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

// --- Sequences -------------------------------------------------------------------------------
// Play flags: MODEL_PLAY_* below. Models without sequences (placeholders) ignore every play
// and blend. An index at or past the skeleton's sequence count is fatal
// ("seqIndex < m_skel->m_seqCount").

void ModelPlaySequence(HModel model, uint32_t index, uint32_t flags);
// The first record with that id; else the id's fallback (ModelSetSequenceFallbacks); else the
// first sequence. Never fails.
void ModelPlaySequenceById(HModel model, uint32_t sequenceId, uint32_t flags);
// Blends sequence `index` over the one playing, starting `offset` s into it (at most its
// end), for blendTime s with ramps in and out (their sum at most blendTime), at a ratio in
// (0, 1]. Nothing while an earlier timed blend runs.
void ModelBlendSequence(HModel model, uint32_t index, float offset, float blendTime, float rampIn, float rampOut,
                        float blendRatio);
// Per-bone overrides from the deformers of the first sequence with that id, at weight 0..1.
void ModelPlayBoneSequenceById(HModel model, uint32_t sequenceId, float weight, uint32_t flags);
// The overrides' time at a fraction (0..1) of their sequence.
void ModelSetBoneSequencePhase(HModel model, uint32_t sequenceId, float fraction);
void ModelStopBoneSequenceById(HModel model, uint32_t sequenceId);
// The weight (clamped to 0..1) of the overrides of that sequence; none playing: nothing.
void ModelOverlaySetWeight(HModel model, uint32_t sequenceId, float weight);
// The run of records with that id: its length (0 when absent) and the index of its first.
void ModelGetSequenceRange(HModel model, uint32_t sequenceId, uint32_t* count, uint32_t* first);
struct ModelSequenceInfo {
    uint32_t id;
    float seconds;  // its length
    float value;
};
// Fills *data and returns the length in ticks; an index out of range is logged and reads
// sequence 0; a model without sequences gives zeros.
int32_t ModelQuerySequence(HModel model, uint32_t index, ModelSequenceInfo* data);
struct ModelSequenceTag {
    uint32_t key;
    float value;
};
// Appends the sequence's tagged values; returns their count (0 for an index out of range).
uint32_t ModelGetSequenceTags(HModel model, uint32_t index, Array<ModelSequenceTag>* tags);
void ModelGetSequenceIds(HModel model, Array<uint32_t>* ids);
// Seconds until the sequence playing once reaches its end (0 for a looping or frozen one, or
// when none plays): what an owner waits for before letting the model go.
float ModelGetTimeLeft(HModel model);
struct ModelSequenceFallback {
    uint32_t id;
    uint32_t fallbackId;  // 0xFFFFFFFF: none
};
// Once per process, before any play by id ("!s_fallback"); the pairs are copied.
void ModelSetSequenceFallbacks(uint32_t count, const ModelSequenceFallback* pairs);

constexpr uint32_t MODEL_PLAY_AT_END = 0x1;        // start at the end time
constexpr uint32_t MODEL_PLAY_NO_BLEND = 0x2;      // take over at once
constexpr uint32_t MODEL_PLAY_ONCE = 0x4;          // play once and hold the end
constexpr uint32_t MODEL_PLAY_FROZEN = 0x8;
constexpr uint32_t MODEL_PLAY_KEEP_RUNNING = 0x10;  // the sequence playing keeps its time

// --- Links and inherited state ----------------------------------------------------------------

// Links child to the first action point of parent with that key (a key the skeleton lacks
// does nothing; a child linked already is logged and left). Link flags MODEL_LINK_* below.
// The link holds a reference on the child. With MODEL_LINK_RELEASE_WHEN_DONE a child that
// is not ready is logged and not linked. True when linked.
bool ModelLink(HModel parent, uint32_t key, HModel child, uint32_t flags);
// A child not linked there is ignored.
void ModelUnlink(HModel parent, uint32_t key, HModel child);
constexpr uint32_t MODEL_LINK_RELEASE_WHEN_DONE = 0x1;
constexpr uint32_t MODEL_LINK_NO_OPACITY = 0x2;
constexpr uint32_t MODEL_LINK_ALWAYS_UPDATE = 0x4;
constexpr uint32_t MODEL_LINK_DETACHED = 0x8;
constexpr uint32_t MODEL_LINK_NO_SEQUENCE = 0x10;
// Requested opacity (low 8 bits), passed on to children that inherit it. Ready models only.
void ModelSetOpacity(HModel model, uint32_t opacity);
void ModelSetLayer(HModel model, uint32_t layer);
// d = 0: the skeleton's impostor distance; +infinity or more: never an impostor.
void ModelSetImpostorDistance(HModel model, float distance);
// d = 0: the model's own default (none); the signed square is kept, so +infinity never fades
// the model out with distance.
void ModelSetViewDistance(HModel model, float distance);
float ModelGetViewDistanceSq(HModel model);
// The texture display mode (0 normal) and the debug visualisation value (0 normal).
void ModelSetTextureMode(HModel model, uint32_t mode);
uint32_t ModelGetTextureMode(HModel model);
void ModelSetVisValue(HModel model, uint32_t value);
uint32_t ModelGetVisValue(HModel model);
bool ModelIsReady(HModel model);
bool ModelIsPosed(HModel model);
// Forwarders to the material, effect and texture code: effect ids (at most 255); blit
// textures of slots 0-5 ("blitTexId < MODEL_NUM_TEX_BLITIDS"; ModelGetTexture gives new
// handles, null when absent, that the caller closes); material views 0-2; model parameters
// 0-3; diagnostic model types.
void ModelEffectAdd(HModel model, uint32_t id);
void ModelEffectRemove(HModel model, uint32_t id);
void ModelSetBlitTexture(HModel model, uint32_t blitTexId, HGrTexture texture);
void ModelGetTexture(HModel model, uint32_t blitTexId, HGrTexture* modelTexture, HGrTexture* sourceTexture);
void ModelUpdateBlitTexture(HModel model, uint32_t blitTexId);
void ModelSetMtlView(HModel model, uint32_t mode);
void ModelSetParam(HModel model, uint32_t index, const float value[4]);
// Animation switches, named by a hash: a value the model's sequences may read (0 until set).
void ModelAnimSetFlag(HModel model, uint32_t nameHash, uint32_t value);
uint32_t ModelAnimGetFlag(HModel model, uint32_t nameHash);
void ModelSetEffectModel(HModel model, uint32_t type);

// --- Placement, views and distance detail ------------------------------------------------------

// Forward and up must be unit vectors (|v|^2 - 1 within 0.01): otherwise logged and both
// replaced by the defaults (0, 1, 0) and (0, 0, -1).
void ModelSetPosition(HModel model, const float position[3], const float forward[3], const float up[3]);
// The default up; a forward that is not a unit vector is logged and still used.
void ModelSetPosition(HModel model, const float position[3], const float forward[3]);
// The orientation dropped: a translation.
void ModelSetPositionOnly(HModel model, const float position[3]);
void ModelSetScale(HModel model, float scale);  // 0 < scale < 10000 (fatal otherwise)
float ModelGetScale(HModel model);
// The wind that cloths and particle emitters feel.
void ModelSetWind(const float wind[3]);
// The placement rows (orientation times scale, position last).
void ModelBuildPlacementMatrix(const float position[3], const float forward[3], const float up[3], float scale,
                               float row0[4], float row1[4], float row2[4]);
// The view stack: the top entry's eye and billboards from the eye and view direction (a
// vertical direction changes only the eye); push copies the top (at most 9 entries); the
// last entry cannot be popped. Violations are fatal.
void ModelViewSet(float eyeX, float eyeY, float eyeZ, float dirX, float dirY, float dirZ);
void ModelViewPush();
void ModelViewPop();
constexpr uint32_t MODEL_VIEW_ABUSE = 10;

// --- Picking ---------------------------------------------------------------------------------

// The ray from origin along the unit direction (slope 0; else a cone widening by slope per
// unit) against what the instance drew when last posed, its linked children included; parts
// marked unpickable are skipped. 1 with *distance lowered on a hit nearer than *distance.
// An instance not ready, or at opacity 0, is never hit.
uint32_t ModelIntersectRay(HModel model, const float origin[3], const float direction[3], float slope,
                           float* distance);

// --- Impostors ----------------------------------------------------------------------------------

// The user-interface root starts impostors once the graphics device exists (14 sheets of
// 256 x 256 for their images; none on a device that cannot render into textures, and
// every model is then drawn in full) and shuts them down before the device goes.
void ImpostorStartup();
void ImpostorShutdown();

// --- Animation events ---------------------------------------------------------------------------

// A sound script parameter every sound of the model receives (set now and on later sounds).
void ModelSetSoundParam(HModel model, uint32_t id, int32_t value);
// The largest remaining life of the model's particle emitters and its children's; hide marks
// them dying (their main submodels hidden from the next update on).
float ModelGetEmitterLife(HModel model, int hide);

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

// Bounding cylinder 0-2 of the skeleton: radius, top and bottom (36, 72, 0 unless the file
// gives one).
void ModelGetCylinder(HModel model, uint32_t index, float* radius, float* top, float* bottom);
// The bounding point and radius of a kind, as ModelGetAnchorSphere gives them (kind 2: the one
// anchor point and the third cylinder's radius); false, and the outputs untouched, when the
// model gives none.
bool ModelGetBoundPoint(HModel model, uint32_t kind, MathVec3* point, float* radius);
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
