// What the template windows read of the mission, character and item clients, and the
// requests they send through them. The template logic goes through these alone, so that it
// can be driven with knobs in place of the clients (TemplatesReads.cpp is the real one).
// Interactive thread only.
#pragma once

#include <cstdint>

struct AccountTemplateDataSkill;
struct AccountTemplateDataEquip;

namespace ITemplatesReads {

bool ReadObserver();
uint32_t ReadMap();  // MISSION_MAP_OUTPOST, MISSION_MAP_GAME, MISSION_MAPS
uint32_t ReadControlledAgent();
bool ReadPvpCharacter();  // the controlled character is a PvP character

// Professions of an agent; CHAR_PROFESSIONS for an agent the character client does not know.
uint32_t ReadPrimaryProfession(uint32_t agent);
uint32_t ReadSecondaryProfession(uint32_t agent);
// The professions open to the agent as its secondary one, bit p for profession p.
uint32_t ReadUnlockedProfessions(uint32_t agent);
const char16_t* ReadAgentName(uint32_t agent);  // coded

// The skill in a bar slot (0-7) of a non-zero agent; 0 empty.
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot);
// From *cursor 0: the agent's next attribute and its own rank (bonuses left out), the cursor
// moved on; false at the end and for an agent without attributes.
bool ReadNextAttribute(uint32_t agent, uint32_t* cursor, uint32_t* attrib, uint32_t* rank);

// The inventory of the controlled character or of a hero; 0 none.
uint32_t ReadAgentInventory(uint32_t agent);
uint32_t ReadEquippedItem(uint32_t inventory, uint32_t slot);  // 0 none
bool ReadItemIsPvp(uint32_t item);
uint32_t ReadItemPvpRow(uint32_t item);  // 0 none

// The current mission: its flag word, its kind and its id.
uint32_t ReadMissionFlags();
uint32_t ReadMissionKind();
uint32_t ReadMissionId();

// The account client's template store: a template's name (after its folders) and its data
// by type, with the store's error (ACCT_TEMPLATE_ERR_*) on failure.
const char16_t* ReadTemplateName(uint32_t templateId);
uint32_t ReadTemplateType(uint32_t templateId);
bool ReadTemplateSkills(uint32_t templateId, AccountTemplateDataSkill* data, uint32_t* error);
bool ReadTemplateEquipment(uint32_t templateId, AccountTemplateDataEquip* data, uint32_t* error);

void SendSecondaryProfession(uint32_t agent, uint32_t profession);
void SendAttributes(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* ranks);
void SendSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills);
void SendPvpItem(uint32_t inventory, uint32_t row, uint32_t unlockCount, const uint32_t* unlocks, uint32_t color,
                 uint32_t slot, uint32_t value);

}  // namespace ITemplatesReads
