/*
 * Keeps two short most-recently-used lists, one of missions and one of skills, in static arrays
 * with a count each. HelpGuideCreate must run before a note or a reset, and clearing zeroes the
 * counts alone. A note checks the id against its table, lets ToFront reorder the list, and
 * broadcasts a change message only when ToFront reports one, so repeating the front entry causes
 * no refresh.
 */
#include "Game/Ui/Game/GmHelpGuide.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"

namespace {

bool s_context;
HelpGuideMission s_missions[HELP_GUIDE_RECENT_MISSIONS];
uint32_t s_missionCount;
uint32_t s_skills[HELP_GUIDE_RECENT_SKILLS];
uint32_t s_skillCount;

// Moves the entry equal to `value` to the front, or puts `value` there and drops the oldest
// when the list is full. False when it already was in front: nothing changed.
template <class T, class Eq>
bool ToFront(T* list, uint32_t* count, uint32_t capacity, const T& value, Eq same) {
    // The count is tested first because clearing leaves old entries in the array: after a reset
    // list[0] may still equal value, which then has to be added again.
    if (*count && same(list[0], value)) return false;
    uint32_t at = 0;
    while (at < *count && !same(list[at], value)) ++at;
    // A new value takes the next free slot, or the last one when full: with 5 of 5 kept, at
    // becomes 4 and the shift below overwrites the oldest entry.
    if (at == *count) at = *count < capacity ? (*count)++ : *count - 1;
    for (; at > 0; --at) list[at] = list[at - 1];
    list[0] = value;
    return true;
}

}  // namespace

void HelpGuideCreate() {
    ASSERT_TEXT(!s_context, "!HelpGuide::s_context");
    s_context = true;
}

void HelpGuideDestroy() {
    ASSERT_TEXT(s_context, "HelpGuide::s_context");
    s_context = false;
    s_missionCount = s_skillCount = 0;
}

void HelpGuideReset() {
    ASSERT_TEXT(s_context, "HelpGuide::s_context");
    s_missionCount = s_skillCount = 0;
}

void HelpGuideNoteMission(uint32_t mission, uint32_t map) {
    ASSERT_TEXT(s_context, "HelpGuide::s_context");
    if (mission >= MISSIONS) {
        LogMsgA(LOG_ERROR, "HelpGuide: mission %u is past the %u missions; not noted", mission, MISSIONS);
        return;
    }
    const HelpGuideMission entry = {mission, map};
    if (ToFront(s_missions, &s_missionCount, HELP_GUIDE_RECENT_MISSIONS, entry,
                [](const HelpGuideMission& a, const HelpGuideMission& b) {
                    return a.mission == b.mission && a.map == b.map;
                }))
        FrameBroadcastMsg(HELP_GUIDE_MSG_MISSIONS_CHANGED, nullptr, nullptr);
}

void HelpGuideNoteSkill(uint32_t skill) {
    ASSERT_TEXT(s_context, "HelpGuide::s_context");
    if (skill >= SKILLS) {
        LogMsgA(LOG_ERROR, "HelpGuide: skill %u is past the %u skills; not noted", skill, SKILLS);
        return;
    }
    if (ToFront(s_skills, &s_skillCount, HELP_GUIDE_RECENT_SKILLS, skill,
                [](uint32_t a, uint32_t b) { return a == b; }))
        FrameBroadcastMsg(HELP_GUIDE_MSG_SKILLS_CHANGED, nullptr, nullptr);
}

const HelpGuideMission* HelpGuideGetRecentMissions(uint32_t* count) {
    *count = s_missionCount;
    // This is the live array, which the next note reorders in place, so read the entries before
    // noting anything else.
    return s_missions;
}

const uint32_t* HelpGuideGetRecentSkills(uint32_t* count) {
    *count = s_skillCount;
    return s_skills;
}
