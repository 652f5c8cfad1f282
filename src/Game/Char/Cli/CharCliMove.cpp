// The controlled character's movement: moves along path knots from the map, the turn toward
// the desired facing while standing, keyboard turning, and the two timers that drive them.
#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/MapPath.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/CharPool.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

// Drives the controlled character along map paths and turns it while it stands. A move order asks
// the map for knots, sends the first as a leg to the agent engine and stores the rest in m_path;
// OnLegDone then issues them one at a time. Facing wishes go into m_desiredFacing and wait for the
// turn timer, which ends in TurnInPlace, while a sample timer updates the wish from the actual
// movement. Arming a timer only records a bit and a deadline, so the code that arms one must reach
// Schedule afterwards.
constexpr uint32_t CHAR_PATH_QUERY_KNOTS = CHAR_PATH_SLOTS + 1;
constexpr float CHAR_PATH_MAX_DISTANCE = 10000.0f;
constexpr float CHAR_REACHED_DISTANCE = 1.0f;
constexpr uint32_t CHAR_PATH_DISTANCE_STRAIGHT = 1;
// Compared with a squared distance: its root is about 0.017, which between unit vectors is a turn
// of roughly one degree.
constexpr float CHAR_FACING_CHANGE_SQUARED = 0.0003f;
constexpr float CHAR_LEG_BIAS = 0.01f;
constexpr float CHAR_LEG_MIN_FACTOR = 0.33f;
constexpr float CHAR_TURN_MIN_FACTOR = 0.1f;
constexpr uint32_t CHAR_TURN_DELAY_MS = 250;
constexpr uint32_t CHAR_SAMPLE_DELAY_MS = 100;
constexpr uint32_t CHAR_INPUT_RECENT_MS = 2000;
constexpr uint32_t CHAR_TIMER_TURN = 0x1;
constexpr uint32_t CHAR_TIMER_SAMPLE = 0x2;
constexpr uint32_t CHAR_TIMERS = 2;
constexpr uint32_t UI_MSG_CHAR_STOPPED = 0x1000004f;
constexpr float CHAR_PI = std::numbers::pi_v<float>;

// Ends the stored path: OnLegDone issues no further leg once this stands in the first slot.
const AgentPoint CHAR_PATH_END = AGENT_INVALID_POSITION;

MapPoint CharMapPoint(const AgentPoint& p) { return {p.x, p.y, p.plane, p.reserved}; }
AgentPoint CharAgentPoint(const MapPoint& p) { return {p.x, p.y, p.plane, p.reserved}; }

// Speed factor by direction code: forward 1.0, backward 0.66, sideways 0.75.
float CharSpeedOf(uint32_t code) {
    // Every code from AGENT_FACING_BACK to AGENT_FACING_BACK_LEFT counts as backward, so their
    // numeric order matters.
    if (code >= AGENT_FACING_BACK && code <= AGENT_FACING_BACK_LEFT) return 0.66f;
    if (code == AGENT_FACING_RIGHT || code == AGENT_FACING_LEFT) return 0.75f;
    return 1.0f;
}

// (x, y) scaled to length 1; (0, 0) stays.
void CharNormalise(float* x, float* y) {
    float length = sqrtf(*x * *x + *y * *y);
    if (length > 0) {
        *x /= length;
        *y /= length;
    }
}

float CharClamp(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

bool CharIsMoving(uint32_t agent) {
    float x, y;
    AgentGetMoveVector(&x, &y, agent);
    return x != 0 || y != 0;
}

}  // namespace

void CharCliChar::ResetPath() {
    // Moves increment the sequence before using it, so the next leg after a reset is number 1.
    // With the slots emptied as well, a leg end reported in between cannot start another leg.
    m_moveSequence = 0;
    for (AgentPoint& slot : m_path) slot = CHAR_PATH_END;
}

void CharCliChar::MarkStopUnreported() { CharCliGetContext()->reportedStop = AGENT_INVALID_POSITION; }

void CharCliChar::NoteInput() {
    m_lastInput = AgentGetTime();
    ArmSampleTimer();
}

