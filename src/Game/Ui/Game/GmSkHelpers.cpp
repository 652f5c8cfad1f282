/*
 * Builds the coded texts that describe a skill and answers at what level, and whether, it can be
 * used. A description grows from the inside out: three value pairs become numbers for the level
 * range, these go into the body text, and the body is joined with the type name and the line for
 * the attribute or title. Type names come from constant tables, and a gap there is logged and
 * bridged by a fallback instead of stopping the caller. Nothing is stored between calls; results
 * follow the skill row, the preferences, the mission and the agent.
 */
#include "Game/Ui/Game/GmSkHelpers.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"

namespace {

// Text ids the builder puts together; the wording lives in the string files.
constexpr uint32_t TEXT_NUMBER = 4;          // %num1%
constexpr uint32_t TEXT_LITERAL = 8;         // %str1%, markup passed through as it stands
constexpr uint32_t TEXT_RANGE = 859;         // %num1% to %num2%
constexpr uint32_t TEXT_WITH_TYPE = 876;     // type, body, driver line
constexpr uint32_t TEXT_WITHOUT_TYPE = 877;  // body, driver line
constexpr uint32_t TEXT_DRIVER_ATTRIBUTE = 878;
constexpr uint32_t TEXT_DRIVER_TITLE = 97702;

constexpr uint32_t SKILL_TYPE_ATTACK = 14;
constexpr uint32_t SKILL_TYPE_GLOBAL = 22;
constexpr uint32_t SKILL_TYPE_NO_DRIVER = 8;  // its attribute, if any, goes unnamed
constexpr uint32_t SKILL_TYPE_CHAPTER_FIVE = 29;
constexpr uint32_t SKILL_TYPE_ALT_TEXT = 6;
// The flags that choose a name column. Clearing all three leaves the plain name of a type.
constexpr uint32_t SKILL_FLAGS_QUALIFIERS = SKILLFLAG_TOUCH | SKILLFLAG_ELITE | SKILLFLAG_HALF_RANGE;
constexpr uint32_t MISSION_KIND_NO_ELITE = 1;
constexpr uint32_t MISSION_KIND_ELITE_ALLOWED = 20;

// A type's names by qualifier: plain, elite, touch, touch + elite, half range, half range +
// elite. 0: the type never carries that combination.
struct GmSkTypeNames {
    uint32_t type;
    // The order of the columns is tied to the sum in GmSkPickName, so a name must be added in its
    // matching place.
    uint32_t names[6];
};
constexpr GmSkTypeNames GM_SK_TYPE_NAMES[] = {
    {1, {34036, 0, 0, 0, 0, 0}},
    {2, {931, 0, 0, 0, 0, 0}},
    {3, {956, 957, 0, 0, 0, 0}},
    {4, {948, 949, 64891, 64889, 64890, 71977}},
    {5, {946, 947, 64888, 64886, 64887, 71976}},
    {6, {950, 951, 950, 951, 0, 0}},
    {7, {936, 937, 64885, 64884, 82819, 82818}},
    {8, {940, 941, 0, 0, 0, 0}},
    {9, {32224, 32225, 0, 0, 0, 0}},
    {10, {960, 961, 64895, 64894, 71979, 71978}},
    {11, {32222, 32223, 0, 0, 0, 0}},
    {12, {952, 953, 0, 0, 0, 0}},
    {13, {52243, 0, 0, 0, 0, 0}},
    {15, {944, 945, 0, 0, 0, 0}},
    {16, {942, 943, 0, 0, 0, 0}},
    {19, {923, 924, 0, 0, 0, 0}},
    {20, {938, 939, 0, 0, 0, 0}},
    {21, {958, 959, 0, 0, 0, 0}},
    {23, {32219, 0, 0, 0, 0, 0}},
    {24, {32220, 32221, 0, 0, 0, 0}},
    {25, {954, 955, 0, 0, 0, 0}},
    {26, {38863, 39729, 0, 0, 0, 0}},
    {27, {36382, 36383, 0, 0, 0, 0}},
    {28, {18450, 18451, 0, 0, 0, 0}},
    {29, {51773, 0, 0, 0, 0, 0}},
};
// Plain, then elite. They replace the table's names for type 6 when the row has
// SKILLFLAG_ALT_TYPE_TEXT.
constexpr uint32_t GM_SK_TYPE6_ALT_NAMES[2] = {92313, 92312};

// Attack skills by attack compatibility and the combo state they provide (ANY_STATE: every
// state).
constexpr uint32_t ANY_STATE = 0xFF;
struct GmSkAttackNames {
    // Compared for equality and not as a mask, so 70 has an entry of its own beside 2 and 64.
    uint32_t compat;
    uint32_t state;
    // The same six columns as in GmSkTypeNames, since GmSkPickName reads both.
    uint32_t names[6];
};
constexpr GmSkAttackNames GM_SK_ATTACK_NAMES[] = {
    {1, 0, {913, 914, 0, 0, 0, 0}},
    {2, 0, {915, 916, 0, 0, 64883, 71973}},
    {16, 0, {917, 918, 0, 0, 0, 0}},
    {32, 0, {36630, 36631, 0, 0, 0, 0}},
    {64, 0, {36632, 36633, 71975, 71974, 0, 0}},
    {70, 0, {40705, 40706, 0, 0, 0, 0}},
    {128, 0, {921, 922, 0, 0, 0, 0}},
    {255, 0, {911, 912, 0, 0, 0, 0}},
    {185, ANY_STATE, {919, 920, 0, 0, 0, 0}},
    {8, 1, {927, 928, 0, 0, 0, 0}},
    {8, 2, {929, 930, 0, 0, 0, 0}},
    {8, 3, {925, 926, 0, 0, 0, 0}},
};

// The quarter signs of GmSkFormatQuarters; entry 0 shows nothing.
constexpr char16_t FRACTION_WCHAR_LUT[4] = {0, u'\u00BC', u'\u00BD', u'\u00BE'};

// The table's columns are chosen by the qualifiers. A combination the type has no name for
// is a gap in the skill table, but the server chooses which skill is shown: the gap is logged
// and the type named without the qualifiers it lacks (plain, elite kept where it has a name).
uint32_t GmSkPickName(const uint32_t names[6], uint32_t flags, uint32_t skill) {
    bool elite = (flags & SKILLFLAG_ELITE) != 0;
    bool touch = (flags & SKILLFLAG_TOUCH) != 0;
    const bool half = (flags & SKILLFLAG_HALF_RANGE) != 0;
    if (half && touch) {
        LogMsgA(LOG_ERROR, "Skill %u is both touch and half range; named as half range", (unsigned)skill);
        touch = false;
    }
    // Range picks a pair of columns and elite the second of the pair. An elite touch skill of type
    // 4 gives 2 + 1 = 3, which is text 64889.
    const uint32_t column = (half ? 4 : touch ? 2 : 0) + (elite ? 1 : 0);
    if (names[column]) return names[column];
    if (column) {
        LogMsgA(LOG_ERROR, "Skill %u's type has no name for its qualifiers 0x%x; named without them",
                (unsigned)skill, (unsigned)(flags & SKILL_FLAGS_QUALIFIERS));
    }
    // Reached when the chosen column is empty. An elite touch skill of type 9 finds 0 in column 3
    // and falls back to 32225; an elite skill of type 1 has no elite name either and ends at the
    // plain 34036.
    return names[elite ? 1 : 0] ? names[elite ? 1 : 0] : names[0];
}

uint32_t GmSkAttackTypeTextId(const ConstSkill& row, uint32_t flags) {
    for (const GmSkAttackNames& entry : GM_SK_ATTACK_NAMES) {
        if (entry.compat != row.typeParam) continue;
        // State separates the entries that share compatibility 8: a plain skill with state 1, 2 or
        // 3 gets text 927, 929 or 925. With state 0 it matches no entry and ends in the log below.
        if (entry.state != ANY_STATE && entry.state != row.state) continue;
        return GmSkPickName(entry.names, flags, row.id);
    }
    LogMsgA(LOG_ERROR,
            "There is no string to describe an attack skill that provides combo state %u and has attackCompat "
            "flags of 0x%04x. (skill %u)",
            (unsigned)row.state, (unsigned)row.typeParam, (unsigned)row.id);
    return GM_SK_TYPE_TEXT_UNKNOWN;
}

uint32_t GmSkGlobalTypeTextId(const ConstSkill& row, uint32_t flags) {
    // Global skills have no range names; as above, a table gap is logged, not fatal.
    if (flags & (SKILLFLAG_TOUCH | SKILLFLAG_HALF_RANGE))
        LogMsgA(LOG_ERROR, "Global skill %u has a range qualifier; named without it", (unsigned)row.id);
    bool elite = (flags & SKILLFLAG_ELITE) != 0;
    // The title is tested before the profession, so a row with title 40 keeps its own names even
    // if its profession is 2 or 8.
    if (row.title == 40) return elite ? 73527 : 73526;
    if (row.profession == 2) return elite ? 933 : 932;
    if (row.profession == 8) return elite ? 935 : 934;
    LogMsgA(LOG_ERROR,
            "There is no string to describe a global skill that is associated with profession %u and title %u. "
            "(skill %u)",
            (unsigned)row.profession, (unsigned)row.title, (unsigned)row.id);
    return GM_SK_TYPE_TEXT_UNKNOWN;
}

// One value pair for the levels: the scaling colour when the number changes with the level,
// one number when both ends agree, else the range.
const char16_t* GmSkFormatPair(int32_t base, int32_t top, uint32_t low, uint32_t high) {
    const char16_t* text = u"";
    // The colour depends on the ends of the pair, not on the two numbers shown. A scaling value at
    // a single level is therefore one number, still coloured.
    bool scales = base != top;
    if (scales) text = TextConcatFormat(text, TEXT_LITERAL, TEXT_PARAM_STR1, u"<c=#8fff8f>", TEXT_PARAM_END);
    // The casts cannot wrap, because GmSkValueAtLevel never returns less than 0. A pair of 10 and
    // 40 for levels 0 to 12 gives 10 and 34, shown as a range.
    uint32_t a = (uint32_t)GmSkValueAtLevel(base, top, low);
    uint32_t b = (uint32_t)GmSkValueAtLevel(base, top, high);
    if (a == b) text = TextConcatFormat(text, TEXT_NUMBER, TEXT_PARAM_NUM1, a, TEXT_PARAM_END);
    else text = TextConcatFormat(text, TEXT_RANGE, TEXT_PARAM_NUM1, a, TEXT_PARAM_NUM2, b, TEXT_PARAM_END);
    // Must stay under the same condition as the opening tag, or the colour tags no longer pair up.
    if (scales) text = TextConcatFormat(text, TEXT_LITERAL, TEXT_PARAM_STR1, u"</c>", TEXT_PARAM_END);
    return text;
}

const char16_t* GmSkDriverLine(const ConstSkill& row) {
    // A title takes precedence: a row that has both a title and an attribute names the title.
    if (row.title != GM_SK_TITLE_NONE)
        return TextCodeFormat(TEXT_DRIVER_TITLE, TEXT_PARAM_CODED1, TextCode(ConstTitleGetClientData(row.title)->nameText),
                              TEXT_PARAM_END);
    if (row.attribute == GM_SK_ATTRIBUTE_NONE || row.type == SKILL_TYPE_NO_DRIVER) return TextCode(GM_SK_TYPE_TEXT_NONE);
    return TextCodeFormat(TEXT_DRIVER_ATTRIBUTE, TEXT_PARAM_CODED1, TextCode(ConstAttribGetName(row.attribute)),
                          TEXT_PARAM_END);
}

}  // namespace

