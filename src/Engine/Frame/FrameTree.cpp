/*
 * Keeps the parent, child, depth and popup relations between frames and answers lookups over them.
 * FrameRelationConstruct enters a new frame in its parent's two lists and in the lookup tables;
 * FrameRelationInit then gives a popup or overlay its entry in the matching top table. On the way
 * out FrameRelationUnlinkTop has to run before FrameRelationTeardown, which asserts that the top
 * entries and the children are gone. Activation messages may destroy frames, so ids and entries
 * are looked up again after them. Moving a frame to another layer or parent, or rearranging
 * popups, ends in FrameCacheInvalidateOrder.
 */
#include "Engine/Frame/FrameTree.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTreePart.h"

// Child order and depth order are two intrusive lists in each parent; the code and name
// tables find a child by (parent, key) in constant time; the popup table's insertion-order
// list is the popup order, which activation rearranges in place.

using namespace IFrame;

namespace {

// Keyed by the frame's address. FrameRelationInit allocates the entry and FrameRelationUnlinkTop
// deletes it, so taking one out of a table elsewhere would also need the delete.
struct FrameTopEntry : THashKeyVal<uintptr_t> {
    CHashLink m_hashLink;
    Frame* m_frame = nullptr;
};

// The nodes are the key members inside each CRelation, so entering a frame here allocates no node,
// and the relation must stay at its address while it is linked.
typedef Hash<FrameTreeKeyNode, FrameTreeKey> FrameTreeTable;
typedef Hash<FrameTopEntry, THashKeyVal<uintptr_t>> FrameTopTable;

// Every frame is in the code table and FrameGetChild is the frame system's most used call, so
// the table may grow past the usual 1,024 buckets: a skill list of 1,300 rows is some 15,000
// frames, which chains of fifteen made the largest cost of laying the list out. Chains keep
// insertion order at any size, so the earliest child with a code is still the one found.
constexpr uint32_t CODE_TABLE_SLOTS_MAX = 1u << 16;

struct FrameCodeTable : FrameTreeTable {
    FrameCodeTable() : FrameTreeTable(LINK_OFFSET(FrameTreeKeyNode, m_hashLink)) {
        SetMaxSlotCount(CODE_TABLE_SLOTS_MAX);
    }
};

// The first node ever added is the root's, and FrameGetRoot relies on it staying at the head.
FrameCodeTable s_codeTable;
FrameTreeTable s_nameTable(LINK_OFFSET(FrameTreeKeyNode, m_hashLink));
// The tail of the insertion-order list is the top popup, the one that is told when it loses or
// regains activation.
FrameTopTable s_popupTable(LINK_OFFSET(FrameTopEntry, m_hashLink));
FrameTopTable s_overlayTable(LINK_OFFSET(FrameTopEntry, m_hashLink));

FrameTopEntry* FindTop(const FrameTopTable& table, const Frame* frame) {
    return table.Find(THashKeyVal<uintptr_t>((uintptr_t)frame));
}
FrameTopEntry* PrevTop(const FrameTopTable& table, const FrameTopEntry* entry) {
    return (FrameTopEntry*)table.m_fullList.PrevNode(entry);
}
FrameTopEntry* TailTop(const FrameTopTable& table) { return (FrameTopEntry*)table.m_fullList.TailNode(); }

// The parent must itself have no parent, that is, be the root. A frame deeper in the tree that
// happens to carry the same code does not count.
bool IsRootChildWithCode(const Frame* frame, uint32_t code) {
    const CRelation* parent = frame->relation.m_keyCode.m_parent;
    return parent && !parent->m_keyCode.m_parent && frame->relation.m_keyCode.m_value == code;
}
bool IsTooltip(const Frame* frame) { return IsRootChildWithCode(frame, FRAME_CHILD_CODE_TOOLTIP); }
bool IsDrag(const Frame* frame) { return IsRootChildWithCode(frame, FRAME_CHILD_CODE_DRAG); }

// The flag travels in the pointer argument itself, 0 or 1; it is not the address of a value, so a
// handler must not dereference it.
void SendActivate(Frame* frame, uintptr_t active) {
    FrameSendRecord(frame, FRAME_MSG_ACTIVATE, (void*)active, nullptr);
}

// Puts the popup T where its activation wants it (see FrameActivate); true when the order
// changed or, for an ordinary popup, whenever another popup was found to place it above.
bool PlacePopup(FrameTopEntry* t) {
    CListBase& order = s_popupTable.m_fullList;
    if (IsTooltip(t->m_frame)) {
        if (order.TailNode() == t) return false;
        order.LinkNode(t, LIST_LINK_BEFORE, nullptr);
        return true;
    }
    if (IsDrag(t->m_frame)) {
        FrameTopEntry* top = TailTop(s_popupTable);
        FrameTopEntry* below = top ? PrevTop(s_popupTable, top) : nullptr;
        if (!below || below == t) return false;
        order.LinkNode(below, LIST_LINK_BEFORE, nullptr);
        return true;
    }
    // An ordinary popup goes directly above the highest other ordinary one, which keeps it below a
    // tooltip at the top. With the order A, T, B, tooltip the walk passes the tooltip, stops at B
    // and yields A, B, T, tooltip. If T is the only ordinary popup, nothing moves.
    for (FrameTopEntry* e = TailTop(s_popupTable); e; e = PrevTop(s_popupTable, e)) {
        if (e == t || IsTooltip(e->m_frame) || IsDrag(e->m_frame)) continue;
        order.LinkNode(t, LIST_LINK_AFTER, e);
        return true;
    }
    return false;
}

// Depth insertion: before the first sibling of a higher layer, else last. The list is in
// layer order, so a child that belongs last is seen from the tail without a walk.
void InsertByDepth(CRelation* parent, CRelation* child) {
    // Walk markers carry no frame and their layer means nothing, so they are passed over before
    // the tail's layer is compared.
    CRelation* tail = parent->m_depthList.Tail();
    while (tail && !tail->m_frame) tail = parent->m_depthList.Prev(tail);
    if (!tail || tail->m_depthLayer <= child->m_depthLayer) {
        parent->m_depthList.Link(child, LIST_LINK_BEFORE, nullptr);
        return;
    }
    // Equal layers keep arrival order, because only a strictly higher layer stops the walk. With
    // layers 0, 0, 5 a new child of layer 0 lands before the 5 as the third of its layer.
    for (CRelation* s = parent->m_depthList.Head(); s; s = parent->m_depthList.Next(s)) {
        if (s->m_frame && s->m_depthLayer > child->m_depthLayer) {
            parent->m_depthList.Link(child, LIST_LINK_BEFORE, s);
            return;
        }
    }
    parent->m_depthList.Link(child, LIST_LINK_BEFORE, nullptr);
}

// Steps through a list, skipping walk markers.
CRelation* Skip(const List<CRelation>& list, CRelation* r, bool forward) {
    while (r && !r->m_frame) r = forward ? list.Next(r) : list.Prev(r);
    return r;
}

Frame* FrameOf(const CRelation* r) { return r ? r->m_frame : nullptr; }

uint32_t IdOrZero(const Frame* frame) { return frame ? frame->msg.m_id : 0; }

}  // namespace

