/*
 * Build takes one map from raw segments to tagged trapezoids. It inserts the segments, repeats
 * RemoveFlat until a pass removes nothing, then runs MarkReachable, MarkDead and PruneDead, and
 * tags the portals last. The order matters: the flood follows neighbour links that RemoveFlat has
 * compacted, MarkDead reads the flags the flood left on the sinks, and TagPortals sees just the
 * trapezoids that survived. Node flags carry state between the passes, while m_links carries
 * portal extents from one map's build to the next.
 */
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Path/PathBuild.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Services/MsProgress.h"

// From the full decomposition of the plane to its walkable area: flat pass-through
// trapezoids go, the seeds' regions stay, and the trapezoids along portal edges are
// recorded per portal (clipped to the extent an earlier map recorded for the portal).

using namespace IPath::IBuild;
using Trapezoid = CPathBuild::Trapezoid;
using QueryNode = CPathBuild::QueryNode;

namespace {

bool CarriesPortal(const PathSegment* s) { return s && s->portal != PATH_PORTAL_NONE; }

// The y test is exact, so a trapezoid with even a tiny height stays. A second neighbour above or
// below also keeps it, because its links could then not be closed up one to one.
bool Removable(const Trapezoid* t) {
    return t->top.y == t->bottom.y && !t->above[1] && !t->below[1] && !CarriesPortal(t->left) &&
           !CarriesPortal(t->right);
}

bool RemovableSink(const QueryNode* n) { return n && n->kind == SINK_NODE && Removable(n->trapezoid); }

// Replaces references to `from` by `to`; a null [0] takes [1], two equal become one.
void ReplaceCompact(Trapezoid* n[2], const Trapezoid* from, Trapezoid* to) {
    for (int i = 0; i < 2; ++i)
        if (n[i] == from) n[i] = to;
    // Keeps slot 0 filled whenever slot 1 is; chain, for one, follows slot 0 alone. Taking t out
    // of {t, b} with a null replacement gives {b, null}.
    if (!n[0]) {
        n[0] = n[1];
        n[1] = nullptr;
    }
    if (n[0] == n[1]) n[1] = nullptr;
}

}  // namespace

PathBuildLinkTable* PathBuildLinkTableCreate() { return new PathBuildLinkTable; }
void PathBuildLinkTableDestroy(PathBuildLinkTable* table) { delete table; }

bool CPathBuild::RemoveFlat() {
    std::vector<QueryNode*> queue;
    m_walked.clear();
    m_stack.clear();
    m_stack.push_back(m_root);
    // Steps over a run of flat trapezoids to the first one that stays, so a node is not pointed at
    // a sink about to be freed. Null when the run ends at nothing.
    auto chain = [](Trapezoid* t, bool down) {
        Trapezoid* c = down ? t->below[0] : t->above[0];
        while (c && Removable(c)) c = down ? c->below[0] : c->above[0];
        return c ? c->sink : nullptr;
    };
    auto enqueue = [&](QueryNode* sink) {
        // A sink can have several parents and each must drop its pointer, but a second entry in
        // the queue would free it twice.
        if (sink->flags & NODE_QUEUED) return;
        sink->flags |= NODE_QUEUED;
        queue.push_back(sink);
    };
    while (!m_stack.empty()) {
        QueryNode* n = m_stack.back();
        m_stack.pop_back();
        if (n->flags & NODE_FLAT_SEEN) continue;
        n->flags |= NODE_FLAT_SEEN;
        m_walked.push_back(n);
        if (n->kind == SINK_NODE) continue;
        for (int i = 0; i < 2; ++i) {
            QueryNode* c = n->child[i];
            if (!c) continue;
            if (RemovableSink(c)) {
                enqueue(c);
                // A Y node's above child becomes what lies below the flat trapezoid, its
                // below child what lies above it; an X node's child goes.
                n->child[i] = n->kind == Y_NODE ? chain(c->trapezoid, i == 0) : nullptr;
            } else {
                m_stack.push_back(c);
            }
        }
    }
    if (queue.empty()) {
        // Without this the next pass would stop at the root.
        for (QueryNode* n : m_walked) n->flags &= (uint8_t)~NODE_FLAT_SEEN;
        return false;
    }
    for (QueryNode* n : m_walked) n->flags &= (uint8_t)~NODE_FLAT_SEEN;
    uint32_t removed = 0;
    // Unlinking waits until the walk is over, since chain reads the neighbour links. Each removal
    // joins the neighbours above and below directly, so a flat run closes up in whatever order the
    // queue holds it.
    for (QueryNode* sink : queue) {
        if (sink == m_root) continue;
        Trapezoid* t = sink->trapezoid;
        if (t->above[0]) ReplaceCompact(t->above[0]->below, t, t->below[0]);
        if (t->below[0]) ReplaceCompact(t->below[0]->above, t, t->above[0]);
        FreeTrapezoid(t);
        m_nodes.Free(sink);
        ++removed;
    }
    // A neighbour that went from two links to one may be removable only now, so true asks for
    // another pass.
    return removed != 0;
}

