/*
 * Answers questions about pixel formats from one constant table indexed by format id, and converts
 * single packed pixels. The plain queries return a stored value after a range check, while masks
 * are worked out from the field widths. Conversion unpacks the source into four bytes in blue,
 * green, red, alpha order, reconciles colour with luminance, then packs the bytes by the target's
 * widths.
 */
#include "Engine/Gr/Img/ImgFormat.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgPrec.h"

namespace {

// One row per format, in the order of the GR_FORMAT ids, since the id is the index.
struct FmtInfo {
    const char16_t* name;
    // IMG_FMT_ bits: 0xB2 is packed colour 0x2, colour 0x10, alpha 0x20 and graded alpha 0x80.
    uint32_t flags;
    uint32_t bits;
    uint32_t alphaBits;
    uint8_t widths[4];  // field widths from bit 0 upward: blue, green, red, alpha
};

// The widths are the only channel description: masks derive from them.
constexpr FmtInfo s_formats[GR_FORMATS] = {
    {u"ARGB 8888", 0xB2, 32, 8, {8, 8, 8, 8}},
    {u"XRGB 8888", 0x12, 32, 8, {8, 8, 8, 0}},
    {u"ARGB 4444", 0xB2, 16, 4, {4, 4, 4, 4}},
    {u"ARGB 1555", 0x72, 16, 1, {5, 5, 5, 1}},
    {u"RGB 888", 0x12, 24, 0, {8, 8, 8, 0}},
    {u"RGB 565", 0x12, 16, 0, {5, 6, 5, 0}},
    {u"RGB 555", 0x12, 16, 0, {5, 5, 5, 0}},
    {u"R 32F", 0x100, 32, 0, {0, 0, 32, 0}},
    {u"AL 88", 0x1A4, 16, 8, {0, 0, 8, 8}},
    {u"AL 44", 0x1A4, 8, 4, {0, 0, 4, 4}},
    {u"AL 8", 0x1A4, 8, 8, {0, 0, 8, 0}},
    {u"L 8", 0x104, 8, 0, {0, 0, 8, 0}},
    {u"A 8", 0xA2, 8, 8, {0, 0, 0, 8}},
    {u"P 8", 0x78, 8, 1, {0, 0, 0, 0}},
    {u"VU 88", 0x400, 16, 0, {0, 0, 0, 0}},
    {u"DXT1", 0x71, 4, 1, {0, 0, 0, 0}},
    {u"DXT2", 0xB1, 8, 4, {0, 0, 0, 0}},
    {u"DXT3", 0xB1, 8, 4, {0, 0, 0, 0}},
    {u"DXT4", 0xB1, 8, 4, {0, 0, 0, 0}},
    {u"DXT5", 0xB1, 8, 4, {0, 0, 0, 0}},
    {u"DXTA", 0xA1, 4, 4, {0, 0, 0, 0}},
    {u"DXTL", 0x11, 8, 0, {0, 0, 0, 0}},
    {u"DXTN", 0x201, 8, 0, {0, 0, 0, 0}},
    {u"INTZ", 0x100, 32, 0, {24, 8, 0, 0}},
    {u"ABGR 8888", 0x8B2, 32, 8, {8, 8, 8, 8}},
    {u"BGR 888", 0x812, 24, 0, {8, 8, 8, 0}},
    {u"UV 88", 0x400, 16, 0, {8, 8, 0, 0}},
};

// Holds the range check. The helpers below index s_formats directly, so their callers must have
// checked the id first.
const FmtInfo& FmtGet(uint32_t format) {
    ASSERT(format < GR_FORMATS);
    return s_formats[format];
}

// The field widths in storage order: red and blue exchanged for a swapped format.
void FmtStorageWidths(uint32_t format, uint32_t out[4]) {
    const FmtInfo& info = s_formats[format];
    for (int i = 0; i < 4; ++i) out[i] = info.widths[i];
    if (info.flags & IMG_FMT_SWAPPED_RB) {
        out[0] = info.widths[2];
        out[2] = info.widths[0];
    }
}

// The ARGB 8888 byte (0 blue .. 3 alpha) that storage field i holds: a swapped format keeps
// red in its lowest field.
int FmtFieldByte(uint32_t format, int i) {
    // The mapping is its own inverse, so unpacking and packing share it: for ABGR 8888 field 0
    // pairs with byte 2 and field 2 with byte 0.
    if ((s_formats[format].flags & IMG_FMT_SWAPPED_RB) && (i == 0 || i == 2)) return 2 - i;
    return i;
}

// Expands a field to 0..255. At widths 4 to 6 the field is a table index, so it must already be
// masked to its width.
uint32_t FmtWiden(uint32_t field, uint32_t width) {
    switch (width) {
    case 0: return 0xFF;  // a missing channel is full
    case 1: return field ? 0xFF : 0;
    case 4: return g_imgPrecTable[IMG_PREC_UP_8_4 + field];
    case 5: return g_imgPrecTable[IMG_PREC_UP_8_5 + field];
    case 6: return g_imgPrecTable[IMG_PREC_UP_8_6 + field];
    case 8: return field;
    default: FATAL_SWITCH(width);
    }
}

uint32_t FmtNarrow(uint32_t byte, uint32_t width) {
    switch (width) {
    case 0: return 0;
    // The top bit decides: 0x7F gives 0, 0x80 gives 1.
    case 1: return byte >> 7;
    case 4: return g_imgPrecTable[IMG_PREC_DN_4_8 + byte];
    case 5: return g_imgPrecTable[IMG_PREC_DN_5_8 + byte];
    case 6: return g_imgPrecTable[IMG_PREC_DN_6_8 + byte];
    case 8: return byte;
    default: FATAL_SWITCH(width);
    }
}

}  // namespace

