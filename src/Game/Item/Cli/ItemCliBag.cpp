// Bags: the bag table, attaching and detaching bags to an inventory's bag slots, and placing
// items into and out of bag slots with their notifications.
#include "Base/Rtl/Err.h"
#include "Game/Item/Cli/ItemCliInt.h"

namespace {

// A bag that isn't attached has no owner, so its notifications carry inventory id 0.
uint32_t InventoryId(const ItemCliBag* bag) { return bag->owner ? bag->owner->id : 0; }

// Items a bag lets go of lose their links to it.
void ItemCliBagLetGo(ItemCliItem* item) {
    item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
    item->holdingBag = nullptr;
    item->slot = 0;
}

// Placing into or removing from a bag of another type, such as ITEM_BAG_TYPE_FRESH, posts no
// notification; the equipment bag is handled before this test is reached.
bool IsListedType(uint32_t type) {
    return type == ITEM_BAG_TYPE_BASIC || type == ITEM_BAG_TYPE_AUX || type == ITEM_BAG_TYPE_STORAGE ||
           type == ITEM_BAG_TYPE_SINGLE;
}

}  // namespace

// Released bags leave null entries in the table, so the scan has to skip them. Returns null when
// no bag has the id.
ItemCliBag* ItemCliFindBag(ItemCliContext* context, uint32_t bagId) {
    for (ItemCliBag* bag : context->bagTable) {
        if (bag && bag->id == bagId) return bag;
    }
    return nullptr;
}

// Builds an empty, unattached bag: it has no owner and posts nothing until ItemCliBagAttach. A bag
// that already has this id is released first, so pointers to the old one are dead after the call.
ItemCliBag* ItemCliBagCreate(ItemCliContext* context, uint32_t type, uint32_t bagSlot, uint32_t bagId,
                             uint32_t slotCount, ItemCliItem* bagItem) {
    if (ItemCliBag* old = ItemCliFindBag(context, bagId)) ItemCliBagRelease(context, old);
    ItemCliBag* bag = new ItemCliBag;
    if (!context->freeBagIndexes.empty()) {
        // Takes the most recently freed index, so a bag that replaces one of the same id lands in
        // the same table entry. Entries never shift, which keeps each bag's tableIndex valid.
        bag->tableIndex = context->freeBagIndexes.back();
        context->freeBagIndexes.pop_back();
        context->bagTable[bag->tableIndex] = bag;
    } else {
        bag->tableIndex = (uint32_t)context->bagTable.size();
        context->bagTable.push_back(bag);
    }
    bag->type = type;
    bag->bagSlot = bagSlot;
    bag->id = bagId;
    bag->bagItem = bagItem;
    bag->slots.assign(slotCount, nullptr);
    if (bagItem) {
        bagItem->internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
        bagItem->openedBag = bag;
    }
    return bag;
}

// Deletes the bag but not its items, and posts nothing. The bag must still be in the table at its
// own index.
void ItemCliBagRelease(ItemCliContext* context, ItemCliBag* bag) {
    ASSERT_TEXT(bag->tableIndex < context->bagTable.size() && context->bagTable[bag->tableIndex] == bag,
                "slot != m_bagArray.Count()");
    // Nothing may keep pointing at a released bag: the inventory that holds it, its items
    // and the item it is opened from let go of it.
    if (ItemCliInventory* owner = bag->owner) {
        if (owner->bagEquip == bag) owner->bagEquip = nullptr;
        // The slot is cleared and the storage count lowered only if the owner's slot still names
        // this bag. A caller that has already unlinked it, as ItemCliInventoryDestroy does, is not
        // counted twice.
        if (bag->bagSlot < ITEM_BAG_SLOTS && owner->bags[bag->bagSlot] == bag) {
            owner->bags[bag->bagSlot] = nullptr;
            if (bag->type == ITEM_BAG_TYPE_STORAGE) --owner->storageBagCount;
        }
    }
    for (ItemCliItem* item : bag->slots) {
        // An item that has since been linked to another bag keeps that newer link.
        if (item && item->holdingBag == bag) ItemCliBagLetGo(item);
    }
    if (bag->bagItem && bag->bagItem->openedBag == bag) bag->bagItem->openedBag = nullptr;
    context->bagTable[bag->tableIndex] = nullptr;
    context->freeBagIndexes.push_back(bag->tableIndex);
    delete bag;
}

