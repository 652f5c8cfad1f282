// The game UI's item operations over the item and character clients.
#include "Game/Ui/Game/Item/GmItem.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Ui.h"

namespace {

// Carries out the item actions of the game UI by sending requests through the character and item
// clients. Equipping and unequipping split on whether the agent is the controlled one or a hero,
// as each has its own message. GmItemMove picks a bag, split or whole-stack request, and hands an
// equipped item to GmItemUnequip after finding its wearer from the inventory.
void PlayItemSound(uint32_t fileId) { UiPlaySound(UiArtPath(fileId).path, false); }

// A bit outside EQUIP_MASK_ALL is a caller's error and asserts.
void CheckMask(uint32_t equipMask) {
    ASSERT_TEXT(equipMask == (equipMask & EQUIP_MASK_ALL), "equipMask == (equipMask & EQUIP_MASK_ALL)");
}

// The hero row of an agent the player commands, null for any other agent.
const CharCliHeroActive* HeroOf(uint32_t agentId) { return CharCliHeroFind(agentId); }

bool IsControlled(uint32_t agentId) { return agentId == CharCliAgentGetControlled(); }

}  // namespace

// One shared bit is enough, so a mask with both armor and weapon bits passes this test and the
// weapon one.
bool GmItemIsArmorSlotMask(uint32_t equipMask) {
    CheckMask(equipMask);
    return (equipMask & EQUIP_MASK_ARMOR) != 0;
}

bool GmItemIsWeaponSlotMask(uint32_t equipMask) {
    CheckMask(equipMask);
    return (equipMask & EQUIP_MASK_WEAPON) != 0;
}

// The reverse of GmItemGetAgentInventory: the player's own inventory is tried first, then each
// hero's. The result is 0 when nobody holds it.
uint32_t GmItemInventoryAgent(uint32_t inventoryId) {
    ASSERT_TEXT(inventoryId, "inventoryId");
    if (ItemCliHasOwnInventory() && inventoryId == ItemCliGetInventoryOwner()) return CharCliAgentGetControlled();
    // The enumeration keeps its place in the cursor, which has to start at 0.
    uint32_t cursor = 0;
    while (const CharCliHeroActive* hero = CharCliHeroEnum(&cursor))
        if (hero->inventory == inventoryId) return hero->agent;
    return 0;
}

// Callers must expect 0: it stands for a controlled agent without an inventory yet, an agent that
// is no hero, and a hero whose inventory is unset or unknown.
uint32_t GmItemGetAgentInventory(uint32_t agentId) {
    ASSERT_TEXT(agentId, "agentId");
    if (IsControlled(agentId)) return ItemCliHasOwnInventory() ? ItemCliGetInventoryOwner() : 0;
    const CharCliHeroActive* hero = HeroOf(agentId);
    if (!hero || !hero->inventory) return 0;
    // The hero's inventory id is the server's: one the item client never heard of is none.
    if (!ItemCliIsInventoryKnown(hero->inventory)) {
        LogMsg(LOG_ERROR, u"GmItem: hero agent %u has inventory %u, which the item client does not hold; none",
               agentId, hero->inventory);
        return 0;
    }
    return hero->inventory;
}

void GmItemEquipOnAgent(uint32_t sourceItemId, uint32_t targetAgentId) {
    ASSERT_TEXT(sourceItemId, "sourceItemId");
    ASSERT_TEXT(targetAgentId, "targetAgentId");
    const bool controlled = IsControlled(targetAgentId);
    // Agents other than the controlled one and the heroes can't be a target; the check comes
    // before the sound and the request.
    ASSERT_TEXT(controlled || HeroOf(targetAgentId), "targetAgentId");
    PlayItemSound(GM_ITEM_SOUND_EQUIP);
    if (controlled) {
        // This message names no agent; the hero's message must carry one.
        CharCliSendMessage2f(sourceItemId);
    } else {
        CharCliSendMessage31(targetAgentId, sourceItemId);
    }
}

void GmItemUnequip(uint32_t sourceAgentId, uint32_t equipSlot, uint32_t targetBag, uint32_t targetPosition) {
    ASSERT_TEXT(sourceAgentId, "sourceAgentId");
    const bool controlled = IsControlled(sourceAgentId);
    ASSERT_TEXT(controlled || HeroOf(sourceAgentId), "sourceAgentId");
    PlayItemSound(GM_ITEM_SOUND_UNEQUIP);
    // The caller gives a bag slot, but both messages take a bag id, so it is converted first.
    const uint32_t bagId = ItemCliInventoryGetBagId((int32_t)targetBag);
    if (controlled) {
        CharCliSendMessage4f(equipSlot, bagId, targetPosition);
    } else {
        CharCliSendMessage50(sourceAgentId, equipSlot, bagId, targetPosition);
    }
}

// The target bag is a slot index below GM_ITEM_BAG_SLOTS. The order of the tests matters: filled
// bags drop out first, then loose items are handled, and what remains is equipped.
void GmItemMove(uint32_t sourceItemId, uint32_t quantity, uint32_t targetBag, uint32_t targetPosition) {
    ASSERT_TEXT(sourceItemId, "sourceItemId");
    ASSERT_TEXT(ItemCliValidate(sourceItemId), "ItemCliValidate(sourceItemId)");
    ASSERT_TEXT(quantity, "quantity");
    ASSERT_TEXT(targetBag < GM_ITEM_BAG_SLOTS, "targetBag < ITEM_BAG_SLOTS");

    // A bag that holds items is never moved.
    uint32_t bagSlot = 0, bagItems = 0;
    ItemCliGetBagItems(sourceItemId, &bagSlot, &bagItems);
    const bool isOpenBag = bagSlot != ITEM_CLI_BAG_SLOT_NONE;
    if (isOpenBag && bagItems) return;

    const uint32_t total = ItemCliGetQuantity(sourceItemId);
    const uint32_t equipSlot = ItemCliGetEquipSlot(sourceItemId);
    if (equipSlot == ITEM_CLI_EQUIP_SLOT_NONE) {
        // For a bag the quantity plays no part.
        if (isOpenBag) {
            // A bag in use is taken out of its slot with its own request, not moved as a stack.
            ItemCliUnequipBag(sourceItemId, targetBag, targetPosition);
        } else if (quantity < total) {
            // Of a stack of 10, a quantity of 3 is split off, while 10 or more moves the whole
            // stack.
            ItemCliSplitStack(sourceItemId, quantity, (int32_t)targetBag, targetPosition);
        } else {
            ItemCliMoveStack(sourceItemId, (int32_t)targetBag, targetPosition);
        }
        return;
    }
    // An equipped item comes off whole; the unequip messages have no field for a quantity.
    ASSERT_TEXT(quantity == total, "quantity == sourceQuantityTotal");
    const uint32_t inventory = ItemCliGetItemBagOwner(sourceItemId);
    // GmItemInventoryAgent asserts on 0, so an item without an owning inventory skips it and fails
    // at the agent check below.
    const uint32_t agent = inventory ? GmItemInventoryAgent(inventory) : 0;
    ASSERT_TEXT(agent, "sourceAgentId");
    GmItemUnequip(agent, equipSlot, targetBag, targetPosition);
}