void CharCliChar::ArmTurnTimer() {
    if ((m_status & CHAR_STATUS_DEAD) || (m_flags & FLAG_MOVE_LOCKED) || !(m_flags & FLAG_CONTROLLED)) return;
    // A running timer keeps its deadline, so repeated input does not postpone the turn: armed at
    // 1000 and again at 1200, it is still due at 1250.
    if (m_timerBits & CHAR_TIMER_TURN) return;
    m_timerBits |= CHAR_TIMER_TURN;
    m_deadlines[0] = AgentGetTime() + CHAR_TURN_DELAY_MS;
}

void CharCliChar::ArmSampleTimer() {
    // Unlike the turn timer, a movement lock does not prevent sampling.
    if ((m_status & CHAR_STATUS_DEAD) || !(m_flags & FLAG_CONTROLLED)) return;
    if (m_timerBits & CHAR_TIMER_SAMPLE) return;
    m_timerBits |= CHAR_TIMER_SAMPLE;
    m_deadlines[1] = AgentGetTime() + CHAR_SAMPLE_DELAY_MS;
}

void CharCliChar::Schedule() { CharAgentTimerSchedule(this, m_timerBits, CHAR_TIMERS, m_deadlines); }

bool CharCliChar::QueryPath(const AgentPoint& current, const MapPoint* knots, uint32_t count, AgentPoint* first) {
    // One knot goes to the caller as the first leg and the rest must fit into m_path, hence the
    // cap of one more than its slots.
    if (count > CHAR_PATH_QUERY_KNOTS) count = CHAR_PATH_QUERY_KNOTS;
    const MapPoint here = CharMapPoint(current);
    uint32_t next = 0;
    // Knots the character stands on already are no legs.
    while (next < count && knots[next].plane == current.plane &&
           MapQueryPathDistance(knots[next], here, CHAR_REACHED_DISTANCE, CHAR_PATH_DISTANCE_STRAIGHT) <=
               CHAR_REACHED_DISTANCE)
        ++next;
    // Nothing is left to walk to. Neither first nor m_path has been written, so a path already
    // under way stays intact.
    if (next == count) return false;
    *first = CharAgentPoint(knots[next++]);
    uint32_t index = 0;
    for (; next < count; ++next, ++index) {
        ASSERT_TEXT(index < arrsize(m_path), "index < arrsize(m_path)");
        m_path[index] = CharAgentPoint(knots[next]);
    }
    // With 4 knots of which the first is already reached, knot 1 is the first leg, knots 2 and 3
    // fill slots 0 and 1, and the end goes into slot 2. A completely full path has no end mark
    // yet; OnLegDone adds it when it shifts the slots.
    if (index < arrsize(m_path)) m_path[index] = CHAR_PATH_END;
    return true;
}

