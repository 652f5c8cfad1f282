// Agent dots, the player arrow and the quest goal. Later filter groups draw over earlier
// ones, so an agent several groups select shows in the last group's style.
#include "Game/Ui/Game/Compass/CompassTarget.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Base/Rtl/Err.h"

using ICompass::Vec2;

namespace {

// Positive infinity on both axes marks the absence of a goal; CompassTargetGoal tests for it
// before it computes anything.
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float TWO_PI = 6.28318530718f;
constexpr float GOAL_FADE = 0.1015625f;  // the goal fades in within this normalised radius

struct FilterGroup {
    uint32_t mask;
    uint32_t style;
};
// The agent views' filter masks by group, in drawing order.
constexpr FilterGroup FILTER_GROUPS[] = {{0xFC0008, 1}, {0x140900, 1}, {0x40001, 1}, {0x1F8D0, 2},
                                         {0x1F808, 0},  {0x5F900, 0},  {0x801, 0}};

// Halves red, green and blue with integer division and keeps the alpha: 0xFF80FF01 becomes
// 0xFF407F00.
uint32_t CompassDimmed(uint32_t argb) {
    uint32_t r = (argb >> 16 & 0xFF) / 2, g = (argb >> 8 & 0xFF) / 2, b = (argb & 0xFF) / 2;
    return (argb & 0xFF000000) | r << 16 | g << 8 | b;
}

}  // namespace

class CCompassTarget {
public:
    ICompass::Rect m_rect{};
    // Rebuilt by each update in drawing order. An agent selected by several groups has one entry
    // per group, so the count can exceed the number of agents.
    std::vector<CompassTargetDot> m_dots;
    // Handed to each group's query in turn, so one vector serves them all.
    std::vector<uint32_t> m_enumScratch;
    uint32_t m_target = 0;
    bool m_highlightShown = false;
    Vec2 m_highlight{0, 0};
    bool m_arrowShown = false;
    Vec2 m_arrow{0, 0};
    uint32_t m_goalQuest = 0xFFFFFFFF;
    Vec2 m_goal{INF, INF};
    // Drives both the spin and the size change of the goal's arrow. It runs on from one goal to
    // the next, as neither setting nor clearing a goal resets it.
    float m_goalAngle = 0.0f;
    CompassTargetGoalView m_goalView{false, false, 0, {0, 0}};
};

CCompassTarget* CompassTargetCreate(const ICompass::Rect& rect) {
    CCompassTarget* target = new CCompassTarget;
    target->m_rect = rect;
    uint32_t quest = 0;
    float x = INF, y = INF;
    if (ICompass::ReadActiveQuest(&quest, &x, &y)) CompassTargetSetGoal(target, quest, x, y);
    return target;
}

void CompassTargetSetRect(CCompassTarget* target, const ICompass::Rect& rect) { target->m_rect = rect; }
void CompassTargetFree(CCompassTarget* target) { delete target; }

// Only stores the goal; its view follows in the next CompassTargetUpdate.
void CompassTargetSetGoal(CCompassTarget* target, uint32_t quest, float x, float y) {
    if (std::isinf(x) && x > 0 && std::isinf(y) && y > 0) {
        CompassTargetClearGoal(target);
        return;
    }
    target->m_goalQuest = quest;
    target->m_goal = Vec2{x, y};
}

// The view is reset here because CompassTargetGoal returns early without a goal and leaves the
// view untouched. Without this the old arrow would stay shown.
void CompassTargetClearGoal(CCompassTarget* target) {
    target->m_goalQuest = 0xFFFFFFFF;
    target->m_goal = Vec2{INF, INF};
    target->m_goalView = CompassTargetGoalView{false, false, 0, {0, 0}};
}

uint32_t CompassTargetGetGoalQuest(const CCompassTarget* target) { return target->m_goalQuest; }

