// The agent body's events: when it next crosses a grid cell, touches a map obstacle or
// touches another agent. Nothing is tested per frame: each evaluation computes the instant
// of the next event, and the body's timer brings it back then. On contact a body sidesteps
// (a detour leg, at most AGENT_MAX_DETOURS per move), stops, or completes its move when it
// touched the agent it was heading for.
#include <bit>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"

namespace {

// Event durations are capped so that a slow body still looks again now and then.
constexpr float MAX_EVENT_MS = 60000.0f;
// A detour point lies this far beyond the blocker's separation circle.
constexpr float DETOUR_MARGIN = 10.0f;
// Only blockers within 60 degrees ahead of the movement count.
constexpr float AHEAD_COS = 0.5f;
// Obstacle times beyond this many seconds are no event.
constexpr float MAX_OBSTACLE_SECONDS = 536870.94f;
// A free path needs at least this many seconds before the first obstacle.
constexpr float MIN_FREE_SECONDS = 0.0005f;
constexpr uint32_t WALK_POINTS = 4;

// How far a circle of radius r at pos, moving at v along one axis, goes before its cells
// [cell0, cell1) change. The grid clamps the rectangle to [dim0, dim1): its leading side
// decides while grid cells lie ahead of it; at the grid's edge only the trailing side can
// still move (a circle wider than the grid waits for nothing), or the event would fall due
// every millisecond while the clamped side stays put.
float AxisDistance(float pos, float v, float r, int8_t cell0, int8_t cell1, int8_t dim0, int8_t dim1) {
    if (cell0 >= cell1) return AGENT_INFINITY;
    if (v > 0)
        return cell1 < dim1 ? cell1 * AGENT_CELL_SIZE - (pos + r) : (cell0 + 1) * AGENT_CELL_SIZE - (pos - r);
    return cell0 > dim0 ? (pos - r) - cell0 * AGENT_CELL_SIZE : (pos + r) - (cell1 - 1) * AGENT_CELL_SIZE;
}

// Seconds to whole milliseconds of an event, capped, never 0.
uint32_t EventMs(float seconds) {
    float ms = seconds * 1000.0f;
    return AgentTimeNonZero(MathCeilToUnsigned(ms < MAX_EVENT_MS ? ms : MAX_EVENT_MS));
}

MathRect CellsToWorld(const AgentCellRect& cells) {
    return {cells.x0 * AGENT_CELL_SIZE, cells.y0 * AGENT_CELL_SIZE, cells.x1 * AGENT_CELL_SIZE,
            cells.y1 * AGENT_CELL_SIZE};
}

// The candidates of one grid query, ascending, each body's first two cache lines requested
// as it is listed. A crowd's look is bound by loading its candidates, not by the arithmetic
// on them: listed first, the loads of a whole cell overlap instead of following one another.
// The list lives in the context's array for its nesting level while the scan runs.
class CCandidates {
public:
    explicit CCandidates(AgentContext* context) : m_context(context) {
        uint32_t depth = context->scanDepth++;
        m_list = depth < arrsize(context->scanLists) ? &context->scanLists[depth] : &m_own;
        m_list->SetCount(0);
    }
    ~CCandidates() { --m_context->scanDepth; }
    CCandidates(const CCandidates&) = delete;
    CCandidates& operator=(const CCandidates&) = delete;

    void List(const BitArray& bits, const AgentWorld* world) {
        m_list->SetCount(0);
        const uint32_t* words = bits.Ptr();
        for (uint32_t w = 0; w < bits.Count(); ++w)
            for (uint32_t word = words[w]; word; word &= word - 1)
                m_list->Add((int32_t)(w * 32 + (uint32_t)std::countr_zero(word)));
        m_bodies = world->agentArray.Ptr();
        m_bodyCount = world->agentArray.Count();
        for (uint32_t at = 0; at < AHEAD && at < m_list->Count(); ++at) Fetch(at);
    }
    uint32_t Count() const { return m_list->Count(); }
    // The index at a place in the list; the body some places further on is requested.
    int32_t operator[](uint32_t at) {
        if (at + AHEAD < m_list->Count()) Fetch(at + AHEAD);
        return (*m_list)[at];
    }

private:
    static constexpr uint32_t AHEAD = 12;
    void Fetch(uint32_t at) const {
        uint32_t index = (uint32_t)(*m_list)[at];
        if (index >= m_bodyCount) return;
        __builtin_prefetch(m_bodies[index]);
        __builtin_prefetch((const char*)m_bodies[index] + 64);
    }