uint32_t CharCliChar::MoveInDirection(const AgentPoint& current, float dirX, float dirY, float offsetX, float offsetY,
                                      uint32_t directionCode) {
    if ((m_status & (CHAR_STATUS_NO_MOVE | CHAR_STATUS_DEAD)) || (m_flags & FLAG_MOVE_LOCKED)) {
        AgentStop(m_agent, 0);
    } else {
        MapPoint knots[CHAR_PATH_QUERY_KNOTS];
        uint32_t count = 0;
        MapQueryPathDirection(CharMapPoint(current), offsetX, offsetY, 0, CHAR_PATH_QUERY_KNOTS, &count, knots);
        AgentPoint first;
        // No timer has been armed up to here, so this return can skip Schedule.
        if (!QueryPath(current, knots, count, &first)) return 0;
        float dx = dirX - m_moveDirection[0];
        float dy = dirY - m_moveDirection[1];
        // The comparison is with the last direction sent, not the last one asked for, so small
        // changes add up until they pass the threshold.
        if (dx * dx + dy * dy >= CHAR_FACING_CHANGE_SQUARED || directionCode != m_directionCode) {
            m_moveDirection[0] = dirX;
            m_moveDirection[1] = dirY;
            m_directionCode = directionCode;
            AgentSetFacing(m_agent, dirX, dirY, directionCode);
        }
        m_speed = CharSpeedOf(directionCode);
        float legX = first.x - current.x;
        float legY = first.y - current.y;
        CharNormalise(&legX, &legY);
        // Slows legs that deviate from the wanted direction, using the cosine between the two. For
        // unit vectors, a leg 60 degrees off gives 0.5 + 0.01 = 0.51, one at right angles is
        // raised to 0.33, and the bias keeps a nearly straight leg at full speed.
        float factor =
            CharClamp(legX * m_moveDirection[0] + legY * m_moveDirection[1] + CHAR_LEG_BIAS, CHAR_LEG_MIN_FACTOR, 1.0f);
        // Mode 0 keeps OnTimer from taking the movement vector as the desired facing; here the
        // facing was given explicitly and may differ from the travel direction.
        m_facingMode = 0;
        AgentMoveTo(m_agent, first, m_speed * factor, m_facingMode, ++m_moveSequence);
    }
    // The reported stop is a single field of the shared context, so only the controlled character
    // may invalidate it.
    ASSERT_TEXT(this == CharCliGetContext()->playerControlledChar, "this == context->playerControlledChar");
    MarkStopUnreported();
    Schedule();
    return 1;
}

uint32_t CharCliChar::MoveToPoint(const AgentPoint& target) {
    AgentPoint current;
    AgentGetPosition(&current, m_agent);
    // A target at the same x and y gives no direction, so the earlier desired facing stays.
    if (target.x != current.x || target.y != current.y) {
        m_desiredFacing[0] = target.x - current.x;
        m_desiredFacing[1] = target.y - current.y;
        CharNormalise(&m_desiredFacing[0], &m_desiredFacing[1]);
        ArmTurnTimer();
    }
    NoteInput();
    // A blocked character is stopped, and a target within CHAR_REACHED_DISTANCE gets no move
    // order; both still return 1. Only a failed path query returns 0.
    if ((m_status & CHAR_STATUS_NO_MOVE) || (m_flags & FLAG_MOVE_LOCKED)) {
        AgentStop(m_agent, 0);
    } else if (MapQueryPathDistance(CharMapPoint(target), CharMapPoint(current), CHAR_REACHED_DISTANCE,
                                    CHAR_PATH_DISTANCE_STRAIGHT) > CHAR_REACHED_DISTANCE) {
        MapPoint knots[CHAR_PATH_QUERY_KNOTS];
        uint32_t count = 0;
        MapQueryPath(CharMapPoint(current), CharMapPoint(target), CHAR_PATH_MAX_DISTANCE, CHAR_PATH_QUERY_KNOTS, &count,
                     knots);
        AgentPoint first;
        if (!QueryPath(current, knots, count, &first)) {
            // The timers armed above still have to be scheduled even though no move starts.
            Schedule();
            return 0;
        }
        // A zero direction marks a move to a point, which makes OnLegDone skip the slowdown for
        // deviating legs.
        m_moveDirection[0] = m_moveDirection[1] = 0;
        m_speed = 1.0f;
        m_directionCode = AGENT_FACING_FORWARD;
        m_facingMode = 1;
        AgentMoveTo(m_agent, first, m_speed, m_facingMode, ++m_moveSequence);
    }
    ASSERT_TEXT(this == CharCliGetContext()->playerControlledChar, "this == context->playerControlledChar");
    MarkStopUnreported();
    Schedule();
    return 1;
}

