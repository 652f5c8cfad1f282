// The frame tree in its least form until the tree module comes: a frame knows its parent
// and its children in creation order, and the root is the first frame made without a
// parent. No depth order, code or name tables, popups or overlays yet.

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameInternal.h"

namespace {

Frame* s_root;

}  // namespace

namespace IFrame {

void FrameRelationConstruct(Frame* frame, Frame* parent, uint32_t childCode, const char16_t*) {
    CRelation& rel = frame->relation;
    rel.m_childList.SetLinkOffset(LINK_OFFSET(Frame, relation.m_childLink));
    rel.m_depthList.SetLinkOffset(LINK_OFFSET(Frame, relation.m_depthLink));
    rel.m_parent = parent;
    rel.m_childCode = childCode;
    if (parent)
        parent->relation.m_childList.Link(frame, LIST_LINK_BEFORE, nullptr);
    else if (!s_root)
        s_root = frame;
}

void FrameRelationInit(Frame*) {}

void FrameRelationUnlinkTop(Frame*) {}

void FrameRelationTeardown(Frame* frame) {
    ASSERT(frame->relation.m_childList.IsEmpty());
    frame->relation.m_childLink.Unlink();
    if (s_root == frame) s_root = nullptr;
}

Frame* FrameGetRoot() {
    ASSERT_TEXT(s_root, "s_codeTable.Head()");
    return s_root;
}

Frame* FrameGetParentRecord(Frame* frame) { return frame->relation.m_parent; }

Frame* FrameGetLastChild(Frame* frame) { return frame->relation.m_childList.Tail(); }

void FrameRectConstruct(Frame*) {}

void FrameRectInit(Frame*) {}

void FrameRectTeardown(Frame*) {}

}  // namespace IFrame
