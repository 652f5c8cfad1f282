// The agent body's creation, removal, resynchronisation and small setters.
#include "Engine/Agent/AgAgent.h"

#include <bit>
#include <cmath>
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgInt.h"

namespace {

// A stop time of the server-confirmed clock, moved onto a world's clock.
uint32_t Shifted(uint32_t time, uint32_t shift) { return time ? AgentTimeNonZero(time + shift) : 0; }

}  // namespace

// Makes room for the index on both sides of a pair. As the first agent it needs level index / 16,
// and as the second it needs a word in every level, hence the loop over all of them and not just
// the new ones.
void AgentPairStates::Grow(uint32_t index) {
    uint32_t levels = (index >> 4) + 1;
    if (m_levels.Count() < levels) m_levels.SetCount(levels);
    for (uint32_t level = 0; level < m_levels.Count(); ++level) m_levels[level].GrowCount(index, true);
}

// Two bits per pair, with sixteen first agents packed in one word. For a = 37 and b = 5 that is
// level 2, word 5, bits 10 and 11. A pair beyond the arrays reads as state 0.
uint32_t AgentPairStates::Get(uint32_t a, uint32_t b) const {
    uint32_t level = a >> 4;
    if (level >= m_levels.Count() || b >= m_levels[level].Count()) return 0;
    return m_levels[level][b] >> ((a & 15) * 2) & 3;
}

// The engine's flag bits in the record are dropped, so a new body starts with none of them. A
// record with an invalid point still yields a body filed at its index, but it stays out of the
// world with no event time set.
Agent::Agent(uint32_t world, const AgentCreateRecord& record, uint32_t stopTime, uint32_t rotationStopTime)
    : AgentTimerNode(record.agent),
      m_agent(record.agent),
      m_agentDef(record.agentDef),
      m_flags(record.flags & ~INTERNAL_FLAG_MASK),
      m_positionTime(record.positionTime),
      m_boundingRadius(record.boundingRadius),
      m_teamToken(record.teamToken),
      m_teamRadius(record.teamRadius),
      m_gameValue(record.gameValue),
      m_world(world),
      m_maxSpeed(record.maxSpeed),
      m_moveSpeed(record.moveSpeed),
      m_facingX(record.facingX),
      m_facingY(record.facingY),
      m_facingCode(record.facingCode) {
    ASSERT(m_teamRadius <= m_boundingRadius);
    AgentContext* context = AgentContextGet();
    AgentWorld& home = context->world[world];
    home.agentArray.GrowCount(m_agent, true);
    ASSERT_TEXT(!home.agentArray[m_agent], "!array[agent]");
    home.agentArray[m_agent] = this;
    AgentTrackAddAgent(m_agent);

    if (world == WORLD_SYNC) {
        ASSERT_TEXT(m_agentDef < arrsize(context->def), "agentDef < arrsize(context->def)");
        ASSERT_TEXT(context->def[m_agentDef].classFactoryFunc, "context->def[agentDef].classFactoryFunc");
        AgentNotifyFunc notify = nullptr;
        void* userValue = nullptr;
        float visibilityRadius[3] = {};
        uint32_t visibilityDefMask[3] = {};
        context->def[m_agentDef].classFactoryFunc(m_agent, m_gameValue, 0, &notify, &userValue, visibilityRadius,
                                                  visibilityDefMask);
        // The factory gets room for three radii while a body stores two; the third must stay 0.
        ASSERT_TEXT(!visibilityRadius[arrsize(m_visibilityRadius)], "!visibilityRadius[arrsize(m_visibilityRadius)]");
        // The client keeps no visibility bands: the server alone decides who sees whom.
        ASSERT_TEXT(!visibilityRadius[0], "context->contextType.IsServer() || !visibilityRadius[0]");
        // Registered before the creation notice is posted, so the handler is in place whenever
        // that is delivered.
        AgentNotifyRegister(m_agent, notify, userValue);
        home.pairStates.Grow(m_agent);
        AgentNotifyPost(AGENT_NOTIFY_CREATED, this, nullptr, 0);
    } else {
        home.pairStates.Grow(m_agent);
    }

    if (!AgentPointIsValid(record.point)) return;
    m_flags |= INTERNAL_FLAG_IN_WORLD;
    m_point = record.point;
    // A stop time of 0 means a standing body, and the record's movement fields are then left
    // unused.
    if (stopTime) {
        m_detourCount = record.detourCount;
        m_velocityX = record.velocityX;
        m_velocityY = record.velocityY;
        m_segmentPoint = record.segmentPoint;
        m_targetPoint = record.targetPoint;
        m_targetAgent = record.targetAgent;
        m_timeStopMovement = stopTime;
        if (!AgentSamePoint(m_targetPoint, m_segmentPoint)) m_flags |= INTERNAL_FLAG_INTERMEDIATE;
    }
    if (rotationStopTime) m_timeStopRotation = rotationStopTime;

    uint32_t time = WorldTime();
    AgentPoint point = GetPositionAt(time);
    UpdateGridCells(time, point);
    // Both events due now make the first advance evaluate the body at once.
    m_timeObstacleEvent = AgentTimeNonZero(time);
    m_timeRadiusEvent = AgentTimeNonZero(time);
    // Bodies already placed worked out their next contacts without this one, so they have to look
    // again.
    UpdateOthersContactEvents(time, point, 1, 0);
    // Mask 0 leaves the event times unrounded. A mask of 63 would move an event at 1000 to 1023,
    // the end of its block.
    ScheduleEarliest(time, 0);
}

