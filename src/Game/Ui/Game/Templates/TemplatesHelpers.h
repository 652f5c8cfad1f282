// Whether a skill or equipment template can be applied to the controlled character or one of
// its heroes, applying it, the texts that say why not, and capturing an agent's build as a
// skill template. The windows of this folder call these; they have no state.
// Interactive thread only.
//
// Templates come from files and pasted codes: a record whose counts, slots or ids lie outside
// the tables (TemplatesSkillsIsValid, TemplatesEquipmentIsValid) is never applied and never
// indexes a table; the checks answer 0 for it with no flag set.
//
// The clients name some of what this uses otherwise; the pairs:
//   CharCliAttribSetAll                CharCliAttribSendSet
//   CharCliSkillBarSetAll              CharCliSkillBarLoad
//   AcctTemplateSkillsUseSecondary     AcctTemplateIsSecondaryUsed
//   AcctTemplateSkillsNormalize        AcctTemplateClearUnusedSecondary
#pragma once

#include <cstdint>

#include "Game/Account/AcctTemplate.h"

// Apply error flags.
constexpr uint32_t TEMPLATES_ERROR_UNAVAILABLE = 0x1;  // observing, or not in an outpost
constexpr uint32_t TEMPLATES_ERROR_SECONDARY = 0x2;    // the own character lacks the secondary profession
constexpr uint32_t TEMPLATES_ERROR_PROFESSION = 0x10;  // another primary profession than the target's

constexpr uint32_t TEMPLATES_SKILL_PVP_TWIN = 3068;  // stored as its plain form
constexpr uint32_t TEMPLATES_SKILL_PLAIN_TWIN = 411;

// Whether every count, slot and id of the record lies inside its table (and a skill record
// inside what a code can carry).
bool TemplatesSkillsIsValid(const AccountTemplateDataSkill& data);
bool TemplatesEquipmentIsValid(const AccountTemplateDataEquip& data);

// 1 when the template can be applied to the (non-zero) target, else 0; *errorFlags (may be
// null) gets the reasons. The equipment check answers 0 with no flag for the own character
// when it is no PvP character; *profession (may be null) gets the last profession an armour
// entry asks for, 11 when none does.
uint32_t TemplatesSkillsCanApply(uint32_t targetAgentId, const AccountTemplateDataSkill& data, uint32_t* errorFlags);
uint32_t TemplatesEquipmentCanApply(uint32_t targetAgentId, const AccountTemplateDataEquip& data, uint32_t* errorFlags,
                                    uint32_t* profession);

// Send the requests that apply the template; callers check first. A record that is not
// valid sends nothing.
void TemplatesSkillsApply(uint32_t targetAgentId, const AccountTemplateDataSkill& data);
void TemplatesEquipmentApply(uint32_t targetAgentId, const AccountTemplateDataEquip& data);

// The agent's build: professions (none for ones the client does not know), the attributes
// of rank 1 or more that a code carries, the bar in stored form.
void TemplatesSkillsFromAgent(uint32_t agentId, AccountTemplateDataSkill* data);
// An inventory's PvP equipment as a template keeps it: entries of slots 7 and 8 are left
// out, the later ones move up and the count shrinks to match (a count past the record's
// entries is taken as all of them).
void TemplatesEquipmentFromDescription(const AccountTemplateDataEquip& described, AccountTemplateDataEquip* data);
// A skill as templates store it: the plain form of a PvP variant.
uint32_t TemplatesSkillStoredForm(uint32_t skill);

// Coded text (scratch) for a failed check's flags; null when no text explains them.
const char16_t* TemplatesGetErrorText(uint32_t targetAgentId, uint32_t errorFlags, uint32_t profPrimary,
                                      uint32_t profSecondary);
// Coded text naming the type (the store must be the local one).
const char16_t* TemplatesGetTypeName(uint32_t store, uint32_t type);
// Coded text of a profession's name; empty text past the table (an agent the character
// client does not know).
const char16_t* TemplatesProfessionName(uint32_t profession);
