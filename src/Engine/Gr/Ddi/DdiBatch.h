// The draw-batch logic both render back ends share: the batch's sub-commands turned into a
// chained draw list (draws of one group reordered so that up to three vertex formats come
// together), the light lists of a lit draw, the depth, colour-write, texture-factor and fog
// rules of a draw in a pass, and the values of the well-known constant kinds. Device calls
// stay with the back ends; everything here is pure and runs on the back end's calling thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/Ddi/GrDdi.h"

// --- The draw list ------------------------------------------------------------------------

// One draw of a batch. The record pointers name the sub-commands inside the batch's bytes:
// runs of one shader compare `shaderRecord` (the same record, not merely the same id).
struct DdiDrawRecord {
    const uint8_t* itemRecord;
    const uint8_t* materialRecord;
    const uint8_t* shaderRecord;
    DdiCmdDraw item;
    DdiCmdSetMaterial material;
    DdiCmdSetShader shader;
    // Filled by the back end's buffer preparation.
    uint32_t softwareTransformed;  // the vertices were transformed on the CPU
    uint32_t vertexFormat;         // the back end's format key (never 0 with a vertex allocation)
    void* vertex;                  // the back end's vertex allocation; null: the draw is skipped
    void* index;                   // its index allocation, or null
    uint32_t drawVertexCount;
    // An instanced geoset's draw: the back end's allocation of its instance rows, their
    // count (0: a plain draw) and texture-set codes (DdiFvf.h).
    void* instances;
    uint32_t instanceCount;
    uint32_t instanceCodes;
    int32_t next;  // the next record in drawing order, -1 at the end
};

// The back end's buffer preparation of one draw: fills the five buffer fields of *record.
typedef void (*DdiBatchPrepareProc)(void* user, DdiDrawRecord* record);

// Walks the sub-commands of a batch (its header at `batch`, batchBytes long in all) into
// *records, preparing each draw in arrival order, and answers the first record in drawing
// order, or -1 when the batch holds no draw. The sub-commands are the front end's own: a
// broken order or size is fatal.
int32_t DdiBatchBuildList(const uint8_t* batch, uint32_t batchBytes, std::vector<DdiDrawRecord>* records,
    DdiBatchPrepareProc prepare, void* user);

// The pass loop over a built list. A run is a stretch of consecutive draws with the same
// set-shader record; every pass of its shader is drawn over the whole run before the next
// run starts. `select` applies pass `pass` of the run's shader: true with *last, false when
// the shader has no such pass (then the run's first draw is skipped and the draw after it
// starts a new run). `draw` draws one record in the selected pass and answers false to stop
// the whole loop (the device was lost or asks for a reset).
struct DdiBatchPassProcs {
    void* user;
    bool (*select)(void* user, const DdiDrawRecord& first, uint32_t pass, bool* last);
    bool (*draw)(void* user, const DdiDrawRecord& record, uint32_t pass);
};
void DdiBatchRunPasses(const std::vector<DdiDrawRecord>& records, int32_t head, const DdiBatchPassProcs& procs);

// --- Lights -------------------------------------------------------------------------------

constexpr uint32_t DDI_LIGHT_SLOTS = 32, DDI_LIGHT_WORDS = 14, DDI_LIGHT_LIST = 8;
constexpr uint32_t DDI_LIGHT_DIRECTIONAL = 0, DDI_LIGHT_OMNI = 1;  // the light word of a slot

// The lights one draw uses: at most eight of each kind, highest slot first, and the sum of
// the second colours of every light in its mask (listed or not).
struct DdiLightLists {
    float sum[4];  // red, green, blue, 0
    uint32_t dirCount;
    uint32_t dir[DDI_LIGHT_LIST];  // slots; -1 past the count
    uint32_t omniCount;
    uint32_t omni[DDI_LIGHT_LIST];
};

// Empty lists and a zero sum.
void DdiBatchClearLights(DdiLightLists* lists);
// Executes the set-light command into the back end's light slots; a record too short or a
// slot past the table answers an error (logged) and writes nothing.
uint32_t DdiBatchSetLight(uint32_t (*slots)[DDI_LIGHT_WORDS], const uint8_t* record, uint32_t bytes);
// The lists of a lit draw from the light slots (the set-light command's 14 words each).
// Draw flag 0x1000 keeps directional lights out of the list, not out of the sum.
void DdiBatchSelectLights(const uint32_t (*slots)[DDI_LIGHT_WORDS], uint32_t lightMask, uint32_t drawFlags,
    DdiLightLists* lists);