// A place already taken by this same bag also counts as free here, but ItemCliBagAttach asserts an
// empty place, so an attached bag must be detached before it is attached again.
bool ItemCliBagCanAttach(const ItemCliInventory* inventory, const ItemCliBag* bag) {
    if (bag->type == ITEM_BAG_TYPE_EQUIP) return !inventory->bagEquip || inventory->bagEquip == bag;
    if (bag->bagSlot < ITEM_BAG_SLOTS) return !inventory->bags[bag->bagSlot] || inventory->bags[bag->bagSlot] == bag;
    return true;
}

// Links the bag to its place, marks its items as in the inventory and sets the owner before
// anything is posted. Only a basic bag announces itself and its contents here.
void ItemCliBagAttach(ItemCliInventory* inventory, ItemCliBag* bag) {
    if (bag->type == ITEM_BAG_TYPE_EQUIP) {
        ASSERT_TEXT(!inventory->bagEquip, "!m_bagEquip");
        inventory->bagEquip = bag;
    } else if (bag->bagSlot < ITEM_BAG_SLOTS) {
        ASSERT_TEXT(!inventory->bags[bag->bagSlot], "!m_bag[bagSlot]");
        inventory->bags[bag->bagSlot] = bag;
    } else {
        return;  // a bag without a bag slot that is not the equipment bag stays unattached
    }
    if (bag->type == ITEM_BAG_TYPE_STORAGE) ++inventory->storageBagCount;
    for (ItemCliItem* item : bag->slots) {
        if (item) item->internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    }
    bag->owner = inventory;
    if (bag->type != ITEM_BAG_TYPE_BASIC) return;
    // The bag is announced before its items, so a listener knows the bag slot when the items
    // arrive. The third word is 0 for a bag that no item opened.
    ItemCliPost(0x100000e3, {inventory->id, bag->bagSlot, bag->bagItem ? bag->bagItem->id : 0});
    for (uint32_t slot = 0; slot < bag->slots.size(); ++slot) {
        if (ItemCliItem* item = bag->slots[slot])
            ItemCliPost(0x100000ee, {inventory->id, item->id, bag->bagSlot, slot});
    }
}

// Undoes ItemCliBagAttach for a bag that is attached; any other bag fails the asserts. The items
// stay in the bag's slots and keep holdingBag, but once the owner is null their GetInventory
// answers null.
void ItemCliBagDetach(ItemCliInventory* inventory, ItemCliBag* bag) {
    if (bag->bagItem && bag->bagItem->openedBag == bag) bag->bagItem->openedBag = nullptr;
    for (ItemCliItem* item : bag->slots) {
        if (!item) continue;
        item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
        // Items leave their equip sets while the inventory is still at hand, so no set goes on
        // naming an item that went away with its bag.
        if (item->equipSetMask) ItemCliLeaveEquipSets(inventory, item);
    }
    if (bag->type == ITEM_BAG_TYPE_EQUIP) {
        ASSERT_TEXT(inventory->bagEquip == bag, "m_bagEquip");
        inventory->bagEquip = nullptr;
    } else {
        // ITEM_BAG_SLOT_NONE equals ITEM_BAG_SLOTS (21), so a bag without a bag slot fails here
        // instead of indexing past the array.
        ASSERT_TEXT(bag->bagSlot < ITEM_BAG_SLOTS, "bagSlot < ITEM_BAG_SLOTS");
        ASSERT_TEXT(inventory->bags[bag->bagSlot] == bag, "m_bag[bagSlot]");
        inventory->bags[bag->bagSlot] = nullptr;
    }
    if (bag->type == ITEM_BAG_TYPE_STORAGE) --inventory->storageBagCount;
    if (bag->type == ITEM_BAG_TYPE_BASIC) {
        // The reverse of attaching: the items are reported gone first, then the bag itself.
        for (uint32_t slot = 0; slot < bag->slots.size(); ++slot) {
            if (ItemCliItem* item = bag->slots[slot]) {
                ItemCliPost(0x100000f1, {inventory->id, item->id, bag->bagSlot, slot});
            }
        }
        ItemCliPost(0x100000e6, {inventory->id, bag->bagSlot});
    }
    bag->owner = nullptr;
}

