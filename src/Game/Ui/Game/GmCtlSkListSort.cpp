/*
 * Turns a skill's table row and a sort method into a group code, a sort code and a heading, and
 * orders the resulting frames. GmCtlSkListGroupingOf first calls GmCtlSkListGroupCodeOf, so the
 * code has one source and the range checks run before a heading is built. The group code tells
 * groups apart, while the sort code places them; where several groups share a sort code, their
 * names decide. The two order functions receive only frame ids and fetch sort codes and names by
 * message.
 */
#include "Game/Ui/Game/GmCtlSkListSort.h"

#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmCtlSkListGroup.h"
#include "Game/Ui/Game/GmCtlSkListReads.h"
#include "Game/Ui/Game/GmSkHelpers.h"

namespace {

// Attributes, the no-attribute group and titles share one number range: 0 to 50, 51, and from 52
// upwards, so title 3 becomes 55.
constexpr uint32_t ATTRIBUTE_NONE = 51, TITLE_GROUP_BASE = 52;
constexpr uint32_t ADRENALINE_PER_STRIKE = 25;
// The bases keep the kinds of cost apart and in order: no cost, then adrenaline, then energy. An
// energy cost of 10 gives 0x2000A.
constexpr uint32_t COST_ENERGY = 0x20000, COST_ADRENALINE = 0x10000;
enum : uint32_t {
    TEXT_NO_ATTRIBUTE = 886,
    TEXT_CORE_CHAPTER = 888,
    TEXT_NO_COST = 892,
    TEXT_STRIKES = 58915,
    TEXT_ENERGY = 58916,
    TEXT_NO_RECHARGE = 58917,
    TEXT_RECHARGE_NEVER = 58918,
    TEXT_RECHARGE = 58919,
    TEXT_INSTANT = 58920,
    TEXT_ACTIVATION = 58921,
    TEXT_ELITE = 59869,
    TEXT_NORMAL = 59870,
};
// The profession group names by sort code: none, the user's primary, secondary, another, and
// no user known.
constexpr uint32_t PROFESSION_TEXTS[5] = {57818, 57820, 57822, 57819, 57821};
enum : uint32_t { PROF_NONE = 0, PROF_PRIMARY = 1, PROF_SECONDARY = 2, PROF_OTHER = 3, PROF_NO_USER = 4 };

const ConstSkill& Row(uint32_t skill) { return *ConstSkillGet(skill); }

// An attribute (0..50) or a title (0..47). Some rows of the skill table carry both; such a
// skill groups under its attribute (as GmCtlSkListGroupingOf names it) rather than stopping
// the program when the server's skill list holds one.
void Check(const ConstSkill& row) {
    // Both bounds let in the value that means none: 51 for the attribute and CHAR_TITLES for the
    // title.
    ASSERT_TEXT(row.attribute <= ATTRIBUTE_NONE, "attrib < CHAR_ATTRIBS");
    ASSERT_TEXT(row.title <= CHAR_TITLES, "title < TITLES");
}

// The row's field is a key into the cost table, not the amount itself.
uint32_t EnergyOf(const ConstSkill& row) { return *ConstSkillGetEnergyCost(row.energyCost); }

// A skill without a profession is settled first, so it gets PROF_NONE whether or not a user is
// known. The result indexes PROFESSION_TEXTS.
uint32_t ProfessionSort(const ConstSkill& row, uint32_t user) {
    if (!row.profession) return PROF_NONE;
    if (!user) return PROF_NO_USER;
    if (IGmCtlSkList::ReadPrimaryProfession(user) == row.profession) return PROF_PRIMARY;
    if (IGmCtlSkList::ReadSecondaryProfession(user) == row.profession) return PROF_SECONDARY;
    return PROF_OTHER;
}

// Packs the type and a subtype into one code: b in the low 8 bits, the type from bit 8, d from bit
// 16 and c from bit 28. Type 6 with flag bit 23 set gives 0x4001060B, and 0x4000060B without it.
// Type 16 is folded into type 10, so the two form one group.
uint32_t TypeCode(const ConstSkill& row) {
    const uint32_t type = row.type == 16 ? 10 : row.type;
    uint32_t c = 4, d = 0, b = 11;
    if (row.type == 6) d = (row.flags >> 23) & 1;
    else if (row.type == 14) c = row.state, d = row.typeParam;
    else if (row.type == 22) b = row.profession;
    return ((type + (c << 20) + d * 256) << 8) | b;
}

// Rounds rather than truncates, so a float slightly under a whole millisecond does not land in a
// neighbouring group; 0.75 seconds gives 750.
uint32_t ActivationMs(uint32_t skill) { return (uint32_t)std::lround(GmSkGetActivation(skill) * 1000.0f); }

// Decoded names are compared by code unit; a missing one counts as empty.
int CompareNames(const Array<char16_t>& a, const Array<char16_t>& b) {
    const char16_t* pa = a.Count() ? a.Ptr() : u"";
    const char16_t* pb = b.Count() ? b.Ptr() : u"";
    for (;; ++pa, ++pb) {
        // The terminator is the smallest unit, so a name that is a prefix of another comes first.
        // Case counts: Z sorts before a.
        if (*pa != *pb) return *pa < *pb ? -1 : 1;
        if (!*pa) return 0;
    }
}

}  // namespace

