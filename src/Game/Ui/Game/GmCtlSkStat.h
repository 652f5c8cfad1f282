// The skill stat control: one icon and one number of a skill (its energy or adrenaline cost,
// activation, recharge, upkeep or sacrifice) with a tooltip naming it, as the skill tooltip and
// the skill card show them; and which stats those windows show for a skill.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct ConstSkill;

// The stat control's frame class: create parameter a GmCtlSkStatCreate. Child 0 the stat's
// icon, child 1 its value; its tooltip names the stat. The class loads the stat icons on its
// class load and frees them on its unload.
void GmCtlSkStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmCtlSkStatCreate {
    uint32_t skillId;  // a skill of the table
    uint32_t type;     // GM_CTL_SKILL_STAT_*
};
constexpr uint32_t GM_CTL_SKILL_STAT_CHILD_ICON = 0;
constexpr uint32_t GM_CTL_SKILL_STAT_CHILD_VALUE = 1;

// What a stat of a skill shows: whether the skill has it, the icon index in the stat icon
// list, the tooltip's text id (its parameter 10 is the value) and the value as coded text
// (scratch).
struct GmCtlSkStatInfo {
    bool shown;
    uint32_t icon;
    uint32_t tipText;
    const char16_t* value;
};
void GmCtlSkStatDescribe(const ConstSkill& row, uint32_t type, GmCtlSkStatInfo* info);

// The stats the card shows in its children 1 to 4 ("SkillStat2", "SkillStat3", "SkillStat4",
// "SkillStat1"): the cost, the activation, the recharge and the upkeep or sacrifice; 0 for a
// child the skill has nothing for. A cost in both energy and adrenaline, or an upkeep with a
// sacrifice, is a fault of the skill table (fatal).
void GmCtlSkCardGetStats(const ConstSkill& row, uint32_t stats[4]);

// Stat types (the child code of a stat in the tooltip is its type).
constexpr uint32_t GM_CTL_SKILL_STAT_ADRENALINE = 1;
constexpr uint32_t GM_CTL_SKILL_STAT_FIVE = 2;
constexpr uint32_t GM_CTL_SKILL_STAT_ENERGY = 3;
constexpr uint32_t GM_CTL_SKILL_STAT_SACRIFICE = 4;
constexpr uint32_t GM_CTL_SKILL_STAT_ACTIVATION = 5;
constexpr uint32_t GM_CTL_SKILL_STAT_RECHARGE = 6;
constexpr uint32_t GM_CTL_SKILL_STAT_UPKEEP = 7;
constexpr uint32_t GM_CTL_SKILL_STAT_VALUE = 9;
constexpr uint32_t GM_CTL_SKILL_STAT_TYPES = 10;
// The order the tooltip creates its stats in.
constexpr uint32_t GM_CTL_SKILL_STAT_TIP_ORDER[] = {1, 3, 4, 9, 6, 5, 7};
