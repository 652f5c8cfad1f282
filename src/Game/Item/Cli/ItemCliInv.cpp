// Inventories: their creation and destruction, gold, the held item, the equip sets and the
// weapon slots' states, and the getters of the player's own inventory.
#include "Base/Rtl/Err.h"
#include "Game/Item/Cli/ItemCliInt.h"

namespace {

// For callers that need the own inventory to exist; it is fatal before that inventory is created
// and after it is destroyed.
ItemCliInventory* OwnInventory() {
    ItemCliInventory* inventory = ItemCliGetContext()->own;
    ASSERT_TEXT(inventory, "inventory");
    return inventory;
}

ItemCliBag* OwnBag(uint32_t bagSlot) {
    ASSERT_TEXT(bagSlot < ITEM_BAG_SLOTS, "bagSlot < ITEM_BAG_SLOTS");
    return OwnInventory()->bags[bagSlot];
}

// Gives null for a missing equipment bag, a slot beyond its size or an empty slot, so callers need
// just one check.
ItemCliItem* EquipItem(const ItemCliInventory* inventory, uint32_t slot) {
    const ItemCliBag* bag = inventory->bagEquip;
    return bag && slot < bag->slots.size() ? bag->slots[slot] : nullptr;
}

// Keeps two records in step: the set's member pointer and the item's equipSetMask, where bit n
// stands for set n. Joining set 2 sets bit 0x4. Each item whose mask changes is announced with its
// new mask, the leaving one first.
void SetMember(ItemCliInventory* inventory, uint32_t set, uint32_t position, ItemCliItem* item) {
    ItemCliItem*& stored = inventory->equipSets[set][position];
    // An unchanged member posts nothing, so callers can pass both members when only one differs.
    if (stored == item) return;
    if (ItemCliItem* old = stored) {
        old->equipSetMask &= ~(1u << set);
        ItemCliPost(0x100000f0, {inventory->id, old->id, old->equipSetMask});
    }
    if (item) {
        item->equipSetMask |= 1u << set;
        ItemCliPost(0x100000f0, {inventory->id, item->id, item->equipSetMask});
    }
    stored = item;
}

}  // namespace

ItemCliInventory* ItemCliFindInventory(ItemCliContext* context, uint32_t id) {
    auto found = context->inventories.find(id);
    return found == context->inventories.end() ? nullptr : found->second;
}

// The id must be new. An inventory whose `other` is 0 becomes the player's own; the equip set
// functions test the same field.
void ItemCliInventoryCreate(ItemCliContext* context, uint32_t id, uint32_t other) {
    ASSERT_TEXT(!ItemCliFindInventory(context, id), "!inventory");
    ItemCliInventory* inventory = new ItemCliInventory;
    inventory->id = id;
    inventory->other = other;
    context->inventories[id] = inventory;
    if (!other) context->own = inventory;
}

// Releases the bags in the bag slots and unlinks their items, but frees no item and posts nothing
// itself.
void ItemCliInventoryDestroy(ItemCliContext* context, ItemCliInventory* inventory) {
    if (context->own == inventory) context->own = nullptr;
    for (ItemCliBag*& bag : inventory->bags) {
        if (!bag) continue;
        // `bag` is a reference to the inventory's array entry, which is nulled below, so the
        // pointer is copied first.
        ItemCliBag* released = bag;
        for (ItemCliItem* item : released->slots) {
            if (!item) continue;
            item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
            item->holdingBag = nullptr;
            item->slot = 0;
        }
        // With the owner cleared, ItemCliBagRelease skips its own unlinking from the inventory
        // that is being destroyed.
        released->owner = nullptr;
        bag = nullptr;
        ItemCliBagRelease(context, released);
    }
    // The equipment bag stays in the bag table until a bag of its id replaces it; it no
    // longer names the inventory.
    if (inventory->bagEquip) inventory->bagEquip->owner = nullptr;
    context->inventories.erase(inventory->id);
    delete inventory;
}

// Answers 1 when the item counts as in use in its slot and 0 when not. A held item switches off
// slots 0 and 1, and a two-handed item in slot 0 also switches off slot 1. Other slots give 1 for
// any item in the inventory.
uint32_t ItemCliEquippedState(const ItemCliInventory* inventory, const ItemCliItem* item, uint32_t slot) {
    if (!item->IsInInventory() || !inventory) return 0;
    if (slot == 0) return inventory->held ? 0 : 1;
    if (slot == 1) {
        if (inventory->held) return 0;
        const ItemCliItem* first = EquipItem(inventory, 0);
        return first && (first->data.flags & ITEM_FLAG_TWO_HANDED) ? 0 : 1;
    }
    return 1;
}

// Posts the state of a slot again after something it depends on changed; an empty slot posts
// nothing for itself.
void ItemCliWeaponRefresh(ItemCliInventory* inventory, uint32_t slot) {
    if (ItemCliItem* item = EquipItem(inventory, slot)) {
        ItemCliPost(0x100000ef, {inventory->id, item->id, slot, ItemCliEquippedState(inventory, item, slot)});
    }
    // A held item of type 6 is also reported in slot 0 with state 1. This comes after the slot's
    // own item, whose state is 0 while something is held.
    if (slot == 0 && inventory->held && inventory->held->data.type == 6) {
        ItemCliPost(0x100000ef, {inventory->id, inventory->held->id, 0, 1});
    }
}