    Agent* const* m_bodies = nullptr;
    uint32_t m_bodyCount = 0;
    AgentContext* m_context;
    Array<int32_t>* m_list;
    Array<int32_t> m_own;
};

// The pair's separation squared (Agent::GetCombinedRadiusSq) with the definitions at hand.
float CombinedRadiusSq(const Agent* self, const Agent* other, const AgentDef* defs) {
    float separation;
    if (self->m_agentDef != other->m_agentDef) {
        separation = self->m_boundingRadius + other->m_boundingRadius;
    } else if (self->m_teamToken && self->m_teamToken == other->m_teamToken && self->m_targetAgent != other->m_agent &&
               other->m_targetAgent != self->m_agent) {
        // Team mates may crowd: each keeps only its team radius.
        separation = 2 * MathMin(self->m_teamRadius, other->m_teamRadius);
    } else {
        separation = self->m_boundingRadius + other->m_boundingRadius + defs[self->m_agentDef].separation;
    }
    return separation * separation;
}

// The unit vector of (x, y), or false for a zero one.
bool Unit(float x, float y, float* ux, float* uy) {
    float length = sqrtf(x * x + y * y);
    if (!(length > 0)) return false;
    *ux = x / length;
    *uy = y / length;
    return true;
}

// A body the grid names: the grid holds only bodies in the world.
Agent* Candidate(const AgentWorld* world, int32_t index) {
    Agent* other = (uint32_t)index < world->agentArray.Count() ? world->agentArray[(uint32_t)index] : nullptr;
    ASSERT_TEXT(other, "checkPtr");
    return other;
}

// Seconds until the obstacle query's disc touches an obstacle; a map answer that is not a
// time (negative or NaN) counts as touching now.
float ObstacleSeconds(const AgentPoint& from, float vx, float vy, float radius, const AgentCellRect& cells,
                      MathVec2* centre, float* obstacleRadius) {
    float t = MapQueryPathArea({from.x, from.y}, {vx, vy}, radius, CellsToWorld(cells), centre, obstacleRadius);
    return t >= 0 ? t : 0;
}

}  // namespace

float AgentTimeToRadius(float distSq, float relSpeedSq, float dot, float radiusSq) {
    if (relSpeedSq == 0) return AGENT_INFINITY;
    float c = distSq - radiusSq;
    ASSERT(c >= 0);
    float disc = dot * dot - relSpeedSq * c;
    if (!(disc > 0)) return AGENT_INFINITY;
    float t = (-dot - sqrtf(disc)) / relSpeedSq;
    return t < 0 ? AGENT_INFINITY : t;
}

float Agent::GetCombinedRadiusSq(const Agent* other) const {
    return CombinedRadiusSq(this, other, AgentContextGet()->def);
}

