// The agent body's movement, facing and rotation: segments at constant velocity, turns at a
// constant rate, and the timer that ends them.
#include <cmath>
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"

namespace {

// Into [-pi, pi] by one turn at most: every difference here lies within two turns, and an
// infinite one (an endless rotation) keeps its sign.
float WrapAngle(float angle) {
    if (angle > AGENT_PI) return angle - AGENT_TWO_PI;
    if (angle < -AGENT_PI) return angle + AGENT_TWO_PI;
    return angle;
}

// v times the approximate 1/|v|; a zero vector stays zero.
void FastNormalize(float* x, float* y) {
    float scale = *x * *x + *y * *y;
    MathFastRecipSqrt(&scale);
    *x *= scale;
    *y *= scale;
}

bool IsDue(uint32_t eventTime, uint32_t time) { return eventTime && (int32_t)(time - eventTime) >= 0; }

}  // namespace

AgentPoint Agent::GetPositionAt(uint32_t time) const { return GetPositionAt(time, AgentContextGet()->worldDims); }

AgentPoint Agent::GetPointOrSegmentEnd(uint32_t time) const {
    return GetPointOrSegmentEnd(time, AgentContextGet()->worldDims);
}

float Agent::GetAngleAt(uint32_t time) {
    if (m_facingAngle == AGENT_INFINITY) m_facingAngle = atan2f(m_facingY, m_facingX);
    float angle = m_facingAngle;
    if (!IsRotating()) return angle;
    float rate = WrapAngle(m_targetAngle - angle) < 0 ? -m_rotationRate : m_rotationRate;
    float turned = rate * (float)(int32_t)(time - m_positionTime) * 0.001f;
    return WrapAngle(fmodf(angle + turned, AGENT_TWO_PI));
}

void Agent::GetFacingAt(uint32_t time, float* x, float* y) {
    if (!IsRotating()) {
        *x = m_facingX;
        *y = m_facingY;
        return;
    }
    float angle = GetAngleAt((int32_t)(time - m_timeStopRotation) > 0 ? m_timeStopRotation : time);
    *x = cosf(angle);
    *y = sinf(angle);
}

void Agent::UpdateToNow() {
    uint32_t time = WorldTime();
    if (IsMoving()) {
        m_point = GetPositionAt(time);
        World()->map.AssertInside(m_point);
    }
    if (IsRotating()) {
        m_facingAngle = GetAngleAt(time);
        m_facingX = cosf(m_facingAngle);
        m_facingY = sinf(m_facingAngle);
    }
    m_positionTime = time;
}

void Agent::StartSegment(const AgentPoint& segmentPoint, bool keepTarget, bool faceMovement) {
    ASSERT_TEXT(AgentPointIsValid(segmentPoint), "segmentPoint.position != AGENT_INVALID_POSITION");
    ASSERT_TEXT(AgentPointIsValid(m_point), "m_point.position != AGENT_INVALID_POSITION");
    World()->map.AssertInside(segmentPoint);
    UpdateToNow();
    if (!(m_flags & AGENT_FLAG_ROTATE_MOVING)) {
        m_rotationRate = 0;
        m_targetAngle = 0;
        m_timeStopRotation = 0;
    }
    if (keepTarget) {
        m_flags |= INTERNAL_FLAG_INTERMEDIATE;
    } else {
        m_flags &= ~INTERNAL_FLAG_INTERMEDIATE;
        m_detourCount = 0;
    }
    float dx = segmentPoint.x - m_point.x;
    float dy = segmentPoint.y - m_point.y;
    float distSq = dx * dx + dy * dy;
    if (distSq <= 1.0f) {
        // Close enough: arrive at once, and let the timer end the move a millisecond later
        // where the segment ends.
        m_point = segmentPoint;
        m_segmentPoint = segmentPoint;
        m_timeStopMovement = AgentTimeNonZero(m_positionTime + 1);
        m_velocityX = m_velocityY = 0;
        return;
    }
    float speed = m_moveSpeed * m_maxSpeed;
    if (!(speed > 0)) {
        // A max speed of 0 is accepted, but a move at speed 0 would get a stop time that never
        // comes: it ends here, as a stop does.
        EchoToken(AGENT_NOTIFY_MOVE_STOPPED, &m_movementToken);
        m_flags &= ~INTERNAL_FLAG_INTERMEDIATE;
        StopAt(m_point);
        return;
    }
    m_segmentPoint = segmentPoint;
    float dist = sqrtf(distSq);
    // Times compare by signed difference: a crawl that would last longer than the longest
    // delay ends then, at its segment's end, instead of seeming to have ended long ago.
    float ms = dist * 1000.0f / speed;
    uint32_t duration = ms < (float)AGENT_MAX_DELAY_MS ? MathFloorToUnsigned(ms) : AGENT_MAX_DELAY_MS;
    m_timeStopMovement = AgentTimeNonZero(m_positionTime + duration);
    float ux = dx / dist;
    float uy = dy / dist;
    m_velocityX = ux * speed;
    m_velocityY = uy * speed;
    if (faceMovement) ApplyFacing(ux, uy, m_facingCode);
    AgentTrackOnSegment(this);
}