// The values of light kinds: a directional entry's (direction, 0) and (colour, 0); an omni
// entry's (position, far distance) and (colour, range).
void DdiBatchLightVector(const uint32_t* slot, float w, float out[4]);
void DdiBatchLightColor(const uint32_t* slot, float w, float out[4]);
float DdiBatchLightRange(const uint32_t* slot);
float DdiBatchLightInverseScale(const uint32_t* slot);

// The light kinds of a lit draw, in the order they are sent: the sum (grLightAmbient), each
// directional entry's direction and colour, each omni entry's position and colour, and
// zero for directional entry 0 when the list is empty. `set` gets (kind, value).
void DdiBatchLightKinds(const uint32_t (*slots)[DDI_LIGHT_WORDS], const DdiLightLists& lists,
    void (*set)(void* user, uint32_t kind, const float* value), void* user);

// --- Per-draw rules -----------------------------------------------------------------------

// Shader flags (record 25), draw flags (records 23/24) and pass flags read by the rules.
constexpr uint32_t DDI_SHADER_NO_DEPTH_TEST = 0x80, DDI_SHADER_NO_DEPTH_WRITE = 0x100;
constexpr uint32_t DDI_SHADER_FACTOR_COLOR = 0x20000, DDI_SHADER_FACTOR_ZERO = 0x40000, DDI_SHADER_LIT = 0x80000;
constexpr uint32_t DDI_SHADER_DEPTH_BIAS = 0x40000000;
constexpr uint32_t DDI_DRAW_DEPTH_EQUAL = 0x4, DDI_DRAW_DEPTH_LESSEQUAL = 0x40, DDI_DRAW_NO_FOG = 0x100;
constexpr uint32_t DDI_DRAW_NO_MSAA = 0x200, DDI_DRAW_NO_DIRECTIONAL = 0x1000, DDI_DRAW_SORT_MODE = 0xE0000;
constexpr uint32_t DDI_PASS_NO_COLOR = 0x4, DDI_PASS_ALPHA_ONLY = 0x8, DDI_PASS_DEPTH_LESSEQUAL = 0x10;
constexpr uint32_t DDI_PASS_NO_DEPTH_TEST = 0x20, DDI_PASS_NO_DEPTH_WRITE = 0x40;
constexpr uint32_t DDI_PASS_BUMP = 0x400, DDI_PASS_TEXTURE_TRANSFORMS = 0x800;

// Comparison functions in the device's numbering.
constexpr uint32_t DDI_CMP_EQUAL = 3, DDI_CMP_LESSEQUAL = 4, DDI_CMP_ALWAYS = 8;

struct DdiDepthState {
    uint32_t function;  // DDI_CMP_*
    uint32_t write;     // 0 or 1
    uint32_t test;      // 0 or 1
};
// Later passes re-draw the depth the first laid down (EQUAL) unless the pass or draw asks
// for LESSEQUAL; a target without depth compares ALWAYS and never writes.
DdiDepthState DdiBatchDepthState(uint32_t shaderFlags, uint32_t passFlags, uint32_t drawFlags, uint32_t pass,
    bool depthDisabled);
// The depth offset of a pass in passes: -pass for passes after the first of a shader with
// DDI_SHADER_DEPTH_BIAS, else 0. Each back end scales it to its own units.
float DdiBatchDepthBias(uint32_t shaderFlags, uint32_t pass);
// The colour-write mask of a pass: bit 0 red, 1 green, 2 blue, 3 alpha.
uint32_t DdiBatchColorMask(uint32_t passFlags);
// The texture factor a draw needs, when it must change from `cached`: true and *value.
bool DdiBatchTextureFactor(uint32_t shaderFlags, uint32_t drawColor, uint32_t cached, uint32_t* value);

// --- Constant values ----------------------------------------------------------------------

// (red, green, blue, alpha) / 255 of an ARGB colour.
void DdiBatchColorFloats(uint32_t argb, float out[4]);
// grTime: seconds within an eight-hour cycle from a 100 ns UTC count, in all four components.
void DdiBatchTime(uint64_t fileTime, float out[4]);
// A material constant's value: from the draw's records {u32 index, f32 x, y, z, w} (sorted by
// index; the lowest match), else from the device's values when the index is below their
// count. False when neither has it.
bool DdiBatchMaterialConstant(const void* records, uint32_t recordCount, const float* deviceValues,
    uint32_t deviceCount, uint32_t index, float out[4]);

// The value of an entry of a pass's pixel-constant table: the light sum, directional entry
// 0's colour (zero without one or under DDI_DRAW_NO_DIRECTIONAL) and direction, the draw's
// colour, the fog colour, and material constants from the draw's records, then the device's
// values, else zero. False for the other well-known kinds, which pixel programs never take.
bool DdiBatchPixelKind(uint32_t kind, const uint32_t (*slots)[DDI_LIGHT_WORDS], const DdiLightLists& lists,
    const DdiCmdDraw& item, const float* fogColor, const float* deviceValues, uint32_t deviceCount, float out[4]);

