// Glyph entries, their spacing profiles and drawing, and the glyph table.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrGlyph.h"

// Returns the number of bytes the glyph takes up, or 0 if its data cannot be read to the end. A
// glyph of unknown type still returns its size, with usable false.
uint32_t FntGlyphInit(FntGlyph* glyph, const uint8_t* data, uint32_t bytes, uint32_t offset, uint32_t rangeIndex,
                      bool* usable) {
    *glyph = FntGlyph{};
    glyph->offset = offset;
    glyph->rangeIndex = rangeIndex;
    *usable = false;
    if (offset >= bytes) return 0;
    FntRleReader reader;
    // Asks to skip the largest possible count, so that the reader's end position gives the size of
    // the data.
    bool ok = FntRleBegin(&reader, data + offset, data + bytes) && FntRleSkip(&reader, 0xFFFFFFFF);
    glyph->top = reader.m_top;
    glyph->width = reader.m_width;
    glyph->height = reader.m_height;
    // Until FntGlyphComputeProfile runs, each quarter counts as full width.
    for (uint32_t q = 0; q < 4; ++q) glyph->profile.width[q] = glyph->width;
    if (!ok) return 0;
    *usable = FntRleTypeKnown(&reader);
    return (uint32_t)(FntRleGetEnd(&reader) - (data + offset));
}

void FntGlyphComputeProfile(FntGlyph* glyph, const uint8_t* data, uint32_t bytes, Coord2u cellDims,
                            uint32_t inkThreshold, bool useProfile) {
    FntProfile& p = glyph->profile;
    if (!useProfile) {
        for (uint32_t q = 0; q < 4; ++q) p.start[q] = 0, p.width[q] = glyph->width;
        p.valid = 0;
        return;
    }
    // Starting with min above max marks a quarter as blank until ink is found in it.
    uint32_t minX[4] = {~0u, ~0u, ~0u, ~0u}, maxX[4] = {};
    uint32_t cellHeight = cellDims.y ? cellDims.y : 1;
    FntRleReader reader;
    if (glyph->offset < bytes && FntRleBegin(&reader, data + glyph->offset, data + bytes)) {
        uint32_t coverage, length, pixel = 0;
        while (FntRleReadSpan(&reader, &coverage, &length)) {
            if (coverage >= inkThreshold) {
                // Walk the span row by row: it may wrap over several rows.
                for (uint32_t end = pixel + length; pixel < end;) {
                    uint32_t row = pixel / glyph->width, col = pixel % glyph->width;
                    // Up to the end of the row or of the span, whichever is nearer: at width 10, a
                    // span of 8 from column 7 splits into runs of 3 and 5.
                    uint32_t run = glyph->width - col < end - pixel ? glyph->width - col : end - pixel;
                    uint64_t y = (uint64_t)glyph->top + row;
                    // Quarters divide the cell, not the glyph: with a cell height of 32 and top 4,
                    // row 10 is y 14 and falls in quarter 56 / 32 = 1. Rows below the cell count
                    // as the last quarter.
                    uint32_t q = (uint32_t)(4 * y / cellHeight);
                    if (q > 3) q = 3;
                    if (col < minX[q]) minX[q] = col;
                    if (col + run - 1 > maxX[q]) maxX[q] = col + run - 1;
                    pixel += run;
                }
            } else {
                pixel += length;
            }
        }
    }
    for (uint32_t q = 0; q < 4; ++q) {
        // A blank quarter gets start 0xFFFFFFFF and width 0, so check the width before using
        // start.
        p.start[q] = minX[q];
        p.width[q] = maxX[q] < minX[q] ? 0 : maxX[q] - minX[q] + 1;
    }
    p.valid = 1;
}

