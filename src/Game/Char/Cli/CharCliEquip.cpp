// Equipment changes of character agents (messages 0x6d to 0x6f): the character object keeps
// the items, the interface hears of a bundle picked up or put down in the weapon slot, and
// the view dresses the slots and shows the auras of worn costumes.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Model/Model.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstCostume.h"

namespace {

constexpr uint32_t CHAR_NOTIFY_BUNDLE_TAKEN = 0x10000031;
constexpr uint32_t CHAR_NOTIFY_BUNDLE_DROPPED = 0x10000032;
constexpr uint32_t CHAR_EQUIP_SLOT_BODY = 7;  // costume slots
constexpr uint32_t CHAR_EQUIP_SLOT_HAT = 8;
constexpr uint32_t CHAR_ITEM_TYPE_UNKNOWN = CHAR_WEAPON_TYPE_NONE;

// The view's slot of each equipment slot.
constexpr uint32_t CHAR_PRESENTATION_SLOT[CHAR_EQUIP_SLOTS] = {0, 1, 2, 5, 3, 6, 4, 7, 8};

// The item client may not hold an item the server names yet: it then has no type and no file.
const ItemCliData* CharCliItemData(uint32_t item) { return item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr; }

uint32_t CharCliItemType(uint32_t item) {
    const ItemCliData* data = CharCliItemData(item);
    return data ? data->type : CHAR_ITEM_TYPE_UNKNOWN;
}

// The aura a worn costume item shows, AURAS for none.
uint32_t CharCliCostumeAura(uint32_t slot, uint32_t item) {
    const ItemCliData* data = CharCliItemData(item);
    if (!data) return AURAS;
    uint32_t set = slot == CHAR_EQUIP_SLOT_BODY ? ConstCostumeFindBodySet(data->fileId, 0)
                                                : ConstCostumeFindHatSet(data->fileId, 0);
    if (!set) return AURAS;
    return slot == CHAR_EQUIP_SLOT_BODY ? ConstCostumeGetBodyKind(set) : ConstCostumeGetHatKind(set);
}

void CharCliEquipSlot(CharCliChar* character, uint32_t slot, uint32_t item) {
    uint32_t agent = character->Agent();
    uint32_t oldWeapon = character->Equipment(0);
    uint32_t oldItem = character->Equipment(slot);
    uint32_t type = CharCliItemType(item);
    character->SetEquipment(slot, item, type);
    if (slot == 0 && item != oldWeapon) {
        if (item && type == CHAR_WEAPON_TYPE_BUNDLE) {
            uint32_t note[2] = {agent, item};
            FrameBroadcastMsg(CHAR_NOTIFY_BUNDLE_TAKEN, note, nullptr);
        } else if (oldWeapon && CharCliItemType(oldWeapon) == CHAR_WEAPON_TYPE_BUNDLE) {
            uint32_t note[1] = {agent};
            FrameBroadcastMsg(CHAR_NOTIFY_BUNDLE_DROPPED, note, nullptr);
        }
    }
    if (slot == CHAR_EQUIP_SLOT_BODY || slot == CHAR_EQUIP_SLOT_HAT) {
        uint32_t aura = oldItem ? CharCliCostumeAura(slot, oldItem) : AURAS;
        if (aura < AURAS) AvCharAura(agent, aura, 0);
        aura = item ? CharCliCostumeAura(slot, item) : AURAS;
        if (aura < AURAS) {
            if (uint32_t file = ConstAuraGet(aura)->file) {
                char16_t path[3];
                MakeArchiveFilePath(file, path);
                ModelPreloadFile(path);
            }
            AvCharAura(agent, aura, 1);
        }
    }
    uint32_t shown = CHAR_PRESENTATION_SLOT[slot];
    if (item) AvCharEquip(agent, shown, item);
    else AvCharSheathe(agent, shown);
}

// The items of slots first.. in order; an agent that is no character has no equipment to change.
bool CharCliEquipSlots(uint32_t agent, uint32_t first, uint32_t count, const uint32_t* items) {
    CharCliChar* character = CharCliCharOf(agent);
    if (!character) return true;
    for (uint32_t i = 0; i < count; ++i) CharCliEquipSlot(character, first + i, items[i]);
    return true;
}

}  // namespace

uint32_t CharCliAgentGetEquippedItem(uint32_t agent, uint32_t prop) {
    // The view's slots in the order of the equipment slots they show.
    static const uint32_t EQUIPMENT_SLOT[CHAR_EQUIP_SLOTS] = {0, 1, 2, 4, 6, 3, 5, 7, 8};
    ASSERT_TEXT(prop < CHAR_EQUIP_SLOTS, "No valid case for switch variable 'prop'");
    return CharCliCharRequired(agent)->Equipment(EQUIPMENT_SLOT[prop]);
}

uint32_t CharCliAgentGetBundle(uint32_t agent) {
    CharCliChar* character = CharCliCharOf(agent);
    return character && character->WeaponType() == CHAR_WEAPON_TYPE_BUNDLE ? character->Equipment(0) : 0;
}

bool CharCliRecv6D(uint32_t agent, const uint32_t* items) { return CharCliEquipSlots(agent, 0, 2, items); }

bool CharCliRecv6E(uint32_t agent, const uint32_t* items) {
    return CharCliEquipSlots(agent, 0, CHAR_EQUIP_SLOTS, items);
}

bool CharCliRecv6F(uint32_t agent, uint32_t slot, uint32_t item) {
    if (slot >= CHAR_EQUIP_SLOTS) {
        LogMsgA(LOG_ERROR, "CharCliRecv6F: agent %u has no equipment slot %u", agent, slot);
        return false;
    }
    return CharCliEquipSlots(agent, slot, 1, &item);
}