// --- Descriptions --------------------------------------------------------------------------------

int32_t GmSkValueAtLevel(int32_t base, int32_t top, uint32_t level) {
    // The level counts fifteenths of the way from base to top. For 5 and 20, level 12 gives 5 + 12
    // = 17. A falling pair can drop below zero past level 15: 10 and 0 at level 18 gives 10 - 12 =
    // -2, which is returned as 0.
    int32_t value = base + MathRoundToInt((float)(top - base) * (float)level / 15.0f);
    return value < 0 ? 0 : value;
}

uint32_t GmSkGetTypeTextIdOf(const ConstSkill& row, bool plain) {
    // These two types have no row in the name table; without this early return they would be
    // logged and shown as unknown.
    if (row.type == 17 || row.type == 18) return GM_SK_TYPE_TEXT_NONE;
    if (row.type == SKILL_TYPE_CHAPTER_FIVE && MissionCliIsChapterFive()) return GM_SK_TYPE_TEXT_NONE;
    uint32_t flags = row.flags;
    // Drops elite as well, whereas the preference test below takes away just touch and half range
    // and leaves elite in the name.
    if (plain) flags &= ~SKILL_FLAGS_QUALIFIERS;
    // Players who chose full descriptions read range and touch in the text itself.
    if (!PrGetFlag(GM_SK_PREF_FLAG_CONCISE)) flags &= ~(SKILLFLAG_TOUCH | SKILLFLAG_HALF_RANGE);
    // Attack and global skills are named by other fields of the row than the type, so they leave
    // before the table search, which has no rows for them.
    if (row.type == SKILL_TYPE_ATTACK) return GmSkAttackTypeTextId(row, flags);
    if (row.type == SKILL_TYPE_GLOBAL) return GmSkGlobalTypeTextId(row, flags);
    for (const GmSkTypeNames& entry : GM_SK_TYPE_NAMES) {
        if (entry.type != row.type) continue;
        uint32_t id = GmSkPickName(entry.names, flags, row.id);
        // The alternative wording is decided by the unfiltered row flags, but its elite form by
        // the filtered ones. A plain request for an elite skill with this flag thus gives 92313,
        // not 92312.
        if (row.type == SKILL_TYPE_ALT_TEXT && (row.flags & SKILLFLAG_ALT_TYPE_TEXT))
            id = GM_SK_TYPE6_ALT_NAMES[(flags & SKILLFLAG_ELITE) ? 1 : 0];
        return id;
    }
    LogMsgA(LOG_ERROR, "There is no string to describe skill %u's type.", (unsigned)row.id);
    return GM_SK_TYPE_TEXT_UNKNOWN;
}

