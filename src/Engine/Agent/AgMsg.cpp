#include "Engine/Agent/AgMsg.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Net/Msg/Msg.h"

// The agent protocol's formats and handlers. Until the agent worlds take them, every handler
// is the least one: it logs the message's id and fields and accepts it.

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
    AGENT_MSG_STALLED = 0x0c,
    AGENT_MSG_RESUMED = 0x0d,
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

const MsgRecvDef* AgMsgFindRecv(uint32_t id);

// Logs the record's fields: every field of this protocol is one or two 32-bit slots.
bool AgMsgDrop(const void* record) {
    uint32_t id = ByteLoadLe32(record);
    const MsgRecvDef* def = AgMsgFindRecv(id);
    ASSERT(def);
    char16_t text[512];  // 28 slots of up to 11 characters each at most
    uint32_t used = 0;
    const uint8_t* next = (const uint8_t*)record + sizeof(uint32_t);
    for (uint32_t i = 1; i < def->count; ++i) {
        uint32_t words = MSG_FIELD_TYPE_GET(def->format[i]) == MSG_FIELD_WORD2 ? 2 : 1;
        for (uint32_t n = 0; n < words; ++n, next += sizeof(uint32_t))
            used += StrPrintf(text + used, arrsize(text) - used, u" %u", ByteLoadLe32(next));
    }
    text[used] = 0;
    LogMsg(LOG_DEBUG, u"Agent message 0x%x dropped:%s", id, text);
    return true;
}

// --- Handlers ----------------------------------------------------------------------------

bool AgentRecvTimeAdvance(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvTimeSet(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvCreate(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvRemove(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvValue(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvCheck(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvGameValue(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvFacing(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvFlags(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvMaxSpeed(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvStop(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvMoveTo(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvMoveToAgent(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvSpeed(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvPlace(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvStopRotation(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvRotate(const void* record, void*) { return AgMsgDrop(record); }
bool AgentRecvTeamToken(const void* record, void*) { return AgMsgDrop(record); }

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

const MsgRecvDef* AgMsgFindRecv(uint32_t id) {
    return id >= AGENT_MSG_TIME_ADVANCE && id <= AGENT_MSG_TEAM_TOKEN ? &RECV[id - AGENT_MSG_TIME_ADVANCE] : nullptr;
}

}  // namespace

void AgMsgRegister() { MsgChannelRegister(AG_MSG_CHANNEL, nullptr, SEND, arrsize(SEND), RECV, arrsize(RECV)); }

void AgMsgGetTable(const MsgSendDef** send, uint32_t* sendCount, const MsgRecvDef** recv, uint32_t* recvCount) {
    *send = SEND;
    *sendCount = arrsize(SEND);
    *recv = RECV;
    *recvCount = arrsize(RECV);
}
