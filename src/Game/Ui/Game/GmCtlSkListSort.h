// How the skill list groups its skills: eight grouping strategies (the sort methods), each
// mapping a skill and the list's user to a group code, the group's sort code and name; and the
// orders of groups in the list and of entries in a group. Interactive thread only.
#pragma once

#include <cstdint>

// The group of a skill under a sort method (< SKILL_LIST_SORT_METHODS, fatal otherwise). The
// name is scratch coded text. A skill with both an attribute and a title is a fault of the
// skill table (fatal).
struct GmCtlSkListGrouping {
    uint32_t groupCode;
    uint32_t sortCode;
    const char16_t* name;
};
uint32_t GmCtlSkListGroupCodeOf(uint32_t sortMethod, uint32_t skill, uint32_t user);
GmCtlSkListGrouping GmCtlSkListGroupingOf(uint32_t sortMethod, uint32_t skill, uint32_t user);

// Frame list sort handlers: entries by their decoded skill names, groups by sort code and then
// their decoded names (code-unit compare, ascending). Nonzero: a belongs after b.
uint32_t GmCtlSkListEntryAfter(uint32_t entryA, uint32_t entryB);
uint32_t GmCtlSkListGroupAfter(uint32_t groupA, uint32_t groupB);

// The sort methods.
enum : uint32_t {
    GM_CTL_SKILL_LIST_SORT_ATTRIBUTE = 0,
    GM_CTL_SKILL_LIST_SORT_CHAPTER = 1,
    GM_CTL_SKILL_LIST_SORT_COST = 2,
    GM_CTL_SKILL_LIST_SORT_ELITE = 3,
    GM_CTL_SKILL_LIST_SORT_PROFESSION = 4,
    GM_CTL_SKILL_LIST_SORT_RECHARGE = 5,
    GM_CTL_SKILL_LIST_SORT_TYPE = 6,
    GM_CTL_SKILL_LIST_SORT_ACTIVATION = 7,
    GM_CTL_SKILL_LIST_SORT_NONE = 8,
};
constexpr uint32_t CHAPTER_GROUPING_CHAPTER_TERM = 6;
