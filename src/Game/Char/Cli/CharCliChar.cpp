// The character object: construction, the engine's notifications, and the state changes the
// agent event handlers pass on. Movement and turning are in CharCliMove.cpp.
#include "Game/Char/Cli/CharCliChar.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"

namespace {

constexpr uint32_t CHAR_CONTROL_QUESTS = 0x2;  // control bits of notification 2
constexpr uint32_t CHAR_CONTROL_TAKE = 0x1;
constexpr uint32_t UI_MSG_CHAR_CONTROL_QUESTS = 0x10000013;
constexpr uint32_t UI_MSG_CHAR_CONTROLLED = 0x10000021;

enum CharAgentValueCode : uint32_t {
    CHAR_VALUE_FACE_SOURCE = 4,
    CHAR_VALUE_FLOAT5 = 5,
    CHAR_VALUE_MOVE_LOCK = 8,
    CHAR_VALUE_HIDDEN_PARTS = 13,
    CHAR_VALUE_FACE_SOURCE_50 = 50,
    CHAR_VALUE_FLOAT5_51 = 51,
    CHAR_VALUE_FACE_SOURCE_60 = 60,
    CHAR_VALUE_FLOAT5_61 = 61,
};

void CharCliCharNotify(const AgentNotifyRecord* record) {
    ASSERT_TEXT(record->userValue, "targetChar");
    CharCliChar* character = (CharCliChar*)record->userValue;
    ASSERT_TEXT(record->kind == AGENT_NOTIFY_CREATED || record->agent == character->Agent(),
                "(notify.code == notify.NOTIFY_CREATE) || (notify.targetAgent == targetChar->m_agent)");
    character->OnNotify(*record);
}

}  // namespace

void CharCliCharFactory(uint32_t agent, uint32_t charClass, uint32_t, AgentNotifyFunc* notify, void** userValue, float*,
                        uint32_t*) {
    *notify = CharCliCharNotify;
    *userValue = new CharCliChar(agent, charClass);
}

CharCliChar::CharCliChar(uint32_t agent, uint32_t charClass) : m_agent(agent), m_class(charClass) {
    ResetPath();
    CharCliContext* context = CharCliGetContext();
    if (agent < context->vitals.Count()) m_status = context->vitals[agent].status;
    m_prev = context->charTail;
    if (m_prev) m_prev->m_next = this;
    else context->charHead = this;
    context->charTail = this;
}

CharCliChar::~CharCliChar() {
    // The record may be gone first (the context destroyed while the engine still held the
    // agent); it then unlinked every object.
    CharCliContext* context = (CharCliContext*)PropGetSlot(PROP_SLOT_CHARACTER);
    if (!context || (!m_prev && !m_next && context->charHead != this)) return;
    if (m_prev) m_prev->m_next = m_next;
    else context->charHead = m_next;
    if (m_next) m_next->m_prev = m_prev;
    else context->charTail = m_prev;
    if (context->playerControlledChar == this) context->playerControlledChar = nullptr;
}

