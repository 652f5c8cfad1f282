// The layout helper: a window describes its child frames once as nested rows and columns
// (a preorder sequence of size nodes, a null entry closing each group), then measures the
// tree for FRAME_MSG_MEASURE and arranges it into a rect for FRAME_MSG_SIZED. Arranging
// places each child with FrameSetMargins, each node taking its rect out of what its group
// has left. Structural misuse is fatal; nothing fails at run time. Interactive thread only:
// the node pool that every layout shares is not locked.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"

struct FrameMeasureMsg;
struct FrameSizedMsg;

namespace Ui {

// What CLayout derives from: its edge filter leaves the flags as they are.
class CLayoutBase {
public:
    virtual ~CLayoutBase() = default;
    virtual uint32_t FilterConsumedEdges(uint32_t flags) const { return flags; }
};

class CLayout : public CLayoutBase {
public:
    enum NodeType : uint32_t { CODE_COLUMN = 0, CODE_FRAME = 1, CODE_SPACER = 2, CODE_ROW = 3 };

    // Modes of SizeNode::SetDims.
    enum DimsType : uint32_t {
        DIMS_MAX = 0,       // outer bound, margins included; a zero component is unbounded
        DIMS_MIN = 1,       // least content size on each non-zero component
        DIMS_FIXED = 2,     // content size on each non-zero component; zero is measured
        DIMS_FRACTION = 3,  // as fixed, times the size offered to the node (not negative)
    };
    // Bits of m_dimsFlags.
    static constexpr uint8_t DIMS_BIT_MAX = 0x1, DIMS_BIT_MIN = 0x2, DIMS_BIT_FIXED = 0x4, DIMS_BIT_FRACTION = 0x8,
                             DIMS_BIT_KEEP_HIDDEN = 0x10;

    // One entry of the node sequence. The setters return the node so builders chain them.
    class SizeNode {
    public:
        // Fatal: a dimsType above DIMS_FRACTION.
        virtual SizeNode* SetDims(const MathVec2* dims, uint32_t dimsType);
        virtual SizeNode* SetMargins(const MathRect* margins);  // {left, bottom, right, top}
        // A hidden frame node still takes its place when keep is true.
        virtual SizeNode* SetKeepWhenHidden(bool keep);
        virtual ~SizeNode() = default;

        // Groups and spacers always; a frame node while its frame exists and is shown (or
        // hidden but kept). Fatal: frameId 0.
        bool IsActive(uint32_t frameId) const;

        union {
            uint32_t m_childCode;  // frame node
            float m_size;          // spacer: its size in frame units
        };
        MathVec2 m_dims = {0.0f, 0.0f};
        uint8_t m_dimsFlags = 0;
        MathRect m_margins = {0.0f, 0.0f, 0.0f, 0.0f};
        uint32_t m_marginFlags = 0;
        uint32_t m_nodeType = CODE_COLUMN;
    };

    CLayout();
    ~CLayout() override;
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    // The frame whose children the frame nodes name (by child code).
    void SetFrame(uint32_t frameId) { m_frameId = frameId; }
    uint32_t GetFrame() const { return m_frameId; }
    // Every node back to the pool; the array keeps its storage for the next build.
    void Clear();

    // Builders. hPlace: 0 left, 1 centre, 2 right, 3 fill width; vPlace: 0 top, 1 centre,
    // 2 bottom, 3 fill height (else fatal). consume non-zero takes the node's size off its
    // group's remaining area on each axis that is not centred. A layout is one root group;
    // a frame node is never first ("m_nodes.Count() != 0").
    SizeNode* BeginRow(uint32_t hPlace, uint32_t vPlace, uint32_t consume);
    SizeNode* BeginColumn(uint32_t hPlace, uint32_t vPlace, uint32_t consume);
    SizeNode* AddFrame(uint32_t childCode, uint32_t hPlace, uint32_t vPlace, uint32_t consume);
    void AddSpacer(float size, uint32_t hPlace, uint32_t vPlace);
    void End();  // closes the innermost open group
    // The workers behind the builders, with the flags and dims given directly.
    SizeNode* BeginRowEx(uint32_t marginFlags, const MathVec2* dims, uint32_t dimsType);
    SizeNode* BeginColumnEx(uint32_t marginFlags, const MathVec2* dims, uint32_t dimsType);
    SizeNode* AddFrameEx(uint32_t childCode, uint32_t marginFlags, const MathVec2* dims, uint32_t dimsType);

    // The outer size the layout wants within maxDims (a zero component is unbounded);
    // {0, 0} without nodes. Allocates nothing.
    MathVec2* Measure(MathVec2* out, const MathVec2* maxDims) const;
    // Places every child frame inside rect (the frame's client space); rect then holds
    // what the root left unused. Nothing happens without nodes. Allocates nothing.
    void Arrange(MathRect* rect) const;
    // What a window whose children are all laid out does with its frame messages: arranges
    // FRAME_MSG_SIZED's client area, and answers FRAME_MSG_MEASURE with the wanted size
    // (leaving the answer as it was when the layout wants nothing or none is asked).
    void ArrangeSized(const FrameSizedMsg* sized) const;
    void MeasureInto(const FrameMeasureMsg* measure) const;

    // FRAME_PLACE_CONSUME_WIDTH or HEIGHT missing: that axis' placement bits go, so a
    // spacer acts only on the edges of the axis it consumes.
    uint32_t FilterConsumedEdges(uint32_t flags) const override;
    static uint32_t MakeMarginFlags(uint32_t hPlace, uint32_t vPlace, uint32_t consume);

    uint32_t NodeCount() const { return m_nodes.Count(); }

private:
    SizeNode* Append(uint32_t nodeType, uint32_t marginFlags, const MathVec2* dims, uint32_t dimsType, bool check);
    MathVec2 MeasureNode(uint32_t* index, MathVec2 maxDims, uint32_t parentMask) const;
    void ArrangeNode(uint32_t* index, MathRect* margins, MathVec2 avail, uint32_t parentMask) const;

    uint32_t m_frameId = 0;
    Array<SizeNode*> m_nodes{64};
};

}  // namespace Ui
