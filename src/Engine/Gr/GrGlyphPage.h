// Glyph pages: a text image is cut into bands (8-bit coverage strips, overlapping by one
// column) that are stacked into pages of at most 256 x 256 texels; each band is converted
// into page pixels through a colour ramp and an effect converter, and drawn as one quad.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Img/ImgFormat.h"

constexpr uint32_t FONT_MAX_CY = 256;  // page height; also the widest band

// --- Bands -------------------------------------------------------------------------------

struct FntBand {
    Coord2u m_bandDims = {4, 4};  // powers of two, 4 to 256
    uint8_t* m_buffer = nullptr;  // the level table, then the levels
    uint8_t** m_levelTable = nullptr;
    uint32_t m_levels = 0;
    uint32_t m_clipLeft = 0, m_clipTop = 0, m_clipRight = 0, m_clipBottom = 0;  // visible [left, right) x [top, bottom)

    FntBand() = default;
    FntBand(const FntBand&) = delete;
    FntBand& operator=(const FntBand&) = delete;
    ~FntBand();
};

// The visible window of a text image of textDims pixels drawn `height` world units high at
// origin {x, y} (world y up) inside clip {x0, y0, x1, y1}; then the layout with mip levels.
void FntBandInit(FntBand* band, float height, const float origin[2], const float clip[4], Coord2u textDims);
void FntBandLayout(FntBand* band, bool mipmapped);
// Band i: its dims (the last band's width shrinks to a power of two), its rectangle in text
// pixels {x0, y0, x1, y1} (x0 may be -1) and the next band's left clip. False past the last.
bool FntBandGetRect(const FntBand* band, uint32_t i, Coord2u* bandDims, int32_t bandRect[4], int32_t* nextClipLeft);
void FntBandGetPagePos(const FntBand* band, uint32_t i, uint32_t* page, Coord2u* pos);
uint8_t** FntBandGetLevels(const FntBand* band);
// Pages, their dims and levels; returns the last page's level count.
uint32_t FntBandGetPageLayout(const FntBand* band, uint32_t* pageCount, Coord2u* fullDims, Coord2u* lastDims,
                              uint32_t* fullLevels, uint32_t* lastLevels);
uint32_t FntBandCount(const FntBand* band);
// Zeroes dims.x x dims.y bytes of level 0 (rows packed at dims.x) and returns it.
uint8_t* FntBandClear(FntBand* band, Coord2u dims);

// --- Colour ramps --------------------------------------------------------------------------
// 17 blocks of 256 pixels already in the destination format: block 0 maps coverage to the
// text colour, block k (1 to 16) the colour over a black effect layer of coverage 16 (k - 1).

constexpr uint32_t FONT_RAMP_NORMAL = 0;
constexpr uint32_t FONT_RAMP_BLENDED_BLACK = 256;
constexpr uint32_t FONT_RAMP_ENTRIES = 17 * 256;

typedef uint32_t (*FntColorEncoder)(uint32_t destFormat, uint32_t argb);
void FntColorSetEncoder(FntColorEncoder encoder);
uint32_t FntColorEncoderGeneration();  // moves on with every FntColorSetEncoder
// The cached ramp of (format, ARGB colour, alpha thresholds lo hi, colour thresholds c0 c1);
// c0 must not be 0. Valid until FntColorAge frees it.
const uint32_t* FntColorGetRamp(uint32_t destFormat, uint32_t color, const uint8_t alphaThresholds[2],
                                const uint8_t colorThresholds[2]);
// Once a frame (false): ramps unused for 6000 frames go. true: all go.
void FntColorAge(bool freeAll);
uint32_t FntColorCount();  // ramps in the cache

// --- Effect converters ---------------------------------------------------------------------

constexpr uint32_t FNT_EFFECT_BOLD = 0x01;
constexpr uint32_t FNT_EFFECT_HOTKEY = 0x02;  // no converter: the font's '_' marking
constexpr uint32_t FNT_EFFECT_INVERT = 0x04;
constexpr uint32_t FNT_EFFECT_OUTLINE = 0x08;
constexpr uint32_t FNT_EFFECT_SHADOW = 0x10;       // below right
constexpr uint32_t FNT_EFFECT_SHADOW_UP = 0x20;    // above left
constexpr uint32_t FNT_EFFECT_GLOW = 0x40;
constexpr uint32_t FNT_EFFECT_CONVERTERS = 0x7D;  // the bits that choose a converter

// Converts `levels` levels of a band (bandDims at level 0, rows packed) into an image of
// destWidth pixels per row at destPos, bytesPerPixel 1, 2 or 4. An effect combination
// without a converter is logged and converted plainly.
void FontConvert(uint8_t* const* destLevels, Coord2u destPos, uint32_t destWidth, const uint8_t* const* bandLevels,
                 Coord2u bandDims, uint32_t levels, uint32_t effects, const uint32_t* ramp, uint32_t bytesPerPixel);

// --- Band quads --------------------------------------------------------------------------

struct FntVertex {
    float x, y, z, u, v;
};

// One quad per band (4 vertices, 6 indices), u and v relative to its page; pageEnds[p + 1]
// is the vertex end of page p (pageEnds[0] = 0).
void FntGeoBuild(float height, const float origin[3], const float clip[4], Coord2u textDims, const FntBand* band,
                 uint32_t bandCount, Array<FntVertex>* vertices, Array<uint16_t>* indices, Array<uint32_t>* pageEnds);
