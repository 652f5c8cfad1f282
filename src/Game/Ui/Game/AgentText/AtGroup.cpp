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
#include "Game/Ui/Game/AgentText/AtStack.h"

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
    std::vector<AtStackItem> items;   // the sorted texts' rectangles, stacked in place
    AtStackScratch sweep;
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

float CentreY(const AtGroupNode* node) { return (node->m_text->m_rect.y0 + node->m_text->m_rect.y1) * 0.5f; }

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
    stack.items.resize(count);
    for (uint32_t i = 0; i < count; ++i) stack.items[i] = {stack.nodes[i]->m_text->m_rect, stack.nodes[i]->m_text->m_pos.y};
    AtStackSweep(stack.items.data(), count, &stack.sweep);
    for (uint32_t i = 0; i < count; ++i) {
        AtBase* t = stack.nodes[i]->m_text;
        t->m_rect = stack.items[i].rect;
        t->m_pos.y = stack.items[i].posY;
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
