// The template windows' reads of the mission, character and item clients, and their requests.
#include "Game/Ui/Game/Templates/TemplatesReads.h"

#include "Game/Account/Cli/AcctCliTemplate.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Item/ItemData.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Item/GmItem.h"

namespace {

// Passes the template windows' reads and requests on to the game clients and holds no state of its
// own. Most functions forward their arguments unchanged. The others drop an output the windows
// have no use for, join two client checks into one answer, or fix an argument such as the local
// store or the chat channel. Results that can fail come back as false, 0 or an error written
// through the caller's pointer, so the callers decide what to tell the player.
constexpr uint32_t ITEM_FLAG_PVP = 0x10000000;
constexpr uint32_t CHAT_CHANNEL_TEMPLATES = 10;

}  // namespace

namespace ITemplatesReads {

bool ReadObserver() { return MissionCliIsObserver(); }
uint32_t ReadMap() { return MissionCliGetMap(); }
uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }
bool ReadPvpCharacter() { return CharCliIsPvpCharacter() != 0; }

uint32_t ReadPrimaryProfession(uint32_t agent) { return CharCliAgentGetPrimaryProfession(agent); }
uint32_t ReadSecondaryProfession(uint32_t agent) { return CharCliAgentGetSecondaryProfession(agent); }
uint32_t ReadUnlockedProfessions(uint32_t agent) { return CharCliAgentGetProfessionValue3(agent); }
const char16_t* ReadAgentName(uint32_t agent) { return CharCliAgentGetName(agent); }

// The client fills two values for a slot and only the first is handed on. Both start at 0, so a
// slot the client leaves unwritten reads as 0, an empty slot.
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot) {
    uint32_t skill = 0, copy = 0;
    CharCliSkillBarGetSlot(agent, slot, &skill, &copy);
    return skill;
}

// Meant for a loop: the caller sets *cursor to 0 once, then calls until false. attrib and rank are
// written only when the result is true, so they must not be read after the last call.
bool ReadNextAttribute(uint32_t agent, uint32_t* cursor, uint32_t* attrib, uint32_t* rank) {
    // Ends the loop before the enumeration is asked about an agent that has no attribute state.
    if (!CharCliAttribHasState(agent)) return false;
    const CharCliAttribEntry* entry = CharCliAttribEnum(agent, cursor);
    if (!entry) return false;
    *attrib = entry->attrib;
    *rank = entry->baseValue;
    return true;
}

uint32_t ReadAgentInventory(uint32_t agent) { return GmItemGetAgentInventory(agent); }

// The client's call also reports a state for the slot; it is dropped here, and only the item id is
// returned.
uint32_t ReadEquippedItem(uint32_t inventory, uint32_t slot) {
    uint32_t state = 0;
    return ItemCliInventoryGetEquipped(inventory, slot, &state);
}

bool ReadItemIsPvp(uint32_t item) {
    const ItemCliData* data = ItemCliGetData(item);
    // An item without data counts as not PvP. Otherwise one bit decides: flags 0x10000004 &
    // 0x10000000 leaves 0x10000000, which is true, while flags 0x4 leaves 0.
    return data && (data->flags & ITEM_FLAG_PVP);
}

uint32_t ReadItemPvpRow(uint32_t item) { return ItemCliGetPvpItemIndex(item); }

uint32_t ReadMissionFlags() { return MissionCliGetMissionFlags(); }
uint32_t ReadMissionKind() { return MissionCliGetMissionKind(); }
uint32_t ReadMissionId() { return MissionCliGetMissionId(); }

const char16_t* ReadTemplateName(uint32_t templateId) { return AccountCliTemplateGetName(templateId); }
// Tells the caller which of the two data reads below fits the template.
uint32_t ReadTemplateType(uint32_t templateId) { return AccountCliTemplateGetType(templateId); }

bool ReadTemplateSkills(uint32_t templateId, AccountTemplateDataSkill* data, uint32_t* error) {
    return AccountCliTemplateGetSkillData(templateId, data, error);
}

