// The expansion of stored model files (stream 0) into their expanded form (stream 2) and
// collision data (stream 11), and the UI images of type 5 files. Touches no state of the
// model engine: the content download may run it on its own thread.
//
// Stored bytes come from outside: every count is checked against the bytes that remain
// before anything is read, sized or indexed, and a chunk that breaks its own counts fails
// with a logged report (the other chunks are still expanded); nothing here asserts on data.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Services/Riff.h"
#include "Engine/Model/Intern/MdlLoad.h"

// Expands every stored chunk of `stored` into the expanded and collision chunk files; false
// when a chunk failed (the others are still expanded). fileName is the model file's name
// (an archive id path or a loose path): failures print it and animation files the stored
// file names are found relative to it.
bool IMdlDecompBloat(const char16_t* fileName, HRiff stored, HRiff expanded, HRiff collision);
// Writes chunk 4003 of a stored type 5 file to stream 1 and chunk 4010 (when present) to
// stream 12 of fileId.
void IMdlDecompUnpackUiImages(HRiff stored, uint32_t fileId);
// The same from the archive's stored stream of fileId: 1 when chunk 4003 was written, else 0
// (logged when the stored file has no data).
uint32_t IMdlDecompUnpackUiImpostor(uint32_t fileId);

// --- Failure report ----------------------------------------------------------------------------

// The checksum a failure report logs: h = 0xA20B56F5, then per byte c h = (h ^ 4c ^ c) x 2.
uint32_t ModelDecompChecksum(const uint8_t* data, uint32_t bytes);
// Logs "Model Decomp failed on '%S' chunk %u size %u flags %x" and "checksum %x", and
// empties the output.
void ModelDecompReportFailure(const char16_t* fileName, uint32_t chunkId, Array<uint8_t>* out, uint32_t bytes,
                              const uint8_t* data, uint32_t flags);

// --- Output ------------------------------------------------------------------------------------

void IMdlPut8(Array<uint8_t>* out, uint32_t v);
void IMdlPut16(Array<uint8_t>* out, uint32_t v);
void IMdlPut32(Array<uint8_t>* out, uint32_t v);
void IMdlPutF32(Array<uint8_t>* out, float v);
void IMdlPutBytes(Array<uint8_t>* out, const uint8_t* p, uint64_t bytes);
// Copies the next `bytes` bytes of the cursor to the output; false when they do not fit.
bool IMdlCopy(MdlCursor* cursor, Array<uint8_t>* out, uint64_t bytes);
// The next little-endian word of the cursor; false when it does not fit.
bool IMdlRead32(MdlCursor* cursor, uint32_t* v);
bool IMdlRead16(MdlCursor* cursor, uint32_t* v);

// --- Key codecs (MdlDecompCodes.cpp) -----------------------------------------------------------

// count values of the unsigned delta-delta code (each 2 x last - prior +/- magnitude, last
// and prior 0 at the start) into out; false after logging the parse error (or silently when
// the bytes end before a value's first byte).
bool ExpandUnsignedDeltaDeltaVLEToDword(MdlCursor* cursor, uint32_t* out, uint32_t count);
// One value of the signed delta code against previous (modulo 65536); false after logging.
bool ExpandSignedDeltaVLEToWord(MdlCursor* cursor, uint16_t* out, uint16_t previous);
// The unit quaternion (x, y, z, w) of the rotation X(a) Y(b) Z(c), angles as stored words.
void IMdlDecompAnglesToQuat(const uint16_t angles[3], float quat[4]);
// count rotation keys: count times, then count quaternions (x, y, z, w as f32) with signs
// kept continuous from key to key; false when the keys do not decode.
bool IMdlDecompRotationKeys(Array<uint8_t>* out, MdlCursor* cursor, uint32_t count);

// --- Geometry (MdlDecompGeom.cpp) --------------------------------------------------------------

// Chunk 3000 into 4000; false when it breaks its counts. classFlags gets header word 0x24.
bool IMdlDecompGeometry(const uint8_t* data, const uint8_t* end, Array<uint8_t>* out, uint32_t* classFlags);
// Unpacks count packed normals {u16 p, u16 q} into 3 floats each.
void IMdlDecompNormals(const uint8_t* packed, uint32_t count, float* out);
// The stored texture coordinates: `entries` (u, v) pairs walked over the u and v run lists;
// false when the runs cover fewer entries than there are.
bool IMdlDecompTexCoords(const uint8_t* uRuns, const uint8_t* vRuns, uint32_t uCount, uint32_t vCount,
                         const uint8_t* uParts, const uint8_t* vParts, const uint8_t* fractions, uint32_t entries,
                         float* out);
// The detail lists of a geoset: the first and second reductions of the full list with the
// seam vertices locked, each kept only when it keeps less than 90% of the full count
// (otherwise its count stays at the full count, resp. the first count).
void IMdlDecompReducedLists(uint32_t fvf, uint32_t vertexCount, const uint8_t* vertices, uint32_t indexCount,
                            const uint16_t* indices, uint32_t lockCount, const uint16_t* locks, float factor1,
                            float factor2, Array<uint16_t>* list1, Array<uint16_t>* list2);