uint32_t Agent::UpdateGridCells(uint32_t time, const AgentPoint& point) {
    m_timeGridEvent = 0;
    bool visible = !(m_flags & AGENT_FLAG_INVISIBLE);
    bool filed = IsInWorld() && AgentPointIsValid(point);
    float presence = PresenceRadius();
    float interest = presence;  // the client gives no agent a visibility band
    AgentCellRect rects[AGENT_MAP_LINKS] = {};
    if (filed) {
        rects[1] = AgentMapCellRect(point, interest);
        if (visible) rects[0] = AgentMapCellRect(point, presence);
    }
    AgentMap& map = World()->map;
    uint32_t changed = 0;
    for (uint32_t layer = 0; layer < AGENT_MAP_LINKS; ++layer)
        changed |= map.Move(layer, m_agent, &m_gridRect[layer], rects[layer]);
    if (!filed) return changed;

    bool any = false;
    uint32_t earliest = 0;
    const float velocity[2] = {m_velocityX, m_velocityY};
    const float pos[2] = {point.x, point.y};
    const MathRect& dims = AgentContextGet()->worldDims;
    const float low[2] = {dims.x0, dims.y0}, high[2] = {dims.x1, dims.y1};
    for (uint32_t axis = 0; axis < 2; ++axis) {
        float v = velocity[axis];
        // A body held at the world's edge crosses no further cell that way.
        if (v == 0 || (v > 0 && pos[axis] >= high[axis]) || (v < 0 && pos[axis] <= low[axis])) continue;
        const AgentCellRect& grid = map.m_dims;
        const AgentCellRect& interestRect = m_gridRect[1];
        float dist = axis ? AxisDistance(pos[1], v, interest, interestRect.y0, interestRect.y1, grid.y0, grid.y1)
                          : AxisDistance(pos[0], v, interest, interestRect.x0, interestRect.x1, grid.x0, grid.x1);
        if (visible) {
            const AgentCellRect& presenceRect = m_gridRect[0];
            float own = axis ? AxisDistance(pos[1], v, presence, presenceRect.y0, presenceRect.y1, grid.y0, grid.y1)
                             : AxisDistance(pos[0], v, presence, presenceRect.x0, presenceRect.x1, grid.x0, grid.x1);
            dist = MathMin(own, dist);
        }
        if (dist == AGENT_INFINITY) continue;
        if (dist < 0) dist = 0;
        float ms = dist * 1000.0f / (v < 0 ? -v : v);
        uint32_t wait = AgentTimeNonZero(MathCeilToUnsigned(ms < MAX_EVENT_MS ? ms : MAX_EVENT_MS));
        if (!any || wait < earliest) earliest = wait;
        any = true;
    }
    if (any) m_timeGridEvent = AgentTimeNonZero(time + earliest);
    return changed;
}

uint32_t Agent::UpdateObstacleEvent(uint32_t time, const AgentPoint& point) {
    uint32_t changed = 0;
    for (;;) {
        if (!IsMoving() || !(m_flags & AGENT_FLAG_SOLID)) {
            m_timeObstacleEvent = 0;
            return changed;
        }
        MathVec2 centre;
        float radius;
        float t = ObstacleSeconds(point, m_velocityX, m_velocityY, m_boundingRadius, m_gridRect[0], &centre, &radius);
        uint32_t ms = t <= MAX_OBSTACLE_SECONDS ? MathRoundToUnsigned(t * 1000.0f) : AGENT_MAX_DELAY_MS;
        if (ms) {
            m_timeObstacleEvent = ms == AGENT_MAX_DELAY_MS ? 0 : AgentTimeNonZero(time + ms);
            return changed;
        }
        changed = 1;
        float reach = m_boundingRadius + radius;
        float tx = m_targetPoint.x - centre.x;
        float ty = m_targetPoint.y - centre.y;
        if (!(m_flags & AGENT_FLAG_FORCE_DETOUR) && tx * tx + ty * ty <= reach * reach) {
            // The target lies inside the obstacle: no way round leads there.
            EchoToken(AGENT_NOTIFY_MOVE_STOPPED, &m_movementToken);
            StopAt(point);
            continue;
        }
        if (m_detourCount++ >= AGENT_MAX_DETOURS) {
            m_timeObstacleEvent = 0;
            return changed;
        }
        AgentPoint detour = ComputeDetour(point, {centre.x, centre.y, point.plane, 0}, reach * reach);
        if (!AgentPointIsValid(detour)) {
            m_timeObstacleEvent = 0;
            return changed;
        }
        StartSegment(detour, true, false);
        UpdateGridCells(time, point);
    }
}

