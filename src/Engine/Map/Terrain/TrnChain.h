// The split chains' node pool: nodes of {box index, next} in blocks of 32, a free list, and
// a count of the chains that may hold nodes (four scratch chains of the triangulation plus
// four per chunk record); when no chain user is left every block is freed. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Map/Terrain/TrnChunk.h"

struct TrnSplitNode {
    int32_t box;  // a box index of the receiving chunk; -1 ends a walk
    TrnSplitNode* next;
};

constexpr uint32_t TRN_SPLIT_BLOCK_NODES = 32;

// A chain user more; the chain starts empty.
void TrnChainUse(TrnSplitChain* chain);
// Pushes a box index on the chain.
void TrnChainPush(TrnSplitChain* chain, int32_t box);
// Gives the chain's nodes back to the free list, keeping the user.
void TrnChainClear(TrnSplitChain* chain);
// Moves the nodes of `from` to `to` (which must be empty, "!m_count").
void TrnChainMove(TrnSplitChain* to, TrnSplitChain* from);
bool TrnChainHolds(const TrnSplitChain* chain, int32_t box);
// Clears the chain and drops its user; the last user frees the pool.
void TrnChainRelease(TrnSplitChain* chain);
// Frees every block; fatal while a chain still holds nodes. Also for the process's end.
void TrnChainPoolFree();
uint32_t TrnChainUsers();
uint32_t TrnChainPoolBlocks();
