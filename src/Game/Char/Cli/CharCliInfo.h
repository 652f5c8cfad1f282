// What the character client keeps for the interface's windows besides agents and quests: stat
// visibility, titles and named rows, the score history, the server's small stores (bundle
// texts, keyed values, unlock bits, the paired value) and the remaining queries and actions.
// Index arguments past a table fail "index < m_count" where a line says so; other getters
// answer 0, null or the stated default for what the server did not send. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/BitArray.h"

constexpr uint32_t CHAR_STATS_VIS = 8;
constexpr uint32_t CHAR_VOTES = 6;

// --- Stats -------------------------------------------------------------------------------------

uint32_t CharCliStatIsVisible(uint32_t vis);  // "vis < CHAR_STATS_VIS"
// 4 when stats 1 and 3 are equal, 1 when stat 3's is greater, 0 when smaller.
uint32_t CharCliCompareStats1And3();

// --- Titles and named rows ---------------------------------------------------------------------

struct CharCliTitle {
    uint32_t flags;  // the title's id word
    uint32_t value;  // its maximum
    const char16_t* text;  // null while unnamed
};
struct CharCliNamedRowInfo {
    const uint32_t* values;  // nine words
    const char16_t* text1;   // null while unset
    const char16_t* text2;   // the row is present while this is set
};

uint32_t CharCliTitleCount();
CharCliTitle CharCliTitleGet(uint32_t index);  // "index < m_count"
// The row's text, or the coded text 33146 with it and its formatted value after base text 11
// (flag 0) or 10.
const char16_t* CharCliGetTitleText(uint32_t index, uint32_t flag, uint32_t withValue);
// Flag bit 0: the value in tenths (text 33145 with value / 10 and value % 10); else text 4.
const char16_t* CharCliFormatTitleValue(uint32_t flags, uint32_t value);

// The next row whose second word is non-zero, the cursor moved past it; CHAR_NAMED_ROW_END at
// the end.
constexpr uint32_t CHAR_NAMED_ROW_END = 0xFFFFFFFF;
uint32_t CharCliNamedRowNext(uint32_t* cursor);
uint32_t CharCliNamedRowCount();  // rows the table has grown to, present or not
CharCliNamedRowInfo CharCliNamedRowGet(uint32_t index);  // "index < m_count"
const char16_t* CharCliNamedRowGetName1(uint32_t index);
const char16_t* CharCliNamedRowGetName2(uint32_t index);
uint32_t CharCliNamedRowGetValue(uint32_t index);  // the second word; 0 past the table

// --- The score history -------------------------------------------------------------------------

// The next series at or after the cursor that has slices; the cursor moves past it. 0 when
// none is left, so the cursor tells series 0 from the end.
uint32_t CharCliScoreEnum(uint32_t* cursor);
// Appends column 0..2 of every slice of the series, in slice order. A series past the table is
// logged and appends nothing.
void CharCliScoreGetColumn(uint32_t series, uint32_t column, Array<uint32_t>* out);
uint32_t CharCliScoreGetSliceCount();

// --- Small stores ------------------------------------------------------------------------------

struct CharCliBundleTextInfo {
    const char16_t* text;
    uint32_t value;
};
// 1 with the next bundle text (cursor moved on), 0 with a zeroed record at the end.
uint32_t CharCliBundleTextEnum(uint32_t* cursor, CharCliBundleTextInfo* out);
uint32_t CharCliGetKeyedValue(uint32_t agent);  // the agent's first row's value, 0 when none
const BitArray* CharCliGetUnlockBits();
uint32_t CharCliGetPairedValueA();
uint32_t CharCliGetPairedValueB();
uint32_t CharCliGetClientFlags();

// --- Remaining queries and actions -------------------------------------------------------------

// The NPC row of an agent the display table lists with an NPC class (fatal otherwise).
const uint32_t* CharCliAgentGetNpcRow(uint32_t agent);
// The same row, or null for an agent the display table does not list with an NPC class: the
// party windows list team agents the server names before their display rows may have come.
const uint32_t* CharCliGetAgentDisplay(uint32_t agent);
uint32_t CharCliGetSkillPrice(uint32_t index, uint32_t reduced);
uint32_t CharCliIsNonHostile(uint32_t relation);  // 1 for relations 1, 2, 4, 5, 6
void CharCliSendVote(const char16_t* name, uint32_t vote);  // "vote < CHAR_VOTES"
uint32_t CharCliAppearancePack(uint32_t slot, uint32_t value);
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t packed);
uint32_t CharCliExperienceGetSkillPoints(uint32_t experience, uint32_t* requirement, uint32_t* nextRequirement);
