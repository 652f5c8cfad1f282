#include "Engine/Agent/AgMsg.h"

#include <bit>
#include <cmath>
#include <initializer_list>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"
#include "Net/Msg/Msg.h"

// The agent protocol's formats and handlers. A handler reads the unpacked record (u32 id,
// then one 32-bit slot per value), checks everything it will touch, and only then acts.

namespace {

constexpr uint32_t AG_MSG_CHANNEL = 0;  // the game-server channel

// The field codes of the agent protocol: integers of 4, 2 and 1 bytes, and one or two f32
// words in two spellings each (the receiving side reads both alike).
constexpr uint32_t I4 = MSG_FIELD(MSG_FIELD_INT, 0, 4);
constexpr uint32_t I2 = MSG_FIELD(MSG_FIELD_INT, 0, 2);
constexpr uint32_t I1 = MSG_FIELD(MSG_FIELD_INT, 0, 1);
constexpr uint32_t F1 = MSG_FIELD(MSG_FIELD_WORD_ALT, 0, 0);
constexpr uint32_t F1B = MSG_FIELD(MSG_FIELD_WORD_ALT, 2, 0);
constexpr uint32_t F2 = MSG_FIELD(MSG_FIELD_WORD2, 0, 0);
constexpr uint32_t F2B = MSG_FIELD(MSG_FIELD_WORD2, 1, 0);

enum AgMsgId : uint32_t {
    AGENT_MSG_TIME_ADVANCE = 0x1e,
    AGENT_MSG_TIME_SET,
    AGENT_MSG_CREATE,
    AGENT_MSG_REMOVE,
    AGENT_MSG_VALUE,
    AGENT_MSG_CHECK,
    AGENT_MSG_GAME_VALUE,
    AGENT_MSG_FACING,
    AGENT_MSG_FLAGS,
    AGENT_MSG_MAX_SPEED,
    AGENT_MSG_STOP,
    AGENT_MSG_MOVE_TO,
    AGENT_MSG_MOVE_TO_AGENT,
    AGENT_MSG_SPEED,
    AGENT_MSG_PLACE,
    AGENT_MSG_STOP_ROTATION,
    AGENT_MSG_ROTATE,
    AGENT_MSG_TEAM_TOKEN,  // 0x2f
};

// clang-format off
const uint32_t S_0C[] = {AGENT_MSG_STALLED};
const uint32_t S_0D[] = {AGENT_MSG_RESUMED};
const uint32_t R_1E[] = {AGENT_MSG_TIME_ADVANCE, I4};
const uint32_t R_1F[] = {AGENT_MSG_TIME_SET, I4};
const uint32_t R_20[] = {AGENT_MSG_CREATE, I4, I4, I1, I1, F2B, I2, F2, I1, F1B, F1, I4, I4, I4, I4, I4, I4, I4, F2, F2B,
                         I2, I4, F2B, I2};
const uint32_t R_21[] = {AGENT_MSG_REMOVE, I4};
const uint32_t R_22[] = {AGENT_MSG_VALUE, I4, I4};
const uint32_t R_23[] = {AGENT_MSG_CHECK, I4, I4};
const uint32_t R_24[] = {AGENT_MSG_GAME_VALUE, I4, I4};
const uint32_t R_25[] = {AGENT_MSG_FACING, I4, F2, I1};
const uint32_t R_26[] = {AGENT_MSG_FLAGS, I4, I1};
const uint32_t R_27[] = {AGENT_MSG_MAX_SPEED, I4, F1B};
const uint32_t R_28[] = {AGENT_MSG_STOP, I4};
const uint32_t R_29[] = {AGENT_MSG_MOVE_TO, I4, F2B, I2, I2};
const uint32_t R_2A[] = {AGENT_MSG_MOVE_TO_AGENT, I4, F2B, I2, I2, I4};
const uint32_t R_2B[] = {AGENT_MSG_SPEED, I4, F1, I1};
const uint32_t R_2C[] = {AGENT_MSG_PLACE, I4, F2B, I2};
const uint32_t R_2D[] = {AGENT_MSG_STOP_ROTATION, I4};
const uint32_t R_2E[] = {AGENT_MSG_ROTATE, I4, I4, I4};
const uint32_t R_2F[] = {AGENT_MSG_TEAM_TOKEN, I4, I4};
// clang-format on

// The clock messages' catch-up rules.
constexpr int32_t LAG_CATCH_UP_MS = 1000;
constexpr int32_t LAG_RUN_AHEAD_MS = -10000;
constexpr uint32_t LAG_FLUSH_MS = 0x7FFFFFFF;

// How much faster than its speeds a created body's velocity may be, for rounding.
constexpr float VELOCITY_SLACK = 1.01f;

// The record's slots.
class AgMsgReader {
public:
    explicit AgMsgReader(const void* record) : m_record((const uint8_t*)record) {}
    uint32_t U32(uint32_t slot) const { return ByteLoadLe32(m_record + slot * sizeof(uint32_t)); }
    float F32(uint32_t slot) const { return std::bit_cast<float>(U32(slot)); }
    AgentPoint Point(uint32_t slot, uint32_t plane) const { return {F32(slot), F32(slot + 1), plane, 0}; }

private:
    const uint8_t* m_record;
};

// Logs why the message was refused; the failed handler makes the message layer close the
// connection.
bool AgMsgReject(const AgMsgReader& m, const char16_t* why) {
    LogMsg(LOG_ERROR, u"Agent message 0x%x for agent %u refused: %s", m.U32(0), m.U32(1), why);
    return false;
}

bool MoveSpeedInRange(float speed) { return speed >= AGENT_MIN_MOVE_SPEED && speed <= AGENT_MAX_MOVE_SPEED; }

// Both bodies of the message's agent when it is in the worlds; null (and a log) otherwise.
bool FindPresent(const AgMsgReader& m, Agent** sync, Agent** predicted) {
    uint32_t index = m.U32(1);
    if (!index || index >= AGENT_MAX_INDEX) return AgMsgReject(m, u"index out of range");
    *sync = AgentBodyAt(WORLD_SYNC, index);
    *predicted = AgentBodyAt(WORLD_PREDICTED, index);
    Agent* bodies[] = {*sync, *predicted};
    for (Agent* body : bodies)
        if (!body || body->IsDestroying() || !body->IsInWorld()) return AgMsgReject(m, u"no such agent");
    return true;
}

// The predicted body follows the server only while the player does not drive it.
bool IsControlled(uint32_t index) {
    const AgentTrack& track = AgentContextGet()->track;
    return index == track.m_controlledAgent ||
           (index < track.m_states.Count() && track.m_states[index].clientControlled);
}

bool Notify() {
    AgentNotifyRun(&AgentContextGet()->notifyQueue);
    return true;
}

// --- Handlers ----------------------------------------------------------------------------

bool AgentRecvTimeAdvance(const void* record, void*) {
    AgMsgReader m(record);
    uint32_t elapsed = m.U32(1);
    if ((int32_t)elapsed < 0) return AgMsgReject(m, u"negative elapsed time");
    AgentContext* context = AgentContextGet();
    AgentTimerQueue& sync = context->world[WORLD_SYNC].timerQueue;
    AgentTimerQueue& predicted = context->world[WORLD_PREDICTED].timerQueue;
    AgentTimerQueueAdvance(&sync, elapsed);
    context->leadMs = 0;
    context->lagMs = (int32_t)(sync.GetTime() - predicted.GetTime());
    if (context->lagMs < LAG_RUN_AHEAD_MS) {
        // Far ahead: every pending predicted timer fires, and the next tick catches up.
        AgentTimerQueueAdvance(&predicted, LAG_FLUSH_MS);
        context->lagMs = 0;
    } else if (context->lagMs > LAG_CATCH_UP_MS) {
        AgentTimerQueueAdvance(&predicted, (uint32_t)context->lagMs);
        context->lagMs = 0;
    }
    return Notify();
}

bool AgentRecvTimeSet(const void* record, void*) {
    AgMsgReader m(record);
    AgentContext* context = AgentContextGet();
    // Removals a clearing left queued are delivered before the clocks jump.
    AgentNotifyRun(&context->notifyQueue);
    if (!AgentNotifyIsEmpty(&context->notifyQueue)) return AgMsgReject(m, u"notifications still pending");
    context->lagMs = 0;
    context->leadMs = 0;
    for (uint32_t world : {WORLD_PREDICTED, WORLD_SYNC}) {
        AgentWorld& home = context->world[world];
        uint32_t delta = m.U32(1) - home.timerQueue.GetTime();
        AgentTimerQueueSetTime(&home.timerQueue, m.U32(1));
        // The queue moved every body's due time; the bodies' own times move with it, or a
        // moving body's segment would end before its timer comes.
        for (uint32_t index = 0; index < home.agentArray.Count(); ++index)
            if (home.agentArray[index]) home.agentArray[index]->ShiftTimes(delta);
    }
    // Histories are in the old times: tracking starts afresh with the next moves.
    for (uint32_t index = 0; index < context->track.m_states.Count(); ++index)
        context->track.m_states[index].history = nullptr;
    return true;
}

// The slots of message 0x20.
enum AgMsgCreateSlot : uint32_t {
    C_AGENT = 1, C_GAME_VALUE, C_DEF, C_FLAGS, C_POSITION, C_PLANE = C_POSITION + 2, C_FACING, C_FACING_CODE = C_FACING + 2,
    C_MAX_SPEED, C_MOVE_SPEED, C_BOUNDING_RADIUS, C_TEAM_TOKEN, C_TEAM_RADIUS, C_STOP_TIME, C_ROTATION_STOP_TIME,
    C_POSITION_TIME, C_DETOUR_COUNT, C_VELOCITY, C_TARGET = C_VELOCITY + 2, C_TARGET_PLANE = C_TARGET + 2,
    C_TARGET_AGENT, C_SEGMENT, C_SEGMENT_PLANE = C_SEGMENT + 2,
};

bool AgentRecvCreate(const void* record, void*) {
    AgMsgReader m(record);
    AgentContext* context = AgentContextGet();
    AgentCreateRecord r = {};
    r.agent = m.U32(C_AGENT);
    r.gameValue = m.U32(C_GAME_VALUE);
    r.agentDef = m.U32(C_DEF);
    r.flags = m.U32(C_FLAGS);
    r.point = m.Point(C_POSITION, m.U32(C_PLANE));
    r.facingX = m.F32(C_FACING);
    r.facingY = m.F32(C_FACING + 1);
    r.facingCode = m.U32(C_FACING_CODE);
    r.maxSpeed = m.F32(C_MAX_SPEED);
    r.moveSpeed = m.F32(C_MOVE_SPEED);
    r.boundingRadius = m.F32(C_BOUNDING_RADIUS);
    r.teamToken = m.U32(C_TEAM_TOKEN);
    r.teamRadius = m.F32(C_TEAM_RADIUS);
    r.stopTime = m.U32(C_STOP_TIME);
    r.rotationStopTime = m.U32(C_ROTATION_STOP_TIME);
    r.positionTime = m.U32(C_POSITION_TIME);
    r.detourCount = m.U32(C_DETOUR_COUNT);
    r.velocityX = m.F32(C_VELOCITY);
    r.velocityY = m.F32(C_VELOCITY + 1);
    r.targetPoint = m.Point(C_TARGET, m.U32(C_TARGET_PLANE));
    r.targetAgent = m.U32(C_TARGET_AGENT);
    r.segmentPoint = m.Point(C_SEGMENT, m.U32(C_SEGMENT_PLANE));

    if (!r.agent || r.agent >= AGENT_MAX_INDEX) return AgMsgReject(m, u"index out of range");
    if (AgentBodyAt(WORLD_SYNC, r.agent) || AgentBodyAt(WORLD_PREDICTED, r.agent)) return AgMsgReject(m, u"index in use");
    if (!r.agentDef || r.agentDef >= AGENT_MAX_DEF_COUNT || !context->def[r.agentDef].classFactoryFunc)
        return AgMsgReject(m, u"unknown definition");
    if (!AgentPointInWorld(r.point)) return AgMsgReject(m, u"position outside the world");
    if (!std::isfinite(r.facingX) || !std::isfinite(r.facingY)) return AgMsgReject(m, u"bad facing");
    if (r.facingCode >= AGENT_FACING_CODES) return AgMsgReject(m, u"bad facing code");
    if (!std::isfinite(r.maxSpeed) || r.maxSpeed < 0) return AgMsgReject(m, u"bad max speed");
    if (!MoveSpeedInRange(r.moveSpeed)) return AgMsgReject(m, u"bad move speed");
    if (!std::isfinite(r.boundingRadius) || r.boundingRadius < 0 || !std::isfinite(r.teamRadius) ||
        r.teamRadius > r.boundingRadius)
        return AgMsgReject(m, u"bad radii");
    uint32_t syncTime = context->world[WORLD_SYNC].timerQueue.GetTime();
    // A movement or a turn that ended before now would never end: their ends are instants the
    // body's timer waits for.
    // The position is where the body was at its time; one from the future would be run
    // backwards from there, held at the world's edge and refiled every few milliseconds.
    if ((int32_t)(r.positionTime - syncTime) > 0) return AgMsgReject(m, u"position time after now");
    if (r.rotationStopTime && (int32_t)(r.rotationStopTime - syncTime) < 0)
        return AgMsgReject(m, u"rotation ended before now");
    if (r.stopTime) {
        if ((int32_t)(r.stopTime - syncTime) < 0) return AgMsgReject(m, u"movement ended before now");
        // The velocity is the move speed along the segment; rounding aside, a faster one
        // would carry the body off its segment and against the world's edge.
        // An infinite velocity is refused even where a huge max speed makes the bound
        // overflow: it would turn the body's position into NaN.
        float speed = r.maxSpeed * r.moveSpeed * VELOCITY_SLACK + 1.0f;
        if (!std::isfinite(r.velocityX) || !std::isfinite(r.velocityY) ||
            !(r.velocityX * r.velocityX + r.velocityY * r.velocityY <= speed * speed))
            return AgMsgReject(m, u"bad velocity");
        if (!AgentPointInWorld(r.targetPoint) || !AgentPointInWorld(r.segmentPoint)) return AgMsgReject(m, u"target outside the world");
    }
    AgentCreateBoth(r);
    return Notify();
}

bool AgentRecvRemove(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    AgentRemoveBoth(m.U32(1));
    return Notify();
}

bool AgentRecvValue(const void* record, void*) {
    AgMsgReader m(record);
    uint32_t index = m.U32(1);
    if (!index) {
        AgentClearAll(0);
        return true;
    }
    if (index >= AGENT_MAX_INDEX) return AgMsgReject(m, u"index out of range");
    Agent* sync = AgentBodyAt(WORLD_SYNC, index);
    if (!sync) return true;  // the server may name an agent the client never had
    AgentNotifyPost(AGENT_NOTIFY_SERVER_VALUE, sync, sync, m.U32(2));
    return Notify();
}

bool AgentRecvCheck(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    if (sync->GetSyncChecksum() != m.U32(2) && !AgentContextGet()->suppressSyncWarnings)
        LogMsg(LOG_ERROR, u"Agent %u position out of sync with server", m.U32(1));
    return true;
}

bool AgentRecvGameValue(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    sync->SetGameValue(m.U32(2));
    predicted->SetGameValue(m.U32(2));
    return Notify();
}

bool AgentRecvFacing(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    float x = m.F32(2), y = m.F32(3);
    uint32_t code = m.U32(4);
    if (!std::isfinite(x) || !std::isfinite(y)) return AgMsgReject(m, u"bad facing");
    if (code >= AGENT_FACING_CODES) return AgMsgReject(m, u"bad facing code");
    sync->ApplyFacing(x, y, code);
    if (!IsControlled(m.U32(1))) predicted->ApplyFacing(x, y, code);
    return Notify();
}

bool AgentRecvFlags(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    uint32_t flags = m.U32(2);
    // Showing or hiding refiles a body in the grid, which only a standing body allows.
    for (const Agent* body : {sync, predicted})
        if (((body->m_flags ^ flags) & AGENT_FLAG_INVISIBLE) && body->IsMoving())
            return AgMsgReject(m, u"visibility changed while moving");
    sync->SetFlags(flags);
    predicted->SetFlags(flags);
    return Notify();
}

bool AgentRecvMaxSpeed(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    float speed = m.F32(2);
    if (!std::isfinite(speed) || speed < 0) return AgMsgReject(m, u"bad max speed");
    sync->SetMaxSpeed(speed);
    predicted->SetMaxSpeed(speed);
    return Notify();
}

bool AgentRecvStop(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    sync->Stop();
    predicted->Stop();
    return Notify();
}

// 0x29 and 0x2A: the server moves its own body; the predicted one follows by the tracking.
bool AgMsgMove(const void* record, uint32_t targetAgent) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    AgentPoint target = m.Point(2, m.U32(4));
    if (!AgentPointInWorld(target)) return AgMsgReject(m, u"target outside the world");
    sync->MoveTo(target, targetAgent, m.U32(5));
    return Notify();
}

