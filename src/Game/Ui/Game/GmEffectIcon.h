// The icons of the effects monitor: a skill effect icon (one per skill affecting the agent,
// gathering every instance of it, with a duration sweep that blinks as it runs out), an upkeep
// icon (one per effect the agent maintains), and the mission status, counter and morale icons.
// The monitor creates them as its children; each pops in on message 85, places its tooltip by
// the monitor's corner bits (message 86) and tells the monitor with notification 7 (changed:
// sort again) or 8 (remove me). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct CharCliBuffSource;
struct CharCliBuffTarget;

// Create parameters: GmEffectIconAgent for the skill effect icon ({agent, skill}) and the three
// special icons ({agent, 0}); GmEffectIconUpkeep for the upkeep icon.
void GmEffectSkillIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmEffectUpkeepIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmEffectMissionIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmEffectCounterIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmEffectMoraleIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmEffectIconAgent {
    uint32_t agentId;
    uint32_t skillId;
};
struct GmEffectIconUpkeep {
    uint32_t sourceAgentId;
    uint32_t skillId;
    uint32_t value;
    uint32_t buffId;
    uint32_t targetAgentId;
};

// Messages from the monitor.
enum : uint32_t {
    GM_EFFECT_ICON_MSG_POP_IN = 85,
    GM_EFFECT_ICON_MSG_CORNERS = 86,     // p1 the corner bits (uintptr_t)
    GM_EFFECT_ICON_MSG_ADD_EFFECT = 87,  // p1 -> CharCliBuffTarget of the icon's skill (skill icon)
    GM_EFFECT_ICON_MSG_GET_STATE = 88,   // p1 -> a pointer the icon fills with its object
};
// Notifications to the monitor.
enum : uint32_t {
    GM_EFFECT_ICON_NOTIFY_CHANGED = 7,
    GM_EFFECT_ICON_NOTIFY_REMOVE = 8,
};
// Style bit of an icon of a compact monitor: a smaller pop-in, the counter text in style 0.
constexpr uint32_t GM_EFFECT_ICON_STYLE_COMPACT = 0x1000;

// Child codes inside the icons.
enum : uint32_t {
    GM_EFFECT_SKILL_ICON_CHILD_IMAGE = 0,  // skill image control
    GM_EFFECT_SKILL_ICON_CHILD_FLOATER = 1,
    GM_EFFECT_UPKEEP_ICON_CHILD_FLOATER = 0,
    GM_EFFECT_UPKEEP_ICON_CHILD_IMAGE = 1,
    GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER = 0,
    GM_EFFECT_SPECIAL_ICON_CHILD_IMAGE = 1,
    GM_EFFECT_SPECIAL_ICON_CHILD_TEXT = 2,
    GM_EFFECT_MISSION_ICON_CHILD_PROGRESS = 2,
    GM_EFFECT_MISSION_ICON_CHILD_TEXT = 3,
};

// What a skill effect icon shows, for its owners and tests.
struct GmEffectSkillIconState {
    uint32_t instances;
    uint32_t shownLevel;
    float longest, elapsed, duration, nextBlink;
};
void GmEffectSkillIconGetState(uint32_t frameId, GmEffectSkillIconState* out);

// Skills and texts the icons treat apart.
constexpr uint32_t GM_EFFECT_SKILL_MISSION_STATUS = 1912;
constexpr uint32_t GM_EFFECT_SKILL_ANNOUNCED_BY_KIND = 2854;
constexpr uint32_t GM_EFFECT_PREF_FLAG_NO_TIPS = 51;
