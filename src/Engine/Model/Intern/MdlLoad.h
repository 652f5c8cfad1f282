// Reading expanded model files into the shared data (MdlData.h): the file cache and the load
// driver (MdlLoad.cpp), the record readers every block uses (MdlLoadRecords.cpp), the
// geometry (MdlLoadGeom.cpp, MdlLoadEffects.cpp, MdlLoadMtls.cpp) and the skeleton
// (MdlLoadSkel.cpp). File bytes are checked before anything is indexed, sized or handed to
// the graphics engine: a chunk that breaks its own counts fails with its block's code and
// leaves its object empty. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Exe/File.h"
#include "Base/Services/Riff.h"
#include "Engine/Model/Intern/MdlData.h"
#include "Engine/Model/Intern/MdlRecords.h"

// --- Loading -------------------------------------------------------------------------------

// Finds or loads the requested objects of a model file (each pointer may be null; each
// requested one is always returned, possibly empty) and, when `file` is given, hands back
// the open expanded file, which the caller closes (null when none opened).
void ModelFileLoad(const char16_t* fileName, ModelGeom** geom, ModelSkel** skel, HFile* file);
// The expanded stream of an archive model file (expanding stream 0 first when it is missing
// and flags lack FILE_OPEN_WRITE), or a loose file as it is. Null when it cannot be opened.
HFile ModelFileOpen(const char16_t* fileName, uint32_t flags);
// A file name from a model file's data (an animation, sound or model event file): an archive
// id path as it is, or a relative path that stays below the base file's folder (no drive,
// no leading separator, no ".." part; '\\' read as '/'), made absolute against the folder
// of baseName when that is a path. False for any other name.
bool IMdlLoadDataPath(const char16_t* baseName, const char16_t* name, char16_t* out, uint32_t outChars);
constexpr uint32_t MDL_PATH_CHARS = 260;  // the longest path a model file names
// The data of an open model file (locked into *data) as a chunk file, or null when it is
// not one of type 2 or 5, which is logged ("Model: invalid model file '%S'") and leaves the
// data unlocked. The caller closes the chunk file, then unlocks the data.
HRiff IMdlLoadOpenRiff(HFile file, const char16_t* fileName, const void** data);
// One stream of an archive file (the default archive, then the added ones for reading);
// null when it cannot be opened, also when the process has no archive.
HFile IMdlOpenStream(uint32_t fileId, uint32_t stream, uint32_t flags);
// The printable name of a file name: "%#08x" of an archive file id, else the name.
void IMdlLoadPrintableName(const char16_t* fileName, char16_t* out, uint32_t outChars);

// Failure codes, logged as "Model: load failed on '%S' (%u)".
enum : uint32_t {
    MDL_LOAD_OK = 0,
    MDL_ERR_ANIM_FILE = 2,   // an animation file is unusable (logged with the model's name)
    MDL_ERR_SHORT = 3,       // chunk shorter than its header
    MDL_ERR_TRAILING = 4,    // blocks do not end at the chunk's end; skeleton load: expand again
    MDL_ERR_VERSION = 6,
    MDL_ERR_SEQUENCES = 8,
    MDL_ERR_ACTION_POINTS = 9,
    MDL_ERR_MATERIALS = 11,
    MDL_ERR_TRANSFORMS = 12,
    MDL_ERR_TEX_ANIMS = 13,
    MDL_ERR_GEOSETS = 14,
    MDL_ERR_EMITTERS = 15,  // also the skeleton's scale animations
    MDL_ERR_CLOTHS = 16,
    MDL_ERR_VIS_TRACKS = 17,
    MDL_ERR_MTL_ANIMS = 18,
    MDL_ERR_CYLINDERS = 19,
    MDL_ERR_LIGHTS = 20,
    MDL_ERR_TAGS = 23,
    MDL_ERR_SOUND_EVENTS = 25,
    MDL_ERR_CAMERAS = 26,
    MDL_ERR_LIGHTNING = 27,
    MDL_ERR_VIS_LISTS = 28,
    MDL_ERR_STREAKS = 29,
    MDL_ERR_SCALAR_ANIMS = 30,
    MDL_ERR_BYTE_ANIMS = 31,
    MDL_ERR_VECTOR_ANIMS = 32,
    MDL_ERR_DEFORMERS = 33,
    MDL_ERR_MODEL_EVENTS = 34,
};

