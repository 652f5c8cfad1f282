// The two placement groups and the module's start, end and per-frame pass. A group's table
// keeps its texts in creation order; two sorted list heads take turns so a pass moves each
// text from last frame's list into this frame's and never rebuilds anything.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrMat.h"
#include "Game/Ui/Game/AgentText/AtBase.h"
#include "Game/Ui/Game/AgentText/AtFloatInternal.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"

namespace {

using AtGroupTable = Hash<AtGroupNode, THashKeyVal<uint32_t>>;

// The background behind texts that ask for one: black at alpha 64, and at alpha 128 for the
// highlighted ones.
constexpr uint32_t BACKGROUND_COLOURS[2] = {0x40000000u, 0x80000000u};
constexpr uint32_t BACKGROUND_MATERIAL_FLAGS = 0x20003E0u;

HGrMaterial s_backgroundMaterial[2];
uint32_t s_refCount;

const int32_t HASH_LINK_OFFSET = LINK_OFFSET(AtGroupNode, m_hashLink);
const int32_t SORTED_LINK_OFFSET = LINK_OFFSET(AtGroupNode, m_sortedLink);

// A pass's scratch, kept by its group so a frame allocates nothing once the crowd is seen.
struct AtStack {
    std::vector<AtGroupNode*> nodes;  // shown texts in table order, then sorted by centre
    std::vector<float> centres;       // by table order
    std::vector<uint32_t> order;      // table positions, sorted by centre
    std::vector<MathRect> rects;      // stacked rectangles, by sorted position
    std::vector<uint32_t> cellHead;   // per grid cell: the latest entry, or NONE
    struct Entry {
        uint32_t index;  // sorted position of the rectangle
        uint32_t next;   // the cell's earlier entry, or NONE
    };
    std::vector<Entry> entries;
};

struct AtGroup {
    AtGroupTable table{HASH_LINK_OFFSET};
    List<AtGroupNode> sorted[2] = {List<AtGroupNode>(SORTED_LINK_OFFSET), List<AtGroupNode>(SORTED_LINK_OFFSET)};
    List<AtGroupNode>* sortedList = &sorted[0];
    uint32_t count = 0;
    AtStack stack;
};

// Made on first use and kept for the process: list heads cannot move and texts may outlive
// one map only until AtShutdown.
AtGroup& AvoidGroup() {
    static AtGroup s_avoid;
    return s_avoid;
}
AtGroup& EdgeGroup() {
    static AtGroup s_edge;
    return s_edge;
}

void Join(AtGroup& group, AtGroupNode& node, AtBase* text) {
    node.m_text = text;
    node.SetValue(text->m_frameId);
    group.table.Add(&node);
    ++group.count;
}

void Leave(AtGroupNode& node) {
    node.m_hashLink.Unlink();
    node.m_sortedLink.Unlink();
}

bool Overlaps(const MathRect& a, const MathRect& b) {
    const float x0 = a.x0 > b.x0 ? a.x0 : b.x0, x1 = a.x1 < b.x1 ? a.x1 : b.x1;
    const float y0 = a.y0 > b.y0 ? a.y0 : b.y0, y1 = a.y1 < b.y1 ? a.y1 : b.y1;
    return x1 > x0 && y1 > y0;
}

float CentreY(const AtGroupNode* node) { return (node->m_text->m_rect.y0 + node->m_text->m_rect.y1) * 0.5f; }

constexpr uint32_t NONE = UINT32_MAX;
constexpr uint32_t GRID_SIDE_MAX = 256;

// A uniform grid over the rectangles already stacked, so that a text finds the ones it may
// touch without walking every lower text. Cells are about one average text in size; whatever
// lies outside the grid falls into its border cells, so two rectangles that overlap always
// share a cell (the cell of a coordinate never decreases as the coordinate grows).
class StackGrid {
public:
    StackGrid(AtStack& stack, uint32_t count) : m_stack(stack) {
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, w = 0.0f, h = 0.0f;
        uint32_t finite = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const MathRect& r = stack.nodes[i]->m_text->m_rect;
            if (!std::isfinite(r.x0) || !std::isfinite(r.x1) || !std::isfinite(r.y0) || !std::isfinite(r.y1)) continue;
            x0 = std::min(x0, r.x0), x1 = std::max(x1, r.x1), y0 = std::min(y0, r.y0), y1 = std::max(y1, r.y1);
            w += r.x1 - r.x0, h += r.y1 - r.y0;
            ++finite;
        }
        if (finite && x1 > x0 && y1 > y0) {
            // Texts climb above the crowd, as far as their heights stacked side by side in
            // columns of an average text's width reach: the grid reaches that far (at least
            // the crowd's height again) above it.
            const float climb = h * (w / (float)finite) / (x1 - x0);
            const float top = y1 + std::max(climb, y1 - y0);
            m_columns = Side(x1 - x0, w / (float)finite);
            m_rows = Side(top - y0, h / (float)finite);
            m_x0 = x0, m_y0 = y0;
            m_xScale = (float)m_columns / (x1 - x0), m_yScale = (float)m_rows / (top - y0);
        }
        stack.cellHead.assign((size_t)m_columns * m_rows, NONE);
        stack.entries.clear();
    }

