/*
 * Reads chunks of placed locations into the two record lists, and rewrites the compact Stripped
 * form as the Bloated one. LocLoad creates an object and lets LocRead fill it; LocRead can also
 * add to lists that already hold records. LocBloat works on bytes alone and needs no Locations
 * object. Both walks check the same eight-byte header, then take sub-chunks until the closing tag.
 */
#include "Engine/Map/Locations/LocApi.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsMap.h"

namespace {

constexpr uint32_t LOC_HEADER_BYTES = 8;                 // signature and a zero word
constexpr uint32_t LOC_RECORD_BYTES = 16;                // Raw and Bloated
constexpr uint32_t LOC_STRIP_RECORD_BYTES = 11;          // u32 x, u32 y, u8 angle, u16 value
// Scales the 16-bit value to just under its own size: 32768 becomes 32767.5 and 65535 about 65534.
constexpr double LOC_VALUE_SCALE = 0.9999847412109375;   // 65535 / 65536
// Turns the angle byte into radians: 64 gives about 1.5708, a quarter turn, and 255 stays just
// short of a full one.
constexpr double LOC_ANGLE_SCALE = 0.02454369328916073;  // 2 pi / 256

bool LocHeaderValid(uint32_t bytes, const uint8_t* data) {
    return data && bytes >= LOC_HEADER_BYTES && ByteLoadLe32(data) == LOC_SIGNATURE && ByteLoadLe32(data + 4) == 0;
}

void LocAppendF32(Array<uint8_t>* out, float value) {
    uint8_t b[4];
    ByteStoreLeF32(b, value);
    out->Append(b, 4);
}

}  // namespace

Locations* LocCreate() { return new Locations; }

Locations* LocLoad(uint32_t bytes, const void* data) {
    Locations* locations = new Locations;
    if (!LocRead(locations, MAP_STAGE_BLOAT, bytes, data)) {
        delete locations;
        return nullptr;
    }
    return locations;
}

void LocDestroy(Locations* locations) { delete locations; }

// A false return can leave records of earlier sub-chunks in the lists, which is why LocLoad
// deletes the whole object then.
bool LocRead(Locations* locations, uint32_t stage, uint32_t bytes, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    if (!LocHeaderValid(bytes, p)) return false;
    const uint8_t* end = p + bytes;
    p += LOC_HEADER_BYTES;
    for (;;) {
        uint32_t tag;
        uint32_t payload;
        if (!MsChunkReadNext(stage, p, end, &tag, stage == MAP_STAGE_STRIP ? nullptr : &payload)) return false;
        if (tag == MS_CHUNK_TAG_END) return true;
        if (tag >= LOC_LISTS) return false;
        if (end - p < 2) return false;
        uint32_t count = ByteLoadLe16(p);
        p += 2;
        if ((uint64_t)(end - p) < (uint64_t)count * LOC_RECORD_BYTES) return false;
        Array<LocRecord>& list = locations->lists[tag];
        LocRecord* records = list.AddRaw(count);
        for (uint32_t i = 0; i < count; ++i, p += LOC_RECORD_BYTES) std::memcpy(&records[i], p, LOC_RECORD_BYTES);
        list.SetCountExact(list.Count());
    }
}

bool LocBloat(uint32_t bytes, const void* data, Array<uint8_t>* out) {
    const uint8_t* p = (const uint8_t*)data;
    if (!LocHeaderValid(bytes, p)) return false;
    const uint8_t* end = p + bytes;
    out->Append(p, LOC_HEADER_BYTES);
    p += LOC_HEADER_BYTES;
    for (;;) {
        uint32_t tag;
        if (!MsChunkReadNext(MAP_STAGE_STRIP, p, end, &tag, nullptr)) return false;
        if (tag >= LOC_LISTS && tag != MS_CHUNK_TAG_END) return false;
        uint32_t sizeOffset;
        // The size goes in as 0 because it is known only once the records are written; sizeOffset
        // keeps the place for the patch below.
        MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, &sizeOffset, out);
        if (tag == MS_CHUNK_TAG_END) return true;
        if (end - p < 2) return false;
        uint32_t count = ByteLoadLe16(p);
        out->Append(p, 2);
        p += 2;
        for (uint32_t i = 0; i < count; ++i, p += LOC_STRIP_RECORD_BYTES) {
            if (end - p < (ptrdiff_t)LOC_STRIP_RECORD_BYTES) return false;
            out->Append(p, 8);  // x and y keep their 4 bytes each
            uint32_t angle = p[8];
            uint32_t value = ByteLoadLe16(p + 9);
            // Value and angle change places: the Stripped record has the angle first, LocRecord
            // the value. Its 11 bytes become 16.
            LocAppendF32(out, (float)(value * LOC_VALUE_SCALE));
            LocAppendF32(out, (float)(angle * LOC_ANGLE_SCALE));
        }
        MsChunkPatchSize(MAP_STAGE_BLOAT, sizeOffset, out);
    }
}
