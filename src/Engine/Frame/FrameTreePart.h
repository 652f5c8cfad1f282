// The tree's part of a frame record (the relation part) and what the rest of the frame
// system does with the tree: the internal queries of the draw cache, forms and input, and
// walks that survive changes to the tree. The lifecycle hooks are in FrameInternal.h.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"

struct Frame;

namespace IFrame {

class CRelation;

// A key of the code and name tables: the parent's relation part and a child code or a
// name hash.
struct FrameTreeKey {
    const CRelation* m_parent = nullptr;
    uint32_t m_value = 0;
    uint32_t GetHash() const;
    bool operator==(const FrameTreeKey& other) const { return m_parent == other.m_parent && m_value == other.m_value; }
};

struct FrameTreeKeyNode : FrameTreeKey {
    CHashLink m_hashLink;
    CRelation* m_relation = nullptr;
};

// The relation part. A marker of a safe walk is a relation without a frame: relation
// queries skip it.
class CRelation {
public:
    CRelation();
    ~CRelation();
    CRelation(const CRelation&) = delete;
    CRelation& operator=(const CRelation&) = delete;

    Frame* m_frame = nullptr;
    FrameTreeKeyNode m_keyCode;  // {parent, child code}: in the code table
    FrameTreeKeyNode m_keyName;  // {parent, name hash}: in the name table when it won the name
    List<CRelation> m_childList;
    List<CRelation> m_depthList;
    int32_t m_depthLayer = 0;
    CLink m_childLink;
    CLink m_depthLink;
};

Frame* FrameFindByName(const Frame* parent, uint32_t nameHash);
int32_t FrameGetDepthLayer(const Frame* frame);
// FrameGetRelated on records; other may be null. With otherLayer, also whether the sibling
// found lies in another depth layer than other (a new drawing level starts there).
Frame* FrameGetRelatedRecord(const Frame* frame, uint32_t relation, const Frame* other, bool* otherLayer);
// Appends every popup in popup order (bottom first), every overlay in registration order.
void FrameGetPopups(Array<Frame*>* out);
void FrameGetOverlays(Array<Frame*>* out);
// Moves the frame's relation under another parent with a new child code: last in its child
// order and in its depth layer, in the code table under the new key and in the name table
// unless the new parent has a child of its name. The caller checks and lays out
// (FrameSetParent).
void FrameTreeMoveUnder(Frame* frame, Frame* parent, uint32_t childCode);
// Popup activation on a record (FrameActivate, and the pointer and touch presses).
void FrameActivateRecord(Frame* frame);

// Walks the children of a frame in child or depth order; the current child may be
// destroyed or moved between steps, and the walk ends quietly when the parent goes. A
// marker in the list keeps the place.
class CFrameChildWalk {
public:
    CFrameChildWalk(Frame* parent, bool depthOrder);
    Frame* Next();  // null at the end

private:
    CRelation m_marker;
    List<CRelation>* m_list;
    bool m_depthOrder;
};

}  // namespace IFrame