bool AgentRecvMoveTo(const void* record, void*) { return AgMsgMove(record, 0); }

bool AgentRecvMoveToAgent(const void* record, void*) { return AgMsgMove(record, AgMsgReader(record).U32(6)); }

bool AgentRecvSpeed(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    float speed = m.F32(2);
    uint32_t code = m.U32(3);
    if (!MoveSpeedInRange(speed)) return AgMsgReject(m, u"bad move speed");
    if (code >= AGENT_FACING_CODES) return AgMsgReject(m, u"bad facing code");
    sync->SetSpeed(speed, code);
    // A new speed takes effect with a move. The server's next move usually follows at once;
    // until it comes, a moving body goes on toward its target at the new speed and a standing
    // one keeps it for its next move, so its timer never finds the speed stale.
    if (sync->IsMoving()) sync->MoveTo(AgentPoint(sync->m_targetPoint), sync->m_targetAgent, 0xFFFFFFFF);
    else sync->m_flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
    return Notify();
}

bool AgentRecvPlace(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    AgentPoint point = m.Point(2, m.U32(4));
    if (!AgentPointInWorld(point)) return AgMsgReject(m, u"position outside the world");
    AgentTrackReleaseControl(m.U32(1));
    sync->Place(point);
    predicted->Place(point);
    return Notify();
}