uint32_t GmSkGetTypeTextId(uint32_t skill, bool plain) { return GmSkGetTypeTextIdOf(*ConstSkillGet(skill), plain); }

// Asks for the plain form, so elite, touch and half range do not appear in this name.
const char16_t* GmSkGetTypeName(uint32_t skill) { return TextCode(GmSkGetTypeTextId(skill, true)); }

const char16_t* GmSkGetAttributeName(uint32_t skill) {
    const ConstSkill* row = ConstSkillGet(skill);
    // Looks at the attribute alone. Unlike GmSkDriverLine it ignores the title and makes no
    // exception for SKILL_TYPE_NO_DRIVER.
    if (row->attribute == GM_SK_ATTRIBUTE_NONE) return TextCode(GM_SK_TYPE_TEXT_NONE);
    return TextCode(ConstAttribGetName(row->attribute));
}

const char16_t* GmSkGetDescriptionOf(const ConstSkill& row, uint32_t lowLevel, uint32_t highLevel, bool concise) {
    // The three pairs fill coded parameters 1 to 3 of the body in this order, which the skill
    // texts depend on.
    const char16_t* p10 = GmSkFormatPair((int32_t)row.first[0], (int32_t)row.first[1], lowLevel, highLevel);
    const char16_t* p11 = GmSkFormatPair((int32_t)row.second[0], (int32_t)row.second[1], lowLevel, highLevel);
    const char16_t* p12 = GmSkFormatPair((int32_t)row.third[0], (int32_t)row.third[1], lowLevel, highLevel);
    const char16_t* driver = GmSkDriverLine(row);
    const char16_t* body = TextCodeFormat(concise ? row.conciseText : row.descriptionText, TEXT_PARAM_CODED1, p10,
                                          TEXT_PARAM_CODED2, p11, TEXT_PARAM_CODED3, p12, TEXT_PARAM_END);
    // The qualifiers in the type name follow the stored preference, not the concise argument,
    // which selects the body text alone.
    uint32_t type = GmSkGetTypeTextIdOf(row, false);
    // A separate layout is used when there is no type, with body and driver moved up to parameters
    // 1 and 2.
    if (type == GM_SK_TYPE_TEXT_NONE)
        return TextCodeFormat(TEXT_WITHOUT_TYPE, TEXT_PARAM_CODED1, body, TEXT_PARAM_CODED2, driver, TEXT_PARAM_END);
    return TextCodeFormat(TEXT_WITH_TYPE, TEXT_PARAM_CODED1, TextCode(type), TEXT_PARAM_CODED2, body, TEXT_PARAM_CODED3,
                          driver, TEXT_PARAM_END);
}