void Agent::MoveTo(const AgentPoint& target, uint32_t targetAgent, uint32_t plane) {
    ASSERT_TEXT(m_flags & INTERNAL_FLAG_IN_WORLD, "m_flags & INTERNAL_FLAG_IN_WORLD");
    m_flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
    if (plane != 0xFFFFFFFF) m_point.plane = plane;
    m_segmentPoint = target;
    m_targetPoint = target;
    m_targetAgent = targetAgent;
    StartSegment(AgentPoint(target), false, true);
    uint32_t time = m_positionTime;
    AgentPoint point = m_point;
    UpdateGridCells(time, point);
    UpdateObstacleEvent(time, point);
    UpdateContactEvent(time, point, 1, 0);
    UpdateOthersContactEvents(time, point, 1, 0);
    Reschedule(time);
}

void Agent::StopAt(const AgentPoint& point) {
    ASSERT_TEXT(AgentPointIsValid(point), "point.position != AGENT_INVALID_POSITION");
    AgentPoint stopPoint = point;  // may be one of the points cleared below
    UpdateToNow();
    m_velocityX = m_velocityY = 0;
    m_point = stopPoint;
    m_segmentPoint = AGENT_INVALID_POSITION;
    m_targetPoint = AGENT_INVALID_POSITION;
    m_targetAgent = 0;
    m_timeGridEvent = 0;
    m_timeObstacleEvent = 0;
    m_timeStopMovement = 0;
    AgentTrackOnSegment(this);
}

void Agent::Stop() {
    if (!IsInWorld()) return;
    EchoToken(AGENT_NOTIFY_MOVE_STOPPED, &m_movementToken);
    UpdateToNow();
    StopAt(m_point);
    ASSERT_TEXT(m_positionTime == WorldTime(), "time == context->world[m_world].timerQueue.GetTime()");
    UpdateOthersContactEvents(m_positionTime, m_point, 1, 0);
}

void Agent::Place(const AgentPoint& point) {
    uint32_t time = WorldTime();
    if (!IsMoving()) {
        m_point = point;
        AgentTrackOnSegment(this);
    } else {
        StopAt(point);
    }
    UpdateGridCells(time, m_point);
    m_timeObstacleEvent = 0;
    UpdateContactEvent(time, m_point, 1, 1);
    UpdateOthersContactEvents(time, m_point, 1, 1);
    Reschedule(time);
}

void Agent::SetSpeed(float moveSpeed, uint32_t facing) {
    ASSERT(moveSpeed >= AGENT_MIN_MOVE_SPEED);
    ASSERT(moveSpeed <= AGENT_MAX_MOVE_SPEED);
    ASSERT(!(facing & ~AGENT_FACING_MASK));
    ASSERT_TEXT(m_flags & INTERNAL_FLAG_IN_WORLD, "m_flags & INTERNAL_FLAG_IN_WORLD");
    m_flags |= INTERNAL_FLAG_MOVEMENT_STALE;
    m_moveSpeed = moveSpeed;
    m_facingCode = facing;
}

void Agent::SetMaxSpeed(float maxSpeed) {
    ASSERT(maxSpeed >= 0);
    UpdateToNow();
    m_maxSpeed = maxSpeed;
    if (IsInWorld() && AgentPointIsValid(m_targetPoint)) MoveTo(AgentPoint(m_targetPoint), m_targetAgent, 0xFFFFFFFF);
}

void Agent::ApplyFacing(float dx, float dy, uint32_t code) {
    float x, y;
    switch (code) {
        case AGENT_FACING_FORWARD: x = dx, y = dy; break;
        case AGENT_FACING_FORWARD_RIGHT: x = 2 * dx + dy, y = 2 * dy - dx, FastNormalize(&x, &y); break;
        case AGENT_FACING_FORWARD_LEFT: x = 2 * dx - dy, y = 2 * dy + dx, FastNormalize(&x, &y); break;
        case AGENT_FACING_BACK: x = -dx, y = -dy; break;
        case AGENT_FACING_BACK_RIGHT: x = -dx + dy, y = -dy - dx, FastNormalize(&x, &y); break;
        case AGENT_FACING_BACK_LEFT: x = -dx - dy, y = -dy + dx, FastNormalize(&x, &y); break;
        case AGENT_FACING_RIGHT: x = dy, y = -dx; break;
        case AGENT_FACING_LEFT: x = -dy, y = dx; break;
        default: return;  // AGENT_FACING_KEEP and the codes above 8
    }
    m_facingX = x;
    m_facingY = y;
    m_facingAngle = AGENT_INFINITY;
}

void Agent::Rotate(float targetAngle, float rate) {
    ASSERT_TEXT(m_flags & INTERNAL_FLAG_IN_WORLD, "m_flags & INTERNAL_FLAG_IN_WORLD");
    if (IsMoving() && !(m_flags & AGENT_FLAG_ROTATE_MOVING)) return;
    // The turn under way is brought to now first: measured with the new rate and target
    // from its old start, the facing would jump.
    UpdateToNow();
    float angle = GetAngleAt(m_positionTime);
    m_targetAngle = targetAngle;
    m_rotationRate = rate;
    uint32_t duration = AGENT_MAX_DELAY_MS;
    if (!std::isinf(targetAngle))
        duration = MathFloorToUnsigned(fabsf(WrapAngle(targetAngle - angle)) * 1000.0f / rate);
    m_timeStopRotation = AgentTimeNonZero(m_positionTime + duration);
    Reschedule(m_positionTime);
}