bool AgentRecvStopRotation(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    sync->StopRotation();
    if (!IsControlled(m.U32(1))) predicted->StopRotation();
    return Notify();
}

bool AgentRecvRotate(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    float angle = m.F32(2), rate = m.F32(3);
    if (!std::isinf(angle) && !(angle >= -AGENT_PI && angle <= AGENT_PI)) return AgMsgReject(m, u"bad angle");
    if (!(rate > 0) || !std::isfinite(rate)) return AgMsgReject(m, u"bad rotation rate");
    // A turn slower than the slowest rate would outlast the clock's range.
    rate = MathMax(rate, AGENT_MIN_ROTATION_RATE);
    sync->Rotate(angle, rate);
    if (!IsControlled(m.U32(1))) predicted->Rotate(angle, rate);
    return Notify();
}

bool AgentRecvTeamToken(const void* record, void*) {
    AgMsgReader m(record);
    Agent *sync, *predicted;
    if (!FindPresent(m, &sync, &predicted)) return false;
    sync->SetTeamToken(m.U32(2));
    predicted->SetTeamToken(m.U32(2));
    return Notify();
}

#define AG_MSG_SEND(format) \
    { format, (uint32_t)arrsize(format) }
#define AG_MSG_RECV(format, handler) \
    { format, (uint32_t)arrsize(format), handler }

