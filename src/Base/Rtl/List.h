// Intrusive doubly linked lists. A node carries one CLink per list it can be in and the
// list head knows the byte offset of that link inside the node, so lists never allocate
// and never own their nodes. A link's next value is the next node's address, with bit 0
// set when the next link is the list's terminator: a node can leave its list without the
// head (its link's destructor does so), and membership is one tag bit.
// No lock of their own: the owner of a list serialises its use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Err.h"

// The link offset of a list whose offset was never set; using such a list is fatal.
constexpr int32_t LINK_OFFSET_UNINIT = (int32_t)0xDDDDDDDD;

// Where List::Link puts a node relative to the existing node.
constexpr int LIST_LINK_AFTER = 1;
constexpr int LIST_LINK_BEFORE = 2;

// The byte offset of the link member `link` inside `type`. Also for node types that are
// not standard layout (a link in a class derived from another with data); the compiler
// places such members at fixed offsets as long as there are no virtual bases.
// clang-format off
#define LINK_OFFSET(type, link)                                                    \
    ([]() -> int32_t {                                                             \
        _Pragma("GCC diagnostic push")                                             \
        _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                   \
        return (int32_t)offsetof(type, link);                                      \
        _Pragma("GCC diagnostic pop")                                              \
    }())
// clang-format on

// True when a link's next value names a terminator rather than a node.
inline bool TermCheck(uintptr_t ptr) { return ptr & 1; }

// A list link inside a node. A link in no list is self-terminated (it points at itself),
// which is also what unlinking leaves, so unlinking twice changes nothing.
class CLink {
public:
    CLink() {
        ASSERT_TEXT(!((uintptr_t)this & 3), "!((unsigned_ptr)this & 3)");
        SetUnlinked();
    }
    ~CLink() { Unlink(); }
    CLink(const CLink&) = delete;
    CLink& operator=(const CLink&) = delete;

    bool IsLinked() const { return m_prev != this; }

    // Takes the node out of whatever list holds it; needs no list head. The link after
    // this one lies as far beyond the next node as this link lies beyond this node.
    void Unlink() {
        CLink* prev = m_prev;
        uintptr_t nextNode = m_next & ~(uintptr_t)1;
        uintptr_t thisNode = prev->m_next & ~(uintptr_t)1;
        CLink* nextLink = (CLink*)((uintptr_t)this + (nextNode - thisNode));
        nextLink->m_prev = prev;
        prev->m_next = m_next;
        SetUnlinked();
    }

    CLink* m_prev;     // the previous link: another node's or the list's terminator
    uintptr_t m_next;  // the next node's address; bit 0 set when the next link is a terminator

private:
    friend class CListBase;
    void SetUnlinked() {
        m_prev = this;
        m_next = (uintptr_t)this | 1;
    }
};

// The untyped list head: all list logic, shared by every List<T>.
class CListBase {
public:
    explicit CListBase(int32_t linkOffset = LINK_OFFSET_UNINIT) { SetEmpty(linkOffset); }
    ~CListBase() { UnlinkAll(); }  // leaves every former node self-terminated
    CListBase(const CListBase&) = delete;
    CListBase& operator=(const CListBase&) = delete;

    // Only an empty list may change its offset ("!Head()").
    void SetLinkOffset(int32_t linkOffset);
    bool IsEmpty() const { return TermCheck(m_terminator.m_next); }

    // Nodes in order; null past either end.
    void* HeadNode() const { return TermCheck(m_terminator.m_next) ? nullptr : (void*)m_terminator.m_next; }
    void* TailNode() const { return NodeOf(m_terminator.m_prev); }
    void* NextNode(const void* node) const {
        uintptr_t next = LinkOf(node)->m_next;
        return TermCheck(next) ? nullptr : (void*)next;
    }
    void* PrevNode(const void* node) const { return NodeOf(LinkOf(node)->m_prev); }

    // Unlinks `node` from wherever it is, then links it after or before existingNode; a
    // null existingNode stands for the terminator: AFTER null puts the node first,
    // BEFORE null puts it last.
    void LinkNode(void* node, int linkType, void* existingNode);
    void UnlinkNode(void* node);
    // Walks backwards from the terminator; every link is left self-terminated.
    void UnlinkAll();
    // Moves the nodes strictly between afterNode and beforeNode of sourceList (null: the
    // source terminator, that is from its first node or to its last) into this list after
    // or before existingNode, keeping their order. Constant time.
    void SpliceNodes(CListBase* sourceList, void* afterNode, void* beforeNode, int linkType, void* existingNode);

    int32_t m_linkOffset;
    CLink m_terminator;

protected:
    CLink* LinkOf(const void* node) const {
        uintptr_t ptr = (uintptr_t)node + (uintptr_t)(intptr_t)m_linkOffset;
        ASSERT(!TermCheck(ptr));
        return (CLink*)ptr;
    }
    void* NodeOf(const CLink* link) const {
        return link == &m_terminator ? nullptr : (void*)((uintptr_t)link - (uintptr_t)(intptr_t)m_linkOffset);
    }

private:
    void SetEmpty(int32_t linkOffset);
};

// A list of T whose link lies at the given offset (LINK_OFFSET(T, member)).
template <typename T>
class List : public CListBase {
public:
    explicit List(int32_t linkOffset = LINK_OFFSET_UNINIT) : CListBase(linkOffset) {}

    T* Head() const { return (T*)HeadNode(); }
    T* Tail() const { return (T*)TailNode(); }
    T* Next(const T* node) const { return (T*)NextNode(node); }
    T* Prev(const T* node) const { return (T*)PrevNode(node); }
    void Link(T* node, int linkType, T* existingNode) { LinkNode(node, linkType, existingNode); }
    void Unlink(T* node) { UnlinkNode(node); }
    void Splice(List* sourceList, T* afterNode, T* beforeNode, int linkType, T* existingNode) {
        SpliceNodes(sourceList, afterNode, beforeNode, linkType, existingNode);
    }
};

// Constructs two empty list heads with link offset 0 side by side at `object`: the pair of
// lists an object keeps as its first members, for nodes whose link comes first. The
// storage must be aligned for CListBase; the owner destroys the heads.
void ListPairInit(void* object);

// A light circular list for buffer pools: a node alone is a ring of one; every member can
// name the ring's owner. Destroying a node takes it out of its ring.
struct Ring {
    Ring() : m_prev(this), m_next(this), m_owner(nullptr) {}
    ~Ring();
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    Ring* m_prev;
    Ring* m_next;
    void* m_owner;
};

// Takes `node` out of its ring and puts it into the ring of `ring`, just before `ring`.
void RingInsert(Ring* ring, Ring* node);
// Makes every member of node's ring a ring of one with no owner.
void RingDetachAll(Ring* node);
// Sets the owner of every member of node's ring.
void RingSetOwner(Ring* node, void* owner);