// The user parameter is unnamed because the code depends on the skill alone; a change of user can
// alter a group's sort code and heading but not its members.
uint32_t GmCtlSkListGroupCodeOf(uint32_t sortMethod, uint32_t skill, uint32_t) {
    const ConstSkill& row = Row(skill);
    switch (sortMethod) {
    case GM_CTL_SKILL_LIST_SORT_ATTRIBUTE:
        Check(row);
        if (row.attribute < ATTRIBUTE_NONE) return row.attribute;
        return row.title < CHAR_TITLES ? row.title + TITLE_GROUP_BASE : ATTRIBUTE_NONE;
    case GM_CTL_SKILL_LIST_SORT_CHAPTER:
        ASSERT_TEXT(row.chapter < CHAPTER_GROUPING_CHAPTER_TERM, "chapter < CHAPTER_GROUPING_CHAPTER_TERM");
        return row.chapter;
    case GM_CTL_SKILL_LIST_SORT_COST:
        if (EnergyOf(row)) return COST_ENERGY + EnergyOf(row);
        // Partial strikes round up: 110 points give (110 + 24) / 25 = 5. Energy is tested first,
        // so a skill with both costs is grouped by energy.
        if (row.adrenaline) return COST_ADRENALINE + (row.adrenaline + ADRENALINE_PER_STRIKE - 1) / ADRENALINE_PER_STRIKE;
        return 0;
    case GM_CTL_SKILL_LIST_SORT_ELITE: return (row.flags & SKILLFLAG_ELITE) ? 0 : 1;
    case GM_CTL_SKILL_LIST_SORT_PROFESSION: return row.profession;
    case GM_CTL_SKILL_LIST_SORT_RECHARGE: return row.recharge;
    case GM_CTL_SKILL_LIST_SORT_TYPE: return TypeCode(row);
    case GM_CTL_SKILL_LIST_SORT_ACTIVATION: return ActivationMs(skill);
    default: ASSERT_TEXT(sortMethod < SKILL_LIST_SORT_METHODS, "sortMethod < SKILL_LIST_SORT_METHODS"); return 0;
    }
}