// Floods from each seed through the above and below links and marks the sinks. Walls stop it,
// because the links lead up and down, not across a left or right side.
void CPathBuild::MarkReachable() {
    std::vector<Trapezoid*> stack;
    for (const PathPointD& seed : m_seeds) {
        Trapezoid* t = Locate(seed);
        // RemoveFlat can leave an X node with a null child, so a seed may land on nothing; the
        // other seeds still count.
        if (!t) continue;
        stack.push_back(t);
        while (!stack.empty()) {
            Trapezoid* c = stack.back();
            stack.pop_back();
            if (c->sink->flags & NODE_REACHED) continue;
            c->sink->flags |= NODE_REACHED;
            for (Trapezoid* n : {c->above[0], c->above[1], c->below[0], c->below[1]})
                if (n && !(n->sink->flags & NODE_REACHED)) stack.push_back(n);
        }
    }
}

// Post-order over the graph, each node judged once: a node shared by several parents is
// not judged again.
bool CPathBuild::MarkDead() {
    auto dead = [](const QueryNode* n) { return !n || (n->flags & NODE_DEAD); };
    m_stack.clear();
    m_stack.push_back(m_root);
    while (!m_stack.empty()) {
        QueryNode* n = m_stack.back();
        // A second parent can push a shared node again before it is judged; the extra copy is
        // dropped here.
        if (n->flags & NODE_DEAD_DONE) {
            m_stack.pop_back();
            continue;
        }
        if (n->kind == SINK_NODE) {
            if (!(n->flags & NODE_REACHED)) n->flags |= NODE_DEAD;
            n->flags |= NODE_DEAD_DONE;
            m_stack.pop_back();
            continue;
        }
        // The node stays on the stack beneath its children and is looked at again once they are
        // judged. One live child is enough to keep it.
        bool pending = false;
        for (QueryNode* c : n->child)
            if (c && !(c->flags & NODE_DEAD_DONE)) {
                m_stack.push_back(c);
                pending = true;
            }
        if (pending) continue;
        if (dead(n->child[0]) && dead(n->child[1])) n->flags |= NODE_DEAD;
        n->flags |= NODE_DEAD_DONE;
        m_stack.pop_back();
    }
    return !(m_root->flags & NODE_DEAD);
}

// Cuts the dead nodes off and frees them with their trapezoids after the walk. No reached
// trapezoid loses a neighbour, since the flood marked everything linked to it. Needs MarkDead to
// have returned true, or the root itself would be freed.
void CPathBuild::PruneDead() {
    std::vector<QueryNode*> queue;
    m_stack.clear();
    m_stack.push_back(m_root);
    while (!m_stack.empty()) {
        QueryNode* n = m_stack.back();
        m_stack.pop_back();
        if (n->flags & NODE_PRUNE_SEEN) continue;
        n->flags |= NODE_PRUNE_SEEN;
        if (n->flags & NODE_DEAD) queue.push_back(n);
        if (n->kind == SINK_NODE) continue;
        for (QueryNode*& c : n->child) {
            if (!c) continue;
            // Pushed before the slot is cleared, because c refers to the slot itself. A dead child
            // must still be walked to reach the queue.
            m_stack.push_back(c);
            if (c->flags & NODE_DEAD) c = nullptr;
        }
    }
    for (QueryNode* n : queue) {
        if (n->kind == SINK_NODE) FreeTrapezoid(n->trapezoid);
        m_nodes.Free(n);
    }
}