// --- Skeleton (MdlDecompSkel.cpp, MdlDecompAnim.cpp) -------------------------------------------

// What the skeleton's expansion hands to the collision and animation file chunks.
struct MdlSkelOut {
    uint32_t classFlags = 0;
    uint32_t cylinderCount = 0;
    Array<uint8_t> cylinders;  // the 16-byte records
    uint32_t animFileCount = 0;
    Array<uint8_t> animFileNames;  // terminated 16-bit names
};
// Chunk 3001 into 4001, merging the sequences of the animation files that the stored file's
// chunk 3005 names; false when the chunk breaks its counts.
bool IMdlDecompSkeleton(const uint8_t* data, const uint8_t* end, Array<uint8_t>* out, const char16_t* fileName,
                        HRiff stored, MdlSkelOut* result);

// --- Cloths (MdlDecompCloth.cpp, MdlClothValidate.cpp) -----------------------------------------

// count raw cloth records at the cursor into bloated records appended to out; false when a
// record does not fit or cannot be expanded (logged).
bool ModelDecompCloths(MdlCursor* cursor, uint32_t count, Array<uint8_t>* out);
// Whether every edge of the triangle list hangs, through edges, from one of the locked
// vertices 0 .. lockCount-1 (logging the first edge that does not); false too for a list that
// is empty, not whole triangles, or has no lock.
bool ModelClothValidate(uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices, uint32_t lockCount);

// --- Vertex formats (MdlFvf.cpp) ---------------------------------------------------------------

// The model vertex format code of a stored geoset and the size of its graphics vertex.
void ModelFvfBuild(bool normals, bool tangents, bool binormals, bool alwaysGroup, uint32_t texSets,
                   uint32_t groupCount, uint32_t* code, uint32_t* vertexSize);
// Fills vertexCount vertices of the graphics format (stride bytes apart) from the element
// arrays (null when absent; texSets[i] for texture set i), the group indices from the
// groups' vertex counts.
void ModelFvfFill(uint8_t* dest, uint32_t fvf, uint32_t stride, uint32_t vertexCount, const float* positions,
                  const float* normals, const float* tangents, const float* binormals, const float* const* texSets,
                  uint32_t groupCount, const uint16_t* groupVertexCounts);
// 1 when every texture coordinate pair of the vertex at `vertex` and the one `offset` bytes
// from it agree within 1/256 in u and in v.
uint32_t ModelFvfTexCoordsMatch(uint32_t fvf, uint32_t compareBytes, const uint8_t* vertex, intptr_t offset);

// --- Animation files (MdlDecompAnim.cpp) -------------------------------------------------------

// One skeleton whose sequences take part in a model's sequence list: entry 0 is the model's
// own (its buffers), the others the expanded skeletons of the animation files it borrows.
struct MdlSkelEntry {
    uint32_t skelIndex = 0;
    HFile file = nullptr;  // an animation file's open expanded stream and its locked data
    const void* data = nullptr;
    HRiff riff = nullptr;
    const uint8_t* header = nullptr;  // the 88-byte expanded header
    const uint8_t* tags = nullptr;    // tagCount times, then tagCount tag bytes
    uint32_t tagCount = 0;
    const uint8_t* seqs = nullptr;  // seqCount 23-byte records
    uint32_t seqCount = 0;
};
// The most skeletons a model's sequences can name: a sequence's skeleton index is one byte.
constexpr uint32_t MDL_MAX_SKELETONS = 256;

// Loads the animation files that chunk 3005 of `stored` names (relative names against the
// folder of listingName), each with the files it names in turn, depth first; appends every
// one that belongs to the model (signatures and transform track count of modelHeader) to
// the list with its name in `names`. Failures are logged and the file left out.
void IMdlDecompAnimFiles(const char16_t* listingName, const char16_t* modelName, HRiff stored,
                         const uint8_t* modelHeader, Array<MdlSkelEntry*>* list, uint32_t* animCount,
                         Array<uint8_t>* names);
// Closes an animation file's entry and frees it.
void IMdlDecompSkelFree(MdlSkelEntry* entry);
// The merged sequence list (23-byte records, the first skeleton in list order that defines an
// id wins) and its tag table (times, then tag bytes).
void IMdlDecompCombineSequences(const Array<MdlSkelEntry*>& list, Array<uint8_t>* seqs, uint32_t* seqCount,
                                Array<uint8_t>* tags, uint32_t* tagCount);
// Whether an expanded skeleton chunk's blocks fit and end exactly at its end; fills the
// entry's pointers.
bool IMdlDecompCheckPartial(const uint8_t* data, uint32_t bytes, MdlSkelEntry* entry);
