/*
 * Lends nodes to the split chains from one process-wide free list that grows by whole blocks. A
 * push takes the node at the head of that list and a clear puts nodes back there, so blocks return
 * to the heap only all together, once no node is out. TrnChainUse must be the first call on a
 * chain because it overwrites the head without reading it, and one TrnChainRelease must answer
 * each TrnChainUse for the user count to reach zero.
 */
#include "Engine/Map/Terrain/TrnChain.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

namespace {

struct TrnSplitBlock {
    TrnSplitNode nodes[TRN_SPLIT_BLOCK_NODES];
    TrnSplitBlock* next;
};

TrnSplitBlock* s_blocks;
uint32_t s_blockCount;
TrnSplitNode* s_free;
uint32_t s_users;
uint32_t s_nodesOut;

TrnSplitNode* NodeTake() {
    if (!s_free) {
        TrnSplitBlock* block = (TrnSplitBlock*)MEM_ALLOC(sizeof(TrnSplitBlock));
        block->next = s_blocks;
        s_blocks = block;
        ++s_blockCount;
        // Links the block from its last node to its first, so node 0 ends at the head and nodes
        // are handed out in array order.
        for (uint32_t i = TRN_SPLIT_BLOCK_NODES; i-- > 0;) {
            block->nodes[i].next = s_free;
            s_free = &block->nodes[i];
        }
    }
    TrnSplitNode* node = s_free;
    s_free = node->next;
    ++s_nodesOut;
    return node;
}

}  // namespace

void TrnChainUse(TrnSplitChain* chain) {
    chain->m_count = 0;
    chain->head = nullptr;
    ++s_users;
}

void TrnChainPush(TrnSplitChain* chain, int32_t box) {
    TrnSplitNode* node = NodeTake();
    node->box = box;
    node->next = chain->head;
    chain->head = node;
    ++chain->m_count;
}

void TrnChainClear(TrnSplitChain* chain) {
    while (TrnSplitNode* node = chain->head) {
        chain->head = node->next;
        node->next = s_free;
        s_free = node;
        --s_nodesOut;
    }
    chain->m_count = 0;
}

void TrnChainMove(TrnSplitChain* to, TrnSplitChain* from) {
    ASSERT_TEXT(!to->m_count, "!m_count");
    *to = *from;
    from->m_count = 0;
    from->head = nullptr;
}

bool TrnChainHolds(const TrnSplitChain* chain, int32_t box) {
    for (const TrnSplitNode* node = chain->head; node; node = node->next)
        if (node->box == box) return true;
    return false;
}

void TrnChainRelease(TrnSplitChain* chain) {
    TrnChainClear(chain);
    ASSERT(s_users);
    if (!--s_users) TrnChainPoolFree();
}

void TrnChainPoolFree() {
    ASSERT_TEXT(!s_nodesOut, "!s_nodesOut");
    while (TrnSplitBlock* block = s_blocks) {
        s_blocks = block->next;
        MemFree(block);
    }
    s_blockCount = 0;
    // The free list points into the blocks just freed, so it has to be dropped with them.
    s_free = nullptr;
}

uint32_t TrnChainUsers() { return s_users; }
uint32_t TrnChainPoolBlocks() { return s_blockCount; }
