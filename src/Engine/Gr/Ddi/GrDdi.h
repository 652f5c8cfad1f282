// The command stream between the graphics device's front end and its render back ends:
// the DDI types that name front-end objects, the command records and their exact layouts,
// the back ends' result codes, the device query table that command 12 hands over, and the
// back-end entries. The front end writes records into a device's queues and hands each
// queue to one entry; a back end reads front-end objects only through the query table,
// by id, never through pointers of its own. Front end and back ends run on one thread.
#pragma once

#include <cstdint>
#include <cstring>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"

struct WindowHandle;
struct GrMatrix;
struct MathPlane;
struct MathVec3;
struct GrStageDef;

// --- Back ends ---------------------------------------------------------------------------

// Interface ids of the back ends.
enum : uint32_t {
    GR_INTERFACE_DX9 = 1,
    GR_INTERFACE_GLES3 = 2,
    GR_INTERFACE_STUB = 3,
};

// Every back end has one entry: it interprets `bytes` bytes of whole records for the device
// with that DDI id (0 for the records sent before any device exists) and answers the result
// of the last record, a DDI_RESULT_*. Only the thread that first calls an entry may call it
// until that back end's last device is gone.
typedef uint32_t (*DdiEntryProc)(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records);
uint32_t Dx9DdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records);
uint32_t GlDdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records);
// The stub back end: refuses everything with DDI_RESULT_UNSUPPORTED.
uint32_t DdiStubEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records);

// Result codes of one record.
enum : uint32_t {
    DDI_RESULT_OK = 0,
    DDI_RESULT_FAILED = 1,        // an update could not bring the device back
    DDI_RESULT_DEVICE_LOST = 2,   // skipped; may succeed later (an entry answers it as 0)
    DDI_RESULT_DEVICE_RESET = 3,  // the driver failed; a reset is requested (answered as 0)
    DDI_RESULT_NO_DEVICE = 4,     // no device, adapter, surface or window
    DDI_RESULT_NO_API = 5,        // the graphics library cannot be loaded or started
    DDI_RESULT_OUT_OF_RANGE = 6,  // an enumeration index past the end
    DDI_RESULT_UNSUPPORTED = 7,   // the device cannot do it
    DDI_RESULT_OUT_OF_MEMORY = 8,
    DDI_RESULT_ERROR = 9,  // an unknown command, a broken record, or a failed call
    DDI_RESULTS
};

// --- DDI types of id objects -------------------------------------------------------------

enum : uint32_t {
    DDI_ID_MATERIAL = 0,
    DDI_ID_DEVICE = 1,
    DDI_ID_GEOMETRY = 2,
    DDI_ID_FRUSTUM = 3,
    DDI_ID_GEOSET = 4,
    DDI_ID_MODEL = 5,
    DDI_ID_PERF_GRAPH = 6,
    DDI_ID_SHADER = 7,
    DDI_ID_PIXEL_PROGRAM = 8,
    DDI_ID_VERTEX_PROGRAM = 9,
    DDI_ID_TEXTURE = 10,
    DDI_IDS
};
constexpr uint32_t DDI_INVALID_ID = 0xFFFFFFFF;

// --- Commands ----------------------------------------------------------------------------

enum : uint32_t {
    DDI_CMD_CLEAR = 0,
    DDI_CMD_SET_CLIP_PLANES = 1,
    DDI_CMD_DESTROY_WINDOW = 2,
    DDI_CMD_COPY_TO_TEXTURE = 3,
    DDI_CMD_SET_CURSOR = 4,
    DDI_CMD_DESTROY_DEVICE = 5,
    DDI_CMD_DISABLE_CAPS = 6,
    DDI_CMD_GET_DESCRIPTION = 7,
    DDI_CMD_GET_WINDOW = 8,
    DDI_CMD_SET_FOG = 9,
    DDI_CMD_SET_HAZE = 10,
    DDI_CMD_IME = 11,
    DDI_CMD_CREATE_DEVICE = 12,
    DDI_CMD_RESET = 13,  // sent directly, never queued
    DDI_CMD_PERF_HUD_ENABLE = 14,
    DDI_CMD_PRESENT = 15,
    DDI_CMD_READ_BACK_BUFFER = 16,
    DDI_CMD_APPLY_CHANGES = 17,
    DDI_CMD_SET_RENDER_TARGET = 18,
    DDI_CMD_SET_VIEWPORT = 20,
    DDI_CMD_DRAW_BATCH = 21,
    DDI_CMD_SET_MATERIAL = 22,  // 22 to 25 only inside a batch
    DDI_CMD_DRAW_DYNASET = 23,
    DDI_CMD_DRAW_GEOSET = 24,
    DDI_CMD_SET_SHADER = 25,
    DDI_CMD_ENUM_ADAPTERS = 26,  // sent directly
    DDI_CMD_ENUM_MODES = 27,     // sent directly
    DDI_CMD_RELEASE = 28,
    DDI_CMD_SET_LIGHT = 29,
    DDI_CMD_PERF_HUD = 30,
    DDI_CMD_VALIDATE_MATERIAL = 32,
    DDI_CMD_TEXTURES_USED = 33,
    DDI_CMD_TEXTURE_OP = 34,
    DDI_CMDS  // 19 and 31 are never written
};