namespace IFrame {

// Both halves of a 64-bit parent address enter the hash, the high one scrambled by a wrapping
// multiplication. Parent and value are part of the hash, so a linked node must leave its table
// before either changes.
uint32_t FrameTreeKey::GetHash() const {
    uint64_t p = (uint64_t)(uintptr_t)m_parent;
    return HashKey32((uint32_t)p ^ (uint32_t)(p >> 32) * 0x9E3779B1u) ^ HashKey32(m_value + 0x7F4A7C15u);
}

CRelation::CRelation()
    : m_childList(LINK_OFFSET(CRelation, m_childLink)), m_depthList(LINK_OFFSET(CRelation, m_depthLink)) {
    // The back pointers lead from a key node found in a table to its relation and on to the frame.
    // They hold this object's address, so a relation must not be copied or moved in memory.
    m_keyCode.m_relation = this;
    m_keyName.m_relation = this;
}

CRelation::~CRelation() {
    // Markers and torn-down parts only: a live frame leaves through FrameRelationTeardown.
    m_keyCode.m_hashLink.Unlink();
    m_keyName.m_hashLink.Unlink();
}

void FrameRelationConstruct(Frame* frame, Frame* parent, uint32_t childCode, const char16_t* name) {
    CRelation& r = frame->relation;
    r.m_frame = frame;
    CRelation* parentRel = parent ? &parent->relation : nullptr;
    // Only the first frame may lack a parent; a second parentless one would never be returned by
    // FrameGetRoot.
    ASSERT_TEXT(parentRel || !s_codeTable.Head(), "m_keyCode.m_parent || !s_codeTable.Head()");
    r.m_keyCode.m_parent = parentRel;
    r.m_keyCode.m_value = childCode;
    r.m_keyName.m_parent = parentRel;
    r.m_keyName.m_value = name ? StrHashI(name) : 0;
    if (parentRel) {
        parentRel->m_childList.Link(&r, LIST_LINK_BEFORE, nullptr);
        InsertByDepth(parentRel, &r);
    }
    s_codeTable.Add(&r.m_keyCode);
    // The first sibling with a name keeps it. A later one with the same hash stays out of the
    // table, and is not entered when the first one goes.
    if (name && !s_nameTable.Find(r.m_keyName)) s_nameTable.Add(&r.m_keyName);
}

void FrameRelationInit(Frame* frame) {
    uint32_t style = frame->style;
    if (style & FRAME_STYLE_POPUP) {
        ASSERT_TEXT(!(style & FRAME_STYLE_OVERLAY), "A frame cannot be both a popup and an overlay.");
        FrameTopEntry* entry = new FrameTopEntry;
        entry->m_value = (uintptr_t)frame;
        entry->m_frame = frame;
        s_popupTable.Add(entry);
        // The entry must be in the table by now, since activation looks it up there to place it.
        FrameActivateRecord(frame);
    } else if (style & FRAME_STYLE_OVERLAY) {
        FrameTopEntry* entry = new FrameTopEntry;
        entry->m_value = (uintptr_t)frame;
        entry->m_frame = frame;
        s_overlayTable.Add(entry);
    }
}

// Called while the frame can still receive messages. A popup that is not on top leaves without any
// activation message; overlays never get one here.
void FrameRelationUnlinkTop(Frame* frame) {
    if (FrameTopEntry* entry = FindTop(s_popupTable, frame)) {
        if (TailTop(s_popupTable) == entry) {
            SendActivate(frame, 0);
            // A handler may have destroyed popups meanwhile: look the entries up again.
            entry = FindTop(s_popupTable, frame);
            // A successor is needed only if the dying popup is still on top after its handler ran;
            // otherwise another popup has taken over already.
            FrameTopEntry* below = entry && TailTop(s_popupTable) == entry ? PrevTop(s_popupTable, entry) : nullptr;
            if (below) {
                // The dying popup is still in the order here. With ordinary popups A, B, D and D
                // dying, B is linked after D, giving A, D, B, and the removal below leaves A, B.
                bool moved = PlacePopup(below);
                SendActivate(below->m_frame, 1);
                if (moved) FrameCacheInvalidateOrder();
            }
        }
        // The activation handler may have removed the entry too, so a third lookup guards against
        // deleting it twice.
        if ((entry = FindTop(s_popupTable, frame))) {
            s_popupTable.Remove(entry);
            delete entry;
        }
    }
    if (FrameTopEntry* entry = FindTop(s_overlayTable, frame)) {
        s_overlayTable.Remove(entry);
        delete entry;
    }
}

void FrameRelationTeardown(Frame* frame) {
    CRelation& r = frame->relation;
    ASSERT_TEXT(r.m_childList.IsEmpty(), "m_childList.IsEmpty()");
    ASSERT_TEXT(!FindTop(s_overlayTable, frame), "!s_overlayTable.Find(this)");
    ASSERT_TEXT(!FindTop(s_popupTable, frame), "!s_popupTable.Find(this)");
    CRelation* parent = (CRelation*)r.m_keyCode.m_parent;
    // The root is in no parent's list, so the link checks apply only to frames with a parent.
    if (parent) {
        ASSERT_TEXT(r.m_childLink.IsLinked(), "!m_keyCode.m_parent || m_keyCode.m_parent->m_childList.IsLinked(this)");
        ASSERT_TEXT(r.m_depthLink.IsLinked(), "!m_keyCode.m_parent || m_keyCode.m_parent->m_depthList.IsLinked(this)");
    }
    r.m_childLink.Unlink();
    r.m_depthLink.Unlink();
    s_codeTable.Remove(&r.m_keyCode);
    s_nameTable.Remove(&r.m_keyName);
}

// Asserts when no frame exists. The table's insertion order puts the root first, and
// FrameTreeMoveUnder adds moved frames again at the end, which leaves the root in front.
Frame* FrameGetRoot() {
    FrameTreeKeyNode* head = s_codeTable.Head();
    ASSERT_TEXT(head, "s_codeTable.Head()");
    return head->m_relation->m_frame;
}

Frame* FrameGetParentRecord(Frame* frame) { return FrameOf(frame->relation.m_keyCode.m_parent); }

// A frame counts as its own ancestor, and a null frame gives false.
bool FrameIsAncestorRecord(const Frame* ancestor, Frame* frame) {
    for (; frame; frame = FrameGetParentRecord(frame))
        if (frame == ancestor) return true;
    return false;
}

Frame* FrameGetLastChild(Frame* frame) {
    const List<CRelation>& list = frame->relation.m_childList;
    return FrameOf(Skip(list, list.Tail(), false));
}

// The hash must come from StrHashI, as in FrameRelationConstruct. Only direct children of the
// parent are searched.
Frame* FrameFindByName(const Frame* parent, uint32_t nameHash) {
    FrameTreeKey key;
    key.m_parent = &parent->relation;
    key.m_value = nameHash;
    FrameTreeKeyNode* node = s_nameTable.Find(key);
    return node ? node->m_relation->m_frame : nullptr;
}

int32_t FrameGetDepthLayer(const Frame* frame) { return frame->relation.m_depthLayer; }

// The four next and previous relations need a child of this frame as the starting point; first and
// last ignore it. The result is null past either end of the list.
Frame* FrameGetRelatedRecord(const Frame* frame, uint32_t relation, const Frame* other, bool* otherLayer) {
    const CRelation& r = frame->relation;
    const List<CRelation>& children = r.m_childList;
    const List<CRelation>& depth = r.m_depthList;
    bool needsOther = relation == FRAME_RELATION_DEPTH_NEXT || relation == FRAME_RELATION_DEPTH_PREV ||
                      relation == FRAME_RELATION_CHILD_NEXT || relation == FRAME_RELATION_CHILD_PREV;
    CRelation* o = nullptr;
    if (needsOther) {
        ASSERT_TEXT(other && other->relation.m_keyCode.m_parent == &r, "other->relation.GetParent() == this");
        o = (CRelation*)&other->relation;
    }
    CRelation* found = nullptr;
    switch (relation) {
        case FRAME_RELATION_DEPTH_FIRST: found = Skip(depth, depth.Head(), true); break;
        case FRAME_RELATION_CHILD_FIRST: found = Skip(children, children.Head(), true); break;
        case FRAME_RELATION_DEPTH_NEXT: found = Skip(depth, depth.Next(o), true); break;
        case FRAME_RELATION_CHILD_LAST: found = Skip(children, children.Tail(), false); break;
        case FRAME_RELATION_DEPTH_PREV: found = Skip(depth, depth.Prev(o), false); break;
        case FRAME_RELATION_CHILD_NEXT: found = Skip(children, children.Next(o), true); break;
        case FRAME_RELATION_CHILD_PREV: found = Skip(children, children.Prev(o), false); break;
        case FRAME_RELATION_DEPTH_LAST: found = Skip(depth, depth.Tail(), false); break;
        default: ASSERT_TEXT(false, "No valid case for switch variable 'relation'");
    }
    // Tells whether the step crossed into another layer: from a child of layer 0 to one of layer 5
    // gives true. It is false when nothing was found or the relation is a first or last.
    if (otherLayer) *otherLayer = found && o && found->m_depthLayer != o->m_depthLayer;
    return FrameOf(found);
}

// Appends from the bottom popup to the top one and leaves what the array already holds.
void FrameGetPopups(Array<Frame*>* out) {
    for (FrameTopEntry* e = s_popupTable.Head(); e; e = s_popupTable.Next(e)) out->Add(e->m_frame);
}

void FrameGetOverlays(Array<Frame*>* out) {
    for (FrameTopEntry* e = s_overlayTable.Head(); e; e = s_overlayTable.Next(e)) out->Add(e->m_frame);
}

// Activates the nearest popup at or above the frame. When there is none the climb ends at the
// root: the top popup is still deactivated, but unless the root is itself a popup nothing is
// activated in its place.
void FrameActivateRecord(Frame* frame) {
    Frame* t = frame;
    while (FrameGetParentRecord(t) && !(t->style & FRAME_STYLE_POPUP)) t = FrameGetParentRecord(t);
    // The id is taken before the message, because afterwards the pointer may refer to a destroyed
    // frame; its style is read only once the id has proved valid.
    uint32_t targetId = t->msg.m_id;
    if (FrameTopEntry* top = TailTop(s_popupTable)) SendActivate(top->m_frame, 0);
    // The deactivation may have destroyed the popup being activated.
    if (!FrameIsValid(targetId) || !(t->style & FRAME_STYLE_POPUP)) return;
    FrameTopEntry* entry = FindTop(s_popupTable, t);
    if (!entry) return;  // a popup being destroyed has already left the order
    // Placing comes before the message, so a handler that asks for the popups already sees the new
    // order.
    bool moved = PlacePopup(entry);
    SendActivate(t, 1);
    if (moved) FrameCacheInvalidateOrder();
}

// The walk holds its place with a marker linked into the list itself, starting in front of the
// first child. Callers may therefore destroy or move children between steps without breaking the
// walk.
CFrameChildWalk::CFrameChildWalk(Frame* parent, bool depthOrder)
    : m_list(depthOrder ? &parent->relation.m_depthList : &parent->relation.m_childList), m_depthOrder(depthOrder) {
    m_list->Link(&m_marker, LIST_LINK_AFTER, nullptr);
}

Frame* CFrameChildWalk::Next() {
    CLink& link = m_depthOrder ? m_marker.m_depthLink : m_marker.m_childLink;
    // The parent's list went away with the parent: the walk is over.
    if (!link.IsLinked()) return nullptr;
    // Markers of other walks over the same list are skipped, so walks can be nested.
    CRelation* next = Skip(*m_list, m_list->Next(&m_marker), true);
    if (!next) {
        link.Unlink();
        return nullptr;
    }
    // The marker moves behind the child before it is returned, so destroying that child does not
    // lose the place. Children appended during the walk are still reached.
    m_list->Link(&m_marker, LIST_LINK_AFTER, next);
    return next->m_frame;
}

}  // namespace IFrame