GmCtlSkListGrouping GmCtlSkListGroupingOf(uint32_t sortMethod, uint32_t skill, uint32_t user) {
    const ConstSkill& row = Row(skill);
    const uint32_t code = GmCtlSkListGroupCodeOf(sortMethod, skill, user);
    switch (sortMethod) {
    case GM_CTL_SKILL_LIST_SORT_ATTRIBUTE:
        // Sort codes 0, 1 and 2 put attributes first, titles next and the no-attribute group last,
        // with names ordering the groups inside the first two.
        if (row.attribute < ATTRIBUTE_NONE) return {code, 0, GmSkGetAttributeName(skill)};
        if (row.title < CHAR_TITLES) return {code, 1, TextCode(ConstTitleGetClientData(row.title)->nameText)};
        return {code, 2, TextCode(TEXT_NO_ATTRIBUTE)};
    case GM_CTL_SKILL_LIST_SORT_CHAPTER:
        return {code, code, TextCode(code ? ConstChapterGetValue(code) : TEXT_CORE_CHAPTER)};
    case GM_CTL_SKILL_LIST_SORT_COST:
        if (code >= COST_ENERGY)
            return {code, code, TextCodeFormat(TEXT_ENERGY, TEXT_PARAM_NUM1, code - COST_ENERGY, TEXT_PARAM_END)};
        if (code >= COST_ADRENALINE)
            return {code, code, TextCodeFormat(TEXT_STRIKES, TEXT_PARAM_NUM1, code - COST_ADRENALINE, TEXT_PARAM_END)};
        return {code, code, TextCode(TEXT_NO_COST)};
    case GM_CTL_SKILL_LIST_SORT_ELITE: return {code, code, TextCode(code ? TEXT_NORMAL : TEXT_ELITE)};
    case GM_CTL_SKILL_LIST_SORT_PROFESSION: {
        // Several professions can share PROF_OTHER or PROF_NO_USER; the profession as group code
        // keeps them separate groups, ordered by name.
        const uint32_t sort = ProfessionSort(row, user);
        if (sort == PROF_NONE) return {code, sort, TextCode(PROFESSION_TEXTS[sort])};
        const char16_t* profession = TextCode(ConstCharGetProfessionName(row.profession));
        return {code, sort, TextCodeFormat(PROFESSION_TEXTS[sort], TEXT_PARAM_CODED1, profession, TEXT_PARAM_END)};
    }
    case GM_CTL_SKILL_LIST_SORT_RECHARGE:
        if (!code) return {code, code, TextCode(TEXT_NO_RECHARGE)};
        // This special value must be caught before the general case, which would print it as a
        // number.
        if (code == SKILL_RECHARGE_NONE) return {code, code, TextCode(TEXT_RECHARGE_NEVER)};
        return {code, code, TextCodeFormat(TEXT_RECHARGE, TEXT_PARAM_NUM1, code, TEXT_PARAM_END)};
    // One sort code for all types leaves the order to their names.
    case GM_CTL_SKILL_LIST_SORT_TYPE: return {code, 0, GmSkGetTypeName(skill)};
    // Activation is the one valid method left here, since other values fail the assertion in
    // GmCtlSkListGroupCodeOf. The heading is formatted from the original seconds, not from the
    // millisecond code.
    default:
        if (!code) return {code, code, TextCode(TEXT_INSTANT)};
        return {code, code,
                TextCodeFormat(TEXT_ACTIVATION, TEXT_PARAM_CODED1, GmSkFormatQuarters(GmSkGetActivation(skill)),
                               TEXT_PARAM_END)};
    }
}

uint32_t GmCtlSkListEntryAfter(uint32_t entryA, uint32_t entryB) {
    Array<char16_t> a, b;
    FrameSendMsg(entryA, GM_CTL_SKILL_LIST_ENTRY_MSG_GET_NAME, nullptr, &a);
    FrameSendMsg(entryB, GM_CTL_SKILL_LIST_ENTRY_MSG_GET_NAME, nullptr, &b);
    // Equal names give 0 in both directions, so neither entry is said to belong after the other.
    return CompareNames(a, b) > 0;
}

uint32_t GmCtlSkListGroupAfter(uint32_t groupA, uint32_t groupB) {
    uint32_t codeA = 0, codeB = 0;
    FrameSendMsg(groupA, GM_CTL_SKILL_LIST_GROUP_MSG_GET_SORT_CODE, nullptr, &codeA);
    FrameSendMsg(groupB, GM_CTL_SKILL_LIST_GROUP_MSG_GET_SORT_CODE, nullptr, &codeB);
    // Names are fetched only to break a tie, which spares two messages whenever the sort codes
    // differ.
    if (codeA != codeB) return codeA > codeB;
    Array<char16_t> a, b;
    FrameSendMsg(groupA, GM_CTL_SKILL_LIST_GROUP_MSG_GET_NAME, nullptr, &a);
    FrameSendMsg(groupB, GM_CTL_SKILL_LIST_GROUP_MSG_GET_NAME, nullptr, &b);
    return CompareNames(a, b) > 0;
}
