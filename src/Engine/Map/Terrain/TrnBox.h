// A chunk's level of detail over its 33 x 33 vertices, twice over: the quad-tree of square
// boxes (341 boxes of 32 down to 2 cells, then the 1024 cells) whose split state each chunk
// keeps in its box sets, and the bintree of right triangles described once for all chunks by
// the triangle table. Both tables are built at start-up; the sets belong to the game thread.
#pragma once

#include <cstdint>

struct TrnChunkMgr;

constexpr uint32_t TRN_BOXES = 341;         // levels 0 to 4, (4^5 - 1) / 3
constexpr uint32_t TRN_BOX_ENTRIES = 1365;  // the boxes, then the 1024 cells
constexpr uint32_t TRN_LEAF_BOX_FIRST = 85;  // level 4, 2 x 2 cells
constexpr uint32_t TRN_TRIANGLES = 4094;
constexpr uint32_t TRN_GRID_POINTS = 33 * 33;
constexpr uint32_t TRN_BOX_MAP_BYTES = 172;
constexpr uint32_t TRN_BOX_PART_BYTES = 512;
constexpr uint32_t TRN_BOX_BLOCK_BYTES = TRN_BOX_MAP_BYTES + TRN_BOX_PART_BYTES;  // 684
constexpr uint32_t TRN_CHAIN_VALUES = 16;
constexpr uint32_t TRN_CHAIN_MAX_LINKS = (1u << 16) - 1;

// Edge mask bits of a box on the chunk's border.
constexpr uint8_t TRN_EDGE_LEFT = 1, TRN_EDGE_RIGHT = 2, TRN_EDGE_TOP = 4, TRN_EDGE_BOTTOM = 8;

// One entry per box or cell; the visiting order for the boxes only.
struct TrnBoxTables {
    uint8_t size[TRN_BOX_ENTRIES];
    uint8_t pos[TRN_BOX_ENTRIES][2];  // top-left corner in vertex steps
    uint16_t left[TRN_BOX_ENTRIES], right[TRN_BOX_ENTRIES], up[TRN_BOX_ENTRIES], down[TRN_BOX_ENTRIES];
    uint8_t edgeMask[TRN_BOX_ENTRIES];
    uint32_t quadOffset[TRN_BOX_ENTRIES];  // byte offset in a quadrant-ordered array of 4-byte values
    uint16_t triangles[TRN_BOX_ENTRIES][2];
    uint8_t startChild[TRN_BOXES];    // 0..3: the first child visited
    uint8_t nextChild[TRN_BOXES][4];  // the child visited after child k
};
extern TrnBoxTables TrnBoxTable;

struct TrnTriangle {
    uint16_t a, b, c;  // a the right angle, b-c the hypotenuse
};
struct TrnTriTables {
    uint8_t vertex[TRN_GRID_POINTS][2];  // {x, y} of each vertex number
    TrnTriangle tri[TRN_TRIANGLES];
    uint8_t orientation[TRN_TRIANGLES];
    uint8_t extent[TRN_TRIANGLES];        // width along the grid axes
    uint16_t baseNeighbour[TRN_TRIANGLES];
    uint8_t borderFlag[TRN_TRIANGLES];    // 1: an edge lies on the chunk border
    uint8_t boxCorner[TRN_TRIANGLES][2];  // of the smallest box holding the triangle
};
extern TrnTriTables TrnTriTable;

// Run once by the terrain's start-up tables, the triangle table first (the boxes name its
// triangles). The inverse grid is TrnGridVertexIndex.
void TrnTableBuild();
void TrnBoxTablesBuild();

// A chain link in the manager's buffer; link 0 is never used.
struct TrnChain {
    uint16_t next;  // 0: the end
    uint16_t values[TRN_CHAIN_VALUES];
};

struct TrnBoxSet {
    uint32_t leafCount;
    TrnChunkMgr* m_allocator;
    uint16_t leaves[4];  // the first four leaves
    uint16_t chainHead, chainCursor;
    uint16_t listLength, placed;
    uint8_t* m_boxMap;  // TRN_BOX_BLOCK_BYTES: the bits, then the 512-byte part
    uint32_t checksum;
    uint8_t* part;
};

void TrnBoxSetInit(TrnBoxSet* set, TrnChunkMgr* allocator);
void TrnBoxSetFree(TrnBoxSet* set);
void TrnBoxSetClear(TrnBoxSet* set);
// Splits a present box. Fatal: a box past the boxes, or one that is absent.
void TrnBoxSetActivate(TrnBoxSet* set, uint32_t box);
bool TrnBoxIsPresent(const TrnBoxSet* set, uint32_t box);
// A box is split when its children are present; the 1-cell boxes never are.
inline bool TrnBoxIsSplit(const TrnBoxSet* set, uint32_t box) {
    return box < TRN_BOXES && TrnBoxIsPresent(set, 4 * box + 1);
}
uint32_t TrnBoxFindActive(const TrnBoxSet* set, uint32_t box);
void TrnBoxSetCollect(TrnBoxSet* set);
// The leaf at index i of the collected list. Fatal: i past the list.
uint16_t TrnBoxSetLeaf(const TrnBoxSet* set, uint32_t i);
// Gives the leaf list's blocks back; the bits stay.
void TrnBoxSetReleaseLeaves(TrnBoxSet* set);
void TrnBoxSetMove(TrnBoxSet* set, TrnBoxSet* other);
void TrnBoxSetCopy(TrnBoxSet* set, TrnBoxSet* other);

uint16_t TrnChainAlloc(TrnChunkMgr* allocator, uint32_t n);
void TrnChainFree(TrnChunkMgr* allocator, uint16_t head);