// RemoveFromWorld must have run first, as it sets the one flag and clears the other that are
// checked here.
Agent::~Agent() {
    ASSERT_TEXT(m_flags & INTERNAL_FLAG_DESTROYING, "m_flags & INTERNAL_FLAG_DESTROYING");
    ASSERT_TEXT(!(m_flags & INTERNAL_FLAG_IN_WORLD), "!(m_flags & INTERNAL_FLAG_IN_WORLD)");
    AgentNotifyUnregister(m_agent);
    AgentWorld* home = World();
    ASSERT_TEXT(home->agentArray[m_agent] == this, "context->world[m_world].agentArray[agent] == this");
    // The constructor insists on an empty slot, so the index can be used again only after this.
    home->agentArray[m_agent] = nullptr;
    AgentTrackRemoveAgent(m_agent);
    Unlink();
}

// A second call returns at once, so the removal notice is posted only once. The body stays in its
// world's array, marked as being destroyed, until it is deleted.
void Agent::RemoveFromWorld() {
    if (IsDestroying()) return;
    if (AgentPointIsValid(m_point)) {
        AgentPoint point = GetPositionAt(WorldTime());
        // Placing a body that is out of the world takes it out of both grid layers.
        m_flags &= ~INTERNAL_FLAG_IN_WORLD;
        Place(point);
    }
    // One notice serves both twins, so the predicted body posts none.
    if (m_world == WORLD_SYNC) AgentNotifyPost(AGENT_NOTIFY_REMOVED, this, nullptr, 0);
    m_flags |= INTERNAL_FLAG_DESTROYING;
}

// Here now is the predicted clock and twinNow the server-confirmed one. The body is stopped and
// put where its twin is at the predicted time, then given the twin's remaining move and, on
// request, its facing and rotation.
void Agent::ResyncFrom(Agent* twin, bool resyncFacing) {
    uint32_t now = WorldTime();
    uint32_t twinNow = twin->WorldTime();
    if (IsMoving()) Stop();
    // The predicted clock may have passed the end of the twin's segment, where GetPositionAt would
    // be fatal; this variant gives the segment's end instead.
    AgentPoint syncPoint = twin->GetPointOrSegmentEnd(now);
    ASSERT_TEXT(AgentPointIsValid(syncPoint), "syncPoint.position != AGENT_INVALID_POSITION");
    Place(syncPoint);
    // The twin's move is continued only while the predicted clock lies within it.
    if (twin->IsMoving() && (int32_t)(now - twinNow) >= 0 && (int32_t)(twin->m_timeStopMovement - now) >= 0) {
        // For a twin at 1000 that stops at 1500, a predicted time of 1200 continues the move,
        // while at 1600 the body just stands at the segment's end. The signed differences stay
        // right when the clock wraps.
        SetSpeed(twin->m_moveSpeed, twin->m_facingCode);
        // Aims at the final target, not at the end of the twin's current leg. 0xFFFFFFFF keeps the
        // plane that Place has just set.
        MoveTo(AgentPoint(twin->m_targetPoint), twin->m_targetAgent, 0xFFFFFFFF);
    }
    if (!resyncFacing) return;
    if (IsMoving() && IsInWorld()) StopRotation();
    uint32_t angleTime = now;
    // A rotation that ended before the predicted time is read at its end: with a stop at 1500 and
    // now at 1600, the angle is taken at 1500.
    if (twin->IsRotating() && (int32_t)(twin->m_timeStopRotation - now) < 0) angleTime = twin->m_timeStopRotation;
    m_facingAngle = twin->GetAngleAt(angleTime);
    m_facingX = cosf(m_facingAngle);
    m_facingY = sinf(m_facingAngle);
    if (twin->IsRotating() && (int32_t)(now - twinNow) >= 0 && (int32_t)(twin->m_timeStopRotation - now) >= 0)
        Rotate(twin->m_targetAngle, twin->m_rotationRate);
}

