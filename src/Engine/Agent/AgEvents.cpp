// The agent body's events: when it next crosses a grid cell, touches a map obstacle or
// touches another agent. The grid is kept here; obstacles and contacts are not consulted yet
// (no map obstacles reach the engine), so those two events stay unset.
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"

namespace {

// Event durations are capped so that a slow body still looks again now and then.
constexpr float MAX_EVENT_MS = 60000.0f;

// How far a circle of radius r at pos, moving at v along one axis, goes before it leaves the cells
// [cell0, cell1) of its rectangle.
float AxisDistance(float pos, float v, float r, int8_t cell0, int8_t cell1) {
    return v > 0 ? cell1 * AGENT_CELL_SIZE - (pos + r) : (pos - r) - cell0 * AGENT_CELL_SIZE;
}

}  // namespace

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
    for (uint32_t axis = 0; axis < 2; ++axis) {
        float v = velocity[axis];
        if (v == 0) continue;
        const AgentCellRect& interestRect = m_gridRect[1];
        float dist = axis ? AxisDistance(pos[1], v, interest, interestRect.y0, interestRect.y1)
                          : AxisDistance(pos[0], v, interest, interestRect.x0, interestRect.x1);
        if (visible) {
            const AgentCellRect& presenceRect = m_gridRect[0];
            float own = axis ? AxisDistance(pos[1], v, presence, presenceRect.y0, presenceRect.y1)
                             : AxisDistance(pos[0], v, presence, presenceRect.x0, presenceRect.x1);
            dist = MathMin(own, dist);
        }
        if (dist < 0) dist = 0;
        float ms = dist * 1000.0f / (v < 0 ? -v : v);
        uint32_t wait = AgentTimeNonZero(MathCeilToUnsigned(ms < MAX_EVENT_MS ? ms : MAX_EVENT_MS));
        if (!any || wait < earliest) earliest = wait;
        any = true;
    }
    if (any) m_timeGridEvent = AgentTimeNonZero(time + earliest);
    return changed;
}

uint32_t Agent::UpdateObstacleEvent(uint32_t, const AgentPoint&) {
    m_timeObstacleEvent = 0;
    return 0;
}

uint32_t Agent::UpdateContactEvent(uint32_t, const AgentPoint&, uint32_t, uint32_t) {
    m_timeRadiusEvent = 0;
    return 0;
}

void Agent::UpdateOthersContactEvents(uint32_t, const AgentPoint&, uint32_t, uint32_t) {}
