/*
 * Stores which boxes of a chunk's quad-tree are present and lists the leaves in visiting order.
 * The children of box p are 4p + 1 to 4p + 4, and splitting a box sets their bits. Collecting
 * walks these bits into a list, whose first four leaves sit in the set and the rest in chain links
 * from a buffer shared through the chunk manager. The list is a snapshot: later splits do not
 * change it until it is collected again. Chains must go back to the manager they came from.
 */
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnChunk.h"

namespace {

constexpr uint32_t TRN_INLINE_LEAVES = 4;

// Box 0 has no bit and counts as present, so box 1 is bit 0 of byte 1 and the last cell, 1364,
// falls in byte 171. Four siblings always share one byte.
uint32_t BitByte(uint32_t c) { return (c - 1) / 8 + 1; }
uint8_t BitMask(uint32_t c) { return (uint8_t)(1u << ((c - 1) % 8)); }

bool Present(const TrnBoxSet* set, uint32_t c) { return !c || (set->m_boxMap[BitByte(c)] & BitMask(c)); }

void SetPresent(TrnBoxSet* set, uint32_t c) { set->m_boxMap[BitByte(c)] |= BitMask(c); }

void ReturnChain(TrnBoxSet* set) {
    if (set->chainHead) TrnChainFree(set->m_allocator, set->chainHead);
    set->chainHead = set->chainCursor = 0;
}

}  // namespace

void TrnBoxSetInit(TrnBoxSet* set, TrnChunkMgr* allocator) {
    set->m_allocator = allocator;
    set->m_boxMap = (uint8_t*)MEM_ALLOC(TRN_BOX_BLOCK_BYTES);
    std::memset(set->m_boxMap, 0, TRN_BOX_BLOCK_BYTES);
    set->m_boxMap[0] = 0xFF;
    set->part = set->m_boxMap + TRN_BOX_MAP_BYTES;
    set->leafCount = 1;
    set->checksum = 0;
    set->chainHead = set->chainCursor = 0;
    set->listLength = set->placed = 0;
    std::memset(set->leaves, 0, sizeof(set->leaves));
}

void TrnBoxSetFree(TrnBoxSet* set) {
    ReturnChain(set);
    MemFree(set->m_boxMap);
    // part points into the same block as the map, so one free covers both.
    set->m_boxMap = set->part = nullptr;
    set->listLength = set->placed = 0;
}

// Sets every bit, which means fully split down to the 1024 cells, not empty. The collected leaf
// list is left as it was.
void TrnBoxSetClear(TrnBoxSet* set) {
    std::memset(set->m_boxMap, 0xFF, TRN_BOX_BLOCK_BYTES);
    set->leafCount = 1024;
    set->checksum = 0xFFFFFFFF;
}

bool TrnBoxIsPresent(const TrnBoxSet* set, uint32_t box) {
    ASSERT(box < TRN_BOX_ENTRIES);
    return Present(set, box);
}

// The box should still be a leaf: one leaf gives way to four, hence the 3, and a second call would
// add 3 again without setting a new bit. The checksum mixes in the running leaf count, so it
// depends on the order of splits. Splitting the root makes it 4, and box 2 after that adds (2 ^ 7)
// | (2 << 16) = 131077.
void TrnBoxSetActivate(TrnBoxSet* set, uint32_t box) {
    ASSERT_TEXT(box < TRN_BOXES, "index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3");
    if (box) ASSERT_TEXT(Present(set, box), "m_boxMap[offset] & mask");
    for (uint32_t c = 4 * box + 1; c <= 4 * box + 4; ++c) SetPresent(set, c);
    set->leafCount += 3;
    set->checksum += (box ^ set->leafCount) | (box << 16);
}

uint32_t TrnBoxFindActive(const TrnBoxSet* set, uint32_t box) {
    ASSERT(box < TRN_BOX_ENTRIES);
    // Climbs to the parent at (b - 1) / 4 until a box is present: 90, 22, 5, 1, then the root,
    // which always is.
    for (uint32_t b = box; b; b = (b - 1) / 4)
        if (Present(set, b)) return b;
    return 0;
}

