// What the template windows read of the mission, character, item and party clients and of the
// account client's template store, and the requests and chat lines they send through them.
// The template logic goes through these alone, so that it can be driven with knobs in place
// of the clients (TemplatesReads.cpp is the real one).
// Interactive thread only.
//
// The account client names its template store's operations otherwise; the pairs:
//   AccountCliTemplateScan / Forget / IsReady     AccountCliTemplateLoad / Unload / IsReady
//   AccountCliTemplateEnumDirs / EnumTemplates    AccountCliTemplateNextFolder / Next
//   AccountCliTemplateGetDirPath / GetRootPath    AccountCliTemplateGetFolderName / GetFolderPath
//   AccountCliTemplateLoadSkills / LoadEquipment  AccountCliTemplateGetSkillData / GetEquipData
//   AccountCliTemplateSaveSkills / SaveEquipment  AccountCliTemplateSaveSkill / SaveEquip
//   AccountCliTemplateDecodeSkills / Equipment    AcctTemplateDecodeSkills / Equipment
//   PartyCliHasPending                            PartyCliIsMembershipLocked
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

uint32_t ReadTemplateStore(uint32_t templateId);

// The store's folder tree of a type. Paths here are relative to the type's folder, with a
// backslash after every folder ("" the top, "a\\b\\" inside b); ids come from the store.
void StoreScan(uint32_t type);    // lists the type once; posts UI_MSG_TEMPLATES_READY
void StoreForget(uint32_t type);  // drops the type's records (each with UI_MSG_TEMPLATE_REMOVED)
bool StoreIsReady(uint32_t type);
// From *id 0: the next folder or template lying directly in the path; false and 0 at the end.
bool StoreNextFolder(uint32_t type, const char16_t* path, uint32_t* id);
bool StoreNextTemplate(uint32_t type, const char16_t* path, uint32_t* id);
const char16_t* StoreFolderPath(uint32_t folderId);  // relative, no trailing backslash
// The type's folder on disk, for showing (ACCT_TEMPLATE_PATH_CHARS units).
void StoreRootPath(uint32_t type, char16_t* path);
// The store's own lookup of a typed relative name (cleaned as it would save it); 0 none.
uint32_t StoreFindTemplate(uint32_t type, const char16_t* name);
uint32_t StoreFindFolder(uint32_t type, const char16_t* name);
// Writing, renaming and deleting, with the store's error (ACCT_TEMPLATE_ERR_*).
bool StoreSaveSkills(const char16_t* name, const AccountTemplateDataSkill& data, uint32_t* error);
bool StoreSaveEquipment(const char16_t* name, const AccountTemplateDataEquip& data, uint32_t* error);
void StoreRename(uint32_t templateId, const char16_t* name, uint32_t* error);
bool StoreDelete(uint32_t templateId, uint32_t* error);

// The party's membership is locked (no skill template may be loaded meanwhile).
bool ReadPartyLocked();
// The server's description of an inventory's PvP equipment: asked for, then read once
// UI_MSG_EQUIP_SPEC_READY names the inventory (false before).
void RequestEquipSpec(uint32_t inventory);
bool ReadEquipSpec(uint32_t inventory, AccountTemplateDataEquip* data);

// A coded result line in the chat's template channel.
void ShowChat(const char16_t* codedText);

void SendSecondaryProfession(uint32_t agent, uint32_t profession);
void SendAttributes(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* ranks);
void SendSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills);
void SendPvpItem(uint32_t inventory, uint32_t row, uint32_t unlockCount, const uint32_t* unlocks, uint32_t color,
                 uint32_t slot, uint32_t value);

}  // namespace ITemplatesReads