bool ReadTemplateEquipment(uint32_t templateId, AccountTemplateDataEquip* data, uint32_t* error) {
    return AccountCliTemplateGetEquipData(templateId, data, error);
}

uint32_t ReadTemplateStore(uint32_t templateId) { return AccountCliTemplateGetStore(templateId); }

void StoreScan(uint32_t type) { AccountCliTemplateLoad(type); }
void StoreForget(uint32_t type) { AccountCliTemplateUnload(type); }
bool StoreIsReady(uint32_t type) { return AccountCliTemplateIsReady(type); }
bool StoreNextFolder(uint32_t type, const char16_t* path, uint32_t* id) {
    return AccountCliTemplateNextFolder(type, path, id);
}
bool StoreNextTemplate(uint32_t type, const char16_t* path, uint32_t* id) { return AccountCliTemplateNext(type, path, id); }
const char16_t* StoreFolderPath(uint32_t folderId) { return AccountCliTemplateGetFolderName(folderId); }
void StoreRootPath(uint32_t type, char16_t* path) { AccountCliTemplateGetFolderPath(type, 0, path); }
uint32_t StoreFindTemplate(uint32_t type, const char16_t* name) { return AccountCliTemplateFind(type, name); }
uint32_t StoreFindFolder(uint32_t type, const char16_t* name) { return AccountCliTemplateFindFolder(type, name); }

// The store argument is fixed, so a save goes to the local store whatever store the player's other
// templates lie in. The same holds for equipment.
bool StoreSaveSkills(const char16_t* name, const AccountTemplateDataSkill& data, uint32_t* error) {
    return AccountCliTemplateSaveSkill(ACCOUNT_TEMPLATE_STORE_LOCAL, name, data, error);
}

bool StoreSaveEquipment(const char16_t* name, const AccountTemplateDataEquip& data, uint32_t* error) {
    return AccountCliTemplateSaveEquip(ACCOUNT_TEMPLATE_STORE_LOCAL, name, data, error);
}

// Returns nothing, unlike StoreDelete: the outcome reaches the caller only through *error.
void StoreRename(uint32_t templateId, const char16_t* name, uint32_t* error) {
    AccountCliTemplateRename(templateId, name, error);
}

bool StoreDelete(uint32_t templateId, uint32_t* error) { return AccountCliTemplateDelete(templateId, error); }

bool ReadPartyLocked() { return PartyCliIsMembershipLocked(); }
void RequestEquipSpec(uint32_t inventory) { ItemCliRequestEquipSpec(inventory); }
bool ReadEquipSpec(uint32_t inventory, AccountTemplateDataEquip* data) {
    // The validity check must stay first. While the description has not arrived, && stops there
    // and the copy into data is not attempted.
    return ItemCliIsEquipSpecValid(inventory) && ItemCliGetEquipSpec(inventory, data);
}

void ShowChat(const char16_t* codedText) { CommCliShowCodedMessage(CHAT_CHANNEL_TEMPLATES, codedText); }

// Uses the client's skill template request, which carries only the agent and the profession.
// Attributes and skill bar go out separately through the next two functions.
void SendSecondaryProfession(uint32_t agent, uint32_t profession) { CharCliSendSkillTemplate(agent, profession); }

// One count covers both arrays: ranks[i] is the rank for attribs[i], so they must be filled in the
// same order.
void SendAttributes(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* ranks) {
    CharCliAttribSendSet(agent, count, attribs, ranks);
}

void SendSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills) { CharCliSkillBarLoad(agent, count, skills); }

// unlockCount is the number of entries in unlocks; the remaining arguments describe the single
// item to create.
void SendPvpItem(uint32_t inventory, uint32_t row, uint32_t unlockCount, const uint32_t* unlocks, uint32_t color,
                 uint32_t slot, uint32_t value) {
    ItemCliCreatePvpItem(inventory, row, unlockCount, unlocks, color, slot, value);
}

}  // namespace ITemplatesReads
