// Pixel formats: the fixed list of 27 formats every image is described by, their class
// flags, bit counts and channel fields, finding a packed format by its channel masks, and
// converting one packed pixel value between formats. Constant tables only: any thread.
// Every operation takes a format id and fails fatally ("format < GR_FORMATS") for an id
// of GR_FORMATS or more.
#pragma once

#include <cstdint>

// Dims and positions in the image library and the texture code.
struct Coord2u {
    uint32_t x, y;
};

// The class flag word of a format.
uint32_t ImgFmtClassify(uint32_t format);
// Bits per pixel; for the block formats the block's bytes x 8 / 16.
uint32_t ImgFmtGetBitCount(uint32_t format);
// What the TGA writer stores as the alpha depth (XRGB 8888 says 8 and P 8 says 1 although
// neither stores alpha of its own).
uint32_t ImgFmtGetAlphaBits(uint32_t format);
// {4, 4} for a block-compressed format, else {1, 1}. Returns out.
Coord2u* ImgFmtGetBlockDims(Coord2u* out, uint32_t format);
struct ImgFmtMasks;
// The channel masks {blue, green, red, alpha} derived from the field widths. Returns out.
ImgFmtMasks* ImgFmtGetMasks(ImgFmtMasks* out, uint32_t format);
// The stored display name ("ARGB 8888", ...), static.
const char16_t* ImgFmtGetName(uint32_t format);
// The first packed format (lowest id) whose four masks equal `masks`, among the formats of
// the luminance class when `luminance` is 1, of the colour class when it is 0;
// GR_FORMATS when none matches.
uint32_t ImgFmtFindByMasks(const ImgFmtMasks& masks, uint32_t luminance);
// One pixel value from sourceFormat to destFormat; both must be of a packed class (fatal
// otherwise). Missing source channels read as full; luminance targets take the plain
// average (R + G + B) / 3.
uint32_t ImgFmtConvertPixel(uint32_t destFormat, uint32_t sourceFormat, uint32_t value);

// Format ids. Block formats store 4 x 4 pixel blocks of 8 bytes (DXT1, DXTA) or 16 bytes.
enum : uint32_t {
    GR_FORMAT_ARGB8888 = 0,
    GR_FORMAT_XRGB8888 = 1,
    GR_FORMAT_ARGB4444 = 2,
    GR_FORMAT_ARGB1555 = 3,
    GR_FORMAT_RGB888 = 4,
    GR_FORMAT_RGB565 = 5,
    GR_FORMAT_RGB555 = 6,
    GR_FORMAT_R32F = 7,
    GR_FORMAT_AL88 = 8,
    GR_FORMAT_AL44 = 9,
    GR_FORMAT_AL8 = 10,
    GR_FORMAT_L8 = 11,
    GR_FORMAT_A8 = 12,
    GR_FORMAT_P8 = 13,
    GR_FORMAT_VU88 = 14,
    GR_FORMAT_DXT1 = 15,
    GR_FORMAT_DXT2 = 16,
    GR_FORMAT_DXT3 = 17,
    GR_FORMAT_DXT4 = 18,
    GR_FORMAT_DXT5 = 19,
    GR_FORMAT_DXTA = 20,
    GR_FORMAT_DXTL = 21,
    GR_FORMAT_DXTN = 22,
    GR_FORMAT_INTZ = 23,
    GR_FORMAT_ABGR8888 = 24,
    GR_FORMAT_BGR888 = 25,
    GR_FORMAT_UV88 = 26,
    GR_FORMATS = 27
};

// Class flags.
constexpr uint32_t IMG_FMT_COMPRESSED = 0x1;          // 4 x 4 pixel blocks
constexpr uint32_t IMG_FMT_PACKED_COLOR = 0x2;        // packed colour and alpha fields
constexpr uint32_t IMG_FMT_PACKED_LUMINANCE = 0x4;    // packed, the colour one value in the red field
constexpr uint32_t IMG_FMT_PALETTED = 0x8;            // an index into 256 ARGB 8888 entries
constexpr uint32_t IMG_FMT_COLOR = 0x10;
constexpr uint32_t IMG_FMT_ALPHA = 0x20;              // always with one of the next two
constexpr uint32_t IMG_FMT_ONE_BIT_ALPHA = 0x40;
constexpr uint32_t IMG_FMT_GRADED_ALPHA = 0x80;
constexpr uint32_t IMG_FMT_LUMINANCE = 0x100;
constexpr uint32_t IMG_FMT_NORMAL_MAP = 0x200;        // DXTN: red in the alpha block, stored red 0x80
constexpr uint32_t IMG_FMT_SIGNED = 0x400;            // two signed bytes (VU 88, UV 88)
constexpr uint32_t IMG_FMT_SWAPPED_RB = 0x800;        // red and blue exchanged against the twin format

constexpr uint32_t DXT_BLOCK_CX = 4;
constexpr uint32_t DXT_BLOCK_CY = 4;

struct ImgFmtMasks {
    uint32_t blue, green, red, alpha;
};