uint32_t Agent::UpdateContactEvent(uint32_t time, const AgentPoint& point, uint32_t recalc, uint32_t placed) {
    uint32_t best = AGENT_MAX_DELAY_MS;
    // Without recalc the earlier contact still bounds the new one; an event already due is
    // looked at afresh.
    if (!recalc && m_timeRadiusEvent && (int32_t)(m_timeRadiusEvent - time) > 0) best = m_timeRadiusEvent - time;
    float bestSeconds = best * 0.001f;
    uint32_t changed = 0;
    AgentContext* context = AgentContextGet();
    AgentWorld* world = &context->world[m_world];
    const MathRect& dims = context->worldDims;
    // Only a moving body meets anything: a standing one (or one stopped below) looks no
    // further.
    CCandidates candidates(context);
    if (IsMoving()) candidates.List(*world->map.Query(&m_workSet, 0, m_gridRect[1]), world);
    float ux = 0, uy = 0;
    bool heading = Unit(m_velocityX, m_velocityY, &ux, &uy);
    for (uint32_t at = 0; at < candidates.Count();) {
        int32_t index = candidates[at++];
        ASSERT(index);
        Agent* other = Candidate(world, index);
        ASSERT_TEXT(!(other->m_flags & AGENT_FLAG_INVISIBLE), "!(checkPtr->m_flags & AGENT_FLAG_INVISIBLE)");
        if (other == this || !(m_flags & other->m_flags & AGENT_FLAG_SOLID)) continue;
        AgentPoint q = other->GetPointOrSegmentEnd(time, dims);
        float relX = q.x - point.x, relY = q.y - point.y;
        float relVX = other->m_velocityX - m_velocityX, relVY = other->m_velocityY - m_velocityY;
        float distSq = relX * relX + relY * relY;
        float dot = relVX * relX + relVY * relY;
        if (dot > 0 && !placed) continue;  // moving apart
        if (AgentSameXY(q, point)) continue;
        // Behind or beside the heading it is never within 60 degrees ahead: spare the root.
        if (!heading || ux * relX + uy * relY <= 0) continue;
        float wx, wy;
        if (!Unit(relX, relY, &wx, &wy)) continue;
        if (ux * wx + uy * wy <= AHEAD_COS) continue;
        float radiusSq = CombinedRadiusSq(this, other, context->def);
        if (radiusSq < distSq) {
            float t = AgentTimeToRadius(distSq, relVX * relVX + relVY * relVY, dot, radiusSq);
            if (t < bestSeconds) {
                best = EventMs(t);
                bestSeconds = t;
            }
            continue;
        }
        changed = 1;
        if (other->m_agent == m_targetAgent) {
            // Touching the agent it was heading for completes the move.
            if (m_world == WORLD_PREDICTED) AgentNotifyPost(AGENT_NOTIFY_MOVE_DONE, this, other, m_movementToken);
            m_movementToken = 0;
            StopAt(point);
        } else {
            AgentPoint detour = AGENT_INVALID_POSITION;
            if (!AgentSameXY(m_targetPoint, m_point) && m_detourCount++ < AGENT_MAX_DETOURS)
                detour = ComputeDetour(point, q, radiusSq);
            if (AgentPointIsValid(detour)) {
                StartSegment(detour, true, false);
                UpdateObstacleEvent(time, point);
                UpdateGridCells(time, point);
            } else {
                EchoToken(AGENT_NOTIFY_MOVE_STOPPED, &m_movementToken);
                StopAt(point);
            }
        }
        if (!IsMoving()) break;
        // The body moves differently now: every candidate is looked at again.
        candidates.List(*world->map.Query(&m_workSet, 0, m_gridRect[1]), world);
        heading = Unit(m_velocityX, m_velocityY, &ux, &uy);
        at = 0;
    }
    m_timeRadiusEvent = best == AGENT_MAX_DELAY_MS ? 0 : AgentTimeNonZero(time + best);
    return changed;
}

void Agent::UpdateOthersContactEvents(uint32_t time, const AgentPoint& point, uint32_t recalc, uint32_t placed) {
    if ((m_flags & AGENT_FLAG_INVISIBLE) && !recalc) return;
    AgentContext* context = AgentContextGet();
    AgentWorld* world = &context->world[m_world];
    const MathRect& dims = context->worldDims;
    CCandidates candidates(context);
    candidates.List(*world->map.Query(&context->queryBits, 1, m_gridRect[0]), world);
    for (uint32_t at = 0; at < candidates.Count(); ++at) {
        Agent* other = Candidate(world, candidates[at]);
        if (other == this || !other->IsMoving() || !(m_flags & other->m_flags & AGENT_FLAG_SOLID)) continue;
        AgentPoint q = other->GetPointOrSegmentEnd(time, dims);
        float relX = point.x - q.x, relY = point.y - q.y;
        float relVX = m_velocityX - other->m_velocityX, relVY = m_velocityY - other->m_velocityY;
        float dot = relX * relVX + relY * relVY;
        if (!(dot <= 0 || placed) || AgentSameXY(q, point)) continue;
        // A body too slow to have a heading skips every contact in its own look: an event
        // for it would only make it look again, and two such bodies on one spot would keep
        // waking each other at the same instant.
        if (!(other->m_velocityX * other->m_velocityX + other->m_velocityY * other->m_velocityY > 0)) continue;
        float radiusSq = CombinedRadiusSq(other, this, context->def);
        float distSq = relX * relX + relY * relY;
        float t = radiusSq < distSq ? AgentTimeToRadius(distSq, relVX * relVX + relVY * relVY, dot, radiusSq) : 0;
        int32_t pending = (int32_t)(other->m_timeRadiusEvent - time);
        if ((!other->m_timeRadiusEvent && std::isfinite(t)) || (other->m_timeRadiusEvent && t < pending * 0.001f)) {
            other->m_timeRadiusEvent = AgentTimeNonZero(time + EventMs(t));
            other->Reschedule(time);
        }
    }
}

