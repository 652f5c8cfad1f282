// The agent body: a timer node with a position, a straight movement segment, a target,
// speeds, a facing, a rotation, radii and its two grid rectangles. Each agent index has one
// body per world. Nothing is integrated per frame: the position at any time follows from
// the point, its time and the velocity, and the ends of segments and rotations and the
// grid, obstacle and contact events are instants at which the body's timer fires. Game
// thread only; bodies are made and freed by the engine alone.
#pragma once

#include <cstdint>
#include <numbers>

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgMap.h"
#include "Engine/Agent/AgTimer.h"

struct AgentCreateRecord;
struct AgentWorld;

// Bits 16 to 21 belong to the engine and are never taken from outside.
constexpr uint32_t INTERNAL_FLAG_DESTROYING = 0x10000;
constexpr uint32_t INTERNAL_FLAG_IN_WORLD = 0x20000;
constexpr uint32_t INTERNAL_FLAG_INTERMEDIATE = 0x40000;    // on a detour leg; the target lies beyond
constexpr uint32_t INTERNAL_FLAG_MOVEMENT_STALE = 0x80000;  // speed changed; the move must be re-issued
constexpr uint32_t INTERNAL_FLAG_MASK = 0x3F0000;

constexpr float AGENT_PI = std::numbers::pi_v<float>;
constexpr float AGENT_TWO_PI = 2.0f * AGENT_PI;
// The longest delay a body's timer takes; also the length of an endless rotation.
constexpr uint32_t AGENT_MAX_DELAY_MS = 0x1FFFFFFF;
// Detour legs one move may take before a blocked body stops.
constexpr uint32_t AGENT_MAX_DETOURS = 6;

// Aligned to a cache line: the fields every contact scan reads of each candidate then lie in
// the body's first two lines, which a crowd's scans fetch for hundreds of bodies per look.
class alignas(64) Agent : public AgentTimerNode {
public:
    // --- Fields a contact scan reads of every candidate ---
    uint32_t m_agent;
    uint32_t m_agentDef;
    uint32_t m_flags;
    uint32_t m_timeRadiusEvent = 0;   // contact with another agent (world ms, 0 = none)
    uint32_t m_timeStopMovement = 0;  // end of the current segment (world ms, 0 = none)
    uint32_t m_positionTime;          // m_point is exact at this time
    AgentPoint m_point = AGENT_INVALID_POSITION;
    AgentPoint m_segmentPoint = AGENT_INVALID_POSITION;  // end of the current segment
    float m_velocityX = 0, m_velocityY = 0;             // units per second
    uint32_t m_targetAgent = 0;
    float m_boundingRadius;
    uint32_t m_teamToken;
    float m_teamRadius;  // never above m_boundingRadius
    // --- The rest, in the order the engine keeps them ---
    uint32_t m_gameValue;
    uint32_t m_world;  // WORLD_SYNC or WORLD_PREDICTED
    // Event times (world ms, 0 = none).
    uint32_t m_timeGridEvent = 0;
    uint32_t m_timeObstacleEvent = 0;
    uint32_t m_timeStopRotation = 0;
    uint32_t m_movementToken = 0;
    uint32_t m_rotationToken = 0;
    float m_maxSpeed;   // units per second
    float m_moveSpeed;  // factor of m_maxSpeed
    uint32_t m_detourCount = 0;
    AgentPoint m_targetPoint = AGENT_INVALID_POSITION;  // final target of the move
    float m_facingAngle = AGENT_INFINITY;               // +infinity: derived from the vector when needed
    float m_facingX, m_facingY;
    uint32_t m_facingCode;
    float m_rotationRate = 0;  // radians per second
    float m_targetAngle = 0;   // +-infinity: endless
    uint32_t m_visibilityDefMask[2] = {};
    float m_visibilityRadius[2] = {};
    uint32_t m_visibilityRadiusCount = 0;
    AgentCellRect m_gridRect[AGENT_MAP_LINKS] = {};  // presence, interest
    BitArray m_workSet;
    BitArray m_candidateSets[2];

    // --- Creation and removal ---

    // Stores the body at its index in the world (fatal when taken). A server-confirmed body
    // calls its definition's factory (fatal when none is registered) and posts
    // AGENT_NOTIFY_CREATED. A valid point puts it in the world, filed in the grid and timed.
    Agent(uint32_t world, const AgentCreateRecord& record, uint32_t stopTime, uint32_t rotationStopTime);
    // Only the delivery of AGENT_NOTIFY_REMOVED frees a body, once removed.
    ~Agent() override;
    // Out of the grid; the server-confirmed body posts AGENT_NOTIFY_REMOVED. Once only.
    void RemoveFromWorld();
    // Its world's clock was set anew: every time the body keeps moves by delta with it, as
    // the timer queue moved the body's due time.
    void ShiftTimes(uint32_t delta);
    // A predicted body continues what its server-confirmed twin does.
    void ResyncFrom(Agent* twin, bool resyncFacing);

    // --- Small setters ---

    // Keeps the engine's bits; a change of AGENT_FLAG_INVISIBLE (standing only) refiles it.
    void SetFlags(uint32_t flags);
    void SetGameValue(uint32_t value) { m_gameValue = value; }
    void SetTeamToken(uint32_t token);
    bool HasSpeed(float moveSpeed, uint32_t facing) const;
    uint32_t GetSyncChecksum() const;