#include "Engine/Gr/Ddi/GrDdiRecords.h"

// --- The device query table ---------------------------------------------------------------

// Command 12 hands the back end the address of this table of front-end operations, in slot
// order; the back end keeps a copy. Every slot takes ids, never pointers, and resolves them
// fatally (an unknown id or one of another type ends the program).
struct DdiQueryTable {
    // 0: a collage's texture ids (refreshed when texture data has been replaced) and their count.
    void (*DdiMaterialGetTextures)(uint32_t collageId, uint32_t* count, const uint32_t** ids);
    void (*NoOp)();                              // 1: a notification the front end leaves empty
    // 2: the device's shader constants (4 floats each, by global constant index) and their count.
    const float* (*DdiDeviceGetShaderConstants)(uint32_t deviceId, uint32_t* count);
    // 3: 1 and *value when the current mode has the metric, else 0 with *value untouched.
    uint32_t (*DdiDeviceGetMetric)(uint32_t deviceId, uint32_t metric, uint32_t* value);
    // 4: 1 and *mode when a mode is chosen, else 0.
    uint32_t (*DdiDeviceGetMode)(uint32_t deviceId, uint32_t* mode);
    WindowHandle* (*DdiDeviceGetParentWindow)(uint32_t deviceId);  // 5: always null
    const char* (*DdiDeviceGetTitle)(uint32_t deviceId);           // 6: UTF-8, "Untitled" when none
    // 7: stores a metric of a mode; with mark set and mode = the current mode, its change bits.
    void (*DdiDeviceSetMetric)(uint32_t deviceId, uint32_t mode, uint32_t metric, uint32_t value, uint32_t mark);
    // 8: makes mode current when it differs; with mark set every change bit but 0x80000.
    void (*DdiDeviceSetMode)(uint32_t deviceId, uint32_t mode, uint32_t mark);
    void (*DdiDeviceNotifyReset)(uint32_t deviceId);  // 9: counts a reset, skips the next present
    // 10 to 13: dynamic geometry (GrDynamic.h): its format, index and vertex counts, and
    // its output straight into the back end's buffers, with the frustum of the draw.
    uint32_t (*DdiGeometryGetFvf)(uint32_t geometryId);
    uint32_t (*DdiGeometryGetIndexCount)(uint32_t geometryId);
    uint32_t (*DdiGeometryGetVertexCount)(uint32_t geometryId);
    void (*DdiGeometryOutput)(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount,
                              uint16_t* indexDest, uint32_t geometryId, uint32_t frustumId,
                              const GrMatrix* transforms, uint32_t* outTransformed, uint32_t extra);
    // 14: one depth a vertex against a plane (per group for grouped formats); 15: vertex
    // conversion (GrFvf.h).
    void (*DdiFvfComputeDepths)(float* outDepths, const void* vertices, uint32_t fvf, uint32_t count,
                                const MathPlane* planes);
    void (*DdiFvfConvert)(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count,
                          const GrMatrix* transforms);
    // 16, 17: a geoset's indices and vertex count in use, and its vertex buffer (GrGeoset.h).
    void (*DdiGeosetGetData)(uint32_t geosetId, uint32_t* indexCount, const uint16_t** indices,
                             uint32_t* vertexCount);
    void (*DdiGeosetGetBuffers)(uint32_t geosetId, uint32_t* bufferVertexCount, const uint8_t** vertices,
                                uint32_t* vertexFvf);
    // 18: the back end holds data of its own for (type, id) and wants its release record.
    void (*DdiIdSetPending)(uint32_t deviceId, uint32_t type, uint32_t id);
    uint32_t (*DdiModelGetTag)(uint32_t modelId);  // 19: the model's diagnostic tag
    // 20: adds to one of the back end's own performance counters (GrPerf.h); 21: a graph's
    // title, series (names, colours), range {min, max}, toggles and toggle state, series
    // count 0 for an id of no graph; 22: stores a graph's toggle state.
    void (*DdiPerfAddCounter)(uint32_t counter, uint32_t amount);
    void (*DdiPerfGraphGet)(uint32_t graphId, const char16_t** title, uint32_t* seriesCount,
                            const char16_t* const** seriesNames, const uint32_t** seriesColors, const float** range,
                            uint32_t* toggleCount, const char16_t* const** toggleNames, uint32_t* toggleState);
    void (*DdiPerfGraphSetToggles)(uint32_t graphId, uint32_t toggles);
    // 23: the stage records of a shader's pass (GrMatShader.h); 0 and the fallback pass
    // when it cannot be built.
    uint32_t (*DdiShaderGetPass)(uint32_t shaderId, uint32_t pass, uint32_t* stageCounts, GrStageDef* stages,
                                 uint32_t* traits, uint32_t* rtMask, uint32_t* isLast);
    // 24: the number of a named material constant, registered with its register count;
    // 25: the name of a number, "" when none (GrMatConst.h).
    uint32_t (*DdiMatConstRegister)(const char* name, uint32_t registers);
    const char* (*DdiMatConstGetName)(uint32_t index);
    // 26: a chunk of a binary shader's material data, or null; 27, 28: a pixel or vertex
    // program's bytes and constant names; 29: whether a shader is binary (GrMat.h).
    const uint8_t* (*DdiShaderGetBinary)(uint32_t shaderId, uint32_t chunkId, uint32_t* traits, uint32_t* rtMask,
                                         uint32_t* transformCount, const int32_t** transforms);
    void (*DdiProgramGetPixelData)(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                                   const char* const** constantNames);
    void (*DdiProgramGetVertexData)(uint32_t programId, uint32_t* bytes, const void** data,
                                    uint32_t* constantCount, const char* const** constantNames);
    uint32_t (*DdiShaderIsBinary)(uint32_t shaderId);
    // 30 to 37: textures (GrTexQuery.h): discard the CPU copy after an upload; one level of
    // a 2-D texture converted into destBits (destPitch bytes a row), always 1; a rectangle of
    // a 2-D texture's levels; one level of a cube face; what to upload (dims, levels,
    // flags); candidate `index` of the formats to store it in, 0 past the last; the type
    // (0 2-D, 2 cube); whether an object has the id.
    void (*DdiTextureDiscardBits)(uint32_t textureId);
    uint32_t (*DdiTextureBlt)(uint32_t textureId, void* destBits, uint32_t destFormat, uint32_t destPitch,
                              uint32_t level);
    void (*DdiTexture2dBltRect)(uint32_t textureId, uint8_t* const* destBits, uint32_t destFormat, Coord2u destPos,
                                Coord2u destDims, const uint32_t* destPitches, ImgRect sourceRect, uint32_t levels);
    void (*DdiTextureCubeBlt)(uint32_t textureId, uint32_t face, void* destBits, uint32_t destFormat,
                              uint32_t destPitch, uint32_t level);
    void (*DdiTextureGetInfo)(uint32_t textureId, Coord2u* dims, uint32_t* levels, uint32_t* flags);
    uint32_t (*DdiTextureGetFormat)(uint32_t textureId, uint32_t index, uint32_t* format, uint32_t* bitsPerPixel);
    uint32_t (*DdiTextureGetType)(uint32_t textureId);
    uint32_t (*DdiTextureExists)(uint32_t textureId);
    // 38: a frustum's view and projection in 4x4 form and its eye (GrTransform.h).
    void (*DdiFrustumGetMatrices)(uint32_t frustumId, float view[16], float projection[16], MathVec3* eye);
    // 39 to 43: models (GrModel.h): the depth row of projection x view x each group matrix
    // of a submodel; the group matrices themselves, and in plain 4x4 form; per stage a 2x2
    // bump matrix and a 4x4 texture transform (stage index -1: the entry is left as it was).
    void (*DdiFrustumGetDepthRows)(uint32_t frustumId, uint32_t modelId, uint32_t submodel, const float** rows);
    void (*DdiModelGetSubmodelMatrix)(uint32_t modelId, uint32_t submodel, const GrMatrix** matrices);
    void (*DdiModelGetSubmodelMatrices4x4)(uint32_t modelId, uint32_t submodel, uint32_t* count,
                                           const float** matrices);
    void (*DdiModelGetBumpMatrices)(uint32_t modelId, uint32_t count, const uint32_t* stageIndices, const float** out);
    void (*DdiModelGetTextureMatrices)(uint32_t modelId, uint32_t count, const uint32_t* stageIndices,
                                       const uint32_t* stageFlags, const float** out);
    // 44: an instanced geoset's instances (GrGeoset.h): their count (0 for a plain geoset),
    // DDI_INSTANCE_FLOATS floats each, and the texture-set codes (DdiFvf.h). A table that
    // leaves the slot null has no instanced geosets.
    void (*DdiGeosetGetInstances)(uint32_t geosetId, uint32_t* count, const float** rows, uint32_t* codes);
};
constexpr uint32_t DDI_QUERY_SLOTS = 45;
static_assert(sizeof(DdiQueryTable) == DDI_QUERY_SLOTS * sizeof(void (*)()), "one pointer a slot");