void Agent::EchoToken(uint32_t kind, uint32_t* token) {
    if (m_world != WORLD_PREDICTED) return;
    AgentNotifyPost(kind, this, nullptr, *token);
    *token = 0;
}

void Agent::StopRotation() {
    if (!IsInWorld()) return;
    EchoToken(AGENT_NOTIFY_ROTATE_STOPPED, &m_rotationToken);
    UpdateToNow();
    m_rotationRate = 0;
    m_targetAngle = 0;
    m_timeStopRotation = 0;
}

void Agent::OnTimer() {
    uint32_t time = GetTargetMs();
    ASSERT_TEXT(!(m_flags & INTERNAL_FLAG_MOVEMENT_STALE), "!(m_flags & INTERNAL_FLAG_MOVEMENT_STALE)");
    ASSERT_TEXT(IsLinked(), "IsLinked()");
    ASSERT(time);
    bool segmentEnds = m_timeStopMovement && time == m_timeStopMovement;
    AgentPoint point = GetPointOrSegmentEnd(time);
    if (segmentEnds) {
        ASSERT_TEXT(AgentPointIsValid(point), "point.position != AGENT_INVALID_POSITION");
        ASSERT_TEXT(AgentPointIsValid(m_segmentPoint), "m_segmentPoint.position != AGENT_INVALID_POSITION");
        ASSERT_TEXT(AgentPointIsValid(m_targetPoint), "m_targetPoint.position != AGENT_INVALID_POSITION");
        AgentPoint target = m_targetPoint;
        if (!(m_flags & INTERNAL_FLAG_INTERMEDIATE)) {
            float dx = target.x - point.x;
            float dy = target.y - point.y;
            ASSERT_TEXT(dx * dx + dy * dy <= 1.0f,
                        "MathMagnitudeSq(m_targetPoint.position - point.position) <= SQ(1.0f)");
            StopAt(target);
            EchoToken(AGENT_NOTIFY_MOVE_DONE, &m_movementToken);
        } else {
            // The detour leg is done: on toward the target.
            StartSegment(target, false, false);
        }
        point = m_point;
    }
    if (IsRotating() && time == m_timeStopRotation) {
        float angle = std::isinf(m_targetAngle) ? GetAngleAt(time) : m_targetAngle;
        m_timeStopRotation = 0;
        UpdateToNow();
        m_facingAngle = angle;
        m_facingX = cosf(angle);
        m_facingY = sinf(angle);
        m_rotationRate = 0;
        m_targetAngle = 0;
        EchoToken(AGENT_NOTIFY_ROTATE_DONE, &m_rotationToken);
    }
    uint32_t grid = (IsDue(m_timeGridEvent, time) || segmentEnds) ? UpdateGridCells(time, point) : 0;
    uint32_t obstacle =
        (IsDue(m_timeObstacleEvent, time) || segmentEnds || grid) ? UpdateObstacleEvent(time, point) : 0;
    if (IsDue(m_timeRadiusEvent, time) || segmentEnds || obstacle) {
        UpdateContactEvent(time, point, 1, 0);
        UpdateOthersContactEvents(time, point, 1, 0);
    } else if (grid) {
        // A new cell brings new candidates; earlier contacts still bound the ones known.
        uint32_t contact = UpdateContactEvent(time, point, 0, 0);
        UpdateOthersContactEvents(time, point, contact ? 1 : 0, 0);
    }
    Reschedule(time);
}

void Agent::Reschedule(uint32_t time) { ScheduleEarliest(time, 0x3F); }

void Agent::ScheduleEarliest(uint32_t time, uint32_t eventBlockMask) {
    bool any = false;
    uint32_t delay = 0;
    auto consider = [&](uint32_t candidate) {
        if (!any || candidate < delay) delay = candidate;
        any = true;
    };
    if (m_timeStopMovement) {
        uint32_t toStop = m_timeStopMovement - time;
        consider(toStop < AGENT_MAX_DELAY_MS ? toStop : AGENT_MAX_DELAY_MS);
    }
    if (m_timeStopRotation) consider(m_timeStopRotation - time);
    // Grid, obstacle and contact events wait for the end of their 64-ms block, so that many
    // bodies fall due together.
    for (uint32_t event : {m_timeGridEvent, m_timeObstacleEvent, m_timeRadiusEvent})
        if (event) consider((event | eventBlockMask) - time);
    if (!any) {
        Unlink();
        return;
    }
    // A target on the clock's wrap to 0 would read as "none".
    uint32_t target = AgentTimeNonZero(time + delay);
    if (m_world == WORLD_SYNC) AgentTimerSetSync(this, target);
    else AgentTimerSetPredicted(this, target);
}