// Sets both members of one set, with null emptying a position. Only the own inventory has equip
// sets, so others return at once. The closing notification is sent even when neither member
// changed.
void ItemCliEquipSetApply(ItemCliInventory* inventory, uint32_t set, ItemCliItem* first, ItemCliItem* second) {
    if (inventory->other) return;
    ASSERT_TEXT(set < ITEM_PLAYER_EQUIP_SETS, "set < ITEM_PLAYER_EQUIP_SETS");
    SetMember(inventory, set, 0, first);
    SetMember(inventory, set, 1, second);
    ItemCliPost(0x100000eb, {inventory->id, set});
}

// Takes the item out of every set its mask names. ItemNameGetSlotKind gives the position to empty,
// 0 or 1; items of a higher kind belong to no set.
void ItemCliLeaveEquipSets(ItemCliInventory* inventory, ItemCliItem* item) {
    if (inventory->other) return;
    const uint32_t kind = ItemNameGetSlotKind(item->data.type);
    if (kind > 1) return;
    ASSERT_TEXT(!(item->equipSetMask & ~ITEM_EQUIP_SET_MASK), "!(setMask & ~ITEM_EQUIP_SET_MASK)");
    for (uint32_t set = 0; set < ITEM_PLAYER_EQUIP_SETS; ++set) {
        // The mask shrinks as SetMember clears bits, but each bit is tested only on its own turn.
        // A mask of 0x5 empties the position in sets 0 and 2.
        if (!(item->equipSetMask & (1u << set))) continue;
        if (kind == 0) {
            // The other member is passed back unchanged, so only this item's position is altered.
            ItemCliEquipSetApply(inventory, set, nullptr, inventory->equipSets[set][1]);
        } else {
            ItemCliEquipSetApply(inventory, set, inventory->equipSets[set][0], nullptr);
        }
    }
}

// --- Getters -----------------------------------------------------------------------------

uint32_t ItemCliGetInventoryOwner() { return OwnInventory()->id; }
bool ItemCliHasOwnInventory() { return ItemCliGetContext()->own != nullptr; }
bool ItemCliIsInventoryKnown(uint32_t inventoryId) {
    // Id 0 is never known, since 0 stands for no inventory in the getters.
    return inventoryId && ItemCliFindInventory(ItemCliGetContext(), inventoryId) != nullptr;
}
// The purses are read by windows the server can open before it sends the own inventory (a
// trade's gold offer): until then both are empty rather than fatal.
uint32_t ItemCliGetGold() {
    const ItemCliInventory* own = ItemCliGetContext()->own;
    return own ? own->gold : 0;
}
uint32_t ItemCliGetStorageGold() {
    const ItemCliInventory* own = ItemCliGetContext()->own;
    return own ? own->storageGold : 0;
}
uint32_t ItemCliGetStorageBagCount() { return OwnInventory()->storageBagCount; }
bool ItemCliIsBagIndexValid(int32_t bagSlot) { return bagSlot < 5; }

uint32_t ItemCliInventoryGetBagId(int32_t bagSlot) {
    // -1 means no bag and gives 0. Other negative values are fatal, and so is a slot of 21 or
    // more, through OwnBag.
    if (bagSlot == -1) return 0;
    ASSERT_TEXT(bagSlot >= 0, "bagSlot >= 0");
    ItemCliBag* bag = OwnBag((uint32_t)bagSlot);
    return bag ? bag->id : 0;
}

uint32_t ItemCliInventoryGetBagItemId(uint32_t bagSlot) {
    ItemCliBag* bag = OwnBag(bagSlot);
    // Gives 0 both for an empty bag slot and for a bag that no item opened.
    return bag && bag->bagItem ? bag->bagItem->id : 0;
}

uint32_t ItemCliGetBagSlotValue(uint32_t bagSlot) {
    ItemCliBag* bag = OwnBag(bagSlot);
    // The number of items in the bag, not its capacity; ItemCliInventoryGetBagSlotCount gives the
    // capacity.
    return bag ? bag->itemCount : 0;
}

uint32_t ItemCliInventoryGetBagSlotCount(uint32_t bagSlot) {
    ItemCliBag* bag = OwnBag(bagSlot);
    return bag ? (uint32_t)bag->slots.size() : 0;
}

void ItemCliInventoryGetBagContents(uint32_t bagSlot, std::vector<uint32_t>* ids) {
    ItemCliBag* bag = OwnBag(bagSlot);
    // Without a bag the caller's vector is left as it was, not emptied.
    if (!bag) return;
    ids->assign(bag->slots.size(), 0);
    // Empty slots are written as 0, so an index in the result is the slot number in the bag.
    for (size_t i = 0; i < bag->slots.size(); ++i) (*ids)[i] = bag->slots[i] ? bag->slots[i]->id : 0;
}

