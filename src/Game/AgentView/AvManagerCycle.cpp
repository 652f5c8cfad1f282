// Keyboard target cycling: views scored by filter weight, the angle off the focus agent's
// heading and the distance; visited views are remembered so that "next" walks new ones first.
#include <cmath>
#include <numbers>

#include "Engine/Gr/GrTransform.h"
#include "Game/AgentView/AvManagerInternal.h"

namespace {

constexpr float CYCLE_WEIGHT_DISTANCE = 750.0f;
constexpr float CYCLE_ANGLE_DISTANCE = 3.1830988f;  // 10 / pi per radian
constexpr float CYCLE_RANGE = 4500.0f;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.0f * PI;

TargetCycle& Cycle() { return s_manager.cycle; }

void ClearVisited() {
    TargetCycle& c = Cycle();
    c.current = nullptr;
    while (CAgentData* view = c.visited.Head()) view->m_selectLink.Unlink();
}

// False when the view does not pass the filter or lies out of range.
bool Score(CAgentData* view, float* score) {
    float weight = 0;
    if (!view->MatchFilter(Cycle().filter, &weight)) return false;
    float dx = view->m_pos[0] - Cycle().originX, dy = view->m_pos[1] - Cycle().originY;
    float angle = std::fabs(Cycle().originHeading - std::atan2(dy, dx));
    angle = std::fmod(angle, TWO_PI);
    if (angle > PI) angle = TWO_PI - angle;
    *score = weight * CYCLE_WEIGHT_DISTANCE + angle * CYCLE_ANGLE_DISTANCE + std::sqrt(dx * dx + dy * dy);
    return *score <= CYCLE_RANGE;
}

bool InRange(CAgentData* view) {
    float score;
    return Score(view, &score);
}

// Resets the cycle for another filter and takes the origin from the focus view.
bool Begin(uint32_t filter) {
    TargetCycle& c = Cycle();
    if (filter != c.filter) {
        ClearVisited();
        c.filter = filter;
    }
    CAgentData* focus = ManagerFindAgent(AvGetFocusAgent());
    if (!focus) return false;
    c.originX = focus->m_pos[0];
    c.originY = focus->m_pos[1];
    float heading = std::atan2(focus->m_facing[1], focus->m_facing[0]);
    c.originHeading = heading < 0 ? heading + TWO_PI : heading;
    return true;
}

CAgentData* Choose(CAgentData* view) {
    Cycle().current = view;
    if (view && !view->m_selectLink.IsLinked()) Cycle().visited.Link(view, LIST_LINK_BEFORE, nullptr);
    return view;
}

// The unvisited in-range view with the lowest (highest) score; ties go to the later one.
CAgentData* BestUnvisited(bool lowest) {
    CAgentData* best = nullptr;
    float bestScore = 0;
    for (uint32_t id = 0; id < s_manager.agents.Count(); ++id) {
        CAgentData* view = s_manager.agents[id];
        float score;
        if (!view || view->m_selectLink.IsLinked() || !Score(view, &score)) continue;
        if (!best || (lowest ? score <= bestScore : score >= bestScore)) {
            best = view;
            bestScore = score;
        }
    }
    return best;
}

// From `from` in the visited list, forward or back, the first view still in range; those
// out of range met on the way are dropped from the list.
CAgentData* WalkVisited(CAgentData* from, bool forward) {
    List<CAgentData>& visited = Cycle().visited;
    CAgentData* view =
        from ? (forward ? visited.Next(from) : visited.Prev(from)) : (forward ? visited.Head() : visited.Tail());
    while (view) {
        CAgentData* next = forward ? visited.Next(view) : visited.Prev(view);
        if (InRange(view)) return view;
        view->m_selectLink.Unlink();
        view = next;
    }
    return nullptr;
}

CAgentData* Step(uint32_t filter, bool forward) {
    if (!Begin(filter)) return nullptr;
    TargetCycle& c = Cycle();
    if (c.current)
        if (CAgentData* view = WalkVisited(c.current, forward)) return Choose(view);
    if (CAgentData* view = BestUnvisited(forward)) return Choose(view);
    // Every view in range was visited: start again from the oldest (newest).
    CAgentData* view = WalkVisited(nullptr, forward);
    if (view) {
        view->m_selectLink.Unlink();
        if (forward) c.visited.Link(view, LIST_LINK_BEFORE, nullptr);
        else c.visited.Link(view, LIST_LINK_AFTER, nullptr);
    }
    c.current = view;
    return view;
}

// The view's place on screen through the view and projection slots: false behind the eye.
bool OnScreen(const CAgentData* view, float* x, float* y) {
    MathVec3 p = {view->m_pos[0], view->m_pos[1], view->m_pos[2]};
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &p);
    GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &p);
    if (!(p.z > 0)) return false;
    *x = p.x / p.z;
    *y = p.y / p.z;
    return true;
}

}  // namespace

CAgentData* AvCycleScreen(uint32_t filter, bool rightward) {
    if (!Begin(filter)) return nullptr;
    TargetCycle& c = Cycle();
    float reference = 0, x, y;
    if (c.current && OnScreen(c.current, &x, &y)) reference = x;
    // Signed so that "beyond" is always larger: leftward negates the screen x.
    float sign = rightward ? 1.0f : -1.0f;
    reference *= sign;
    CAgentData *beyond = nullptr, *wrap = nullptr;
    float beyondX = 0, wrapX = 0;
    for (uint32_t id = 0; id < s_manager.agents.Count(); ++id) {
        CAgentData* view = s_manager.agents[id];
        if (!view || view == c.current || !InRange(view) || !OnScreen(view, &x, &y)) continue;
        if (x < -1 || x > 1 || y < -1 || y > 1) continue;
        x *= sign;
        if (x > reference && (!beyond || x < beyondX)) {
            beyond = view;
            beyondX = x;
        }
        if (!wrap || x < wrapX) {
            wrap = view;
            wrapX = x;
        }
    }
    CAgentData* chosen = beyond ? beyond : wrap;
    if (!chosen) return c.current;
    return Choose(chosen);
}

CAgentData* AvCycleNearest(uint32_t filter) {
    ClearVisited();
    if (!Begin(filter)) return nullptr;
    return Choose(BestUnvisited(true));
}

CAgentData* AvCycleNext(uint32_t filter) { return Step(filter, true); }
CAgentData* AvCyclePrev(uint32_t filter) { return Step(filter, false); }

void AvCycleReset() {
    ClearVisited();
    Cycle().filter = 0;
}

void AvCycleForget(CAgentData* view) {
    TargetCycle& c = Cycle();
    if (c.current == view) {
        CAgentData* next = WalkVisited(view, true);
        if (!next) {
            view->m_selectLink.Unlink();
            next = WalkVisited(nullptr, true);
        }
        c.current = next;
    }
    view->m_selectLink.Unlink();
}
