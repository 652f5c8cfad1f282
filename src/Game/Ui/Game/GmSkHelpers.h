// What the skill windows (slots, tooltips, cards, lists, the deck builder) share about a
// skill: its type name, its description with the numbers filled in for an attribute level or
// a range of levels, the line naming the attribute or title that drives it, and the small
// questions they all ask; and the use of a skill-bar position by the controlled character.
// Every text is a coded text in the calling thread's scratch buffers, valid until they are
// recycled at the end of the frame. Interactive thread only.
#pragma once

#include <cstdint>

struct ConstSkill;

// --- Descriptions ---------------------------------------------------------------------------
// The skill id must be below SKILLS (fatal, as ConstSkillGet): callers that hold an id from
// the server check it first.

// The description for levels low..high (one number when they give the same value, else the
// range), concise or full.
const char16_t* GmSkGetDescription(uint32_t skill, uint32_t lowLevel, uint32_t highLevel, bool concise);
// Levels 0 to 12 (15 for a title skill), concise as flag preference 50 says.
const char16_t* GmSkGetDescriptionRange(uint32_t skill);
const char16_t* GmSkGetDescriptionAtLevel(uint32_t skill, uint32_t level);
// The same on a row of the skill table (or one built by a test).
const char16_t* GmSkGetDescriptionOf(const ConstSkill& row, uint32_t lowLevel, uint32_t highLevel, bool concise);

// The text id of the type name: GM_SK_TYPE_TEXT_NONE when the type shows none,
// GM_SK_TYPE_TEXT_UNKNOWN (logged) when the table has no name for it. `plain` drops the
// elite, touch and half-range qualifiers; with flag preference 50 off touch and half range are
// dropped anyway. A flag the type cannot carry fails its assertion.
uint32_t GmSkGetTypeTextId(uint32_t skill, bool plain);
uint32_t GmSkGetTypeTextIdOf(const ConstSkill& row, bool plain);
const char16_t* GmSkGetTypeName(uint32_t skill);
// The attribute's name, or text 1 (nothing) for a skill no attribute drives.
const char16_t* GmSkGetAttributeName(uint32_t skill);

// One value pair {at level 0, at level 15} at a level: extrapolated past 15, rounded half away
// from zero, never below 0.
int32_t GmSkValueAtLevel(int32_t base, int32_t top, uint32_t level);

// --- Questions ------------------------------------------------------------------------------

// The level (0 up) of what drives the skill for the agent. Skill and agent non-zero (fatal).
uint32_t GmSkGetAttributeLevel(uint32_t skill, uint32_t agent);
// Whether the current mission lets the skill be used (skill 0: yes).
bool GmSkIsSkillUsable(uint32_t skill);
float GmSkGetActivation(uint32_t skill);  // seconds
// Seconds (>= 0, fatal otherwise) as whole units and quarters: 1.75 -> "1¾", 0.1 -> "¼".
const char16_t* GmSkFormatQuarters(float seconds);

// --- Use ------------------------------------------------------------------------------------

// Uses the skill in hot-key position `hotkeyIndex` (below 8, fatal) of the controlled
// agent's bar on the best target: the automatic target first while it is current, else the
// manual one; the agent itself; the other candidate (which then becomes the manual target);
// the manual target as it is. An agent that is not (yet) the controlled one is logged and
// ignored, since keys can arrive before the world has made it.
void GmSkUseSkillBarSlot(uint32_t agentId, uint32_t hotkeyIndex);

constexpr uint32_t GM_SK_TYPE_TEXT_NONE = 1;
constexpr uint32_t GM_SK_TYPE_TEXT_UNKNOWN = 3;
constexpr uint32_t GM_SK_ATTRIBUTE_NONE = 51;
constexpr uint32_t GM_SK_TITLE_NONE = 48;
constexpr uint32_t GM_SK_PREF_FLAG_CONCISE = 50;
constexpr uint32_t GM_SK_PREF_VALUE_DECK_SEED = 33;
