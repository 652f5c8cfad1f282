// The skill tooltip that skill slots, lists and cards install on their frames: the skill's
// name, its costs and times, and its description at the level the record asks for.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmTipSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct TipSkillMsgCreate;
// The tooltip's description (scratch coded text): at the agent's level, over the range of
// levels or at the fixed level, as the record's power type says, followed on a new line by the
// hero hint naming the key bound to key action 208 (the action itself when none is bound).
// An unknown power type or both hint flags are the caller's fault (fatal).
const char16_t* GmTipSkillGetText(const TipSkillMsgCreate& record);

// The create record (copied by FrameSetTip).
struct TipSkillMsgCreate {
    uint32_t skillId;   // non-zero
    uint32_t flags;     // GM_TIP_SKILL_FLAG_*: at most one
    uint32_t powerType;  // GM_TIP_SKILL_POWER_*
    uint32_t agentId;   // for GM_TIP_SKILL_POWER_AGENT
    uint32_t level;     // for GM_TIP_SKILL_POWER_FIXED
};
constexpr uint32_t GM_TIP_SKILL_FLAG_DISABLE_AI_HINT = 1;
constexpr uint32_t GM_TIP_SKILL_FLAG_ENABLE_AI_HINT = 2;
constexpr uint32_t GM_TIP_SKILL_POWER_AGENT = 0;  // the level of the agent's attribute
constexpr uint32_t GM_TIP_SKILL_POWER_RANGE = 1;  // the range of levels
constexpr uint32_t GM_TIP_SKILL_POWER_FIXED = 2;  // one given level
constexpr uint32_t GM_TIP_SKILL_KEY_ACTION_HERO = 208;  // the key the hints name