// Asks about the bag this item opens, not the bag that holds it; ItemCliGetItemBagSlot answers the
// latter.
void ItemCliGetBagItems(uint32_t itemId, uint32_t* bagSlot, uint32_t* itemCount) {
    ItemCliItem* item = ItemCliGet(itemId);
    if (item->openedBag) {
        *bagSlot = item->openedBag->bagSlot;
        *itemCount = item->openedBag->itemCount;
    } else {
        *bagSlot = ITEM_BAG_SLOT_NONE;
        *itemCount = 0;
    }
}

uint32_t ItemCliGetItemBagSlot(uint32_t itemId) {
    ItemCliItem* item = ItemCliGet(itemId);
    return item->holdingBag ? item->holdingBag->bagSlot : ITEM_BAG_SLOT_NONE;
}

uint32_t ItemCliGetItemBagOwner(uint32_t itemId) {
    // Uses ItemCliFind, so an unknown item gives 0 here, while the two getters above are fatal for
    // it.
    ItemCliItem* item = ItemCliFind(ItemCliGetContext(), itemId);
    ItemCliInventory* inventory = item ? item->GetInventory() : nullptr;
    return inventory ? inventory->id : 0;
}

// An empty slot gives id 0 and state 0, but an unknown inventory is fatal.
uint32_t ItemCliInventoryGetEquipped(uint32_t inventoryId, uint32_t slot, uint32_t* state) {
    ASSERT_TEXT(slot < ITEM_EQUIP_SLOTS, "slot < ITEM_EQUIP_SLOTS");
    ItemCliInventory* inventory = ItemCliFindInventory(ItemCliGetContext(), inventoryId);
    ASSERT_TEXT(inventory, "inventory");
    ItemCliItem* item = EquipItem(inventory, slot);
    *state = item ? ItemCliEquippedState(inventory, item, slot) : 0;
    return item ? item->id : 0;
}

uint32_t ItemCliGetCurrentEquipSet() { return OwnInventory()->currentSet; }

void ItemCliGetEquipSetItems(uint32_t set, uint32_t out[2]) {
    ASSERT_TEXT(set < ITEM_PLAYER_EQUIP_SETS, "set < ITEM_PLAYER_EQUIP_SETS");
    ItemCliInventory* inventory = OwnInventory();
    const ItemCliItem* first = inventory->equipSets[set][0];
    const ItemCliItem* second = inventory->equipSets[set][1];
    out[0] = first ? first->id : 0;
    // A two-handed first item hides the second one from the caller; the set itself still stores
    // it.
    out[1] = second && !(first && (first->data.flags & ITEM_FLAG_TWO_HANDED)) ? second->id : 0;
}

// Writes at most `max` ids, first from basic bag slots 0 to 4 and then from the equipment bag.
// Items beyond `max` are dropped, and the count covers only the ids written.
void ItemCliInventoryGetItems(uint32_t inventoryId, uint32_t max, uint32_t* ids, uint32_t* count) {
    ItemCliInventory* inventory = ItemCliFindInventory(ItemCliGetContext(), inventoryId);
    ASSERT_TEXT(inventory, "inventory");
    uint32_t n = 0;
    auto take = [&](const ItemCliBag* bag) {
        if (!bag) return;
        for (const ItemCliItem* item : bag->slots) {
            if (item && n < max) ids[n++] = item->id;
        }
    };
    for (uint32_t slot = ITEM_BAG_SLOT_BASIC_FIRST; slot <= ITEM_BAG_SLOT_BASIC_LAST; ++slot)
        take(inventory->bags[slot]);
    take(inventory->bagEquip);
    *count = n;
}

// Finds the next item whose kindValue matches the key, in bag and slot order; prevItemId 0 starts
// from the beginning. After an item in bag slot 1, slot 3, the search resumes at slot 4 of that
// bag and goes on from slot 0 of the next one. Returns 0 when nothing is left.
uint32_t ItemCliFindNextInBags(uint32_t key, uint32_t prevItemId) {
    ItemCliInventory* inventory = OwnInventory();
    uint32_t bagSlot = ITEM_BAG_SLOT_BASIC_FIRST, position = 0;
    if (prevItemId) {
        ItemCliItem* prev = ItemCliGet(prevItemId);
        ASSERT_TEXT(prev->GetInventory() == inventory, "prevItem->GetInventory() == this");
        // A previous item outside the basic bags has no place in this order, so the search ends.
        if (!prev->holdingBag || prev->holdingBag->type != ITEM_BAG_TYPE_BASIC) return 0;
        bagSlot = prev->holdingBag->bagSlot;
        position = prev->slot + 1;
    }
    for (; bagSlot < ITEM_BAG_SLOTS; ++bagSlot, position = 0) {
        const ItemCliBag* bag = inventory->bags[bagSlot];
        if (!bag) continue;
        // The first bag of a higher type ends the search; empty bag slots before it are merely
        // skipped.
        if (bag->type > ITEM_BAG_TYPE_BASIC) break;
        for (; position < bag->slots.size(); ++position) {
            const ItemCliItem* item = bag->slots[position];
            if (item && item->data.kindValue == key) return item->id;
        }
    }
    return 0;
}