void CharCliChar::OnLegDone(uint32_t sequence) {
    // The path goes on only if the finished leg is the latest one ordered and another is stored;
    // otherwise the stored path is dropped.
    if (sequence == m_moveSequence && AgentPointIsValid(m_path[0])) {
        float speed = m_speed;
        if (m_moveDirection[0] != 0 || m_moveDirection[1] != 0) {
            float x, y;
            AgentGetPosition2d(&x, &y, m_agent);
            float legX = m_path[0].x - x;
            float legY = m_path[0].y - y;
            CharNormalise(&legX, &legY);
            // Scales a copy of m_speed, so the factors of successive legs do not multiply up.
            // Walking backward at 0.66 on a leg 60 degrees off gives 0.33.
            speed *= CharClamp(legX * m_moveDirection[0] + legY * m_moveDirection[1], CHAR_LEG_MIN_FACTOR, 1.0f);
        }
        AgentMoveTo(m_agent, m_path[0], speed, m_facingMode, ++m_moveSequence);
        // Slots A, B, end become B, end, end; refilling the last slot guarantees that even a full
        // path runs out.
        for (uint32_t i = 0; i + 1 < CHAR_PATH_SLOTS; ++i) m_path[i] = m_path[i + 1];
        m_path[CHAR_PATH_SLOTS - 1] = CHAR_PATH_END;
    } else {
        ResetPath();
        // Once the character stands, the delayed turn toward the desired facing can take place.
        ArmTurnTimer();
    }
    Schedule();
}

void CharCliChar::Stop() {
    AgentStop(m_agent, 0);
    ResetPath();
    NoteInput();
    Schedule();
    if (this == CharCliGetContext()->playerControlledChar) FrameBroadcastMsg(UI_MSG_CHAR_STOPPED, nullptr, nullptr);
}

// The vector need not have length 1, since TurnInPlace uses only its angle; (0, 0) means no wish.
void CharCliChar::SetDesiredFacing(float x, float y) {
    m_desiredFacing[0] = x;
    m_desiredFacing[1] = y;
    ArmTurnTimer();
    Schedule();
}

void CharCliChar::SetFirstPerson(bool on) {
    if (!on) {
        // A turn timer already running is left alone, because TurnInPlace tests the flag when it
        // fires.
        m_flags &= ~FLAG_FIRST_PERSON;
        return;
    }
    m_flags |= FLAG_FIRST_PERSON;
    ArmTurnTimer();
    Schedule();
}

// Unlike Stop, this leaves the stored path, the sequence and the timers as they are.
void CharCliChar::CancelEngineMove() { AgentStop(m_agent, 0); }

void CharCliChar::FaceAgent(uint32_t other) {
    if (!AgentIsValid(other) || (m_flags & FLAG_NO_TURN)) return;
    float x, y, otherX, otherY;
    AgentGetPosition2d(&x, &y, m_agent);
    AgentGetPosition2d(&otherX, &otherY, other);
    // At the same spot atan2f(0, 0) would yield angle 0 and turn the character to a meaningless
    // direction.
    if (x == otherX && y == otherY) return;
    AgentRotate(m_agent, atan2f(otherY - y, otherX - x), CHAR_TURN_RATE, 0);
}

void CharCliChar::Turn(float rotation) {
    if ((m_status & CHAR_STATUS_DEAD) || (m_flags & FLAG_MOVE_LOCKED) || !(m_flags & FLAG_CONTROLLED)) {
        // A leftover input would make TurnInPlace keep waiting, as it does not turn while this is
        // nonzero.
        m_rotationInput = 0;
        return;
    }
    if (m_flags & FLAG_NO_TURN) return;
    m_rotationInput = rotation;
    float target, factor;
    if (rotation == 0) {
        float x, y;
        AgentGetFacingVector(&x, &y, m_agent);
        target = atan2f(y, x);
        factor = 1.0f;
        AgentStopRotation(m_agent, 0);
    } else {
        // An infinite target is an open-ended turn whose sign gives the direction: an input of
        // -0.5 becomes negative infinity at half the turn rate, until a 0 input stops it.
        target = rotation > 0 ? AGENT_INFINITY : -AGENT_INFINITY;
        factor = fabsf(rotation);
        AgentRotate(m_agent, target, factor * CHAR_TURN_RATE, 0);
    }
    // A held key is sent once, since the same target and factor repeat. While the character moves
    // nothing is sent, and m_sentFacing keeps the last values that were.
    if (CharIsMoving(m_agent) || (target == m_sentFacing[0] && factor == m_sentFacing[1])) return;
    CharMsgSend40(target, factor);
    m_sentFacing[0] = target;
    m_sentFacing[1] = factor;
}