const char16_t* GmSkGetDescription(uint32_t skill, uint32_t lowLevel, uint32_t highLevel, bool concise) {
    return GmSkGetDescriptionOf(*ConstSkillGet(skill), lowLevel, highLevel, concise);
}

const char16_t* GmSkGetDescriptionRange(uint32_t skill) {
    uint32_t high = ConstSkillGet(skill)->title == GM_SK_TITLE_NONE ? 12 : 15;
    return GmSkGetDescription(skill, 0, high, PrGetFlag(GM_SK_PREF_FLAG_CONCISE) != 0);
}

const char16_t* GmSkGetDescriptionAtLevel(uint32_t skill, uint32_t level) {
    // Equal ends make GmSkFormatPair show a single number for each pair.
    return GmSkGetDescription(skill, level, level, PrGetFlag(GM_SK_PREF_FLAG_CONCISE) != 0);
}

// --- Questions -----------------------------------------------------------------------------------

uint32_t GmSkGetAttributeLevel(uint32_t skill, uint32_t agent) {
    ASSERT_TEXT(skill, "skillId");
    ASSERT_TEXT(agent, "agentId");
    const ConstSkill* row = ConstSkillGet(skill);
    if (row->title == GM_SK_TITLE_NONE) {
        if (row->attribute == GM_SK_ATTRIBUTE_NONE) return 0;
        // The server may show a skill for an agent before it sent the agent's attributes (or
        // never send them): the lowest level then, as for a rank not known.
        if (!CharCliAttribHasState(agent)) return 0;
        // An agent can have attribute state and still lack an entry for this attribute; that reads
        // as level 0.
        const CharCliAttribEntry* entry = CharCliAttribGet(agent, row->attribute);
        return entry ? entry->value : 0;
    }
    // The character client does not give the title tracks' points to the windows, so a title
    // skill reads its lowest level.
    return 0;
}