constexpr uint32_t MDL_CHUNK_GEOMETRY = 4000;
constexpr uint32_t MDL_CHUNK_SKELETON = 4001;
constexpr uint32_t MDL_CHUNK_UI_IMAGE = 4003;
constexpr uint32_t MDL_CHUNK_COLLISION_RECORDS = 4004;
constexpr uint32_t MDL_CHUNK_TEX_PATHS = 4005;
constexpr uint32_t MDL_CHUNK_SOUND_PATHS = 4006;
constexpr uint32_t MDL_CHUNK_CYLINDERS = 4007;
constexpr uint32_t MDL_CHUNK_ANIM_FILES = 4008;
constexpr uint32_t MDL_CHUNK_CAMERAS = 4009;
constexpr uint32_t MDL_CHUNK_UI_IMAGE2 = 4010;
constexpr uint32_t MDL_CHUNK_PLANES = 4011;
constexpr uint32_t MDL_CHUNK_CLASS_FLAGS = 4012;
constexpr uint32_t MDL_CHUNK_AMAT_PATHS = 4013;
constexpr uint32_t MDL_CHUNK_EVENT_FILES = 4014;
constexpr uint32_t MDL_FILE_VERSION = 38;

// The archive streams of a model file id.
enum : uint32_t {
    MDL_STREAM_STORED = 0,
    MDL_STREAM_UI_IMAGE = 1,
    MDL_STREAM_EXPANDED = 2,
    MDL_STREAM_COLLISION = 11,
    MDL_STREAM_UI_IMAGE2 = 12,
};

// The readers of an open expanded file: the geometry (cleared and logged when it fails) and
// the skeleton with the animation files it borrows (0, its failure code, or 4 when an
// animation file failed: the caller expands the file again).
void IMdlLoadGeometryFile(ModelGeom* geom, HRiff riff, const char16_t* fileName);
uint32_t IMdlLoadSkeletonFile(ModelSkel* skel, HRiff riff, const char16_t* fileName);

// The chunk readers; each returns MDL_LOAD_OK or its code and leaves its object as it was
// filled so far (the caller clears it on failure). The data is the chunk's, after its
// version word was checked.
uint32_t IMdlLoadGeometry(ModelGeom* geom, const uint8_t* data, uint32_t bytes);
uint32_t IMdlLoadSkeleton(ModelSkel* skel, const uint8_t* data, uint32_t bytes);
// Chunk 4009 on the first camera query: 0, or 6, 26 or 4.
uint32_t IMdlLoadCameras(ModelSkel* skel, HRiff riff);

// The readers of a collision file's bytes (MdlCollision.cpp) behind ModelReadCollision and
// ModelReadCollisionPlanes.
void IMdlReadCollisionData(uint32_t bytes, const void* data, uint32_t* skeletonFlags, uint32_t* geometryFlags,
                           Array<uint8_t>* records, Array<uint8_t>* cylinders);
void IMdlReadCollisionPlaneData(uint32_t bytes, const void* data, Array<uint32_t>* flags,
                                Array<uint32_t>* planeCounts, Array<float>* planes);

// --- Record readers (MdlLoadRecords.cpp) ----------------------------------------------------

// A chunk cursor: bytes are read little-endian wherever they lie.
struct MdlCursor {
    const uint8_t* at;
    const uint8_t* end;

    size_t Left() const { return (size_t)(end - at); }
    bool Fits(uint64_t bytes) const { return bytes <= Left(); }
    // The next `bytes` bytes, or null (the cursor unmoved) when fewer remain.
    const uint8_t* Take(uint64_t bytes);
};

// The size rule of a record table: the variable part's bytes from the fixed part, false
// when the record cannot be valid.
typedef bool (*MdlSizeRule)(const uint8_t* fixed, uint64_t* variableBytes);

// A copy of the next `bytes` bytes in a new block, or null when they do not fit.
uint8_t* IMdlLoadBlock(MdlCursor* cursor, uint64_t bytes);
// count (at least 1, "count") records of a fixed part and a variable part: one block of
// count record pointers followed by the copied records; null when a record does not fit.
const uint8_t** IMdlLoadRecords(MdlCursor* cursor, uint32_t count, uint32_t fixedBytes, MdlSizeRule rule);
// count terminated 16-bit strings: one block of count pointers and the aligned copies.
const char16_t** IMdlLoadStrings(MdlCursor* cursor, uint32_t count);
// A chunk's {u32 count, strings}; an absent or unreadable chunk gives count 0 and null.
const char16_t** IMdlLoadStringList(HRiff riff, uint32_t chunkId, uint32_t* count);

