// Glyphs of the bitmap fonts: the run-length glyph record that font range files are made
// of, the per-character glyph entries and their table, the spacing profile and the pens that
// place glyphs, coverage histograms, and the built-in default font. Interactive thread only.
//
// Glyph records come from files: the reader is bounded by the end of the data it is given,
// and a record that runs past it (or a reader asked to go on after it) answers false rather
// than reading on.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Img/ImgFormat.h"

// --- Glyph records -------------------------------------------------------------------------
// A stream of nibbles, low nibble of each byte first: top, width - 1, height - 1 (numbers of
// 1, 2 or 4 nibbles), the run type (0 two-level starting transparent, 15 two-level starting
// opaque, 1 sixteen-level), then spans until width x height pixels, row by row.

constexpr uint32_t FNT_RLE_TWO_LEVEL = 0x0;
constexpr uint32_t FNT_RLE_SIXTEEN_LEVEL = 0x1;
constexpr uint32_t FNT_RLE_TWO_LEVEL_OPAQUE = 0xF;
// Coverage of the sixteen levels (nibble to 8 bits).
extern const uint8_t FNT_RLE_COVERAGE[16];

struct FntRleReader {
    const uint8_t* m_pos;
    const uint8_t* m_end;
    uint32_t m_phase;  // 1: the high nibble of *m_pos is next
    uint32_t m_top, m_width, m_height;
    uint32_t m_remaining;  // pixels not read yet
    uint32_t m_spanCount;  // pixels left in the current span
    uint32_t m_coverage;
    uint32_t m_rleType;
    bool m_overrun;  // the record ran past m_end (or its spans past its pixels)
};

// Reads the header and the first span of the record at `record`, not past `end`. False when
// the record is broken (overrun); an unknown run type is read as sixteen-level and reported
// by FntRleTypeKnown.
bool FntRleBegin(FntRleReader* reader, const uint8_t* record, const uint8_t* end);
bool FntRleTypeKnown(const FntRleReader* reader);
// One pixel; false when none is left or the record is broken.
bool FntRleReadPixel(FntRleReader* reader, uint32_t* coverage);
// The rest of the current span at once.
bool FntRleReadSpan(FntRleReader* reader, uint32_t* coverage, uint32_t* length);
// Skips pixels span by span; false when the record ends first. 0xFFFFFFFF skips to the end.
bool FntRleSkip(FntRleReader* reader, uint32_t count);
// The first byte after the last nibble read.
const uint8_t* FntRleGetEnd(const FntRleReader* reader);
// Reads a whole record: its byte size, 0 when it is broken. *typeKnown tells whether its
// run type was one of the three.
uint32_t FntRleMeasure(const uint8_t* record, const uint8_t* end, bool* typeKnown);

// --- Glyph entries -------------------------------------------------------------------------

// Per quarter of the cell's rows, the leftmost ink column and the ink width (0: no ink).
struct FntProfile {
    uint32_t start[4];
    uint32_t width[4];
    uint32_t valid;  // 0: every quarter spans the whole record (no contour fitting)
};

struct FntGlyph {
    uint32_t offset;  // of the record, from the start of the range's data
    FntProfile profile;
    uint32_t rangeIndex;
    uint32_t top, width, height;  // the record's header, kept at FntGlyphInit
};

// Fills the entry from the record at data + offset (data holds `bytes`): the record size,
// or 0 when it is broken. *usable is false for an unknown run type (its size still counts).
uint32_t FntGlyphInit(FntGlyph* glyph, const uint8_t* data, uint32_t bytes, uint32_t offset, uint32_t rangeIndex,
                      bool* usable);
// With useProfile the profile is read from the coverage (pixels at or above inkThreshold
// are ink; cell rows split in quarters of cellDims.y); without, each quarter spans the record.
void FntGlyphComputeProfile(FntGlyph* glyph, const uint8_t* data, uint32_t bytes, Coord2u cellDims,
                            uint32_t inkThreshold, bool useProfile);
// Draws the record into an 8-bit buffer keeping the larger coverage per pixel. dest's row 0
// is cell row clip y0 and its column 0 the glyph's column clip x0; the clip is in the
// glyph's columns and the cell's rows (x1, y1 exclusive; x may be negative).
void FntGlyphBlit(const FntGlyph* glyph, uint8_t* dest, const uint8_t* data, uint32_t bytes, uint32_t destPitch,
                  int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// --- Glyph table -------------------------------------------------------------------------
// Characters hash to a home slot (code AND mask); a taken home slot moves its node to the end
// of the array and chains to it, so the newest character of a slot is found first.

struct FntHashNode {
    FntGlyph glyph;
    uint16_t ch;  // 0: empty
    uint32_t next;
};

struct FntHash {
    Array<FntHashNode> nodes{4};
    uint32_t mask = 2047;
};

void FntHashSetMask(FntHash* hash, uint32_t capacity);  // before the first add
void FntHashAdd(FntHash* hash, uint32_t ch, const FntGlyph& glyph);
FntGlyph* FntHashFind(FntHash* hash, uint32_t ch);
// The next used entry after prev (null: the first), in array order, or null.
FntGlyph* FntHashNext(FntHash* hash, FntGlyph* prev, uint32_t* ch);
void FntHashClear(FntHash* hash);

// --- Pens --------------------------------------------------------------------------------
// The origin of the current glyph and the right ink edge of each quarter.

struct FntPen {
    uint32_t x;
    uint32_t r[4];
};

void FntPenInit(FntPen* pen, uint32_t v);
void FntPenClear(FntPen* pen);
// Moves a glyph as far left as its quarters allow (never into ink of the same quarter, and
// by at most a third of its own extent); the glyph's origin.
uint32_t FntPenPlace(FntPen* pen, const FntProfile& profile, uint32_t gap, bool force);
// The new right edge after the glyph placed last.
uint32_t FntPenAdvance(FntPen* pen, const FntProfile& profile, uint32_t gap);
// A space: every value becomes the old right edge plus advance; the old right edge.
uint32_t FntPenAdvanceMissing(FntPen* pen, uint32_t advance);

// --- Histograms --------------------------------------------------------------------------

struct FntHist {
    uint32_t count[256];
};
// The pixels of the records from first to end by coverage; stops at a broken record.
void FntHistBuild(FntHist* hist, const uint8_t* first, const uint8_t* end);
// The most frequent coverage in [first, last] (the lowest on ties).
uint32_t FntHistPeak(const FntHist* hist, uint32_t first, uint32_t last);
// The coverage at `percent` of the pixels in [first, last]; first when there are none.
uint32_t FntHistPercentile(const FntHist* hist, uint32_t first, uint32_t last, uint32_t percent);

// --- The built-in font -------------------------------------------------------------------

// First character 33, the records of characters 33 to 126, and its metrics {widest glyph,
// cell height}.
void FntGetDefaultFontData(uint32_t* first, const uint8_t** data, uint32_t* bytes, Coord2u* metrics);