// --- Public interface ------------------------------------------------------------------------

uint32_t FrameGetChild(uint32_t parentId, uint32_t childCode) {
    // Parent id 0 means the root, so its children are searched. The result is 0 when no child has
    // the code.
    Frame* parent = parentId ? FrameFromId(parentId) : FrameGetRoot();
    FrameTreeKey key;
    key.m_parent = &parent->relation;
    key.m_value = childCode;
    FrameTreeKeyNode* node = s_codeTable.Find(key);
    return node ? node->m_relation->m_frame->msg.m_id : 0;
}

uint32_t FrameGetChildCode(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    return FrameFromId(frameId)->relation.m_keyCode.m_value;
}

uint32_t FrameGetParent(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    return IdOrZero(FrameGetParentRecord(FrameFromId(frameId)));
}

uint32_t FrameGetRelated(uint32_t frameId, uint32_t relation, uint32_t otherFrameId) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    Frame* other = otherFrameId ? FrameFromId(otherFrameId) : nullptr;
    return IdOrZero(FrameGetRelatedRecord(frame, relation, other, nullptr));
}

uint32_t FrameIsAncestor(uint32_t frameId, uint32_t otherFrameId) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    if (!otherFrameId) return 0;
    return FrameIsAncestorRecord(frame, FrameFromId(otherFrameId)) ? 1 : 0;
}