void TrnBoxSetCollect(TrnBoxSet* set) {
    uint16_t* stack = (uint16_t*)MEM_ALLOC(TRN_BOX_ENTRIES * sizeof(uint16_t));
    uint16_t* out = (uint16_t*)MEM_ALLOC(1024 * sizeof(uint16_t));
    uint32_t depth = 0, n = 0;
    stack[depth++] = 0;
    while (depth) {
        uint32_t p = stack[--depth];
        bool split = false;
        // Entries from 341 up are single cells without children, so they are leaves at once.
        if (p < TRN_BOXES)
            for (uint32_t c = 4 * p + 1; c <= 4 * p + 4; ++c) split |= Present(set, c);
        if (!split) {
            ASSERT(n < 1024);
            out[n++] = (uint16_t)p;
            continue;
        }
        // Pushed last-first so that they pop in the box's visiting order.
        uint32_t order[4];
        order[0] = TrnBoxTable.startChild[p];
        for (uint32_t k = 1; k < 4; ++k) order[k] = TrnBoxTable.nextChild[p][order[k - 1]];
        for (uint32_t k = 4; k-- > 0;) stack[depth++] = (uint16_t)(4 * p + 1 + order[k]);
    }
    // The old chain goes back first, so its links can serve the new list.
    ReturnChain(set);
    set->listLength = (uint16_t)n;
    set->placed = 0;
    uint32_t inlineCount = n < TRN_INLINE_LEAVES ? n : TRN_INLINE_LEAVES;
    for (uint32_t i = 0; i < inlineCount; ++i) set->leaves[i] = out[i];
    set->placed = (uint16_t)inlineCount;
    if (n > TRN_INLINE_LEAVES) {
        set->chainHead = TrnChainAlloc(set->m_allocator, n - TRN_INLINE_LEAVES);
        Array<TrnChain>& buffer = set->m_allocator->m_chunkBuffer;
        uint16_t link = set->chainHead;
        for (uint32_t i = TRN_INLINE_LEAVES; i < n; ++i) {
            uint32_t k = (i - TRN_INLINE_LEAVES) % TRN_CHAIN_VALUES;
            // Each link holds 16 leaves. A list of 25 keeps 4 inline and needs two links for the
            // other 21, with leaf 20 opening the second.
            if (i > TRN_INLINE_LEAVES && k == 0) link = buffer[link].next;
            buffer[link].values[k] = out[i];
            set->chainCursor = link;
        }
        set->placed = (uint16_t)n;
    }
    MemFree(out);
    MemFree(stack);
}

uint16_t TrnBoxSetLeaf(const TrnBoxSet* set, uint32_t i) {
    ASSERT(i < set->listLength);
    if (i < TRN_INLINE_LEAVES) return set->leaves[i];
    const Array<TrnChain>& buffer = set->m_allocator->m_chunkBuffer;
    uint16_t link = set->chainHead;
    // Leaf 25 is the 21st past the inline ones, counted from 0: 21 / 16 is one hop and 21 % 16 is
    // slot 5.
    for (uint32_t k = (i - TRN_INLINE_LEAVES) / TRN_CHAIN_VALUES; k; --k) link = buffer[link].next;
    return buffer[link].values[(i - TRN_INLINE_LEAVES) % TRN_CHAIN_VALUES];
}

void TrnBoxSetReleaseLeaves(TrnBoxSet* set) {
    ReturnChain(set);
    set->listLength = set->placed = 0;
}

// Hands over the leaf list only, not the bits, leaf count or checksum. Links are indices into the
// manager's buffer, so both sets must share one. The other set loses its chain but keeps its
// listLength, so collect it again before reading its leaves past the fourth.
void TrnBoxSetMove(TrnBoxSet* set, TrnBoxSet* other) {
    ASSERT_TEXT(other != set, "rhs != this");
    ASSERT_TEXT(other->m_allocator == set->m_allocator, "rhs->m_allocator == m_allocator");
    ReturnChain(set);
    std::memcpy(set->leaves, other->leaves, sizeof(set->leaves));
    set->chainHead = other->chainHead;
    set->chainCursor = other->chainCursor;
    set->listLength = other->listLength;
    set->placed = other->placed;
    other->chainHead = other->chainCursor = 0;
}

// Copies the split state but moves the leaf list, so the source is changed as well. The part
// pointer is not copied, because each set's points into its own block.
void TrnBoxSetCopy(TrnBoxSet* set, TrnBoxSet* other) {
    ASSERT_TEXT(other != set, "rhs != this");
    set->leafCount = other->leafCount;
    std::memcpy(set->m_boxMap, other->m_boxMap, TRN_BOX_BLOCK_BYTES);
    set->checksum = other->checksum;
    TrnBoxSetMove(set, other);
}

// Builds the chain from its tail: each new link points at the one before, and the last one taken
// is the head. Returned links are used before the buffer grows, and n = 0 gives 0. The buffer must
// already hold element 0, since a link numbered 0 would read as the end of a chain.
uint16_t TrnChainAlloc(TrnChunkMgr* allocator, uint32_t n) {
    Array<TrnChain>& buffer = allocator->m_chunkBuffer;
    uint16_t previous = 0;
    for (uint32_t k = (n + TRN_CHAIN_VALUES - 1) / TRN_CHAIN_VALUES; k; --k) {
        uint16_t link = allocator->freeLink;
        if (link) {
            allocator->freeLink = buffer[link].next;
        } else {
            ASSERT_TEXT(buffer.Count() < TRN_CHAIN_MAX_LINKS, "m_chunkBuffer.Count() < (1 << 16) - 1");
            link = (uint16_t)buffer.Count();
            buffer.SetCount(buffer.Count() + 1);
        }
        buffer[link].next = previous;
        previous = link;
    }
    return previous;
}

void TrnChainFree(TrnChunkMgr* allocator, uint16_t head) {
    Array<TrnChain>& buffer = allocator->m_chunkBuffer;
    while (head) {
        ASSERT_TEXT(head < buffer.Count(), "index < m_chunkBuffer.Count()");
        // The successor is read before next is overwritten to thread the link onto the free list.
        uint16_t next = buffer[head].next;
        buffer[head].next = allocator->freeLink;
        allocator->freeLink = head;
        head = next;
    }
}
