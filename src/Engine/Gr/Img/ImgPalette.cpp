// The inverse palette is built over a 15 x 15 x 15 grid of overlapping cells: each cell
// lists the opaque entries within 32 levels of it in every channel (or, when none are,
// the one nearest its centre), so each of the 65536 lookups compares only a few entries.
#include "Engine/Gr/Img/ImgPalette.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgPrec.h"

namespace {

constexpr uint32_t CELLS = 15;
constexpr uint32_t CELL_COUNT = CELLS * CELLS * CELLS;
// Up to eight cells per entry, plus one nearest entry for every cell left empty.
constexpr uint32_t LINK_COUNT = 256 * 8 + CELL_COUNT;
constexpr int32_t NO_LINK = -1;

struct PalLink {
    uint32_t entry;
    int32_t next;
};

struct PalGrid {
    int32_t heads[CELL_COUNT];
    PalLink links[LINK_COUNT];
    uint32_t used;
};

uint32_t PalChannel(uint32_t color, int ch) { return (color >> (8 * ch)) & 0xFF; }  // 0 blue, 1 green, 2 red

uint32_t PalCellIndex(uint32_t r, uint32_t g, uint32_t b) { return (r * CELLS + g) * CELLS + b; }

void PalFile(PalGrid* grid, uint32_t cell, uint32_t entry) {
    ASSERT(grid->used < LINK_COUNT);
    grid->links[grid->used] = {entry, grid->heads[cell]};
    grid->heads[cell] = (int32_t)grid->used++;
}

// The cell a colour value is looked up in: round(v / 16) - 1, clamped to 0..14.
uint32_t PalLookupCell(uint32_t v) { return ((v + 8) >> 4) - (v > 247) - (v > 7); }

}  // namespace

bool ImgPalHasAlpha(const uint32_t* palette) {
    for (uint32_t i = 0; i < 256; ++i) {
        if ((palette[i] >> 24) != 0xFF) return true;
    }
    return false;
}

uint8_t* ImgPalCreateInverse(const uint32_t* palette) {
    uint8_t* inverse = (uint8_t*)MEM_ALLOC(IMG_PAL_INVERSE_BYTES);
    uint32_t* squares = (uint32_t*)MEM_ALLOC(65536 * sizeof(uint32_t));
    for (int32_t a = 0; a < 256; ++a) {
        for (int32_t b = 0; b < 256; ++b) squares[a << 8 | b] = (uint32_t)((a - b) * (a - b));
    }
    PalGrid* grid = (PalGrid*)MEM_ALLOC(sizeof(PalGrid));
    for (int32_t& head : grid->heads) head = NO_LINK;
    grid->used = 0;

    uint32_t transparent = 0;
    bool anyOpaque = false;
    for (uint32_t e = 0; e < 256; ++e) {
        if ((palette[e] >> 24) < (palette[transparent] >> 24)) transparent = e;
        if ((palette[e] >> 24) < 128) continue;
        anyOpaque = true;
        // Filed in the cells from h - 1 to h of each channel (h = v / 16, within 0..14).
        uint32_t lo[3], hi[3];
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t h = PalChannel(palette[e], 2 - ch) >> 4;  // red, green, blue
            lo[ch] = h ? h - 1 : 0;
            hi[ch] = h < CELLS - 1 ? h : CELLS - 1;
        }
        for (uint32_t r = lo[0]; r <= hi[0]; ++r) {
            for (uint32_t g = lo[1]; g <= hi[1]; ++g) {
                for (uint32_t b = lo[2]; b <= hi[2]; ++b) PalFile(grid, PalCellIndex(r, g, b), e);
            }
        }
    }
    inverse[IMG_PAL_INVERSE_TRANSPARENT] = (uint8_t)transparent;

    if (!anyOpaque) {
        // No entry can stand for a colour: every colour takes the transparent entry.
        MemSet(inverse, (int)transparent, 65536);
    } else {
        for (uint32_t cell = CELL_COUNT; cell-- > 0;) {
            if (grid->heads[cell] != NO_LINK) continue;
            uint32_t centre[3] = {16 * (cell / (CELLS * CELLS)) + 16, 16 * (cell / CELLS % CELLS) + 16,
                                  16 * (cell % CELLS) + 16};  // red, green, blue
            uint32_t nearest = 0, nearestDist = 0xFFFFFFFF;
            for (uint32_t e = 0; e < 256; ++e) {
                if ((palette[e] >> 24) < 128) continue;
                uint32_t dist = 0;
                for (int ch = 0; ch < 3; ++ch) dist += squares[centre[ch] << 8 | PalChannel(palette[e], 2 - ch)];
                if (dist <= nearestDist) {  // the later entry wins a tie
                    nearestDist = dist;
                    nearest = e;
                }
            }
            PalFile(grid, cell, nearest);
        }

        for (uint32_t c = 0; c < 65536; ++c) {
            uint32_t r = g_imgPrecTable[IMG_PREC_UP_8_5 + (c >> 11)];
            uint32_t g = g_imgPrecTable[IMG_PREC_UP_8_6 + ((c >> 5) & 0x3F)];
            uint32_t b = g_imgPrecTable[IMG_PREC_UP_8_5 + (c & 0x1F)];
            uint32_t best = 0, bestDist = 0xFFFFFFFF;
            for (int32_t link = grid->heads[PalCellIndex(PalLookupCell(r), PalLookupCell(g), PalLookupCell(b))];
                 link != NO_LINK; link = grid->links[link].next) {
                uint32_t e = grid->links[link].entry;
                uint32_t dist = squares[r << 8 | PalChannel(palette[e], 2)] + squares[g << 8 | PalChannel(palette[e], 1)] +
                                squares[b << 8 | PalChannel(palette[e], 0)];
                // Lists run from the latest filed entry back: the later one in the list,
                // the lower palette index, wins a tie.
                if (dist <= bestDist) {
                    bestDist = dist;
                    best = e;
                }
            }
            inverse[c] = (uint8_t)best;
        }
    }

    MemFree(grid);
    MemFree(squares);
    return inverse;
}

void ImgPalFreeInverse(uint8_t* inverse) {
    ASSERT(inverse);
    MemFree(inverse);
}