void Agent::ShiftTimes(uint32_t delta) {
    // Moved without a test for 0, since here 0 is an ordinary time. In the others it means "none"
    // and must stay 0, and a sum that wraps to 0 becomes 1.
    m_positionTime += delta;
    for (uint32_t* time : {&m_timeGridEvent, &m_timeObstacleEvent, &m_timeRadiusEvent, &m_timeStopMovement,
                           &m_timeStopRotation})
        *time = Shifted(*time, delta);
}

void Agent::SetFlags(uint32_t flags) {
    ASSERT_TEXT(m_flags & INTERNAL_FLAG_IN_WORLD, "m_flags & INTERNAL_FLAG_IN_WORLD");
    uint32_t old = m_flags;
    // Engine bits come from the old value and the rest from the caller, so outside code can
    // neither set nor clear engine state.
    m_flags = (flags & ~INTERNAL_FLAG_MASK) | (old & INTERNAL_FLAG_MASK);
    if ((old ^ m_flags) & AGENT_FLAG_INVISIBLE) {
        ASSERT(!IsMoving());
        // The body stands, so m_point is its present position. A copy is passed because Place
        // takes a reference and m_point belongs to this same body.
        Place(AgentPoint(m_point));
    }
}

void Agent::SetTeamToken(uint32_t token) {
    m_teamToken = token;
    // Only the predicted twin reports, so setting the token on both bodies gives one notice.
    if (m_world == WORLD_PREDICTED) AgentNotifyPost(AGENT_NOTIFY_TEAM_TOKEN, this, nullptr, token);
}

bool Agent::HasSpeed(float moveSpeed, uint32_t facing) const {
    return moveSpeed == m_moveSpeed && facing == m_facingCode;
}

// Combines raw bit patterns, so 0.0 and -0.0 give different results. The time of the point is left
// out: bodies standing on the same point agree whenever they got there.
uint32_t Agent::GetSyncChecksum() const {
    return std::bit_cast<uint32_t>(m_point.x) ^ std::bit_cast<uint32_t>(m_point.y) ^ m_point.plane ^
           std::bit_cast<uint32_t>(m_velocityX) ^ std::bit_cast<uint32_t>(m_velocityY);
}

// An index past the array and an empty slot both give null, so callers need one test.
Agent* AgentBodyAt(uint32_t world, uint32_t index) {
    const Array<Agent*>& bodies = AgentContextGet()->world[world].agentArray;
    return index < bodies.Count() ? bodies[index] : nullptr;
}

AgentWorld* Agent::World() const { return &AgentContextGet()->world[m_world]; }

uint32_t Agent::WorldTime() const { return World()->timerQueue.GetTime(); }

// Each body carries half of the gap. With radius 12 and separation 10 it is 17, so two such bodies
// meet at 34: both radii plus one separation.
float Agent::PresenceRadius() const { return AgentContextGet()->def[m_agentDef].separation * 0.5f + m_boundingRadius; }

void AgentCreateBoth(const AgentCreateRecord& record) {
    AgentContext* context = AgentContextGet();
    uint32_t syncTime = context->world[WORLD_SYNC].timerQueue.GetTime();
    for (uint32_t world = 0; world < AGENT_WORLDS; ++world) {
        // Stop times in the record are on the server-confirmed clock. With that at 1000 and the
        // predicted one at 1200, a stop at 1500 becomes 1700 in the predicted world; a 0 stays 0.
        uint32_t shift = context->world[world].timerQueue.GetTime() - syncTime;
        // The body files itself at its index; the removal notification frees it.
        new Agent(world, record, Shifted(record.stopTime, shift), Shifted(record.rotationStopTime, shift));
    }
}

void AgentRemoveBoth(uint32_t agent) {
    AgentContext* context = AgentContextGet();
    for (AgentWorld& world : context->world) {
        // The agent must have a body in both worlds. They are only marked and taken out of the
        // grid here, so the pointers stay valid until the removal notice is delivered.
        Agent* body = world.agentArray[agent];
        ASSERT_TEXT(body, "ptr");
        body->RemoveFromWorld();
    }
}
