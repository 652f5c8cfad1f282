// A skill slot: one hot-key position of one agent's skill bar, shown through a skill image
// (child 2). The player uses the skill with a click, drags it out, drops skills in; every
// change the character client reports about the position (recharge, adrenaline, activation,
// pending use, a disabled hero position) becomes a look of the image. Created by the skill
// bar, the mobile action cluster and the deck builder, with the hot-key index as create
// parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmSkSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Control messages.
constexpr uint32_t GM_SK_SLOT_MSG_SET_AGENT = 85;  // p1 agent id
constexpr uint32_t GM_SK_SLOT_MSG_SET_MODE = 86;   // p1 -> GmSkSlotMode
struct GmSkSlotMode {
    uint32_t edge;  // 0-3
    uint32_t type;  // 0-1
};

// The skill drag: kind MOUSE_OP_DRAG_SKILL, payload {skill, agent, hot key}; hot key
// CHAR_SKILL_HOTKEYS marks a drag from a list or card.
constexpr uint32_t MOUSE_OP_DRAG_SKILL = 8;
struct GmSkSlotDrag {
    uint32_t skillId, agentId, hotKeyIndex;
};
// Whether a slot of `agent` holding `skill` takes the drag: the same agent, another skill,
// and in a game map only skills from its own bar.
bool GmSkSlotAcceptsDrag(uint32_t agent, uint32_t skill, const GmSkSlotDrag& drag, bool outpost);
// Puts a skill from a list into position `hotKey` of the agent's bar, with the next copy
// index free; when every owned copy is on the bar already, copy 0 moves here. Positions that
// conflict with it are emptied. Returns false (logged) when the agent owns no copy.
bool GmSkSlotPlaceSkill(uint32_t agent, uint32_t hotKey, uint32_t sourceSkillId);

// The recharge the image shows for remaining milliseconds (0 ready, CHAR_RECHARGE_UNAVAILABLE
// endless) and the skill's own recharge in seconds: {remaining, total} in seconds.
void GmSkSlotRechargePair(uint32_t remainingMs, uint32_t skillRecharge, float* remaining, float* total);

// The key action of slot 0; slot i uses the next ones.
constexpr uint32_t GM_SK_SLOT_KEY_ACTION_FIRST = 164;
constexpr uint32_t GM_SK_SLOT_CHILD_DARKENER = 0;
constexpr uint32_t GM_SK_SLOT_CHILD_IMAGE = 2;