// The window is in glyph columns and cell rows, and dest is the pixel at (x0, y0). If the data
// runs out midway, the rows drawn so far remain.
void FntGlyphBlit(const FntGlyph* glyph, uint8_t* dest, const uint8_t* data, uint32_t bytes, uint32_t destPitch,
                  int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    FntRleReader reader;
    if (glyph->offset >= bytes || !FntRleBegin(&reader, data + glyph->offset, data + bytes)) return;
    // Signed 64-bit values let a window with negative edges compare correctly with the glyph's
    // unsigned sizes.
    int64_t top = reader.m_top, width = reader.m_width, height = reader.m_height;
    int64_t rowBegin = y0 > top ? y0 : top;
    int64_t rowEnd = y1 < top + height ? y1 : top + height;
    int64_t colBegin = x0 > 0 ? x0 : 0;
    int64_t colEnd = x1 < width ? x1 : width;
    if (rowBegin >= rowEnd || colBegin >= colEnd) return;
    // Pixels are stored row by row: at width 10 and top 4, a window starting at row 6 and column 2
    // skips 22.
    if (!FntRleSkip(&reader, (uint32_t)((rowBegin - top) * width + colBegin))) return;
    uint8_t* row = dest + (rowBegin - y0) * (int64_t)destPitch + (colBegin - x0);
    for (int64_t y = rowBegin; y < rowEnd; ++y, row += destPitch) {
        for (int64_t x = colBegin; x < colEnd; ++x) {
            uint32_t coverage;
            if (!FntRleReadPixel(&reader, &coverage)) return;
            uint8_t& out = row[x - colBegin];
            // Keeping the larger value preserves the ink of glyphs that overlap.
            if (coverage > out) out = (uint8_t)coverage;
        }
        // The pixels right of the window, and left of it on the next row.
        if (y + 1 < rowEnd && !FntRleSkip(&reader, (uint32_t)(width - colEnd + colBegin))) return;
    }
}

// --- Glyph table -------------------------------------------------------------------------

void FntHashSetMask(FntHash* hash, uint32_t capacity) {
    uint32_t p = 1;
    while (p < capacity && p < 0x80000000u) p <<= 1;
    // A power of two less one, so that ch & mask is a slot: capacity 100 gives 127. It must be set
    // before the first add and not change while the table has nodes.
    hash->mask = p - 1;
}

// A new glyph takes the home slot and pushes the old occupant, with its chain, to the end of the
// array. The latest of two equal characters is therefore found first, and glyph pointers held
// across an add may no longer fit.
void FntHashAdd(FntHash* hash, uint32_t ch, const FntGlyph& glyph) {
    // 0 marks an empty slot and cannot be a key.
    ASSERT(ch);
    if (!hash->nodes.Count()) hash->nodes.GrowCount(hash->mask, true);
    uint32_t home = ch & hash->mask;
    if (hash->nodes[home].ch) {
        FntHashNode copy = hash->nodes[home];
        hash->nodes[home].next = hash->nodes.Add(copy);
    }
    hash->nodes[home].glyph = glyph;
    hash->nodes[home].ch = (uint16_t)ch;
}

FntGlyph* FntHashFind(FntHash* hash, uint32_t ch) {
    // Without this test, 0 would match an empty slot.
    if (!(ch & 0xFFFF) || !hash->nodes.Count()) return nullptr;
    uint32_t i = ch & hash->mask;
    while (hash->nodes[i].ch != ch) {
        i = hash->nodes[i].next;
        // 0 can end a chain because slot 0 is a home slot and is never linked to.
        if (!i) return nullptr;
    }
    return &hash->nodes[i].glyph;
}

FntGlyph* FntHashNext(FntHash* hash, FntGlyph* prev, uint32_t* ch) {
    uint32_t i = 0;
    // Relies on glyph being the first member of FntHashNode. The walk follows the array, not
    // character order, and must not be mixed with adds.
    if (prev) i = (uint32_t)((FntHashNode*)prev - hash->nodes.Ptr()) + 1;
    for (; i < hash->nodes.Count(); ++i) {
        if (hash->nodes[i].ch) {
            if (ch) *ch = hash->nodes[i].ch;
            return &hash->nodes[i].glyph;
        }
    }
    return nullptr;
}

// The mask is kept, so the next add sets up the home slots again.
void FntHashClear(FntHash* hash) { hash->nodes.SetCapacity(0, 0); }
