// The frame tree: every frame under the root, found by child code or walked in child order
// (creation order, changed only on request) or depth order (the drawing order among
// siblings). Popup frames (FRAME_STYLE_POPUP) are drawn and hit-tested above the tree in
// an activation order kept here; overlays (FRAME_STYLE_OVERLAY) above them in registration
// order. Frame ids are checked as everywhere: 0 where a frame is required is fatal
// ("frameId"), an id of no live frame is fatal ("Validate(id)"). Interactive thread only.
#pragma once

#include <cstdint>

// Child codes the frame system reserves among the root's children.
constexpr uint32_t FRAME_CHILD_CODE_TOOLTIP = (uint32_t)-1;
constexpr uint32_t FRAME_CHILD_CODE_DRAG = (uint32_t)-2;

// What FrameGetRelated returns; the *_NEXT and *_PREV forms need another frame, a child of
// the frame asked. Any other value is fatal.
enum : uint32_t {
    FRAME_RELATION_DEPTH_FIRST = 0,
    FRAME_RELATION_CHILD_FIRST = 1,
    FRAME_RELATION_DEPTH_NEXT = 2,
    FRAME_RELATION_CHILD_LAST = 3,
    FRAME_RELATION_DEPTH_PREV = 4,
    FRAME_RELATION_CHILD_NEXT = 5,
    FRAME_RELATION_CHILD_PREV = 6,
    FRAME_RELATION_DEPTH_LAST = 7,
    FRAME_RELATIONS = 8
};

// The earliest created live child with that code, or 0; parentId 0 means the root.
uint32_t FrameGetChild(uint32_t parentId, uint32_t childCode);
uint32_t FrameGetChildCode(uint32_t frameId);
uint32_t FrameGetParent(uint32_t frameId);  // 0 for the root
// The related frame or 0; otherFrameId may be 0 (none) where the relation needs no other.
uint32_t FrameGetRelated(uint32_t frameId, uint32_t relation, uint32_t otherFrameId);
// 1 when otherFrameId is frameId or lies in its subtree; 0 for otherFrameId 0.
uint32_t FrameIsAncestor(uint32_t frameId, uint32_t otherFrameId);
// Moves the frame in its parent's child order (never the depth order). before 0: just after
// the sibling, or first without one; before 1: just before it, or last without one; other
// values do nothing. The root has no parent (fatal "parent"); a sibling must share the parent.
void FrameMoveChild(uint32_t frameId, uint32_t before, uint32_t siblingFrameId);
// Siblings are drawn by ascending depth layer, in insertion order within a layer; a frame
// whose layer changes goes last within its new layer.
void FrameSetDepthLayer(uint32_t frameId, int32_t layer);
// Activates the popup containing the frame: it goes above the other ordinary popups (below
// the tooltip and drag frames when they are above them). A frame outside every popup only
// deactivates the top popup. FRAME_MSG_ACTIVATE 0 goes to the old top, 1 to the new one.
void FrameActivate(uint32_t frameId);