namespace {

void CompassTargetDots(CCompassTarget* t, Vec2 centre, Vec2 r) {
    t->m_dots.clear();
    float w = t->m_rect.x1 - t->m_rect.x0, h = t->m_rect.y1 - t->m_rect.y0;
    // A turning compass shows the player as its own dot in the centre; a locked one shows the
    // arrow there instead.
    uint32_t excluded = ICompass::ReadCompassLocked() ? ICompass::ReadFocusAgent() : 0;
    for (const FilterGroup& group : FILTER_GROUPS) {
        ICompass::ReadAgentsByFilter(group.mask, &t->m_enumScratch);
        for (uint32_t agent : t->m_enumScratch) {
            Vec2 at;
            // Agents whose position can't be read get no dot.
            if (agent == excluded || !ICompass::ReadAgentPosition(agent, &at)) continue;
            // In this order, so an agent exactly at the range's end lands exactly on the edge.
            float dx = (at.x - centre.x) * ICompass::DISC_RADIUS / ICompass::RANGE;
            float dy = (at.y - centre.y) * ICompass::DISC_RADIUS / ICompass::RANGE;
            if (dx * dx + dy * dy > ICompass::DISC_RADIUS_SQ) continue;
            // Rotates the offset, then moves the origin from the disc's centre to the frame's
            // corner. With r = (0, 1) the offset stays (dx, dy); with r = (1, 0) it becomes (-dy,
            // dx), a quarter turn.
            Vec2 frame{(dx * r.y - dy * r.x + 0.5f) * w, (dy * r.y + dx * r.x + 0.5f) * h + t->m_rect.y0};
            uint32_t colour = ICompass::ReadAgentColour(agent);
            if (group.style == 1) colour = CompassDimmed(colour);
            t->m_dots.push_back(CompassTargetDot{agent, group.style, colour, frame});
            // The highlight depends on a dot being made: a target out of range, in no filter group
            // or excluded above gets none.
            if (agent == t->m_target) {
                t->m_highlightShown = true;
                t->m_highlight = frame;
            }
        }
    }
}

void CompassTargetGoal(CCompassTarget* t, Vec2 centre, Vec2 r, float dt) {
    if (std::isinf(t->m_goal.x) || std::isinf(t->m_goal.y)) return;
    // The size formulas below multiply this angle by whole numbers, 12 and 8, so wrapping it by a
    // full turn causes no jump. At 16 s a turn, the rim throb takes about 1.33 s and the inner
    // pulse 2 s.
    t->m_goalAngle -= dt * 0.0625f * TWO_PI;  // one turn in 16 s
    while (t->m_goalAngle < 0.0f) t->m_goalAngle += TWO_PI;
    Vec2 unit = ICompass::WorldToUnit(t->m_goal, centre, r);
    float sq = unit.x * unit.x + unit.y * unit.y;
    float length = std::sqrt(sq);
    CompassTargetGoalView& view = t->m_goalView;
    view.shown = true;
    Vec2 p = unit;
    // Beyond the disc the goal is pulled back along its direction onto the rim. The length can't
    // be zero in this branch, so the divisions hold.
    if (sq > ICompass::DISC_RADIUS_SQ) {
        view.onRim = true;
        view.alpha = 255;
        p = Vec2{unit.x / length * ICompass::DISC_RADIUS, unit.y / length * ICompass::DISC_RADIUS};
        view.size = 1.5f + 0.1f * std::sin(12.0f * t->m_goalAngle);
        view.angle = std::atan2(unit.y, unit.x);
    } else {
        view.onRim = false;
        // Alpha grows linearly from 0 at the centre: at a length of 0.05078125, half of GOAL_FADE,
        // it is 127 after truncation.
        view.alpha = length < GOAL_FADE ? (uint32_t)(length * 255.0f / GOAL_FADE) : 255;
        view.size = 1.0f + 0.2f * std::sin(8.0f * t->m_goalAngle);
        view.angle = std::atan2(unit.y, unit.x) + t->m_goalAngle;
    }
    float w = t->m_rect.x1 - t->m_rect.x0, h = t->m_rect.y1 - t->m_rect.y0;
    // The shorter side scales both axes, so the rim positions form a circle even in an oblong
    // rectangle.
    float m = w < h ? w : h;
    view.frame = Vec2{(p.x + 0.5f) * m, (p.y + 0.5f) * m + t->m_rect.y0};
}

}  // namespace

// The target must be read and the highlight cleared before the dots are built, since
// CompassTargetDots compares each agent with m_target and only ever switches the highlight on.
void CompassTargetUpdate(CCompassTarget* target, Vec2 centre, Vec2 rotation, Vec2 facing, float dt) {
    (void)facing;  // turns the arrow's model, which is drawn elsewhere
    target->m_target = ICompass::ReadIsObserver() ? ICompass::ReadFocusAgent() : ICompass::ReadSelectTarget();
    target->m_highlightShown = false;
    CompassTargetDots(target, centre, rotation);
    target->m_arrowShown = false;
    uint32_t focus = ICompass::ReadFocusAgent();
    Vec2 at;
    // The counterpart of the exclusion in CompassTargetDots: on a locked compass the focus agent
    // has no dot, and this arrow takes its place.
    if (ICompass::ReadCompassLocked() && focus && ICompass::ReadAgentPosition(focus, &at)) {
        target->m_arrowShown = true;
        target->m_arrow = ICompass::WorldToFrame(target->m_rect, at, centre, rotation, 0);
    }
    CompassTargetGoal(target, centre, rotation, dt);
}

uint32_t CompassTargetDotCount(const CCompassTarget* target) { return (uint32_t)target->m_dots.size(); }

// Index 0 is the first dot drawn. Indices hold only until the next update, which rebuilds the
// list.
CompassTargetDot CompassTargetGetDot(const CCompassTarget* target, uint32_t index) {
    ASSERT(index < target->m_dots.size());
    return target->m_dots[index];
}

// The position is written even when the result is false, and is then the last one shown, or (0, 0)
// if there was none. Callers must check the result before using it.
bool CompassTargetHighlightShown(const CCompassTarget* target, Vec2* at) {
    if (at) *at = target->m_highlight;
    return target->m_highlightShown;
}

bool CompassTargetArrowShown(const CCompassTarget* target, Vec2* at) {
    if (at) *at = target->m_arrow;
    return target->m_arrowShown;
}

CompassTargetGoalView CompassTargetGetGoal(const CCompassTarget* target) { return target->m_goalView; }
