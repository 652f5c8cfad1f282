#include "Engine/Map/Services/MsChunk.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Services/MsMap.h"

static constexpr uint32_t MS_HEADER_BYTES = 5;  // tag byte and u32 byte count

static uint32_t MsReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool MsChunkReadNext(uint32_t stage, const uint8_t*& cursor, const uint8_t* end, uint32_t* tag, uint32_t* bytes) {
    if (stage == MAP_STAGE_STRIP) {
        ASSERT(bytes == NULL);
        if (end - cursor < 1) return false;
        *tag = *cursor++;
        return true;
    }
    if (end - cursor < (ptrdiff_t)MS_HEADER_BYTES) return false;
    *tag = cursor[0];
    uint32_t count = MsReadU32(cursor + 1);
    cursor += MS_HEADER_BYTES;
    if (bytes) *bytes = count;
    return count <= (uint64_t)(end - cursor);
}

bool MsChunkReadTag(uint32_t stage, const uint8_t*& cursor, const uint8_t* end, uint32_t tag, uint32_t* bytes) {
    ASSERT(tag < 256);
    if (stage == MAP_STAGE_STRIP) {
        ASSERT(bytes == NULL);
        if (end - cursor < 1) return false;
        return *cursor++ == tag;
    }
    if (end - cursor < (ptrdiff_t)MS_HEADER_BYTES) return false;
    uint32_t found = cursor[0];
    uint32_t count = MsReadU32(cursor + 1);
    cursor += MS_HEADER_BYTES;
    if (found != tag) return false;
    if (bytes) *bytes = count;
    return count <= (uint64_t)(end - cursor);
}

bool MsChunkSkip(uint32_t stage, const uint8_t*& cursor, const uint8_t* end) {
    ASSERT(stage != MAP_STAGE_STRIP);
    if (end - cursor < (ptrdiff_t)MS_HEADER_BYTES) return false;
    uint32_t count = MsReadU32(cursor + 1);
    cursor += MS_HEADER_BYTES;
    // Never form a pointer past the end: a count too large stops at it and fails.
    if (count > (uint64_t)(end - cursor)) {
        cursor = end;
        return false;
    }
    cursor += count;
    return true;
}

void MsChunkWriteTag(uint32_t stage, uint32_t tag, uint32_t bytes, uint32_t* sizeOffset, Array<uint8_t>* out) {
    ASSERT(tag < 256);
    if (stage == MAP_STAGE_STRIP) {
        out->Add((uint8_t)tag);
        return;
    }
    if (sizeOffset) *sizeOffset = out->Count() + 1;
    const uint8_t header[MS_HEADER_BYTES] = {(uint8_t)tag, (uint8_t)bytes, (uint8_t)(bytes >> 8), (uint8_t)(bytes >> 16),
                                             (uint8_t)(bytes >> 24)};
    out->Append(header, sizeof(header));
}

void MsChunkPatchSize(uint32_t stage, uint32_t sizeOffset, Array<uint8_t>* out) {
    ASSERT(stage != MAP_STAGE_STRIP);
    ASSERT((uint64_t)sizeOffset + 4 <= out->Count());
    uint32_t bytes = out->Count() - sizeOffset - 4;
    uint8_t* p = out->Ptr() + sizeOffset;
    p[0] = (uint8_t)bytes;
    p[1] = (uint8_t)(bytes >> 8);
    p[2] = (uint8_t)(bytes >> 16);
    p[3] = (uint8_t)(bytes >> 24);
}
