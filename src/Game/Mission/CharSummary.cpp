// The version-8 wire form of the character summary, and the converters that raise the
// versions stored before it.
#include "Game/Mission/CharSummary.h"

#include <cstring>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Services/Buffer.h"
#include "Game/Char/CharData.h"

namespace {

// Byte offsets of the version-8 form (versions 4 to 7 share its header).
constexpr uint32_t AT_VERSION = 0;
constexpr uint32_t AT_MISSION = 2;
constexpr uint32_t AT_MISSION_VALUE = 4;
constexpr uint32_t AT_APPEARANCE = 8;
constexpr uint32_t AT_GUILD = 12;
constexpr uint32_t AT_BITS = 28;
constexpr uint32_t AT_COUNT = 32;
// Starts at an odd offset, hence the byte-wise loads and stores. Its four bytes, 33 to 36, end the
// header, and the items follow at 37.
constexpr uint32_t AT_RESERVED = 33;
constexpr uint32_t GUILD_WORDS = 4;

// Version 3: a word at 12 that later versions dropped, the guild data one word later, no
// bit word, no reserved word, 4-byte items.
constexpr uint32_t V3_AT_GUILD = 16;
constexpr uint32_t V3_AT_COUNT = 32;
// Four bytes shorter than the later header, so version-3 items start at 33 and move to 37 when
// converted.
constexpr uint32_t V3_HEADER_BYTES = 33;
constexpr uint32_t OLD_ITEM_BYTES = 4;  // versions 3 to 5: no 8-bit value

// Fields of the bit word: {slot, first bit, width}.
struct BitField {
    uint32_t slot;
    uint32_t shift;
    uint32_t width;
};
// Encode and decode both walk this table, which keeps the two directions in step. The fields fill
// bits 0 to 17 without a gap or overlap. Chapter 2 and level 20 with all else 0 give 2 | 20 << 4 =
// 0x142.
constexpr BitField BIT_FIELDS[] = {
    {CHAR_SUMMARY_CHAPTER, 0, 4},       {CHAR_SUMMARY_LEVEL, 4, 5},    {CHAR_SUMMARY_PVP, 9, 1},
    {CHAR_SUMMARY_SECONDARY, 10, 4},    {CHAR_SUMMARY_STAT3_SHOWN, 14, 1}, {CHAR_SUMMARY_BADGE0, 15, 1},
    {CHAR_SUMMARY_BADGE2, 16, 1},       {CHAR_SUMMARY_BADGE1, 17, 1},
};

// The chapter a version-3 summary implies: professions 7 and 8 began in the second one.
constexpr uint32_t V3_CHAPTER_LATE = 2;
constexpr uint32_t V3_CHAPTER_FIRST = 1;
constexpr uint32_t APPEARANCE_SLOT_PRIMARY = 3;

// The steps from version 4 to 8: what each keeps of the bit word and sets in it, and its
// item sizes.
struct Step {
    // Bits outside this mask are cleared, so whatever an older summary held there cannot pass for
    // a field that a later version defines.
    uint32_t keepBits;
    uint32_t setBits;
    uint32_t srcItemBytes;
    uint32_t dstItemBytes;
};
constexpr Step STEP_4 = {0x3FFF, 0x4000, OLD_ITEM_BYTES, OLD_ITEM_BYTES};  // bit 14 is new: shown
constexpr Step STEP_5 = {0x7FFF, 0, OLD_ITEM_BYTES, CHAR_SUMMARY_ITEM_BYTES};  // items gain their 8-bit value
constexpr Step STEP_6 = {0x7FFF, 0, CHAR_SUMMARY_ITEM_BYTES, CHAR_SUMMARY_ITEM_BYTES};
// Keeps bits 0 to 16; bit 17, CHAR_SUMMARY_BADGE1, therefore starts out clear in a summary raised
// from version 7.
constexpr Step STEP_7 = {0x1FFFF, 0, CHAR_SUMMARY_ITEM_BYTES, CHAR_SUMMARY_ITEM_BYTES};

// Whether `bytes` hold a header of headerBytes and the items its count names.
bool CharSummaryHasItems(uint32_t bytes, const uint8_t* data, uint32_t headerBytes, uint32_t atCount,
                         uint32_t itemBytes) {
    // Also makes the read of the count byte at offset 32 valid, so it must come first.
    if (bytes < CHAR_SUMMARY_HEADER_BYTES) return false;  // every version's converter asks for 37
    uint32_t count = data[atCount];
    // Bytes after the last item are allowed and ignored. In version 8, three items need 37 + 5 * 3
    // = 52 bytes.
    return count <= CHAR_SUMMARY_ITEMS_MAX && bytes >= headerBytes + itemBytes * count;
}

// A version-4-or-later summary raised by one version into `out`.
bool CharSummaryStep(uint32_t bytes, const uint8_t* data, const Step& step, Array<uint8_t>* out) {
    // Fails before anything is added to the output.
    if (!CharSummaryHasItems(bytes, data, CHAR_SUMMARY_HEADER_BYTES, AT_COUNT, step.srcItemBytes)) return false;
    uint32_t count = data[AT_COUNT];
    uint8_t* dst = out->AddRaw(CHAR_SUMMARY_HEADER_BYTES + step.dstItemBytes * count);
    memcpy(dst, data, CHAR_SUMMARY_HEADER_BYTES);
    // The new version is the stored one plus one, not a constant, so one function serves all four
    // steps; the caller must pass the step that fits the source version.
    ByteStoreLe16(dst + AT_VERSION, (uint16_t)(ByteLoadLe16(data + AT_VERSION) + 1));
    ByteStoreLe32(dst + AT_BITS, (ByteLoadLe32(data + AT_BITS) & step.keepBits) | step.setBits);
    uint8_t* item = dst + CHAR_SUMMARY_HEADER_BYTES;
    const uint8_t* src = data + CHAR_SUMMARY_HEADER_BYTES;
    for (uint32_t i = 0; i < count; ++i, item += step.dstItemBytes, src += step.srcItemBytes) {
        memcpy(item, src, OLD_ITEM_BYTES);
        // Only 5-byte targets have this byte. Step 5 reads 4-byte items and writes 0 here; steps 6
        // and 7 copy the byte they find.
        if (step.dstItemBytes > OLD_ITEM_BYTES) item[OLD_ITEM_BYTES] = step.srcItemBytes > OLD_ITEM_BYTES ? src[OLD_ITEM_BYTES] : 0;
    }
    return true;
}

// Indexed by source version, so an entry's position matters: the converter at 3 makes version 4. A
// new format version needs its converter added at the end.
constexpr BufferConverter s_upgrade[CHAR_SUMMARY_VERSION] = {
    nullptr, nullptr, nullptr, CharSummaryUpgrade3, CharSummaryUpgrade4,
    CharSummaryUpgrade5, CharSummaryUpgrade6, CharSummaryUpgrade7,
};

}  // namespace