// A key track's times: n = 0 or at least 2, strictly increasing (n signed 32-bit values
// `stride` bytes apart).
bool IMdlLoadTimesValid(const uint8_t* times, uint32_t n, uint32_t stride);
// count groups of `floats` floats, `stride` bytes apart, each finite and within +-limit:
// positions and keys that the graphics engine's bounds and transforms can take.
bool IMdlLoadFloatsValid(const uint8_t* p, uint64_t count, uint32_t floats, uint64_t stride, float limit);
constexpr float MDL_MAX_COORD = 1e6f;  // world units: no model reaches this far
constexpr float MDL_MAX_SCALE = 1e4f;  // the world transform's own limit on a scale
constexpr float MDL_MAX_QUAT = 2.0f;   // rotation keys are unit quaternions, near enough
// Seconds of a stored f32 time as ticks (x 100000, truncated; values beyond the 32-bit range
// and NaN are refused).
bool IMdlLoadTicks(float seconds, int32_t* ticks);
// A {min, max} pair with min <= max (NaN refused); with positive: min > 0 too.
bool IMdlRangeValid(const uint8_t* p, bool positive);

// Aligned packing in two passes over one walk: the first (no block) measures, the second
// hands out pieces of the block (MdlLoadRecords.cpp).
class CMdlPack {
public:
    // A piece of `bytes` bytes, 8-aligned; null in the measuring pass.
    void* Take(uint64_t bytes);
    // Ends the measuring pass: allocates the block (zeroed); false when it would be too big.
    bool Allocate();
    uint8_t* Block() const { return m_block; }

private:
    uint8_t* m_block = nullptr;
    uint64_t m_used = 0;
};

// --- Vertex formats (MdlFvf.cpp) -----------------------------------------------------------

// The graphics vertex format of a model vertex format code.
uint32_t ModelFvfFromMdl(uint32_t code);

// --- The geometry's blocks (MdlLoadGeom.cpp, MdlLoadEffects.cpp, MdlLoadMtls.cpp) ------------

// The 84-byte header of chunk 4000, as the block readers need it.
struct MdlGeomHeader {
    uint32_t blockFlags;
    uint32_t layeredCount, binaryCount, binaryConstCount, layeredTexCount, binaryTexCount, binaryTransformCount;
    uint32_t optionWord, classFlags;
    uint32_t lightCount, streakSystemCount, streakCount;
    uint32_t emitterBlockBytes, emitterGroupCount, emitterCount, emitterCodeCount;
    uint32_t geosetCount, visListCount, collisionCount, block400Count, lightAnimCount, lightningCount;
};
constexpr uint32_t MDL_GEOM_HEADER_BYTES = 84;
constexpr uint32_t MDL_SKEL_HEADER_BYTES = 88;

// Each reads its block at the cursor into the geometry; false fails the geometry with the
// block's code.
bool IMdlLoadMaterials(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor);          // 11
bool IMdlLoadCloths(ModelGeom* geom, MdlCursor* cursor);                                    // 16
bool IMdlLoadLightning(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor);         // 27
bool IMdlLoadStreaks(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor);           // 29
bool IMdlLoadEmitters(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor);          // 15
// The material tables' conversions of stored codes (material byte 0, texture flag words,
// sort order bytes, operation bytes, slot bytes with their path words).
// The layer codes of every layered entry of validated effect data turned into graphics
// values, in place, once per read; false when the converted bytes no longer pass the
// reader's checks (tables laid over each other).
bool IMdlLoadConvertEffects(uint8_t* data, uint32_t size);
uint32_t IMdlMaterialFlags(uint32_t b);
uint32_t IMdlStageFlags(uint32_t b);
uint32_t IMdlTextureFlags(uint32_t stored);
uint32_t IMdlSortOrder(uint32_t b);
uint32_t IMdlTexOp(uint32_t b);
uint32_t IMdlSlot(uint32_t stored, uint32_t pathWord);
// The material count a record's material index must stay below.
inline uint32_t IMdlMaterialCount(const ModelGeom* geom) {
    return geom->m_layeredMtls.mtlCount + geom->m_binaryMtls.mtlCount;
}
// A transform index of an effect record: -1 (the root transform) or one a geoset could
// name; raises m_transformCount as the geosets' indices do.
bool IMdlLoadEffectTransform(ModelGeom* geom, int32_t index);