// Cuts the portal wall of t down to the recorded extent and returns the part inside it. With t
// from y 10 to 0 and an extent from 8 to 3, the first split takes off 10 to 8, the second 3 to 0,
// both lose the wall, and 8 to 3 is returned.
Trapezoid* CPathBuild::ClipPortalSide(uint32_t portal, int side, Trapezoid* t) {
    const PortalRecord& p = m_portals[portal];
    // The key is the target map, while GatherPortalSide stores under its own map, so this finds
    // the extent the other map recorded.
    auto found = m_links->entries.find((uint32_t)p.targetMap << 16 | p.portalId);
    if (found == m_links->entries.end()) return t;
    const PathBuildLink& e = found->second;
    auto clear = [side](Trapezoid* x) { (side == SIDE_LEFT ? x->left : x->right) = nullptr; };
    const double top = std::min(t->top.y, e.top.y);
    const double bottom = std::max(t->bottom.y, e.bottom.y);
    // No overlap at all: the trapezoid leaves the portal. Only the wall pointer goes; the x bounds
    // computed from it stay.
    if (bottom > top) {
        clear(t);
        return t;
    }
    if (top != t->top.y) {
        AddVertex(e.top);
        Trapezoid* upper = SplitAtPoint(t, e.top);
        ASSERT_TEXT(!upper->below[1], "!topTrapezoid->below[1]");
        clear(upper);
        t = upper->below[0];
    }
    if (bottom != t->bottom.y) {
        AddVertex(e.bottom);
        Trapezoid* upper = SplitAtPoint(t, e.bottom);
        ASSERT_TEXT(!upper->below[1], "!trapezoid->below[1]");
        clear(upper->below[0]);
        t = upper;
    }
    return t;
}

void CPathBuild::GatherPortalSide(PortalRecord* record, int side) {
    std::vector<Trapezoid*>& list = record->tags[side];
    ASSERT_TEXT(!list.empty(), "list.count");
    if (list.size() >= 2)
        std::sort(list.begin(), list.end(), [](const Trapezoid* a, const Trapezoid* b) {
            return a->top.y != b->top.y ? a->top.y > b->top.y : a->top.x > b->top.x;
        });
    // Takes the topmost unbroken run and drops what follows a gap wider than 0.01. Spans 10 to 6,
    // 6 to 4 and 3 to 1 give a run of 2.
    size_t run = 1;
    while (run < list.size() && PathBuildNearlyEqual(list[run]->top.y, list[run - 1]->bottom.y)) ++run;
    record->count[side] = (uint32_t)run;
    record->first[side] = (uint32_t)m_references.size();
    m_references.insert(m_references.end(), list.begin(), list.begin() + (ptrdiff_t)run);
    if (record->targetMap != m_map) {
        const Trapezoid* first = list.front();
        const Trapezoid* last = list[run - 1];
        // Trapezoids left of the portal touch it with their right edge, hence the right x values
        // for SIDE_LEFT.
        PathBuildLink link;
        link.top = {side == SIDE_LEFT ? first->topRightX : first->topLeftX, first->top.y};
        link.bottom = {side == SIDE_LEFT ? last->bottomRightX : last->bottomLeftX, last->bottom.y};
        m_links->entries.emplace(record->portalId | (uint32_t)m_map << 16, link);
    }
    list.clear();
}

