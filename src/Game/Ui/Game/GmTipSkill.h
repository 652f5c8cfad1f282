// The skill tooltip that skill slots, lists and cards install on their frames: the skill's
// name, its costs and times, and its description at the level the record asks for.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The frame class (FrameSetTip with a TipSkillMsgCreate): the name (child 12), one stat control
// per stat the skill has (child code = its type) and the description (child 11), on the game's
// tip panel. Follows the agent's attributes and titles for the agent's level, and the concise
// descriptions preference.
void GmTipSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t GM_TIP_SKILL_CHILD_DESC = 11;
constexpr uint32_t GM_TIP_SKILL_CHILD_NAME = 12;

// The notifications the skill's text follows. p1 of an attribute change: the agent and its
// changed attribute; of a title change: the title.
constexpr uint32_t GM_TIP_SKILL_MSG_ATTRIBUTES_CHANGED = 0x10000030;
constexpr uint32_t GM_TIP_SKILL_MSG_TITLE_CHANGED = 0x10000065;
struct CharCliAttribEntry;
struct GmTipSkillAttributeNote {
    uint32_t agent;
    const CharCliAttribEntry* entry;
};
// Whether a notification changes a skill's text: for one that follows an agent's level, a change
// of that agent's attribute of the skill or of the skill's title; for any, the preference.
bool GmTipSkillNeedsRefresh(uint32_t msgId, const void* p1, uint32_t skillId, uint32_t agentId, bool followsAgent);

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
