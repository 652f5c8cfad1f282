// Tiled sample maps: per-sample terrain data (heights, tile indices, light intensities) in
// blocks of 32 x 32 samples, with an iterator over a rectangle of samples. A map of W x H
// cells holds samples x in [0, W], y in [0, H] (y grows southward); the samples x = W and
// y = H live in shared zeroed edge blocks after the main area. Owned by the terrain; game
// thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

constexpr uint32_t TRN_BLOCK_LOG2 = 5;
constexpr uint32_t TRN_BLOCK = 1u << TRN_BLOCK_LOG2;  // samples per block side
constexpr uint32_t TRN_BLOCK_SAMPLES = TRN_BLOCK * TRN_BLOCK;

struct TrnSampleRect {
    uint32_t x0, y0, x1, y1;  // x1, y1 exclusive
};

template <typename T>
struct TrnSampleMap {
    uint32_t w = 0, h = 0;                  // cells, multiples of 32
    uint32_t blockCols = 0, blockRows = 0;  // w / 32 + 1, h / 32 + 1
    T** blocks = nullptr;                   // row-major
    T* storage = nullptr;                   // main blocks, then edge blocks

    // Sample (x, y); only column 0 of a last-column block and row 0 of a last-row block
    // exist, so x <= w and y <= h.
    T& At(uint32_t x, uint32_t y) {
        return blocks[(y >> TRN_BLOCK_LOG2) * blockCols + (x >> TRN_BLOCK_LOG2)]
                     [(y & (TRN_BLOCK - 1)) * TRN_BLOCK + (x & (TRN_BLOCK - 1))];
    }
};

// Allocates a zeroed map of w x h cells (fatal: not multiples of 32). Free releases it.
template <typename T>
void TrnSampleMapInit(TrnSampleMap<T>* map, uint32_t w, uint32_t h) {
    ASSERT(w % TRN_BLOCK == 0 && h % TRN_BLOCK == 0);
    uint32_t bw = w / TRN_BLOCK, bh = h / TRN_BLOCK;
    uint32_t colEdges = (bh + TRN_BLOCK - 1) / TRN_BLOCK;
    // The last row has bw + 1 blocks (the corner included), one edge-block row each.
    uint32_t rowEdges = (bw + 1 + TRN_BLOCK - 1) / TRN_BLOCK;
    size_t mainBlocks = (size_t)bw * bh;
    size_t total = (mainBlocks + colEdges + rowEdges) * TRN_BLOCK_SAMPLES;
    map->w = w;
    map->h = h;
    map->blockCols = bw + 1;
    map->blockRows = bh + 1;
    map->storage = (T*)MEM_ALLOC_ZERO(total * sizeof(T));
    map->blocks = (T**)MEM_ALLOC((size_t)map->blockCols * map->blockRows * sizeof(T*));
    T* edges = map->storage + mainBlocks * TRN_BLOCK_SAMPLES;
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx)
            map->blocks[by * map->blockCols + bx] = map->storage + ((size_t)by * bw + bx) * TRN_BLOCK_SAMPLES;
        // Column by % 32 of its edge block: its element (y % 32) * 32 is that column's row y.
        map->blocks[by * map->blockCols + bw] = edges + (by / TRN_BLOCK) * TRN_BLOCK_SAMPLES + by % TRN_BLOCK;
    }
    T* rowEdgeBase = edges + (size_t)colEdges * TRN_BLOCK_SAMPLES;
    for (uint32_t bx = 0; bx <= bw; ++bx)
        map->blocks[bh * map->blockCols + bx] =
            rowEdgeBase + (bx / TRN_BLOCK) * TRN_BLOCK_SAMPLES + (bx % TRN_BLOCK) * TRN_BLOCK;
}

template <typename T>
void TrnSampleMapFree(TrnSampleMap<T>* map) {
    MemFree(map->blocks);
    MemFree(map->storage);
    *map = TrnSampleMap<T>{};
}

// Walks the samples of a rectangle row by row, one run of a block row at a time, never
// reading past the run. Start at (x0, y0); Get the current sample; Next to the following
// one; Done once the rectangle is exhausted.
template <typename T>
struct TrnSampleIter {
    TrnSampleMap<T>* map = nullptr;
    TrnSampleRect rect{};
    uint32_t x = 0, y = 0;
    uint32_t run = 0;  // samples left in this block on this row, the current one included
    T* cur = nullptr;

    void Start(TrnSampleMap<T>* sampleMap, const TrnSampleRect& r) {
        map = sampleMap;
        rect = r;
        if (r.x0 >= r.x1) {
            y = r.y1;  // nothing to walk
            return;
        }
        Seek(r.x0, r.y0);
    }
    bool Done() const { return y >= rect.y1; }
    T& Get() { return *cur; }
    void Next() {
        ++x;
        if (--run) {
            ++cur;
            return;
        }
        if (x < rect.x1) Seek(x, y);
        else Seek(rect.x0, y + 1);
    }
    // n steps at once, continuing on the next row at x0.
    void Advance(uint32_t n) {
        while (n-- && !Done()) Next();
    }
    // The neighbours of the current sample, read from its block or looked up in the map;
    // the iterator does not move. The caller keeps them inside the samples (x - 1 and y - 1
    // of the first column and row do not exist).
    T Right() const { return (x & (TRN_BLOCK - 1)) != TRN_BLOCK - 1 ? cur[1] : map->At(x + 1, y); }
    T Left() const { return (x & (TRN_BLOCK - 1)) ? cur[-1] : map->At(x - 1, y); }
    T Up() const { return (y & (TRN_BLOCK - 1)) ? cur[-(int32_t)TRN_BLOCK] : map->At(x, y - 1); }
    T Down() const { return (y & (TRN_BLOCK - 1)) != TRN_BLOCK - 1 ? cur[TRN_BLOCK] : map->At(x, y + 1); }

private:
    void Seek(uint32_t sx, uint32_t sy) {
        if (sy >= rect.y1) {
            y = sy;
            return;
        }
        uint32_t bx = sx >> TRN_BLOCK_LOG2, by = sy >> TRN_BLOCK_LOG2;
        if (bx >= map->blockCols || by >= map->blockRows) sx = sy = bx = by = 0;
        x = sx;
        y = sy;
        run = std::min(rect.x1 - sx, TRN_BLOCK - (sx & (TRN_BLOCK - 1)));
        cur = map->blocks[by * map->blockCols + bx] + (sy & (TRN_BLOCK - 1)) * TRN_BLOCK + (sx & (TRN_BLOCK - 1));
    }
};

// The iterator's step, under the name other terrain code calls it by.
template <typename T>
void TrnSampleIterNext(TrnSampleIter<T>* iter) {
    iter->Next();
}
