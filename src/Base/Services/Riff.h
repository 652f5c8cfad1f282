// Chunk files: the container of most binary data files (maps, models, sounds, terrain
// textures, mission data). A file is the four bytes 'f' 'f' 'z' 'q', a type byte, and
// chunks {u32 id, u32 byte count, data} back to back, little-endian, never padded. HRiff is
// the in-memory view that reads chunks by id and builds new files. An object belongs to
// one thread at a time; it has no lock. Callers close it with HandleClose.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HRiff);

// The file type of an image: its type byte when it holds at least 5 bytes, starts with
// RIFF_SIGNATURE and names a type up to 8; else RIFF_TYPE_INVALID. Test foreign data
// with this before RiffOpen, whose checks of the same header are fatal.
uint32_t RiffGetType(uint32_t bytes, const void* data);

// Parses an image (its header must pass RiffGetType; fatal otherwise: "hdr",
// "hdr->signature == RIFF_SIGNATURE", "hdr->type < RIFF_TYPES"; null data or 0 bytes:
// "data", "dataBytes"). The image is copied unless RIFF_CREATE_NO_COPY is given, and then
// the caller keeps it alive for the object's life. A last chunk that runs past the end is
// dropped; an empty chunk is dropped and logged; of two chunks with one id the later wins.
HRiff RiffOpen(uint32_t flags, uint32_t bytes, const void* data);
// An empty, writable file of the type (1 to 8; fatal otherwise).
HRiff RiffCreate(uint32_t type);
uint32_t RiffGetTypeOf(HRiff riff);
uint32_t RiffGetBytes(HRiff riff);  // the size RiffWrite would give

// Reading: the chunk's data (valid while the object lives and the chunk is not rewritten)
// and its size; null and 0 for a missing or empty chunk. Each non-null lock needs its
// unlock.
const void* RiffChunkLock(HRiff riff, uint32_t id, uint32_t* bytes);
void RiffChunkUnlock(HRiff riff, uint32_t id);

// Writing (objects made with RIFF_CREATE_WRITE or RIFF_CREATE_APPEND): BeginWrite returns
// the chunk's emptied write buffer, creating the chunk when missing; the caller appends the
// contents and EndWrite makes them the chunk's data. A chunk ended empty is neither read
// nor written.
Array<uint8_t>* RiffChunkBeginWrite(HRiff riff, uint32_t id);
void RiffChunkEndWrite(HRiff riff, uint32_t id);

// Appends the serialised file (RiffGetBytes bytes) to out.
void RiffWrite(HRiff riff, Array<uint8_t>* out);

constexpr uint32_t RIFF_SIGNATURE = 0x717A6666;  // 'qzff' as a little-endian word: bytes "ffzq"
constexpr uint32_t RIFF_HEADER_BYTES = 5;        // signature and type byte
constexpr uint32_t RIFF_CHUNK_HEADER_BYTES = 8;  // ChunkHdr: id and byte count

// RiffOpen and RiffCreate flags.
constexpr uint32_t RIFF_CREATE_NO_COPY = 1;  // read the caller's image in place
constexpr uint32_t RIFF_CREATE_WRITE = 2;    // chunks may be added and replaced
constexpr uint32_t RIFF_CREATE_APPEND = 4;   // chunks may be added, never replaced

// Chunk flags.
constexpr uint32_t CHUNK_FLAG_WRITE_LOCK = 1;

enum RiffType : uint32_t {
    RIFF_TYPE_INVALID = 0,
    RIFF_TYPE_SERVER_MAP = 1,
    RIFF_TYPE_MODEL = 2,
    RIFF_TYPE_MAP = 3,
    RIFF_TYPE_MISSION = 4,
    RIFF_TYPE_MODEL_EXTRA = 5,
    RIFF_TYPE_UNUSED = 6,
    RIFF_TYPE_TERRAIN_TEXTURE = 7,
    RIFF_TYPE_SOUND = 8,
    RIFF_TYPES = 9
};
