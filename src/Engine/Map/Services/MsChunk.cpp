/*
 * Steps a cursor over tagged headers and builds such headers in a growing array. The readers check
 * that a header fits, move past it, and then compare its byte count with what is left. A writer
 * that does not know its size yet calls MsChunkWriteTag, appends the payload and then calls
 * MsChunkPatchSize with the saved offset.
 */
#include "Engine/Map/Services/MsChunk.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Map/Services/MsMap.h"

static constexpr uint32_t MS_HEADER_BYTES = 5;  // tag byte and u32 byte count

bool MsChunkReadNext(uint32_t stage, const uint8_t*& cursor, const uint8_t* end, uint32_t* tag, uint32_t* bytes) {
    if (stage == MAP_STAGE_STRIP) {
        ASSERT(bytes == NULL);
        if (end - cursor < 1) return false;
        *tag = *cursor++;
        return true;
    }
    if (end - cursor < (ptrdiff_t)MS_HEADER_BYTES) return false;
    *tag = cursor[0];
    uint32_t count = ByteLoadLe32(cursor + 1);
    cursor += MS_HEADER_BYTES;
    if (bytes) *bytes = count;
    // Compared with the bytes left rather than by adding count to the cursor, which could leave
    // the buffer. On this failure *tag and *bytes are already set.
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
    uint32_t count = ByteLoadLe32(cursor + 1);
    cursor += MS_HEADER_BYTES;
    // The cursor is past the header by now and *bytes untouched; a caller trying for an optional
    // tag must restore the cursor itself.
    if (found != tag) return false;
    if (bytes) *bytes = count;
    return count <= (uint64_t)(end - cursor);
}

bool MsChunkSkip(uint32_t stage, const uint8_t*& cursor, const uint8_t* end) {
    ASSERT(stage != MAP_STAGE_STRIP);
    if (end - cursor < (ptrdiff_t)MS_HEADER_BYTES) return false;
    uint32_t count = ByteLoadLe32(cursor + 1);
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
    // An offset, not a pointer, because appending may move the array. The count follows the tag
    // byte, hence the 1.
    if (sizeOffset) *sizeOffset = out->Count() + 1;
    uint8_t header[MS_HEADER_BYTES] = {(uint8_t)tag};
    ByteStoreLe32(header + 1, bytes);
    out->Append(header, sizeof(header));
}

void MsChunkPatchSize(uint32_t stage, uint32_t sizeOffset, Array<uint8_t>* out) {
    ASSERT(stage != MAP_STAGE_STRIP);
    ASSERT((uint64_t)sizeOffset + 4 <= out->Count());
    // With the header at 20 the offset is 21; after 100 payload bytes the array holds 125, and 125
    // - 21 - 4 = 100.
    uint32_t bytes = out->Count() - sizeOffset - 4;
    ByteStoreLe32(out->Ptr() + sizeOffset, bytes);
}