// Changes the child order only; depth order and code lookup stay as they were. Without a sibling,
// 0 moves the frame to the front and 1 to the end. Other values of before do nothing.
void FrameMoveChild(uint32_t frameId, uint32_t before, uint32_t siblingFrameId) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    Frame* sibling = siblingFrameId ? FrameFromId(siblingFrameId) : nullptr;
    CRelation* parent = (CRelation*)frame->relation.m_keyCode.m_parent;
    ASSERT_TEXT(parent, "parent");
    ASSERT_TEXT(!sibling || sibling->relation.m_keyCode.m_parent == parent,
                "!sibling || sibling->relation.GetParent() == parent");
    CRelation* s = sibling ? &sibling->relation : nullptr;
    if (before == 0) parent->m_childList.Link(&frame->relation, LIST_LINK_AFTER, s);
    else if (before == 1) parent->m_childList.Link(&frame->relation, LIST_LINK_BEFORE, s);
}

namespace IFrame {

void FrameTreeMoveUnder(Frame* frame, Frame* parent, uint32_t childCode) {
    CRelation& r = frame->relation;
    // Has to be read before the removal below unlinks the node. The link test covers a name whose
    // hash is 0, the value test a name that was kept out of the table by an earlier sibling.
    const bool named = r.m_keyName.m_hashLink.IsLinked() || r.m_keyName.m_value;
    r.m_childLink.Unlink();
    r.m_depthLink.Unlink();
    s_codeTable.Remove(&r.m_keyCode);
    s_nameTable.Remove(&r.m_keyName);
    // Both keys are changed only while out of the tables, or they would sit in the bucket of their
    // old hash. The frame's own children need no update: their keys hold the address of this
    // relation, which does not change.
    r.m_keyCode.m_parent = &parent->relation;
    r.m_keyCode.m_value = childCode;
    r.m_keyName.m_parent = &parent->relation;
    // The message part keeps its own copy of the code, which must match the key.
    frame->msg.m_childCode = childCode;
    parent->relation.m_childList.Link(&r, LIST_LINK_BEFORE, nullptr);
    InsertByDepth(&parent->relation, &r);
    s_codeTable.Add(&r.m_keyCode);
    if (named && !s_nameTable.Find(r.m_keyName)) s_nameTable.Add(&r.m_keyName);
    FrameCacheInvalidateOrder();
}

}  // namespace IFrame

void FrameSetDepthLayer(uint32_t frameId, int32_t layer) {
    ASSERT_TEXT(frameId, "frameId");
    CRelation& r = FrameFromId(frameId)->relation;
    if (r.m_depthLayer == layer) return;
    r.m_depthLayer = layer;
    CRelation* parent = (CRelation*)r.m_keyCode.m_parent;
    if (!parent) return;
    // The frame must leave the list before it is inserted again, or it could be compared with
    // itself. With layers 0, 3, 5 and the last set to 1, it would find itself at the tail and stay
    // behind the 3; unlinked first, it goes before the 3, giving 0, 1, 3.
    parent->m_depthList.Unlink(&r);
    InsertByDepth(parent, &r);
    FrameCacheInvalidateOrder();
}

void FrameActivate(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    FrameActivateRecord(FrameFromId(frameId));
}