void CharCliChar::TurnInPlace() {
    ASSERT_TEXT(m_flags & FLAG_CONTROLLED, "m_flags & FLAG_CONTROLLED");
    if ((m_flags & FLAG_NO_TURN) || (m_desiredFacing[0] == 0 && m_desiredFacing[1] == 0)) return;
    if (!(m_flags & FLAG_FIRST_PERSON)) return;
    // These cases postpone the turn by arming the timer again, whereas the returns above drop it.
    // For a dead or locked character ArmTurnTimer refuses, so in effect only keyboard turning and
    // movement lead to another try.
    if ((m_status & CHAR_STATUS_DEAD) || (m_flags & FLAG_MOVE_LOCKED) || m_rotationInput != 0 ||
        CharIsMoving(m_agent)) {
        ArmTurnTimer();
        return;
    }
    float x, y;
    AgentGetFacingVector(&x, &y, m_agent);
    float target = atan2f(m_desiredFacing[1], m_desiredFacing[0]);
    // Both angles lie within pi of zero, so one correction is enough: target 3.0 and facing -3.0
    // give 6.0, which becomes about -0.28.
    float d = target - atan2f(y, x);
    // The short way round.
    if (d > CHAR_PI) d -= 2 * CHAR_PI;
    else if (d < -CHAR_PI) d += 2 * CHAR_PI;
    // The time the turn would take at full rate. Below 0.5 the rate falls in proportion, so 0.2
    // gives factor 0.4; below 0.05 the factor is under the minimum and the turn is skipped.
    float w = fabsf(d) / CHAR_TURN_RATE;
    float factor = w < 0.5f ? 2 * w : 1.0f;
    if (factor < CHAR_TURN_MIN_FACTOR) return;
    AgentRotate(m_agent, target, CHAR_TURN_RATE * factor, 0);
    CharMsgSend40(target, factor);
    m_sentFacing[0] = target;
    m_sentFacing[1] = factor;
}

void CharCliChar::OnTimer() {
    ASSERT_TEXT(IsLinked(), "IsLinked()");
    // Read once at the start, because Schedule may change the target time and the check at the end
    // needs the old one. Timers due at the same moment are both handled in this call.
    uint32_t now = GetTargetMs();
    if ((m_timerBits & CHAR_TIMER_TURN) && m_deadlines[0] == now) {
        // The bit must be cleared before TurnInPlace, which may arm the timer again; ArmTurnTimer
        // does nothing while the bit is set.
        m_timerBits &= ~CHAR_TIMER_TURN;
        TurnInPlace();
    }
    if ((m_timerBits & CHAR_TIMER_SAMPLE) && m_deadlines[1] == now) {
        m_timerBits &= ~CHAR_TIMER_SAMPLE;
        ASSERT_TEXT(m_flags & FLAG_CONTROLLED, "m_flags & FLAG_CONTROLLED");
        float x, y;
        AgentGetMoveVector(&x, &y, m_agent);
        // On a move to a point, the facing wish follows the real travel direction around corners
        // instead of the straight line to the target. Refreshing m_lastInput keeps the sampling
        // alive for as long as the character moves.
        if (!(m_status & CHAR_STATUS_DEAD) && m_facingMode == 1 && (x != 0 || y != 0)) {
            m_desiredFacing[0] = x;
            m_desiredFacing[1] = y;
            ArmTurnTimer();
            m_lastInput = AgentGetTime();
        }
        if (AgentGetTime() - m_lastInput < CHAR_INPUT_RECENT_MS) ArmSampleTimer();
    }
    Schedule();
    // The signed difference keeps the comparison right when the 32-bit time wraps: from 0xFFFFFFF0
    // to 0x10 it is 32, not a step back.
    ASSERT_TEXT(!IsLinked() || (int32_t)(GetTargetMs() - now) >= 0,
                "!IsLinked() || ((int)(GetTargetMs() - currTime) >= 0)");
}