uint32_t ImgFmtClassify(uint32_t format) { return FmtGet(format).flags; }

uint32_t ImgFmtGetBitCount(uint32_t format) { return FmtGet(format).bits; }

uint32_t ImgFmtGetAlphaBits(uint32_t format) { return FmtGet(format).alphaBits; }

Coord2u* ImgFmtGetBlockDims(Coord2u* out, uint32_t format) {
    bool block = FmtGet(format).flags & IMG_FMT_COMPRESSED;
    out->x = block ? DXT_BLOCK_CX : 1;
    out->y = block ? DXT_BLOCK_CY : 1;
    return out;
}

ImgFmtMasks* ImgFmtGetMasks(ImgFmtMasks* out, uint32_t format) {
    // Called for its range check alone; FmtStorageWidths does none.
    FmtGet(format);
    // The AL 8 row has a width for red only, so the loop below would leave alpha at 0.
    if (format == GR_FORMAT_AL8) {
        *out = {0, 0, 0xFF, 0xFF};  // one byte that is both luminance and alpha
        return out;
    }
    if (format == GR_FORMAT_VU88) {
        *out = {0, 0xFF00, 0xFF, 0};
        return out;
    }
    uint32_t widths[4];
    FmtStorageWidths(format, widths);
    uint32_t masks[4];
    uint32_t shift = 0;
    for (int i = 0; i < 4; ++i) {
        // A field of width 32 (R 32F) yields 0: the mask would need a shift by 32.
        uint32_t field = widths[i] < 32 ? (1u << widths[i]) - 1 : 0;
        // Once the fields fill 32 bits, shift reaches 32, which C++ leaves undefined for a 32-bit
        // value. RGB 565 gives 0x1F, 0x7E0, 0xF800 and 0.
        masks[i] = shift < 32 ? field << shift : 0;
        shift += widths[i];
    }
    *out = {masks[0], masks[1], masks[2], masks[3]};
    return out;
}

const char16_t* ImgFmtGetName(uint32_t format) { return FmtGet(format).name; }

uint32_t ImgFmtFindByMasks(const ImgFmtMasks& masks, uint32_t luminance) {
    uint32_t wanted = luminance ? IMG_FMT_PACKED_LUMINANCE : IMG_FMT_PACKED_COLOR;
    for (uint32_t format = 0; format < GR_FORMATS; ++format) {
        // Without this filter all-zero masks would match R 32F, whose masks all come out as 0.
        if (!(s_formats[format].flags & wanted)) continue;
        ImgFmtMasks m;
        ImgFmtGetMasks(&m, format);
        if (m.blue == masks.blue && m.green == masks.green && m.red == masks.red && m.alpha == masks.alpha)
            return format;
    }
    return GR_FORMATS;
}

uint32_t ImgFmtConvertPixel(uint32_t destFormat, uint32_t sourceFormat, uint32_t value) {
    ASSERT(destFormat < GR_FORMATS);
    ASSERT(sourceFormat < GR_FORMATS);
    // Packed formats have fields of at most 8 bits, which keeps the shifts below 32 and the widths
    // within the cases of FmtWiden and FmtNarrow.
    ASSERT(s_formats[destFormat].flags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE));
    ASSERT(s_formats[sourceFormat].flags & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE));

    uint32_t bytes[4];
    if (sourceFormat == GR_FORMAT_AL8) {
        // One byte that is both the luminance and the alpha of the pixel.
        uint32_t v = value & 0xFF;
        bytes[0] = bytes[1] = bytes[2] = bytes[3] = v;
    } else {
        uint32_t widths[4];
        FmtStorageWidths(sourceFormat, widths);
        uint32_t shift = 0;
        for (int i = 0; i < 4; ++i) {
            uint32_t field = widths[i] ? (value >> shift) & ((1u << widths[i]) - 1) : 0;
            bytes[FmtFieldByte(sourceFormat, i)] = FmtWiden(field, widths[i]);
            shift += widths[i];
        }
    }

    bool sourceLum = s_formats[sourceFormat].flags & IMG_FMT_PACKED_LUMINANCE;
    bool destLum = s_formats[destFormat].flags & IMG_FMT_PACKED_LUMINANCE;
    // Luminance sources other than AL 8 have no blue or green field, so those bytes were widened
    // to 0xFF and must take the red byte's value.
    if (sourceLum && !destLum) {
        bytes[0] = bytes[1] = bytes[2];
    } else if (destLum && !sourceLum) {
        uint32_t average = (bytes[0] + bytes[1] + bytes[2]) / 3;
        bytes[0] = bytes[1] = bytes[2] = average;
    }

    uint32_t widths[4];
    FmtStorageWidths(destFormat, widths);
    uint32_t result = 0;
    uint32_t shift = 0;
    for (int i = 0; i < 4; ++i) {
        // XRGB 8888 0x00123456 to ABGR 8888: red 0x12 lands in the lowest field, blue 0x56 in the
        // third, and the missing alpha is 0xFF, giving 0xFF563412.
        result |= FmtNarrow(bytes[FmtFieldByte(destFormat, i)], widths[i]) << shift;
        shift += widths[i];
    }
    return result;
}