// The slot must exist and be empty, and the item must already be out of its former bag: the links
// are overwritten here without clearing the old slot.
void ItemCliBagPlace(ItemCliBag* bag, uint32_t slot, ItemCliItem* item) {
    ASSERT_TEXT(slot < bag->slots.size() && !bag->slots[slot], "!bagParent->GetItem(slot)");
    bag->slots[slot] = item;
    ++bag->itemCount;
    item->internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    item->holdingBag = bag;
    item->slot = slot;
    ItemCliInventory* inventory = bag->owner;
    if (bag->type == ITEM_BAG_TYPE_EQUIP) {
        ItemCliPost(0x100000ef, {InventoryId(bag), item->id, slot, ItemCliEquippedState(inventory, item, slot)});
        // Slots 0 and 1 affect each other, since a two-handed item in slot 0 changes the state of
        // slot 1. Placing into slot 0 therefore refreshes slot 1 (1 - 0), and placing into slot 1
        // refreshes slot 0.
        if (slot <= 1 && inventory) {
            ItemCliWeaponRefresh(inventory, 1 - slot);
            // The current equip set mirrors what slots 0 and 1 now hold; a slot the bag doesn't
            // have counts as empty.
            ItemCliEquipSetApply(inventory, inventory->currentSet, bag->slots.size() > 0 ? bag->slots[0] : nullptr,
                                 bag->slots.size() > 1 ? bag->slots[1] : nullptr);
        }
    } else if (IsListedType(bag->type)) {
        ItemCliPost(0x100000ee, {InventoryId(bag), item->id, bag->bagSlot, slot});
    }
}

// Fatal when the item is in no bag, or when its bag and slot disagree about it.
void ItemCliBagRemove(ItemCliItem* item) {
    ItemCliBag* bag = item->holdingBag;
    ASSERT_TEXT(bag, "bag");
    // Kept in a local because ItemCliBagLetGo resets item->slot to 0, and the notifications below
    // need the old slot.
    const uint32_t slot = item->slot;
    ASSERT_TEXT(slot < bag->slots.size() && bag->slots[slot] == item, "bag->GetItem(slot) == item");
    bag->slots[slot] = nullptr;
    --bag->itemCount;
    ItemCliBagLetGo(item);
    ItemCliInventory* inventory = bag->owner;
    if (bag->type == ITEM_BAG_TYPE_EQUIP) {
        ItemCliPost(0x100000f2, {InventoryId(bag), item->id, slot});
        // Runs after the slot was emptied, so the other slot's state is worked out without the
        // removed item.
        if (slot <= 1 && inventory) ItemCliWeaponRefresh(inventory, 1 - slot);
        ItemCliPost(0x100000f1, {InventoryId(bag), item->id, ITEM_BAG_SLOT_NONE, slot});
        if (slot <= 1 && inventory) {
            ItemCliEquipSetApply(inventory, inventory->currentSet, bag->slots.size() > 0 ? bag->slots[0] : nullptr,
                                 bag->slots.size() > 1 ? bag->slots[1] : nullptr);
        }
    } else if (IsListedType(bag->type)) {
        ItemCliPost(0x100000f1, {InventoryId(bag), item->id, bag->bagSlot, slot});
    }
}

void ItemCliTakeOut(ItemCliItem* item) {
    // Read before the removal: GetInventory goes through holdingBag, which ItemCliBagRemove
    // clears.
    ItemCliInventory* inventory = item->GetInventory();
    if (item->holdingBag) ItemCliBagRemove(item);
    // Removal from the equipment bag updates only the current set; this clears the item from the
    // sets it still belongs to.
    if (item->equipSetMask && inventory) ItemCliLeaveEquipSets(inventory, item);
}