// Runs from general limits to the sealed deck, and the first test that decides ends it. Mission
// restrictions come first, so they apply on sealed deck missions too.
bool GmSkIsSkillUsable(uint32_t skill) {
    if (!skill) return true;
    const ConstSkill* row = ConstSkillGet(skill);
    uint32_t mission = MissionCliGetMissionId();
    // Between maps there is no mission to ask.
    if (mission >= MISSIONS) return true;
    // Valid only after the range test above, which keeps an id outside the table from being looked
    // up.
    const ConstMissionClientData* data = ConstMissionGetClientData(mission);
    if ((data->flags & MISSION_FLAG_SKILLS_RESTRICTED) && (row->flags & (SKILLFLAG_LIMITED | SKILLFLAG_RESTRICTED)))
        return false;
    if ((row->flags & SKILLFLAG_ELITE) && data->kind == MISSION_KIND_NO_ELITE && data->value2 != MISSION_KIND_ELITE_ALLOWED)
        return false;
    if (ConstSealedDeckIsMissionB(mission)) return true;
    if (!ConstSealedDeckIsMission(mission)) return true;
    // From here on the linked skill stands in for the original: its id, profession and elite flag
    // are what the deck is asked about. A link outside the skill table is ignored and the row
    // stays as it is.
    if ((row->flags & SKILLFLAG_LINKED) && row->linkedSkill < SKILLS) row = ConstSkillGet(row->linkedSkill);
    // A seed of 0 means there is no deck to compare with, so the skill is not refused.
    uint32_t seed = PrGetValue(GM_SK_PREF_VALUE_DECK_SEED);
    if (!seed) return true;
    bool elite = (row->flags & SKILLFLAG_ELITE) != 0;
    // An elite skill must also belong to the primary profession of the controlled agent. With no
    // controlled agent there is nothing to compare, and it is refused.
    if (elite) {
        uint32_t controlled = CharCliAgentGetControlled();
        if (!controlled || row->profession != CharCliAgentGetPrimaryProfession(controlled)) return false;
    }
    // The deck is asked under the skill's own profession first and then under profession 0; either
    // hit is enough.
    return ConstSealedDeckHasSkill(row->id, seed, row->profession, elite) ||
           ConstSealedDeckHasSkill(row->id, seed, 0, elite);
}

float GmSkGetActivation(uint32_t skill) { return ConstSkillGet(skill)->activation; }

const char16_t* GmSkFormatQuarters(float seconds) {
    ASSERT_TEXT(seconds >= 0, "value >= 0");
    if (seconds == 0) return TextCode(TEXT_ID_EMPTY);
    // Rounding happens in quarters before the split, so a fraction can carry into the whole part:
    // 0.9 gives 3.6, rounds to 4 and reads as 1 with no sign.
    int32_t quarters = MathRoundToInt(seconds * 4.0f);
    // A positive time too short to round up to a quarter still shows one, since zero was already
    // handled above.
    if (quarters < 1) quarters = 1;
    const char16_t* text = u"";
    // The whole part is left out below one second, so half a second shows its sign without a
    // leading 0.
    if (quarters >= 4) text = TextConcatFormat(text, TEXT_NUMBER, TEXT_PARAM_NUM1, (uint32_t)(quarters / 4), TEXT_PARAM_END);
    uint32_t fractionIndex = (uint32_t)quarters % 4;
    ASSERT_TEXT(fractionIndex < 4, "fractionIndex < arrsize(FRACTION_WCHAR_LUT)");
    // Entry 0 is the terminator character, so a whole number of seconds adds no sign. 11 quarters
    // give 2 and index 3, the three quarters sign.
    if (FRACTION_WCHAR_LUT[fractionIndex]) {
        const char16_t sign[2] = {FRACTION_WCHAR_LUT[fractionIndex], 0};
        text = TextConcatFormat(text, TEXT_LITERAL, TEXT_PARAM_STR1, sign, TEXT_PARAM_END);
    }
    return text;
}