const MsgSendDef SEND[] = {AG_MSG_SEND(S_0C), AG_MSG_SEND(S_0D)};
const MsgRecvDef RECV[] = {
    AG_MSG_RECV(R_1E, AgentRecvTimeAdvance), AG_MSG_RECV(R_1F, AgentRecvTimeSet),
    AG_MSG_RECV(R_20, AgentRecvCreate),      AG_MSG_RECV(R_21, AgentRecvRemove),
    AG_MSG_RECV(R_22, AgentRecvValue),       AG_MSG_RECV(R_23, AgentRecvCheck),
    AG_MSG_RECV(R_24, AgentRecvGameValue),   AG_MSG_RECV(R_25, AgentRecvFacing),
    AG_MSG_RECV(R_26, AgentRecvFlags),       AG_MSG_RECV(R_27, AgentRecvMaxSpeed),
    AG_MSG_RECV(R_28, AgentRecvStop),        AG_MSG_RECV(R_29, AgentRecvMoveTo),
    AG_MSG_RECV(R_2A, AgentRecvMoveToAgent), AG_MSG_RECV(R_2B, AgentRecvSpeed),
    AG_MSG_RECV(R_2C, AgentRecvPlace),       AG_MSG_RECV(R_2D, AgentRecvStopRotation),
    AG_MSG_RECV(R_2E, AgentRecvRotate),      AG_MSG_RECV(R_2F, AgentRecvTeamToken),
};

}  // namespace

void AgMsgRegister() { MsgChannelRegister(AG_MSG_CHANNEL, nullptr, SEND, arrsize(SEND), RECV, arrsize(RECV)); }

void AgMsgGetTable(const MsgSendDef** send, uint32_t* sendCount, const MsgRecvDef** recv, uint32_t* recvCount) {
    *send = SEND;
    *sendCount = arrsize(SEND);
    *recv = RECV;
    *recvCount = arrsize(RECV);
}