    // --- Movement, facing and rotation ---

    // Fatal once the segment's end has passed.
    AgentPoint GetPositionAt(uint32_t time) const;
    AgentPoint GetPointOrSegmentEnd(uint32_t time) const;
    // The same with the world's rectangle (AgentContext::worldDims) at hand, as a scan over
    // many bodies holds it.
    AgentPoint GetPositionAt(uint32_t time, const MathRect& worldDims) const;
    AgentPoint GetPointOrSegmentEnd(uint32_t time, const MathRect& worldDims) const;
    // Derives and keeps the angle when it is +infinity.
    float GetAngleAt(uint32_t time);
    void GetFacingAt(uint32_t time, float* x, float* y);
    void UpdateToNow();
    void StartSegment(const AgentPoint& segmentPoint, bool keepTarget, bool faceMovement);
    // plane, unless 0xFFFFFFFF, replaces the plane the body stands on now.
    void MoveTo(const AgentPoint& target, uint32_t targetAgent, uint32_t plane);
    void StopAt(const AgentPoint& point);
    void Stop();
    void Place(const AgentPoint& point);
    // Takes effect with the next MoveTo, which must come before the timer fires.
    void SetSpeed(float moveSpeed, uint32_t facing);
    void SetMaxSpeed(float maxSpeed);
    void ApplyFacing(float dx, float dy, uint32_t code);
    void Rotate(float targetAngle, float rate);
    void StopRotation();
    // A predicted body tells its owner how a movement or rotation ended, with the token the
    // owner gave it, which is used up. The server-confirmed twins move silently.
    void EchoToken(uint32_t kind, uint32_t* token);
    void OnTimer() override;
    // The timer falls due at the earliest of the stop times (exact) and the events (at the
    // end of their 64-ms block); none set: it leaves its queue.
    void Reschedule(uint32_t time);
    // The same with each event time ORed with eventBlockMask (0: exact, as at creation).
    void ScheduleEarliest(uint32_t time, uint32_t eventBlockMask);

    // --- Grid, obstacle and contact events ---

    uint32_t UpdateGridCells(uint32_t time, const AgentPoint& point);
    uint32_t UpdateObstacleEvent(uint32_t time, const AgentPoint& point);
    uint32_t UpdateContactEvent(uint32_t time, const AgentPoint& point, uint32_t recalc, uint32_t placed);
    void UpdateOthersContactEvents(uint32_t time, const AgentPoint& point, uint32_t recalc, uint32_t placed);
    // The square of the distance two bodies keep between their centres.
    float GetCombinedRadiusSq(const Agent* other) const;
    // A point beside the blocker (centre, combined radius squared) from which the target can be
    // made for, or AGENT_INVALID_POSITION when there is none.
    AgentPoint ComputeDetour(const AgentPoint& point, const AgentPoint& centre, float radiusSq);
    // 1 when no agent ahead touches the body at from and no map obstacle lies right in front
    // of it on the way to `to`.
    uint32_t CanMoveToward(const AgentPoint& from, const AgentPoint& to);

    // --- State ---

    bool IsInWorld() const { return m_flags & INTERNAL_FLAG_IN_WORLD; }
    bool IsDestroying() const { return m_flags & INTERNAL_FLAG_DESTROYING; }
    bool IsMoving() const { return m_timeStopMovement != 0; }
    bool IsRotating() const { return m_timeStopRotation != 0; }
    uint32_t GetWorld() const { return m_world; }
    AgentWorld* World() const;
    uint32_t WorldTime() const;
    // Presence radius: the body grown by half its definition's separation.
    float PresenceRadius() const;
};

// Seconds until two circles at squared distance distSq, closing with squared relative speed
// relSpeedSq and relative velocity . offset dot, come within radiusSq; +infinity for never.
float AgentTimeToRadius(float distSq, float relSpeedSq, float dot, float radiusSq);

// A computed time of 0 would read as "none".
inline uint32_t AgentTimeNonZero(uint32_t time) { return time ? time : 1; }

// The point moved onto a rectangle where it lies outside.
inline AgentPoint AgentClampToRect(AgentPoint point, const MathRect& rect) {
    point.x = point.x < rect.x0 ? rect.x0 : point.x > rect.x1 ? rect.x1 : point.x;
    point.y = point.y < rect.y0 ? rect.y0 : point.y > rect.y1 ? rect.y1 : point.y;
    return point;
}

inline AgentPoint Agent::GetPositionAt(uint32_t time, const MathRect& worldDims) const {
    ASSERT_TEXT(AgentPointIsValid(m_point), "m_point.position != AGENT_INVALID_POSITION");
    ASSERT_TEXT(!m_timeStopMovement || (int32_t)(m_timeStopMovement - time) >= 0,
                "!m_timeStopMovement || ((int)(m_timeStopMovement - time) >= 0)");
    float seconds = (float)(int32_t)(time - m_positionTime);
    return AgentClampToRect(
        {m_point.x + m_velocityX * seconds * 0.001f, m_point.y + m_velocityY * seconds * 0.001f, m_point.plane, 0},
        worldDims);
}

inline AgentPoint Agent::GetPointOrSegmentEnd(uint32_t time, const MathRect& worldDims) const {
    if (m_timeStopMovement && (int32_t)(time - m_timeStopMovement) >= 0) return m_segmentPoint;
    return GetPositionAt(time, worldDims);
}
