// The layout helper's nodes, builders, measuring and arranging.

#include "Engine/Controls/CtlLayout.h"

#include <algorithm>
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Pool.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

namespace Ui {

namespace {

// Builds a layout tree as a flat preorder array, then reads it in two recursive walks that share
// an index and must end on the root's closing null entry. The measuring walk carries the offered
// room down and brings outer sizes back up. The arranging walk measures a group again to learn its
// extent, places the children inside it and hands the shrunken remainder back through the
// rectangle it was given. A layout with nodes needs its frame id set before either walk.
constexpr uint32_t HORIZONTAL_MASK = FRAME_PLACE_CENTER | FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT | FRAME_PLACE_FILL_WIDTH;
// FRAME_PLACE_CENTER belongs to both masks, so it centres whichever axis has no edge or fill bit
// of its own. LEFT | CENTER is left-aligned and vertically centred, which is why the code below
// tests edges and fill before centre.
constexpr uint32_t VERTICAL_MASK = FRAME_PLACE_BOTTOM | FRAME_PLACE_CENTER | FRAME_PLACE_TOP | FRAME_PLACE_FILL_HEIGHT;
constexpr uint32_t CONSUME_MASK = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
constexpr float UNBOUNDED = 100000.0f;

// Windows rebuild their layouts whenever their children change, so nodes are small blocks
// of one shared pool rather than heap allocations each. The pool lives for the process.
Pool s_nodePool;
bool s_nodePoolReady = false;

CLayout::SizeNode* NodeAlloc() {
    if (!s_nodePoolReady) {
        PoolInit(&s_nodePool);
        s_nodePoolReady = true;
    }
    // The pool hands out raw bytes, so placement new has to run the constructor, which sets the
    // vtable pointer and the field defaults.
    void* block = PoolAlloc(&s_nodePool, sizeof(CLayout::SizeNode), "CLayout::SizeNode");
    return new (block) CLayout::SizeNode();
}

void NodeFree(CLayout::SizeNode* node) {
    // Mirrors NodeAlloc: the destructor is called by hand and the block goes back with the size it
    // was taken with. The caller must then drop its array entry.
    node->~SizeNode();
    PoolFree(&s_nodePool, node, sizeof(CLayout::SizeNode));
}

uint32_t DirectionMask(uint32_t nodeType) {
    return nodeType == CLayout::CODE_ROW ? FRAME_PLACE_CONSUME_WIDTH : FRAME_PLACE_CONSUME_HEIGHT;
}

// Accepts flags that settle both axes without contradiction: a bit from each mask, no two opposite
// edges, and no edge together with fill on the same axis. CENTER alone passes, because it is in
// both masks.
void CheckMarginFlags(uint32_t marginFlags) {
    ASSERT_TEXT(marginFlags & HORIZONTAL_MASK, "marginFlags & HORIZONTAL_MASK");
    ASSERT_TEXT(marginFlags & VERTICAL_MASK, "marginFlags & VERTICAL_MASK");
    ASSERT_TEXT(!((marginFlags & FRAME_PLACE_LEFT) && (marginFlags & FRAME_PLACE_RIGHT)),
                "!(((marginFlags) & (LEFT)) && ((marginFlags) & (RIGHT)))");
    ASSERT_TEXT(!((marginFlags & FRAME_PLACE_BOTTOM) && (marginFlags & FRAME_PLACE_TOP)),
                "!(((marginFlags) & (BOTTOM)) && ((marginFlags) & (TOP)))");
    ASSERT_TEXT(!((marginFlags & FRAME_PLACE_FILL_WIDTH) && (marginFlags & (FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT))),
                "!(((marginFlags) & (FILL_H)) && ((marginFlags) & (LEFT | RIGHT)))");
    ASSERT_TEXT(!((marginFlags & FRAME_PLACE_FILL_HEIGHT) && (marginFlags & (FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP))),
                "!(((marginFlags) & (FILL_V)) && ((marginFlags) & (BOTTOM | TOP)))");
}

MathVec2 RectSize(const MathRect& rect) {
    MathVec2 size;
    MathRectGetSize(&size, &rect);
    return size;
}

}  // namespace

// --- Nodes ---------------------------------------------------------------------------------

CLayout::SizeNode* CLayout::SizeNode::SetDims(const MathVec2* dims, uint32_t dimsType) {
    uint8_t bits = 0;
    m_dims = *dims;
    switch (dimsType) {
        case DIMS_MAX:
            bits = DIMS_BIT_MAX;
            // Just this mode reads zero as no limit, so {200, 0} becomes {200, 100000}. In the
            // minimum and fixed modes a zero is kept and later leaves that axis to measuring.
            if (m_dims.x == 0.0f) m_dims.x = UNBOUNDED;
            if (m_dims.y == 0.0f) m_dims.y = UNBOUNDED;
            break;
        case DIMS_MIN: bits = DIMS_BIT_MIN; break;
        case DIMS_FIXED: bits = DIMS_BIT_FIXED; break;
        // A fraction is a fixed size once it has been scaled by the offered room, so both bits are
        // set and the fixed-size branches handle it too.
        case DIMS_FRACTION: bits = DIMS_BIT_FIXED | DIMS_BIT_FRACTION; break;
        default: FATAL_SWITCH(dimsType);
    }
    // Replaces the four mode bits and leaves DIMS_BIT_KEEP_HIDDEN alone, so SetDims and
    // SetKeepWhenHidden can be chained in either order.
    m_dimsFlags = (uint8_t)((m_dimsFlags & ~0xF) | bits);
    return this;
}

CLayout::SizeNode* CLayout::SizeNode::SetMargins(const MathRect* margins) {
    m_margins = *margins;
    return this;
}

CLayout::SizeNode* CLayout::SizeNode::SetKeepWhenHidden(bool keep) {
    m_dimsFlags = keep ? (uint8_t)(m_dimsFlags | DIMS_BIT_KEEP_HIDDEN) : (uint8_t)(m_dimsFlags & ~DIMS_BIT_KEEP_HIDDEN);
    return this;
}

bool CLayout::SizeNode::IsActive(uint32_t frameId) const {
    ASSERT_TEXT(frameId, "frameId");
    if (m_nodeType != CODE_FRAME) return true;
    uint32_t child = FrameGetChild(frameId, m_childCode);
    // This comes before the keep bit is looked at, so a kept node whose frame does not exist is
    // still inactive.
    if (!child) return false;
    return FrameIsShown(child) || (m_dimsFlags & DIMS_BIT_KEEP_HIDDEN);
}

// --- Building ------------------------------------------------------------------------------

CLayout::CLayout() = default;

CLayout::~CLayout() { Clear(); }

void CLayout::Clear() {
    for (uint32_t i = 0; i < m_nodes.Count(); ++i)
        if (m_nodes[i]) NodeFree(m_nodes[i]);
    m_nodes.SetCount(0);
}

uint32_t CLayout::MakeMarginFlags(uint32_t hPlace, uint32_t vPlace, uint32_t consume) {
    static constexpr uint32_t H_FLAGS[] = {FRAME_PLACE_LEFT, FRAME_PLACE_CENTER, FRAME_PLACE_RIGHT, FRAME_PLACE_FILL_WIDTH};
    static constexpr uint32_t V_FLAGS[] = {FRAME_PLACE_TOP, FRAME_PLACE_CENTER, FRAME_PLACE_BOTTOM, FRAME_PLACE_FILL_HEIGHT};
    if (hPlace > 3) FATAL_SWITCH(hPlace);
    if (vPlace > 3) FATAL_SWITCH(vPlace);
    uint32_t flags = H_FLAGS[hPlace] | V_FLAGS[vPlace];
    if (consume) {
        // A centred axis has no edge to take the size from, so it gets no consume bit, while fill
        // does. hPlace 0 and vPlace 1 with consume set give LEFT | CENTER | CONSUME_WIDTH.
        if (hPlace != 1) flags |= FRAME_PLACE_CONSUME_WIDTH;
        if (vPlace != 1) flags |= FRAME_PLACE_CONSUME_HEIGHT;
    }
    return flags;
}

CLayout::SizeNode* CLayout::Append(uint32_t nodeType, uint32_t marginFlags, const MathVec2* dims, uint32_t dimsType,
                                   bool check) {
    if (check) CheckMarginFlags(marginFlags);
    SizeNode* node = NodeAlloc();
    node->m_nodeType = nodeType;
    node->m_marginFlags = marginFlags;
    node->m_childCode = 0;
    if (dims) node->SetDims(dims, dimsType);
    m_nodes.Add(node);
    return node;
}

CLayout::SizeNode* CLayout::BeginRowEx(uint32_t marginFlags, const MathVec2* dims, uint32_t dimsType) {
    // Only a first node with no flags at all skips the checks; the builders never make one.
    return Append(CODE_ROW, marginFlags, dims, dimsType, m_nodes.Count() != 0 || marginFlags != 0);
}

CLayout::SizeNode* CLayout::BeginColumnEx(uint32_t marginFlags, const MathVec2* dims, uint32_t dimsType) {
    return Append(CODE_COLUMN, marginFlags, dims, dimsType, m_nodes.Count() != 0 || marginFlags != 0);
}

CLayout::SizeNode* CLayout::AddFrameEx(uint32_t childCode, uint32_t marginFlags, const MathVec2* dims,
                                       uint32_t dimsType) {
    // A frame entry has no closing null of its own, so a layout that began with one could not pass
    // the end checks in Measure and Arrange.
    ASSERT_TEXT(m_nodes.Count() != 0, "m_nodes.Count() != 0");
    SizeNode* node = Append(CODE_FRAME, marginFlags, dims, dimsType, true);
    node->m_childCode = childCode;
    return node;
}

CLayout::SizeNode* CLayout::BeginRow(uint32_t hPlace, uint32_t vPlace, uint32_t consume) {
    // Zero dims in maximum mode mean no limit. A caller that wants a size chains SetDims on the
    // returned node, which replaces this mode.
    MathVec2 dims = {0.0f, 0.0f};
    return BeginRowEx(MakeMarginFlags(hPlace, vPlace, consume), &dims, DIMS_MAX);
}

CLayout::SizeNode* CLayout::BeginColumn(uint32_t hPlace, uint32_t vPlace, uint32_t consume) {
    MathVec2 dims = {0.0f, 0.0f};
    return BeginColumnEx(MakeMarginFlags(hPlace, vPlace, consume), &dims, DIMS_MAX);
}

CLayout::SizeNode* CLayout::AddFrame(uint32_t childCode, uint32_t hPlace, uint32_t vPlace, uint32_t consume) {
    MathVec2 dims = {0.0f, 0.0f};
    return AddFrameEx(childCode, MakeMarginFlags(hPlace, vPlace, consume), &dims, DIMS_MAX);
}

void CLayout::AddSpacer(float size, uint32_t hPlace, uint32_t vPlace) {
    // Both axes are requested because the spacer's group is not looked at here; the walks keep the
    // axis that the group runs along. A spacer of 8 placed left and top is 8 wide in a row and 8
    // high in a column.
    uint32_t flags = MakeMarginFlags(hPlace, vPlace, 1);
    ASSERT_TEXT(flags, "marginFlags");
    if (flags & (FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT)) flags |= FRAME_PLACE_CONSUME_WIDTH;
    if (flags & (FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP)) flags |= FRAME_PLACE_CONSUME_HEIGHT;
    ASSERT_TEXT(!(flags & (FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT)), "!IS_TRUE(marginFlags & (FILL_H | FILL_V))");
    SizeNode* node = Append(CODE_SPACER, flags, nullptr, 0, false);
    node->m_size = size;
}

void CLayout::End() {
    ASSERT_TEXT(m_nodes.Count(), "m_nodes.Count()");
    // The null closes the innermost group because the walks recurse: the deepest child loop still
    // running is the one that meets it.
    m_nodes.Add(nullptr);
}

uint32_t CLayout::FilterConsumedEdges(uint32_t flags) const {
    // LEFT | TOP | CONSUME_WIDTH comes out as LEFT | CONSUME_WIDTH. Dropping either axis also
    // drops the shared centre bit.
    if (!(flags & FRAME_PLACE_CONSUME_WIDTH)) flags &= ~HORIZONTAL_MASK;
    if (!(flags & FRAME_PLACE_CONSUME_HEIGHT)) flags &= ~VERTICAL_MASK;
    return flags;
}

// --- Measuring -----------------------------------------------------------------------------

// *index is left on the node's last entry (a group's null entry). The result is the node's
// outer size; on an axis with no room left for content it is the whole size offered.
MathVec2 CLayout::MeasureNode(uint32_t* index, MathVec2 maxDims, uint32_t parentMask) const {
    // Works from the outside in: scale or cap the offer, take the margins off, size the content,
    // apply fixed or minimum dims, then add the margins back. parentMask matters just for spacers.
    const SizeNode* node = m_nodes[*index];
    bool active = node->IsActive(m_frameId);
    MathVec2 d = node->m_dims;
    float mW = node->m_margins.x0 + node->m_margins.x1;
    float mH = node->m_margins.y0 + node->m_margins.y1;
    if (node->m_dimsFlags & DIMS_BIT_FRACTION) {
        ASSERT_TEXT(d.x >= 0.0f && d.y >= 0.0f, "dims.x >= 0.0f && dims.y >= 0.0f");
        d = {maxDims.x * d.x, maxDims.y * d.y};
    }
    MathVec2 local = maxDims;
    if (node->m_dimsFlags & DIMS_BIT_MAX) local = {std::min(maxDims.x, d.x), std::min(maxDims.y, d.y)};
    bool skipQuery = false;
    if (node->m_dimsFlags & DIMS_BIT_FIXED) {
        // With both components fixed the content cannot change the answer, so a frame is not asked
        // for its size. A zero component, as in {120, 0}, still needs the query for that axis.
        if (d.x != 0.0f && d.y != 0.0f) {
            skipQuery = true;
        } else {
            if (d.x != 0.0f) local.x = d.x;
            if (d.y != 0.0f) local.y = d.y;
        }
    }
    // Margins wider than the offer leave zero, not a negative size, which the assertions on the
    // remaining room below depend on.
    local = {std::max(local.x - mW, 0.0f), std::max(local.y - mH, 0.0f)};
    MathVec2 result = {0.0f, 0.0f};
    bool sized = true;  // false: the node takes no space and gets no margins
    switch (node->m_nodeType) {
        case CODE_FRAME:
            if (skipQuery) break;
            if (!active) {
                sized = false;
                break;
            }
            FrameGetDesiredSize(&result, FrameGetChild(m_frameId, node->m_childCode), &local);
            break;
        case CODE_SPACER: {
            ASSERT_TEXT(!skipQuery, "!skipQuery");
            // Drops the consume bit of the axis across the group, so that FilterConsumedEdges
            // drops that axis' edges as well. In a row, LEFT | TOP with both consume bits keeps
            // just LEFT, and the size counts as width.
            uint32_t f = FilterConsumedEdges(node->m_marginFlags & ~(CONSUME_MASK & ~parentMask));
            if (f & (FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT))
                result.x = node->m_size;
            else if (f & (FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP))
                result.y = node->m_size;
            break;
        }
        default: {
            bool row = node->m_nodeType == CODE_ROW;
            uint32_t mask = DirectionMask(node->m_nodeType);
            // Steps past the group's own entry. A recursive call leaves the index on its child's
            // last entry, so one increment reaches the next sibling or the closing null.
            for (++*index;; ++*index) {
                ASSERT_TEXT(*index < m_nodes.Count(), "node == NULL");
                const SizeNode* child = m_nodes[*index];
                if (!child) break;
                MathVec2 c = MeasureNode(index, local, mask);
                // Clamping to the room left keeps the subtraction below from going negative: with
                // 50 left, a child reporting 80 counts as 50 and leaves 0.
                c = {std::min(c.x, local.x), std::min(c.y, local.y)};
                // A group of fixed size still walks its children, because the index has to reach
                // the closing null; their sizes are discarded.
                if (skipQuery) continue;
                bool consumes = (child->m_marginFlags & CONSUME_MASK) != 0;
                bool fraction = (child->m_dimsFlags & DIMS_BIT_FRACTION) != 0;
                if (row) {
                    ASSERT_TEXT(child->m_marginFlags & HORIZONTAL_MASK, "node->m_marginFlags.TestBits(HORIZONTAL_MASK)");
                    if (consumes) {
                        result.x += c.x;
                        // A fraction child adds to the total but leaves the offer whole, so two
                        // children of 0.5 in a row 300 wide measure 150 each, not 150 and 75.
                        if (!fraction) local.x -= c.x;
                        ASSERT_TEXT(local.x >= 0.0f, "localMaxDims.x >= 0.0f");
                    }
                    result.y = std::max(result.y, c.y);
                } else {
                    ASSERT_TEXT(child->m_marginFlags & VERTICAL_MASK, "node->m_marginFlags.TestBits(VERTICAL_MASK)");
                    result.x = std::max(result.x, c.x);
                    if (consumes) {
                        result.y += c.y;
                        if (!fraction) local.y -= c.y;
                        ASSERT_TEXT(local.y >= 0.0f, "localMaxDims.y >= 0.0f");
                    }
                }
            }
            break;
        }
    }
    if (sized && active) {
        // Fixed dims replace the measured content and minimum dims raise it; a maximum has already
        // acted through the offer. A minimum width of 50 over content of 30, with side margins of
        // 5, gives 60.
        if (node->m_dimsFlags & DIMS_BIT_FIXED) {
            if (d.x != 0.0f) result.x = d.x;
            if (d.y != 0.0f) result.y = d.y;
        } else if (node->m_dimsFlags & DIMS_BIT_MIN) {
            if (d.x != 0.0f) result.x = std::max(result.x, d.x);
            if (d.y != 0.0f) result.y = std::max(result.y, d.y);
        }
        result = {result.x + mW, result.y + mH};
    }
    // With 200 offered and side margins of 10, consuming children of 100 and 80 use up the 180
    // inside, so local.x reaches 0 and the row reports 200.
    if (local.x == 0.0f) result.x = maxDims.x;
    if (local.y == 0.0f) result.y = maxDims.y;
    return result;
}

MathVec2* CLayout::Measure(MathVec2* out, const MathVec2* maxDims) const {
    *out = {0.0f, 0.0f};
    if (!m_nodes.Count()) return out;
    ASSERT_TEXT(m_frameId, "m_frameId");
    // Inside the walk a zero means no room left, so the caller's zero for no limit has to be
    // converted first.
    MathVec2 m = {maxDims->x != 0.0f ? maxDims->x : UNBOUNDED, maxDims->y != 0.0f ? maxDims->y : UNBOUNDED};
    uint32_t index = 0;
    *out = MeasureNode(&index, m, FRAME_PLACE_CONSUME_HEIGHT);
    // An entry left over after the root's close fails here; an unclosed group is caught earlier,
    // by the bounds check in the child loop.
    ASSERT_TEXT(index == m_nodes.Count() - 1, "index == m_nodes.Count() - 1");
    ASSERT_TEXT(m_nodes[index] == nullptr, "*m_nodes.Top() == NULL");
    return out;
}

// --- Arranging -----------------------------------------------------------------------------

void CLayout::ArrangeNode(uint32_t* index, MathRect* margins, MathVec2 avail, uint32_t parentMask) const {
    // On entry *margins is what the group has left, and on return what remains after this node; an
    // inactive frame hands it back unchanged. In a row, a consuming left-placed group 80 wide with
    // margins of 10 left and 5 right moves the left edge from 0 to 10, then 90, then 95.
    ASSERT_TEXT(index, "index");
    ASSERT_TEXT(margins, "margins");
    const uint32_t nodeIndex = *index;
    const SizeNode* node = m_nodes[nodeIndex];
    bool active = node->IsActive(m_frameId);
    uint32_t flags = node->m_marginFlags;
    MathVec2 d = node->m_dims;
    const MathRect& m = node->m_margins;
    float mW = m.x0 + m.x1, mH = m.y0 + m.y1;
    MathRect local = *margins;

    if (node->m_dimsFlags & DIMS_BIT_FRACTION) {
        ASSERT_TEXT(d.x >= 0.0f && d.y >= 0.0f, "dims.x >= 0.0f && dims.y >= 0.0f");
        d = {avail.x * d.x, avail.y * d.y};
    }
    // Caps the offered size but not the rectangle, so the node is still aligned within the group's
    // full room.
    if (node->m_dimsFlags & DIMS_BIT_MAX) avail = {std::min(avail.x, d.x), std::min(avail.y, d.y)};

    // A node centred on both axes never consumes; otherwise it consumes only along its
    // group's direction.
    if ((flags & ~CONSUME_MASK) == FRAME_PLACE_CENTER)
        flags = FRAME_PLACE_CENTER;
    else
        flags &= ~(CONSUME_MASK & ~parentMask);

    if (active) {
        // Edges are tested first, since the centre bit may belong to the other axis. Centre and
        // fill take both margins off; an edge placement takes the near one now, and the far one at
        // the end if the node consumes.
        if (flags & FRAME_PLACE_LEFT)
            FrameInsetMargins(m.x0, FRAME_PLACE_LEFT, &local);
        else if (flags & FRAME_PLACE_RIGHT)
            FrameInsetMargins(m.x1, FRAME_PLACE_RIGHT, &local);
        else if (flags & (FRAME_PLACE_CENTER | FRAME_PLACE_FILL_WIDTH)) {
            FrameInsetMargins(m.x0, FRAME_PLACE_LEFT, &local);
            FrameInsetMargins(m.x1, FRAME_PLACE_RIGHT, &local);
        }
        if (flags & FRAME_PLACE_BOTTOM)
            FrameInsetMargins(m.y0, FRAME_PLACE_BOTTOM, &local);
        else if (flags & FRAME_PLACE_TOP)
            FrameInsetMargins(m.y1, FRAME_PLACE_TOP, &local);
        else if (flags & (FRAME_PLACE_CENTER | FRAME_PLACE_FILL_HEIGHT)) {
            FrameInsetMargins(m.y0, FRAME_PLACE_BOTTOM, &local);
            FrameInsetMargins(m.y1, FRAME_PLACE_TOP, &local);
        }
    }

    switch (node->m_nodeType) {
        case CODE_FRAME: {
            if (!active) break;
            FrameMarginsParams params = {};
            if (d.x != 0.0f) {
                // Fixed and minimum dims are content sizes and go through unchanged. A maximum is
                // an outer size, so the margins come off: 120 with side margins of 10 passes 100.
                // A fixed size on a filled axis also takes the last branch and acts as an upper
                // bound.
                if ((node->m_dimsFlags & DIMS_BIT_FIXED) && !(flags & FRAME_PLACE_FILL_WIDTH)) {
                    params.inputMask |= FrameMarginsParams::INPUT_WIDTH;
                    params.width = d.x;
                } else if (node->m_dimsFlags & DIMS_BIT_MIN) {
                    params.inputMask |= FrameMarginsParams::INPUT_MIN_WIDTH;
                    params.width = d.x;
                } else {
                    params.inputMask |= FrameMarginsParams::INPUT_MAX_WIDTH;
                    params.width = std::max(d.x - mW, 0.0f);
                }
            }
            if (d.y != 0.0f) {
                if ((node->m_dimsFlags & DIMS_BIT_FIXED) && !(flags & FRAME_PLACE_FILL_HEIGHT)) {
                    params.inputMask |= FrameMarginsParams::INPUT_HEIGHT;
                    params.height = d.y;
                } else if (node->m_dimsFlags & DIMS_BIT_MIN) {
                    params.inputMask |= FrameMarginsParams::INPUT_MIN_HEIGHT;
                    params.height = d.y;
                } else {
                    params.inputMask |= FrameMarginsParams::INPUT_MAX_HEIGHT;
                    params.height = std::max(d.y - mH, 0.0f);
                }
            }
            FrameSetMargins(FrameGetChild(m_frameId, node->m_childCode), flags, &local, &params);
            break;
        }
        case CODE_SPACER:
            FrameInsetMargins(node->m_size, FilterConsumedEdges(flags), &local);
            break;
        default: {
            bool row = node->m_nodeType == CODE_ROW;
            uint32_t mask = DirectionMask(node->m_nodeType);
            // A separate index lets the whole subtree be measured while *index stays on this group
            // for the child loop. Nested groups are measured again at their own level, so the cost
            // grows with depth.
            uint32_t measureIndex = nodeIndex;
            MathVec2 s = MeasureNode(&measureIndex, avail, mask);
            float w = std::max(s.x - mW, 0.0f), h = std::max(s.y - mH, 0.0f);
            // fixed becomes the group's own content box, cut to the measured size except on a
            // filled axis, while local tracks what goes back to the outer group.
            MathRect fixed = local;
            if (flags & FRAME_PLACE_BOTTOM)
                fixed.y1 = fixed.y0 + h;
            else if (flags & FRAME_PLACE_TOP)
                fixed.y0 = fixed.y1 - h;
            else if ((flags & VERTICAL_MASK) == FRAME_PLACE_CENTER) {
                float mid = (fixed.y0 + fixed.y1) * 0.5f;
                fixed.y0 = mid - h * 0.5f;
                fixed.y1 = mid + h * 0.5f;
            }
            if (flags & FRAME_PLACE_LEFT)
                fixed.x1 = fixed.x0 + w;
            else if (flags & FRAME_PLACE_RIGHT)
                fixed.x0 = fixed.x1 - w;
            else if ((flags & FRAME_PLACE_CENTER) && !(flags & FRAME_PLACE_FILL_WIDTH)) {
                // A width of 80 in a span from 0 to 200 has its middle at 100 and gives a box from
                // 60 to 140.
                float mid = (fixed.x0 + fixed.x1) * 0.5f;
                fixed.x0 = mid - w * 0.5f;
                fixed.x1 = mid + w * 0.5f;
            }
            ASSERT_TEXT(MathRectIsValid(&fixed), "MathRectIsValid(fixedRect)");
            MathVec2 childAvail = RectSize(fixed);
            for (++*index;; ++*index) {
                ASSERT_TEXT(*index < m_nodes.Count(), "node == NULL");
                const SizeNode* child = m_nodes[*index];
                if (!child) break;
                if (row)
                    ASSERT_TEXT(node->m_nodeType != CODE_ROW || (child->m_marginFlags & HORIZONTAL_MASK),
                                "thisNode->m_nodeType != CODE_ROW || IS_TRUE(node->m_marginFlags & HORIZONTAL_MASK)");
                else
                    ASSERT_TEXT(node->m_nodeType != CODE_COLUMN || (child->m_marginFlags & VERTICAL_MASK),
                                "thisNode->m_nodeType != CODE_COLUMN || IS_TRUE(node->m_marginFlags & VERTICAL_MASK)");
                ArrangeNode(index, &fixed, childAvail, mask);
                // Consecutive fraction children are all fractions of the same size.
                if (!(child->m_dimsFlags & DIMS_BIT_FRACTION)) childAvail = RectSize(fixed);
            }
            // At most one consume bit is left after the masking above, so one branch is enough.
            // This takes off the content extent; the near margin is already gone and the far one
            // follows below.
            if (flags & FRAME_PLACE_CONSUME_HEIGHT) {
                if (flags & FRAME_PLACE_BOTTOM)
                    FrameInsetMargins(h, FRAME_PLACE_BOTTOM, &local);
                else if (flags & FRAME_PLACE_TOP)
                    FrameInsetMargins(h, FRAME_PLACE_TOP, &local);
            } else if (flags & FRAME_PLACE_CONSUME_WIDTH) {
                if (flags & FRAME_PLACE_LEFT)
                    FrameInsetMargins(w, FRAME_PLACE_LEFT, &local);
                else if (flags & FRAME_PLACE_RIGHT)
                    FrameInsetMargins(w, FRAME_PLACE_RIGHT, &local);
            }
            break;
        }
    }

    if (active) {
        if (flags & FRAME_PLACE_CONSUME_WIDTH) {
            if (flags & FRAME_PLACE_LEFT)
                FrameInsetMargins(m.x1, FRAME_PLACE_LEFT, &local);
            else if (flags & FRAME_PLACE_RIGHT)
                FrameInsetMargins(m.x0, FRAME_PLACE_RIGHT, &local);
        } else if (mW != 0.0f) {
            // The margins came off for this node's own placement. A node that does not consume
            // this axis gives the incoming edges back, so its siblings are not shifted.
            local.x0 = margins->x0;
            local.x1 = margins->x1;
        }
        if (flags & FRAME_PLACE_CONSUME_HEIGHT) {
            if (flags & FRAME_PLACE_BOTTOM)
                FrameInsetMargins(m.y1, FRAME_PLACE_BOTTOM, &local);
            else if (flags & FRAME_PLACE_TOP)
                FrameInsetMargins(m.y0, FRAME_PLACE_TOP, &local);
        } else if (mH != 0.0f) {
            local.y0 = margins->y0;
            local.y1 = margins->y1;
        }
    }
    ASSERT_TEXT(MathRectIsValid(&local), "MathRectIsValid(localMargins)");
    *margins = local;
}

void CLayout::Arrange(MathRect* rect) const {
    if (!m_nodes.Count()) return;
    ASSERT_TEXT(m_frameId, "m_frameId");
    ASSERT_TEXT(MathRectIsValid(rect), "MathRectIsValid(rect)");
    MathVec2 avail = RectSize(*rect);
    uint32_t index = 0;
    // The root is treated as the child of a column: its consume bit for height counts, and one for
    // width is dropped.
    ArrangeNode(&index, rect, avail, FRAME_PLACE_CONSUME_HEIGHT);
    ASSERT_TEXT(index == m_nodes.Count() - 1, "index == m_nodes.Count() - 1");
    ASSERT_TEXT(m_nodes[index] == nullptr, "*m_nodes.Top() == NULL");
}

void CLayout::ArrangeSized(const FrameSizedMsg* sized) const {
    MathRect rect = {0.0f, 0.0f, sized->clientW, sized->clientH};
    Arrange(&rect);
}

void CLayout::MeasureInto(const FrameMeasureMsg* measure) const {
    if (!measure || !measure->result) return;
    const MathVec2 max = {measure->availW, measure->availH};
    MathVec2 size = {0.0f, 0.0f};
    Measure(&size, &max);
    // One non-zero component is enough to write both, so the other may be stored as zero.
    if (size.x != 0.0f || size.y != 0.0f) *measure->result = size;
}

}  // namespace Ui