// The stage textures of a pass: each stage's layer (-1: none) looked up in the material's
// layer textures. A layer past the material's is fatal.
void DdiBatchStageTextures(uint32_t stageCount, const uint32_t* layers, uint32_t layerCount, const uint32_t* layerIds,
    uint32_t* out);

// Texture-coordinate sets with a transform word (bit DDI_TRANSFORM_BUMP clear) or a bump
// matrix (bit set): the words the model queries take, -1 for the sets without one, and,
// for transforms, each set's 3-D source flag (bit 16 of its texture-coordinate word).
constexpr uint32_t DDI_TEXCOORD_SETS = 7, DDI_TRANSFORM_BUMP = 0x100;
void DdiBatchTransformWords(uint32_t count, const uint32_t* transformWords, const uint32_t* texcoordWords,
    uint32_t* words, uint32_t* sources3d);
void DdiBatchBumpWords(uint32_t count, const uint32_t* transformWords, uint32_t* words);

// --- Constant uploads -----------------------------------------------------------------------

// How a back end sends vertex-shader constants: one vector to a location, or a range of
// vectors (entry = count << 16 | first location). Each filters what it sends its own way.
struct DdiBatchSink {
    void* user;
    void (*vector)(void* user, uint32_t location, const float* value);
    void (*range)(void* user, uint32_t entry, const float* values);
};
// One vector of a kind; a kind the bound shader lacks (map entry -1) is not sent.
void DdiBatchSetKind(const DdiBatchSink& sink, const uint32_t* constantMap, uint32_t kind, const float* value);
// A matrix kind: the rows of its transpose, as many as the shader reserves (at most four).
void DdiBatchSetMatrixKind(const DdiBatchSink& sink, const uint32_t* constantMap, uint32_t kind,
    const float* matrix);
// The kinds of a draw's model, after the frustum's: grBones from the submodel's group
// matrices (no more rows than the shader reserves) unless the vertices were transformed on
// the CPU, grCameraPosition, then grWorld (the first group matrix, or the identity),
// grWorldView and grWorldViewProj. `boneRows` is scratch space. `fetchedWorld`, when not null,
// is the draw's world matrix fetched ahead (DdiBatchFetchWorld); a shader with grBones still
// asks the model for every group. A product no kind of the shader takes is not made.
void DdiBatchModelKinds(const DdiBatchSink& sink, const uint32_t* constantMap, const DdiQueryTable& query,
    const DdiDrawRecord& record, const float* view, const float* viewProj, const float* cameraPosition,
    std::vector<float>* boneRows, const float* fetchedWorld = nullptr);
// A draw's world matrix, the first of its submodel's group matrices, as DdiBatchModelKinds
// takes it; false (nothing written) when the submodel has no group. For a draw whose
// vertices were not transformed on the CPU.
bool DdiBatchFetchWorld(const DdiQueryTable& query, const DdiDrawRecord& record, float world[16]);
// The texture-coordinate transform kinds of a pass (grTexTrans0 + set) from the model.
void DdiBatchTextureTransformKinds(const DdiBatchSink& sink, const uint32_t* constantMap, const DdiQueryTable& query,
    uint32_t modelId, uint32_t count, const uint32_t* transformWords, const uint32_t* texcoordWords);
// The stage textures of a pass from its material's layers (DdiBatchStageTextures); answers
// the stage count, at most DDI_TEXCOORD_SETS.
uint32_t DdiBatchMaterialStages(const DdiQueryTable& query, uint32_t materialKey, uint32_t stageCount,
    const uint32_t* layers, uint32_t* stages);

// --- 4x4 matrices (row-major, row vectors) ------------------------------------------------

void DdiMatrixMultiply(const float* a, const float* b, float* out);  // a x b; out may alias neither
// The inverse by cofactors; a determinant of magnitude 1e-8 or less gives the zero matrix.
void DdiMatrixInverse(const float* m, float* out);
void DdiMatrixTranspose(float* m);
void DdiMatrixIdentity(float* m);
// Folds a user clip plane {a, b, c, d} into the projection as its near plane (an oblique
// near plane): projection := projection x C, C the identity with its third column
// inverse(view x projection) x plane.
void DdiMatrixFoldClipPlane(const float* view, float* projection, const float* plane);
// The world matrix of a group matrix given as a plain 4x4 (the model query's form) is the
// matrix itself; its shader rows (grBones) are its first three columns.
void DdiMatrixShaderRows(const float* m, float rows[12]);
