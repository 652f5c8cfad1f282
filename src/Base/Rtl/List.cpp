/*
 * Links, moves and cuts nodes by rewriting neighbouring links, with no allocation. Backward
 * pointers name links but forward values name nodes, so going forward means clearing the tag bit
 * and adding the list's offset. The terminator takes part as an ordinary link, which spares the
 * ends of a list special handling. The Ring functions at the end work on plain node pointers and
 * share nothing with the lists.
 */
#include "Base/Rtl/List.h"

#include <new>

static const uintptr_t LIST_TAG = 1;

static uintptr_t Untag(uintptr_t ptr) { return ptr & ~LIST_TAG; }

// The link that follows `link` in a list of the given offset.
static CLink* LinkAfter(const CLink* link, int32_t linkOffset) {
    return (CLink*)(Untag(link->m_next) + (uintptr_t)(intptr_t)linkOffset);
}

// The offset the list around `link` was built with: the link's distance from the node
// address its predecessor stores.
static int32_t CalcLinkOffset(const CLink* link) { return (int32_t)((uintptr_t)link - Untag(link->m_prev->m_next)); }

void CListBase::SetEmpty(int32_t linkOffset) {
    m_linkOffset = linkOffset;
    m_terminator.m_prev = &m_terminator;
    // Stores the address of an imaginary node whose link would be the terminator, so the usual
    // step forward lands on it. With the terminator at 0x1000 and offset 8 the value is 0xFF9:
    // untagged 0xFF8, plus 8, gives 0x1000.
    m_terminator.m_next = ((uintptr_t)&m_terminator - (uintptr_t)(intptr_t)linkOffset) | LIST_TAG;
}

void CListBase::SetLinkOffset(int32_t linkOffset) {
    ASSERT_TEXT(!HeadNode(), "!Head()");
    SetEmpty(linkOffset);
}

void CListBase::LinkNode(void* node, int linkType, void* existingNode) {
    ASSERT(node != existingNode);
    ASSERT(node);
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT((linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE));
    CLink* link = LinkOf(node);
    CLink* existing = existingNode ? LinkOf(existingNode) : &m_terminator;
    // Must precede the reads of existing's neighbours: if the node already sits beside `existing`,
    // those pointers would still name the node itself.
    link->Unlink();
    if (linkType == LIST_LINK_AFTER) {
        link->m_prev = existing;
        link->m_next = existing->m_next;
        int32_t linkOffset = m_linkOffset;
        ASSERT_TEXT(linkOffset == CalcLinkOffset(existing), "linkOffset == CalcLinkOffset()");
        LinkAfter(existing, linkOffset)->m_prev = link;
        existing->m_next = (uintptr_t)node;
    } else {
        CLink* prev = existing->m_prev;
        link->m_prev = prev;
        // The predecessor's next value already names `existing`, or carries the terminator tag, so
        // it is copied whole without any offset arithmetic.
        link->m_next = prev->m_next;
        prev->m_next = (uintptr_t)node;
        existing->m_prev = link;
    }
}

void CListBase::UnlinkNode(void* node) {
    ASSERT(node);
    LinkOf(node)->Unlink();
}

void CListBase::UnlinkAll() {
    while (m_terminator.m_prev != &m_terminator) m_terminator.m_prev->Unlink();
}

void CListBase::SpliceNodes(CListBase* list, void* afterNode, void* beforeNode, int linkType, void* existingNode) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT(m_linkOffset == list->m_linkOffset);
    CLink* sourceTerminator = &list->m_terminator;
    ASSERT(sourceTerminator != &m_terminator);
    CLink* afterLink = afterNode ? LinkOf(afterNode) : sourceTerminator;
    CLink* beforeLink = beforeNode ? LinkOf(beforeNode) : sourceTerminator;
    // Also catches an empty source with both bounds null, as its terminator is its own
    // predecessor.
    if (beforeLink->m_prev == afterLink) return;  // nothing lies between them

    CLink* firstLink = LinkAfter(afterLink, m_linkOffset);
    ASSERT(firstLink != beforeLink);
    uintptr_t firstNode = TermCheck(afterLink->m_next) ? 0 : afterLink->m_next;
    ASSERT(firstNode);
    CLink* lastLink = beforeLink->m_prev;
    // May carry the source terminator's tag when the run reaches the end of the source; afterLink
    // takes it over unchanged and then ends that list.
    uintptr_t lastNextNode = lastLink->m_next;
    ASSERT(lastNextNode);

    // The gap in this list that receives the run, checked before anything moves.
    CLink* existing = existingNode ? LinkOf(existingNode) : &m_terminator;
    CLink* gapPrev;
    CLink* gapNext;
    switch (linkType) {
        case LIST_LINK_AFTER:
            gapPrev = existing;
            gapNext = LinkAfter(existing, m_linkOffset);
            break;
        case LIST_LINK_BEFORE:
            gapPrev = existing->m_prev;
            gapNext = existing;
            break;
        default: FATAL_SWITCH(linkType);
    }

    // Cut the run out of the source, then close it into the gap whole.
    afterLink->m_next = lastNextNode;
    beforeLink->m_prev = afterLink;
    firstLink->m_prev = gapPrev;
    // Must be read before the next line overwrites it. When the gap is at the end of this list,
    // this gives the run the tagged value of this list's terminator in place of the source's.
    lastLink->m_next = gapPrev->m_next;
    gapPrev->m_next = firstNode;
    gapNext->m_prev = lastLink;
}

Ring::~Ring() {
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
}

void ListPairInit(void* object) {
    new (object) CListBase(0);
    new ((CListBase*)object + 1) CListBase(0);
}

void RingInsert(Ring* ring, Ring* node) {
    ASSERT(node != ring);
    // Closes the old ring first. For a node alone both writes only touch the node itself.
    node->m_prev->m_next = node->m_next;
    node->m_next->m_prev = node->m_prev;
    node->m_prev = ring->m_prev;
    node->m_next = ring;
    ring->m_prev->m_next = node;
    ring->m_prev = node;
}

void RingDetachAll(Ring* node) {
    Ring* member = node;
    do {
        // Saved first, because the member points at itself after the next line.
        Ring* next = member->m_next;
        member->m_prev = member->m_next = member;
        member->m_owner = nullptr;
        member = next;
    } while (member != node);
}

void RingSetOwner(Ring* node, void* owner) {
    Ring* member = node;
    do {
        member->m_owner = owner;
        member = member->m_next;
    } while (member != node);
}