void CharCliChar::OnNotify(const AgentNotifyRecord& notify) {
    // The engine's context may outlive the record (slots are destroyed from the top): its
    // last removals then only free the objects.
    CharCliContext* context = (CharCliContext*)PropGetSlot(PROP_SLOT_CHARACTER);
    if (!context) {
        if (notify.kind == AGENT_NOTIFY_REMOVED) delete this;
        return;
    }
    switch (notify.kind) {
        case AGENT_NOTIFY_CREATED: {
            AgentGetFacingVector(&m_desiredFacing[0], &m_desiredFacing[1], m_agent);
            bool player = (m_class & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE;
            if (player && context->controlledPlayerId &&
                m_class - CHAR_CLASS_PLAYER_BASE == context->controlledPlayerId) {
                m_flags |= FLAG_CONTROLLED;
                context->playerControlledChar = this;
            }
            CreateView(context);
            break;
        }
        case AGENT_NOTIFY_REMOVED:
            if (context->playerControlledChar == this) {
                MarkStopUnreported();
                context->playerControlledChar = nullptr;
            }
            // The view goes with its agent, so an agent made again under the same id gets a
            // view of its own.
            AvCharDestroy(m_agent);
            delete this;
            break;
        case AGENT_NOTIFY_SERVER_VALUE: OnControlChange(notify.value); break;
        case AGENT_NOTIFY_MOVE_STOPPED:
            ResetPath();
            ArmTurnTimer();
            Schedule();
            break;
        case AGENT_NOTIFY_MOVE_DONE: OnLegDone(notify.value); break;
        default: break;
    }
}

// The character's agent view comes with it: an NPC's takes its flags from the NPC row, a
// player's its player id. The class is the server's: an NPC row it never sent gets no view.
void CharCliChar::CreateView(CharCliContext* context) {
    const uint32_t base = m_class & CHAR_CLASS_BASE_MASK;
    const uint32_t index = m_class & ~CHAR_CLASS_BASE_MASK;
    if (base == CHAR_CLASS_MONSTER_BASE) {
        if (index >= context->npcs.Count()) {
            LogMsgA(LOG_ERROR, "CharCliChar::CreateView: agent %u NPC row %u of %u", m_agent, index,
                    context->npcs.Count());
            return;
        }
        AvCharCreate(m_agent, m_class);
        const uint32_t npcFlags = context->npcs[index]->data[CHAR_NPC_FLAG_WORD];
        if (npcFlags & 0x10) m_flags |= FLAG_NPC_10;
        if (npcFlags & 0x20) m_flags |= FLAG_NPC_20;
        if (npcFlags & 0x1000) m_flags |= FLAG_NO_TURN;
        if (MissionCliGetMap() == CHAR_MAP_GAME && CharCliAgentIsDisplayed(m_agent)) m_flags |= FLAG_DISPLAYED;
        return;
    }
    if (base != CHAR_CLASS_PLAYER_BASE) {
        LogMsgA(LOG_ERROR, "CharCliChar::CreateView: agent %u class %#x is neither NPC nor player", m_agent, m_class);
        return;
    }
    AvCharCreatePlayer(m_agent, m_class, index);
}

void CharCliChar::OnControlChange(uint32_t bits) {
    CharCliContext* context = CharCliGetContext();
    if (bits & CHAR_CONTROL_QUESTS) MarkStopUnreported();
    uint32_t playerId = 0;
    if (bits & CHAR_CONTROL_TAKE) {
        // The server names the agent under control: one that is no player, or of another
        // side, or of a player id past the player table, is no character this client can steer.
        bool player = (m_class & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE &&
                      m_class - CHAR_CLASS_PLAYER_BASE < CHAR_CLI_PLAYER_ID_LIMIT;
        if (!player || AgentGetTeamToken(m_agent) != context->playerTeamToken) {
            LogMsgA(LOG_ERROR, "CharCliChar::OnControlChange: agent %u class %#x team %#x is not the player's", m_agent,
                    m_class, AgentGetTeamToken(m_agent));
            return;
        }
        playerId = m_class - CHAR_CLASS_PLAYER_BASE;
        m_flags |= FLAG_CONTROLLED;
        context->playerControlledChar = this;
        context->controlledPlayerId = playerId;
    }
    if (bits & CHAR_CONTROL_QUESTS) FrameBroadcastMsg(UI_MSG_CHAR_CONTROL_QUESTS, nullptr, nullptr);
    if (bits & CHAR_CONTROL_TAKE) {
        FrameBroadcastMsg(UI_MSG_CHAR_CONTROLLED, &playerId, nullptr);
        // The camera and what the views show as the player's own follow the character taken.
        AvSetFocus(m_agent);
    }
}

void CharCliChar::OnAgentValue(uint32_t code, uint32_t agent, uint32_t value) {
    switch (code) {
        case CHAR_VALUE_FACE_SOURCE:
        case CHAR_VALUE_FACE_SOURCE_50:
            if (agent && AgentIsValid(agent)) {
                AgentGetPosition(&m_capturedPosition, agent);
                m_captureTime = AgentGetTime();
                if (!m_captureTime) m_captureTime = 1;
            }
            m_value5 = 0;
            break;
        case CHAR_VALUE_FACE_SOURCE_60: m_value5 = 0; break;
        case CHAR_VALUE_MOVE_LOCK:
            if (value) {
                m_flags |= FLAG_MOVE_LOCKED;
                Turn(0);  // with movement locked this only clears the rotation input
            } else {
                m_flags &= ~FLAG_MOVE_LOCKED;
                ArmTurnTimer();
                Schedule();
            }
            break;
        case CHAR_VALUE_HIDDEN_PARTS: m_hiddenParts = value; break;
        default: break;
    }
}

void CharCliChar::OnAgentFloatValue(uint32_t code, float value) {
    if (code == CHAR_VALUE_FLOAT5 || code == CHAR_VALUE_FLOAT5_51 || code == CHAR_VALUE_FLOAT5_61) m_value5 = value;
}

void CharCliChar::OnVitalFlags(uint32_t flags) {
    uint32_t changed = flags ^ m_status;
    // The new status first, so that the timers and the turn see it.
    m_status = flags;
    if (changed & CHAR_STATUS_DEAD) {
        if (flags & CHAR_STATUS_DEAD) {
            CancelEngineMove();
            Turn(0);
        } else {
            ArmTurnTimer();
        }
    }
    if ((changed & flags) & CHAR_STATUS_NO_MOVE) CancelEngineMove();
    Schedule();
}

void CharCliChar::SetEquipment(uint32_t slot, uint32_t item, uint32_t itemType) {
    ASSERT_TEXT(slot < CHAR_EQUIP_SLOTS, "slot < CHAR_EQUIP_SLOTS");
    m_equipment[slot] = item;
    if (slot == 0) m_weaponType = item ? itemType : CHAR_WEAPON_TYPE_NONE;
}