    void Add(uint32_t index, const MathRect& r) {
        const uint32_t cx0 = Column(r.x0), cx1 = Column(r.x1), cy0 = Row(r.y0), cy1 = Row(r.y1);
        for (uint32_t cy = cy0; cy <= cy1; ++cy) {
            for (uint32_t cx = cx0; cx <= cx1; ++cx) {
                uint32_t& head = m_stack.cellHead[(size_t)cy * m_columns + cx];
                m_stack.entries.push_back({index, head});
                head = (uint32_t)m_stack.entries.size() - 1;
            }
        }
    }

    // The latest stacked rectangle that overlaps r, or NONE: the one a walk down the sorted
    // list from r's text meets first.
    uint32_t Latest(const MathRect& r) const {
        const uint32_t cx0 = Column(r.x0), cx1 = Column(r.x1), cy0 = Row(r.y0), cy1 = Row(r.y1);
        uint32_t best = NONE;
        for (uint32_t cy = cy0; cy <= cy1; ++cy) {
            for (uint32_t cx = cx0; cx <= cx1; ++cx) {
                // A cell's entries run from the latest down.
                for (uint32_t e = m_stack.cellHead[(size_t)cy * m_columns + cx]; e != NONE;) {
                    const AtStack::Entry& entry = m_stack.entries[e];
                    if (best != NONE && entry.index <= best) break;
                    if (Overlaps(m_stack.rects[entry.index], r)) {
                        best = entry.index;
                        break;
                    }
                    e = entry.next;
                }
            }
        }
        return best;
    }

private:
    static uint32_t Side(float extent, float average) {
        const float cells = average > 0.0f ? extent / average : 1.0f;
        return cells >= (float)GRID_SIDE_MAX ? GRID_SIDE_MAX : cells >= 1.0f ? (uint32_t)cells : 1;
    }
    static uint32_t Cell(float v, float origin, float scale, uint32_t cells) {
        // NaN lands in cell 0; such a rectangle overlaps nothing anyway.
        const float at = (v - origin) * scale;
        if (!(at >= 1.0f)) return 0;
        return at < (float)cells ? (uint32_t)at : cells - 1;
    }
    uint32_t Column(float x) const { return Cell(x, m_x0, m_xScale, m_columns); }
    uint32_t Row(float y) const { return Cell(y, m_y0, m_yScale, m_rows); }

    AtStack& m_stack;
    uint32_t m_columns = 1, m_rows = 1;
    float m_x0 = 0.0f, m_y0 = 0.0f, m_xScale = 0.0f, m_yScale = 0.0f;
};