void CharSummaryEncode(const CharSummary& summary, Array<uint8_t>* bytes) {
    const uint32_t* slot = summary.slot;
    uint32_t count = slot[CHAR_SUMMARY_ITEM_COUNT];
    // Five items make 37 + 25 = 62 bytes; a sixth would make 67.
    if (count > CHAR_SUMMARY_ITEMS_MAX) count = CHAR_SUMMARY_ITEMS_MAX;  // more would pass 64 bytes
    uint8_t* dst = bytes->AddRaw(CHAR_SUMMARY_HEADER_BYTES + CHAR_SUMMARY_ITEM_BYTES * count);
    ByteStoreLe16(dst + AT_VERSION, CHAR_SUMMARY_VERSION);
    ByteStoreLe16(dst + AT_MISSION, (uint16_t)slot[CHAR_SUMMARY_MISSION]);
    ByteStoreLe32(dst + AT_MISSION_VALUE, slot[CHAR_SUMMARY_MISSION_VALUE]);
    ByteStoreLe32(dst + AT_APPEARANCE, slot[CHAR_SUMMARY_APPEARANCE]);
    for (uint32_t i = 0; i < GUILD_WORDS; ++i) ByteStoreLe32(dst + AT_GUILD + 4 * i, slot[CHAR_SUMMARY_GUILD + i]);
    uint32_t bits = 0;
    // Masking before the shift keeps an oversized value out of its neighbours' bits: a level of 33
    // is stored as 33 & 31 = 1 and leaves the PvP flag alone.
    for (const BitField& field : BIT_FIELDS) bits |= (slot[field.slot] & MathBitMaskCreate(field.width)) << field.shift;
    ByteStoreLe32(dst + AT_BITS, bits);
    dst[AT_COUNT] = (uint8_t)count;
    ByteStoreLe32(dst + AT_RESERVED, 0);
    uint8_t* item = dst + CHAR_SUMMARY_HEADER_BYTES;
    for (uint32_t i = 0; i < count; ++i, item += CHAR_SUMMARY_ITEM_BYTES) {
        ByteStoreLe16(item, (uint16_t)slot[CHAR_SUMMARY_ITEM_ID + i]);
        ByteStoreLe16(item + 2, (uint16_t)slot[CHAR_SUMMARY_ITEM_VALUE + i]);
        item[4] = (uint8_t)slot[CHAR_SUMMARY_ITEM_BYTE + i];
    }
}