AgentPoint Agent::ComputeDetour(const AgentPoint& point, const AgentPoint& centre, float radiusSq) {
    ASSERT_TEXT(AgentPointIsValid(m_targetPoint), "m_targetPoint.position != AGENT_INVALID_POSITION");
    float cx = m_targetPoint.x - centre.x, cy = m_targetPoint.y - centre.y;
    if (cx * cx + cy * cy < radiusSq) return AGENT_INVALID_POSITION;  // the target is inside the blocker
    float nx, ny, vx, vy;
    if (!Unit(m_targetPoint.y - point.y, point.x - m_targetPoint.x, &nx, &ny)) return AGENT_INVALID_POSITION;
    if (!Unit(m_velocityX, m_velocityY, &vx, &vy)) return AGENT_INVALID_POSITION;
    float fromLine = nx * centre.x + ny * centre.y - (nx * point.x + ny * point.y);
    float radius = sqrtf(radiusSq);
    // A blocker farther off the line than it reaches blocks nothing (placed bodies can overlap
    // in any way the server sends).
    if (!(radius + 1.0f >= fabsf(fromLine))) return AGENT_INVALID_POSITION;
    float offset = radius + DETOUR_MARGIN - fabsf(fromLine);
    float sx = fromLine >= 0 ? -vy : vy;
    float sy = fromLine >= 0 ? vx : -vx;
    AgentPoint detour = {point.x + offset * sx, point.y + offset * sy, point.plane, 0};
    // The detour leg must stay inside the world the grid covers.
    if (!AgentPointInWorld(detour)) return AGENT_INVALID_POSITION;
    if (!MapIsPathPointFree(AgentToMapPoint(detour)) || !CanMoveToward(point, detour)) return AGENT_INVALID_POSITION;
    MapPoint walk[WALK_POINTS];
    uint32_t count = 0;
    MapQueryPathDirection(AgentToMapPoint(point), detour.x - point.x, detour.y - point.y, 1, WALK_POINTS, &count, walk);
    for (uint32_t i = 0; i < count; ++i)
        if (walk[i].plane != point.plane) return AGENT_INVALID_POSITION;
    return detour;
}

uint32_t Agent::CanMoveToward(const AgentPoint& from, const AgentPoint& to) {
    float ux = 0, uy = 0;
    bool heading = Unit(to.x - from.x, to.y - from.y, &ux, &uy);
    AgentContext* context = AgentContextGet();
    AgentWorld* world = &context->world[m_world];
    const MathRect& dims = context->worldDims;
    CCandidates candidates(context);
    candidates.List(*world->map.Query(&context->queryBits, 0, m_gridRect[0]), world);
    uint32_t time = world->timerQueue.GetTime();
    for (uint32_t at = 0; at < candidates.Count(); ++at) {
        Agent* other = Candidate(world, candidates[at]);
        if (other == this) continue;
        AgentPoint q = other->GetPointOrSegmentEnd(time, dims);
        float relX = q.x - from.x, relY = q.y - from.y;
        // Only a touching body can block: the cheap test first.
        if (!heading || CombinedRadiusSq(this, other, context->def) < relX * relX + relY * relY) continue;
        float wx, wy;
        if (!Unit(relX, relY, &wx, &wy)) continue;
        if (ux * wx + uy * wy > AHEAD_COS) return 0;
    }
    float speed = m_moveSpeed * m_maxSpeed;
    MathVec2 centre;
    float radius;
    float t = ObstacleSeconds(from, heading ? ux * speed : 0, heading ? uy * speed : 0, m_boundingRadius,
                              m_gridRect[0], &centre, &radius);
    return t >= MIN_FREE_SECONDS ? 1 : 0;
}