void Pass(AtGroup& group) {
    group.sortedList = group.sortedList == &group.sorted[0] ? &group.sorted[1] : &group.sorted[0];
    List<AtGroupNode>& sorted = *group.sortedList;
    ASSERT_TEXT(!sorted.Head(), "!s_sortedList->Head()");
    AtStack& stack = group.stack;
    stack.nodes.clear();
    stack.centres.clear();
    bool unordered = false;
    for (AtGroupNode* node = group.table.Head(); node; node = group.table.Next(node)) {
        if (!node->m_text->Update()) {
            node->m_sortedLink.Unlink();
            continue;
        }
        stack.nodes.push_back(node);
        stack.centres.push_back(CentreY(node));
        unordered |= std::isnan(stack.centres.back());
    }
    const uint32_t count = (uint32_t)stack.nodes.size();
    // By centre, equal centres in the table's order. A centre that is not a number has no
    // order: the texts are then placed one by one, each before the first with a higher centre.
    if (unordered) {
        for (AtGroupNode* node : stack.nodes) {
            const float centre = CentreY(node);
            AtGroupNode* at = sorted.Head();
            while (at && CentreY(at) <= centre) at = sorted.Next(at);
            sorted.Link(node, LIST_LINK_BEFORE, at);  // before null: last
        }
        uint32_t i = 0;
        for (AtGroupNode* node = sorted.Head(); node; node = sorted.Next(node)) stack.nodes[i++] = node;
    } else {
        stack.order.resize(count);
        for (uint32_t i = 0; i < count; ++i) stack.order[i] = i;
        std::stable_sort(stack.order.begin(), stack.order.end(),
                         [&](uint32_t a, uint32_t b) { return stack.centres[a] < stack.centres[b]; });
        // The table order's nodes, reused as the sorted ones through the list.
        for (uint32_t i : stack.order) sorted.Link(stack.nodes[i], LIST_LINK_BEFORE, nullptr);
        uint32_t i = 0;
        for (AtGroupNode* node = sorted.Head(); node; node = sorted.Next(node)) stack.nodes[i++] = node;
    }
    // Lower texts keep their place; each higher one climbs over the nearest lower one it
    // touches, again and again, because the climb may reach a new one.
    StackGrid grid(stack, count);
    stack.rects.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        AtBase* t = stack.nodes[i]->m_text;
        for (uint32_t j = grid.Latest(t->m_rect); j != NONE; j = grid.Latest(t->m_rect)) {
            const float rise = stack.rects[j].y1 - t->m_rect.y0;
            t->m_rect.y0 += rise;
            t->m_rect.y1 += rise;
            t->m_pos.y += rise;
        }
        stack.rects[i] = t->m_rect;
        grid.Add(i, t->m_rect);
        t->SetFramePos();
    }
}

// A text is destroyed with its frame, whose procedure deletes the object (and so unlinks it);
// deleting the object alone would leave the frame pointing at freed memory.
void DestroyAll(AtGroup& group) {
    while (AtGroupNode* node = group.table.Head()) {
        AtBase* text = node->m_text;
        const uint32_t before = group.count;
        if (FrameIsValid(text->m_frameId)) FrameDestroy(text->m_frameId);
        if (group.count == before) delete text;
    }
}

}  // namespace

AtAvoid::AtAvoid(uint32_t frameId) : AtBase(frameId) { Join(AvoidGroup(), m_node, this); }

AtAvoid::~AtAvoid() {
    ASSERT_TEXT(AvoidGroup().count > 0, "s_avoidCount");
    --AvoidGroup().count;
    Leave(m_node);
}

AtBaseEdge::AtBaseEdge(uint32_t frameId) : AtBase(frameId) {
    m_flags |= AT_FLAG_EDGE;
    Join(EdgeGroup(), m_node, this);
}

AtBaseEdge::~AtBaseEdge() {
    ASSERT_TEXT(EdgeGroup().count > 0, "s_edgeCount");
    --EdgeGroup().count;
    Leave(m_node);
}

HGrMaterial IAt::BackgroundMaterial(uint32_t index) { return index < 2 ? s_backgroundMaterial[index] : nullptr; }

void AtInitialize() {
    ASSERT_TEXT(!s_backgroundMaterial[0], "!s_backgroundMaterial[0]");
    ASSERT_TEXT(!s_backgroundMaterial[1], "!s_backgroundMaterial[1]");
    ASSERT_TEXT(!s_refCount, "!s_refCount");
    for (uint32_t i = 0; i < 2; ++i)
        s_backgroundMaterial[i] = GrMaterialCreateColor(&BACKGROUND_COLOURS[i], BACKGROUND_MATERIAL_FLAGS, 0);
    ASSERT_TEXT(!AvoidGroup().count, "!s_avoidCount");
    ASSERT_TEXT(!EdgeGroup().count, "!s_edgeCount");
    IAt::RisingInitialize();
}

void AtShutdown() {
    ASSERT_TEXT(s_backgroundMaterial[0], "s_backgroundMaterial[0]");
    ASSERT_TEXT(s_backgroundMaterial[1], "s_backgroundMaterial[1]");
    for (HGrMaterial& material : s_backgroundMaterial) {
        HandleClose(HandleOf(material));
        material = nullptr;
    }
    DestroyAll(AvoidGroup());
    DestroyAll(EdgeGroup());
    IAt::RisingShutdown();
    IAt::PartyIconsRelease();
}

void AtUpdate() {
    Pass(AvoidGroup());
    Pass(EdgeGroup());
}
