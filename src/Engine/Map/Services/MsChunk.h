// Tagged sub-chunks: the headers that most map chunk kinds lay their data out with. In the
// Raw and Bloated stages a header is a tag byte and the u32 byte count of its payload; in
// the Stripped stage only the tag byte, so a Stripped reader must know every payload's
// length. No state: any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

// Reading. The cursor advances through [cursor, end) and every call bounds itself by end.
// ReadTag: true when the header at the cursor carries `tag` (fatal: a tag of 256 or more,
// "tag < 256"; a byte count asked for in the Stripped stage, "bytes == NULL"). A Stripped
// read moves the cursor 1 byte on, a Raw or Bloated one 5, also when the tag differs; the
// latter then also needs the payload to lie within end and leaves the cursor at its start.
bool MsChunkReadTag(uint32_t stage, const uint8_t*& cursor, const uint8_t* end, uint32_t tag, uint32_t* bytes);
// The same for whatever tag stands there (0-255 into *tag).
bool MsChunkReadNext(uint32_t stage, const uint8_t*& cursor, const uint8_t* end, uint32_t* tag, uint32_t* bytes);
// Skips a Raw or Bloated header and its payload (fatal in the Stripped stage: "stage !=
// MAP_STAGE_STRIP"); false when either does not fit.
bool MsChunkSkip(uint32_t stage, const uint8_t*& cursor, const uint8_t* end);

// Writing. WriteTag appends a header; *sizeOffset (when asked) is where its byte count
// stands, for PatchSize, which sets that count to the bytes appended after it (fatal in the
// Stripped stage). Fatal: a tag of 256 or more.
void MsChunkWriteTag(uint32_t stage, uint32_t tag, uint32_t bytes, uint32_t* sizeOffset, Array<uint8_t>* out);
void MsChunkPatchSize(uint32_t stage, uint32_t sizeOffset, Array<uint8_t>* out);

constexpr uint32_t MS_CHUNK_TAG_END = 255;  // by convention closes a sequence, empty payload

// The names other map components call these by.
inline bool MsChunkReadNextTag(uint32_t stage, const uint8_t*& cursor, const uint8_t* end, uint32_t* tag,
                               uint32_t* bytes) {
    return MsChunkReadNext(stage, cursor, end, tag, bytes);
}
inline bool MsChunkSkipTag(uint32_t stage, const uint8_t*& cursor, const uint8_t* end) {
    return MsChunkSkip(stage, cursor, end);
}
inline void MsChunkEndTag(uint32_t stage, uint32_t sizeOffset, Array<uint8_t>* out) {
    MsChunkPatchSize(stage, sizeOffset, out);
}