bool CharSummaryDecode(uint32_t bytes, const uint8_t* data, CharSummary* summary, uint32_t* upgraded) {
    *upgraded = 0;
    // The version word must be present before it can be read.
    if (bytes < 2) return false;
    uint32_t version = ByteLoadLe16(data + AT_VERSION);
    if (version > CHAR_SUMMARY_VERSION) return false;
    Array<uint8_t> converted;
    if (version < CHAR_SUMMARY_VERSION) {
        // The flag is passed on as the converters' context. Any end version other than 8 means
        // that a step failed or had no converter.
        if (BufferConvertChain(bytes, data, version, CHAR_SUMMARY_VERSION, s_upgrade, upgraded, &converted) !=
            CHAR_SUMMARY_VERSION)
            return false;
        // From here both forms are read alike; the converted array must outlive the reads through
        // data.
        bytes = converted.Count();
        data = converted.Ptr();
    }
    if (!CharSummaryHasItems(bytes, data, CHAR_SUMMARY_HEADER_BYTES, AT_COUNT, CHAR_SUMMARY_ITEM_BYTES)) return false;

    uint32_t* slot = summary->slot;
    // Clears the item slots past the count too, so they read as 0.
    for (uint32_t& s : summary->slot) s = 0;
    slot[CHAR_SUMMARY_MISSION] = ByteLoadLe16(data + AT_MISSION);
    slot[CHAR_SUMMARY_MISSION_VALUE] = ByteLoadLe32(data + AT_MISSION_VALUE);
    slot[CHAR_SUMMARY_APPEARANCE] = ByteLoadLe32(data + AT_APPEARANCE);
    for (uint32_t i = 0; i < GUILD_WORDS; ++i) slot[CHAR_SUMMARY_GUILD + i] = ByteLoadLe32(data + AT_GUILD + 4 * i);
    uint32_t bits = ByteLoadLe32(data + AT_BITS);
    for (const BitField& field : BIT_FIELDS) slot[field.slot] = (bits >> field.shift) & MathBitMaskCreate(field.width);
    // Already held to five by CharSummaryHasItems, so the item loops stay inside their five slots.
    uint32_t count = data[AT_COUNT];
    slot[CHAR_SUMMARY_ITEM_COUNT] = count;
    const uint8_t* item = data + CHAR_SUMMARY_HEADER_BYTES;
    for (uint32_t i = 0; i < count; ++i, item += CHAR_SUMMARY_ITEM_BYTES) {
        slot[CHAR_SUMMARY_ITEM_ID + i] = ByteLoadLe16(item);
        slot[CHAR_SUMMARY_ITEM_VALUE + i] = ByteLoadLe16(item + 2);
        slot[CHAR_SUMMARY_ITEM_BYTE + i] = item[4];
    }
    return true;
}

bool CharSummaryUpgrade3(uint32_t bytes, const uint8_t* data, void* context, Array<uint8_t>* out) {
    *(uint32_t*)context = 1;
    if (!CharSummaryHasItems(bytes, data, V3_HEADER_BYTES, V3_AT_COUNT, OLD_ITEM_BYTES)) return false;
    if (ByteLoadLe16(data + AT_VERSION) != 3) return false;
    uint32_t count = data[V3_AT_COUNT];
    uint8_t* dst = out->AddRaw(CHAR_SUMMARY_HEADER_BYTES + OLD_ITEM_BYTES * count);
    ByteStoreLe16(dst + AT_VERSION, 4);
    // Copies the ten bytes at offsets 2 to 11, which lie alike in both versions. The word at 12 is
    // dropped, and the guild data moves from 16 to 12.
    memcpy(dst + AT_MISSION, data + AT_MISSION, AT_GUILD - AT_MISSION);  // mission, its value, appearance
    memcpy(dst + AT_GUILD, data + V3_AT_GUILD, 4 * GUILD_WORDS);
    uint32_t primary = CharDataAppearanceUnpack(APPEARANCE_SLOT_PRIMARY, ByteLoadLe32(data + AT_APPEARANCE));
    // Sets the chapter alone and leaves the other bits 0. Profession 7 gives 2, and after STEP_4
    // adds its bit the version-8 word is 0x4002.
    ByteStoreLe32(dst + AT_BITS, primary == 7 || primary == 8 ? V3_CHAPTER_LATE : V3_CHAPTER_FIRST);
    dst[AT_COUNT] = (uint8_t)count;
    ByteStoreLe32(dst + AT_RESERVED, 0);
    memcpy(dst + CHAR_SUMMARY_HEADER_BYTES, data + V3_HEADER_BYTES, OLD_ITEM_BYTES * count);
    return true;
}

bool CharSummaryUpgrade4(uint32_t bytes, const uint8_t* data, void*, Array<uint8_t>* out) {
    return CharSummaryStep(bytes, data, STEP_4, out);
}

// The one step that changes the length: three items grow the summary from 49 to 52 bytes.
bool CharSummaryUpgrade5(uint32_t bytes, const uint8_t* data, void*, Array<uint8_t>* out) {
    return CharSummaryStep(bytes, data, STEP_5, out);
}

bool CharSummaryUpgrade6(uint32_t bytes, const uint8_t* data, void*, Array<uint8_t>* out) {
    return CharSummaryStep(bytes, data, STEP_6, out);
}

bool CharSummaryUpgrade7(uint32_t bytes, const uint8_t* data, void*, Array<uint8_t>* out) {
    return CharSummaryStep(bytes, data, STEP_7, out);
}