void CPathBuild::TagPortals() {
    if (m_map != 0)
        for (Trapezoid* t = m_first; t;) {
            // A clip frees t and appends its parts: the walk goes on after t's predecessor,
            // which reaches those parts too.
            Trapezoid* prev = t->prev;
            // A split draws new ids from this counter, so an unchanged value means t is still
            // alive and its next pointer may be read.
            const uint32_t made = m_trapezoidCounter;
            Trapezoid* r = t;
            if (CarriesPortal(r->left)) r = ClipPortalSide(r->left->portal, SIDE_LEFT, r);
            if (CarriesPortal(r->right)) ClipPortalSide(r->right->portal, SIDE_RIGHT, r);
            if (made == m_trapezoidCounter)
                t = t->next;
            else
                t = prev ? prev->next : m_first;
        }
    for (Trapezoid* t = m_first; t; t = t->next) {
        t->portalLeft = t->left ? t->left->portal : PATH_PORTAL_NONE;
        t->portalRight = t->right ? t->right->portal : PATH_PORTAL_NONE;
        if (t->portalLeft != PATH_PORTAL_NONE) {
            ASSERT_TEXT(t->portalLeft < m_portals.size(), "index < m_count");
            // A portal that is the left wall has the trapezoid on its right, so the tag goes to
            // the opposite side.
            m_portals[t->portalLeft].tags[SIDE_RIGHT].push_back(t);
        }
        if (t->portalRight != PATH_PORTAL_NONE) {
            ASSERT_TEXT(t->portalRight < m_portals.size(), "index < m_count");
            m_portals[t->portalRight].tags[SIDE_LEFT].push_back(t);
        }
    }
    // The size is read anew each round: copies appended below are visited in turn and gathered
    // from their single side.
    for (size_t i = 0; i < m_portals.size(); ++i) {
        for (;;) {
            // Fetched again on each round, since the push_back below can move the records.
            PortalRecord& p = m_portals[i];
            if (m_failed) {
                p.tags[SIDE_LEFT].clear();
                p.tags[SIDE_RIGHT].clear();
                break;
            }
            const bool hasLeft = !p.tags[SIDE_LEFT].empty();
            const bool hasRight = !p.tags[SIDE_RIGHT].empty();
            if (hasLeft && hasRight) {
                if (p.targetMap == m_map) {
                    // A portal inside the map: two one-sided records.
                    PortalRecord copy;
                    copy.targetMap = p.targetMap;
                    copy.portalId = p.portalId;
                    copy.flags = p.flags;
                    copy.tags[SIDE_RIGHT].swap(p.tags[SIDE_RIGHT]);
                    const uint8_t dirs = p.flags & 3;
                    // With direction 1 alone the copy gets PATH_PORTAL_NO_SEARCH in place of its
                    // flags, with 2 alone the original does; with both or neither, the two keep
                    // the same flags.
                    if (dirs == 1) copy.flags = PATH_PORTAL_NO_SEARCH;
                    if (dirs == 2) p.flags = PATH_PORTAL_NO_SEARCH;
                    const uint16_t index = (uint16_t)m_portals.size();
                    for (Trapezoid* t : copy.tags[SIDE_RIGHT]) t->portalLeft = index;
                    m_portals.push_back(std::move(copy));
                    continue;
                }
                const Trapezoid* t = p.tags[SIDE_RIGHT].front();
                LogMsgA(LOG_ERROR, "Failure: Dual-sided portal singleton at (%f, %f)", t->topLeftX, t->top.y);
                m_failed = true;
                continue;
            }
            if (hasLeft) GatherPortalSide(&p, SIDE_LEFT);
            if (hasRight) GatherPortalSide(&p, SIDE_RIGHT);
            break;
        }
    }
}

// Expects a fresh object: m_failed and the trapezoid list are not reset here.
bool CPathBuild::Build(uint32_t mapIndex, uint32_t segmentCount, const PathSegment* segments, uint32_t portalCount,
                       const PathPortalInput* portals, uint32_t seedCount, const PathSeed* seeds,
                       MsProgress* progress, PathBuildLinkTable* links) {
    m_map = mapIndex;
    m_links = links;
    if (progress) MsProgressPush(progress, 0.8f);
    InsertSegments(segmentCount, segments, progress);
    if (progress) MsProgressPop(progress);

    if (progress) MsProgressPush(progress, 0.1f);
    m_seeds.clear();
    for (uint32_t i = 0; i < seedCount; ++i) m_seeds.push_back({seeds[i].x, seeds[i].y});
    if (!m_failed) {
        while (RemoveFlat()) {
        }
        MarkReachable();
        if (MarkDead())
            PruneDead();
        else
            Fail("the seeds reach no trapezoid");
    }
    if (progress) MsProgressPop(progress);

    if (progress) MsProgressPush(progress, 0.1f);
    if (!m_failed) {
        m_portals.resize(portalCount);
        for (uint32_t i = 0; i < portalCount; ++i) {
            m_portals[i].targetMap = portals[i].targetMap;
            m_portals[i].portalId = portals[i].portalId;
            m_portals[i].flags = portals[i].flags;
        }
        TagPortals();
    }
    if (progress) MsProgressPop(progress);
    return !m_failed;
}
