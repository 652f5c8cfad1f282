// The item protocol's requests (client to server). Each request checks its arguments against
// the item state (fatal for a window's programming error), turns the own inventory's bag
// slots into the server's bag ids and sends one message record {u32 id, 32-bit slots}. With
// no game connection nothing is sent.
#include <initializer_list>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Item/Cli/ItemCliInt.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Net/Msg/Msg.h"

namespace {

// The dye count is checked against this maximum before the record is built, and it also sets the
// fixed number of id fields in the 0x6a record.
constexpr uint32_t ITEM_DYE_MIX_MAX = 4;
constexpr uint32_t ITEM_BOOK_PAGES = 18;

// A record of numbers; a counted field is its count and room for its maximum.
class CItemMsgOut {
public:
    // The id goes in first, so each record starts with it and the fields follow in the order of
    // the chained calls.
    explicit CItemMsgOut(uint32_t id) { U32(id); }
    CItemMsgOut& U32(uint32_t value) {
        // The check comes before the write, so a record that would outgrow the 64-byte buffer is
        // fatal before a byte lands outside it.
        ASSERT(m_bytes + 4 <= sizeof(m_record));
        ByteStoreLe32(m_record + m_bytes, value);
        m_bytes += 4;
        return *this;
    }
    // Takes full 32-bit elements. The count is written as given while at most `max` values follow,
    // so the caller must have checked count <= max or the two would disagree.
    CItemMsgOut& Words(uint32_t count, const uint32_t* values, uint32_t max) {
        U32(count);
        // Unused places are filled with zeros, so the record's length and the offsets of later
        // fields don't depend on the count. With count 2 and max 4 this writes the two values and
        // then 0, 0; values[i] is not read past the count.
        for (uint32_t i = 0; i < max; ++i) U32(i < count ? values[i] : 0);
        return *this;
    }
    // u16 elements: the count, then room for `max` of them, two bytes each.
    CItemMsgOut& Halves(uint32_t count, const uint32_t* values, uint32_t max) {
        U32(count);
        // The elements bypass U32 and its check, so the whole area of 2 * max bytes is checked
        // here, once, before the loop.
        ASSERT(m_bytes + 2 * max <= sizeof(m_record));
        // The cast keeps the low 16 bits, so callers must pass values below 65536.
        for (uint32_t i = 0; i < max; ++i) ByteStoreLe16(m_record + m_bytes + 2 * i, (uint16_t)(i < count ? values[i] : 0));
        m_bytes += 2 * max;
        return *this;
    }
    // Hands over just the m_bytes written so far; the rest of the buffer is never initialised.
    // Without a connection the record is dropped silently, and the caller gets no sign of it.
    void Send() {
        if (MsgConn* conn = GcSrvGetConn()) MsgSend(conn, m_bytes, m_record);
    }

private:
    uint8_t m_record[64];
    uint32_t m_bytes = 0;
};

// For requests made of plain 32-bit fields. An empty list gives a record of the id alone, 4 bytes
// long.
void Send(uint32_t id, std::initializer_list<uint32_t> fields) {
    CItemMsgOut out(id);
    for (uint32_t field : fields) out.U32(field);
    out.Send();
}

ItemCliContext* Ctx() { return ItemCliGetContext(); }

// The text is the failed expression for the fatal report, passed in because each caller words its
// check differently.
void AssertItem(uint32_t id, const char* text) { ASSERT_TEXT(ItemCliFind(Ctx(), id), text); }

// Having no own inventory is fatal here, so callers may use the result without a null test.
ItemCliInventory* Own() {
    ItemCliInventory* inventory = Ctx()->own;
    ASSERT_TEXT(inventory, "inventory");
    return inventory;
}

// The own inventory's bag in a bag slot; null for an empty or unknown slot.
ItemCliBag* OwnBag(uint32_t bagSlot) { return bagSlot < ITEM_BAG_SLOTS ? Own()->bags[bagSlot] : nullptr; }

// The target of a stack move: the bag of the slot, or with bag slot -1 the first basic bag
// with room. Null when there is none or the item lies there already.
ItemCliBag* StackTarget(const ItemCliItem* item, int32_t bagSlot, uint32_t slot) {
    ItemCliBag* bag = nullptr;
    if (bagSlot == -1) {
        // The search stops at the first basic bag with a free slot. It looks at the number of
        // items in a bag, not at which slot is free or what the stacks hold, and the caller's slot
        // number is not adjusted to the bag found.
        for (uint32_t s = ITEM_BAG_SLOT_BASIC_FIRST; s <= ITEM_BAG_SLOT_BASIC_LAST && !bag; ++s) {
            ItemCliBag* candidate = Own()->bags[s];
            if (candidate && candidate->itemCount < candidate->slots.size()) bag = candidate;
        }
    } else if (bagSlot >= 0) {
        bag = OwnBag((uint32_t)bagSlot);
    }
    // A negative bag slot other than -1 also ends here, since no bag was looked up. A move within
    // the same bag passes as long as the slot differs.
    if (!bag || (item->holdingBag == bag && item->slot == slot)) return nullptr;
    return bag;
}

}  // namespace

void ItemCliBookAction(uint32_t itemId) {
    AssertItem(itemId, "context->itemTable.Get(itemId)");
    Send(0x65, {itemId});
}

void ItemCliBookPlaceItem(uint32_t sourceItemId, uint32_t targetItemId, uint32_t page) {
    AssertItem(sourceItemId, "context->itemTable.Get(sourceItemId)");
    AssertItem(targetItemId, "context->itemTable.Get(targetItemId)");
    Send(0x66, {sourceItemId, targetItemId, page});
}

void ItemCliMoveItem(uint32_t sourceItemId, uint32_t page, int32_t bagSlot, int32_t slot) {
    AssertItem(sourceItemId, "context->itemTable.Get(sourceItemId)");
    ASSERT_TEXT(page < ITEM_BOOK_PAGES, "page < 18");
    // Called for its check alone: a missing inventory is fatal even when the request names no bag
    // and the lookup below is skipped.
    Own();
    uint32_t bagId = 0;
    // Both -1 and ITEM_BAG_SLOT_NONE mean no bag, which goes out as bag id 0. Any other slot must
    // hold a bag, or the request is silently given up.
    if (bagSlot != -1 && bagSlot != (int32_t)ITEM_BAG_SLOT_NONE) {
        ItemCliBag* bag = bagSlot >= 0 ? OwnBag((uint32_t)bagSlot) : nullptr;
        if (!bag) return;
        bagId = bag->id;
    }
    // The slot is cut to its low byte, so -1 is sent as 255.
    Send(0x67, {sourceItemId, page, bagId, (uint32_t)slot & 0xFF});
}

void ItemCliDestroyItem(uint32_t itemId) {
    AssertItem(itemId, "item");
    Send(0x69, {itemId});
}

// The record is 28 bytes for any valid count: id, target, count and four dye ids. Two dyes give
// 0x6a, dstItemId, 2, the two ids, 0, 0.
void ItemCliMixDyes(uint32_t dstItemId, uint32_t dyeItemCount, const uint32_t* dyeItemIds) {
    AssertItem(dstItemId, "context->itemTable.Get(dstItemId)");
    ASSERT_TEXT(dyeItemCount > 0, "dyeItemCount > 0");
    ASSERT_TEXT(dyeItemCount <= ITEM_DYE_MIX_MAX, "dyeItemCount <= ITEM_DYE_MIX_MAX");
    for (uint32_t i = 0; i < dyeItemCount; ++i) AssertItem(dyeItemIds[i], "context->itemTable.Get(dyeItemId[index])");
    CItemMsgOut(0x6a).U32(dstItemId).Words(dyeItemCount, dyeItemIds, ITEM_DYE_MIX_MAX).Send();
}

void ItemCliEquipBag(uint32_t itemId, uint32_t bagSlot) {
    ItemCliItem* item = ItemCliFind(Ctx(), itemId);
    ASSERT_TEXT(item, "item");
    ASSERT_TEXT(item->data.type == ITEM_TYPE_BAG, "item->GetType() == ITEM_TYPE_BAG");
    // The bag item must not be open as a bag yet; ItemCliUnequipBag demands the opposite.
    ASSERT_TEXT(!item->openedBag, "!item->GetBag()");
    // The slot is sent counted from 1, so bag slot 0 goes out as 1.
    Send(0x6b, {itemId, bagSlot + 1});
}

void ItemCliApplyItem(uint32_t srcItemId, uint32_t dstItemId) {
    AssertItem(srcItemId, "context->itemTable.Get(srcItemId)");
    AssertItem(dstItemId, "context->itemTable.Get(dstItemId)");
    Send(0x6c, {srcItemId, dstItemId});
}

void ItemCliUseTome(uint32_t itemId, uint32_t skillId) {
    AssertItem(itemId, "context->itemTable.Get(itemId)");
    Send(0x6d, {itemId, skillId});
}

void ItemCliUseItem(uint32_t itemId) {
    AssertItem(itemId, "context->itemTable.Get(itemId)");
    Send(0x70, {itemId});
}

// True means that a target was found and the request was handed on, not that the server moved
// anything; it is returned without a connection too. The local item state is left unchanged.
bool ItemCliMoveStack(uint32_t itemId, int32_t bagSlot, uint32_t slot) {
    ItemCliBag* bag = StackTarget(ItemCliGet(itemId), bagSlot, slot);
    if (!bag) return false;
    Send(0x72, {itemId, bag->id, slot});
    return true;
}

bool ItemCliSplitStack(uint32_t itemId, uint32_t quantity, int32_t bagSlot, uint32_t slot) {
    ItemCliItem* item = ItemCliGet(itemId);
    ItemCliBag* bag = StackTarget(item, bagSlot, slot);
    // The bag is tested first. A quantity equal to the whole stack passes: from a stack of 10, 10
    // is accepted and 11 is refused.
    if (!bag || quantity > item->quantity) return false;
    Send(0x75, {itemId, quantity, bag->id, slot});
    return true;
}

void ItemCliAcceptAll(uint32_t bagSlot) {
    // Requests for other bag slots are ignored rather than fatal.
    if (bagSlot != ITEM_BAG_SLOT_AUX) return;
    if (ItemCliBag* bag = OwnBag(bagSlot)) Send(0x73, {bag->id});
}

// The bag is looked up merely to see that the slot is occupied; the record carries the slot number
// itself, not the bag's id. Negative arguments are dropped before the casts could turn them into
// huge numbers.
void ItemCliSendBagSlotValue(int32_t bagSlot, int32_t value) {
    if (bagSlot < 0 || value < 0 || !OwnBag((uint32_t)bagSlot)) return;
    Send(0x74, {(uint32_t)bagSlot, (uint32_t)value});
}

// The target inventory may be any known one, not just the own. Zero ids are refused before the
// lookups, so they are reported under the argument's own name.
void ItemCliApplyItemToInventory(uint32_t sourceItemId, uint32_t targetInventoryId, uint32_t targetItemId) {
    ASSERT_TEXT(targetInventoryId, "targetInventoryId");
    ASSERT_TEXT(sourceItemId, "sourceItemId");
    ASSERT_TEXT(targetItemId, "targetItemId");
    ASSERT_TEXT(ItemCliFindInventory(Ctx(), targetInventoryId), "context->inventoryTable.Get(targetInventoryId)");
    AssertItem(sourceItemId, "context->itemTable.Get(sourceItemId)");
    AssertItem(targetItemId, "context->itemTable.Get(targetItemId)");
    Send(0x77, {targetInventoryId, sourceItemId, targetItemId});
}

void ItemCliSendRequest78() { Send(0x78, {}); }
void ItemCliSendRequest79() { Send(0x79, {}); }
void ItemCliSendRequest7a() { Send(0x7a, {}); }
void ItemCliSendRequest81() { Send(0x81, {}); }
void ItemCliSendRequest82() { Send(0x82, {}); }
void ItemCliSendSalvageChoice(uint32_t choice) { Send(0x7b, {choice}); }
void ItemCliMoveGold(uint32_t gold, uint32_t storageGold) { Send(0x7c, {gold, storageGold}); }

void ItemCliSendUpgrade(uint32_t choice, uint32_t upgradeItemId) {
    ASSERT_TEXT(upgradeItemId, "upgradeItemId");
    AssertItem(upgradeItemId, "context->itemTable.Get(upgradeItemId)");
    Send(0x7f, {choice, upgradeItemId});
}

void ItemCliSendUpgradeTarget(uint32_t targetInventoryId, uint32_t targetItemId) {
    ASSERT_TEXT(targetInventoryId, "targetInventoryId");
    ASSERT_TEXT(ItemCliFindInventory(Ctx(), targetInventoryId), "context->inventoryTable.Get(targetInventoryId)");
    ASSERT_TEXT(targetItemId, "targetItemId");
    AssertItem(targetItemId, "context->itemTable.Get(targetItemId)");
    Send(0x80, {targetInventoryId, targetItemId});
}

void ItemCliUnequipBag(uint32_t itemId, uint32_t bagSlot, uint32_t slot) {
    ItemCliItem* item = ItemCliFind(Ctx(), itemId);
    ASSERT_TEXT(item, "item");
    ASSERT_TEXT(item->data.type == ITEM_TYPE_BAG, "item->GetType() == ITEM_TYPE_BAG");
    ASSERT_TEXT(item->openedBag, "item->GetBag()");
    ItemCliBag* bag = OwnBag(bagSlot);
    // An empty or unknown bag slot is not an error here and is sent as bag id 0. The slot is
    // counted from 1, so slot 0 goes out as 1.
    Send(0x7d, {itemId, bag ? bag->id : 0, slot + 1});
}

void ItemCliUseTool(uint32_t itemId) {
    ASSERT_TEXT(itemId, "itemId");
    AssertItem(itemId, "context->itemTable.Get(itemId)");
    Send(0x7e, {itemId});
}

void ItemCliSendEquipColor(uint32_t equipSlot, uint32_t color) {
    ASSERT_TEXT(equipSlot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
    ASSERT_TEXT(color < ITEM_COLORS, "color < ITEM_COLORS");
    Send(0x84, {equipSlot, color});
}

void ItemCliRequestEquipSpec(uint32_t inventoryId) {
    ItemCliInventory* inventory = ItemCliFindInventory(Ctx(), inventoryId);
    ASSERT_TEXT(inventory, "inventory");
    if (!inventory->equipSpec) inventory->equipSpec = std::make_unique<ItemCliInventory::EquipSpec>();
    // Cleared before the request goes out, so values from an earlier answer no longer count as
    // current. The record is created on first use and kept for later requests; it is marked
    // invalid even if nothing can be sent.
    inventory->equipSpec->valid = false;
    Send(0x85, {inventoryId});
}

void ItemCliCreatePvpItem(uint32_t inventoryId, uint32_t pvpItemIndex, uint32_t unlockCount, const uint32_t* unlockIds,
                          uint32_t color, uint32_t equipSlot, uint32_t value) {
    ASSERT_TEXT(ItemCliFindInventory(Ctx(), inventoryId), "context->inventoryTable.Get(inventoryId)");
    ASSERT_TEXT(unlockCount <= ITEM_UPGRADE_SLOTS, "unlockCount <= ITEM_UPGRADE_SLOTS");
    ASSERT_TEXT(pvpItemIndex < ITEM_PVP_ITEM_COUNT, "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
    // Unlike in ItemCliSendEquipColor, the value ITEM_EQUIP_SLOTS itself is accepted here, one
    // past the last slot.
    ASSERT_TEXT(equipSlot <= ITEM_EQUIP_SLOTS, "equipSlot <= ITEM_EQUIP_SLOTS");
    for (uint32_t i = 0; i < unlockCount; ++i) {
        ASSERT_TEXT(unlockIds[i] < ITEM_PVP_UNLOCK_COUNT, "unlockId[index] < ITEM_PVP_UNLOCK_COUNT");
    }
    ASSERT_TEXT(unlockCount < ITEM_UPGRADE_SLOTS_MAX, "unlockCount < ITEM_UPGRADE_SLOTS_MAX");
    // The unlock ids take two bytes each and always fill ITEM_UPGRADE_SLOTS_MAX places from offset
    // 16, so the color field has the same offset for any unlockCount. Color and value keep their
    // low byte but still fill 32-bit fields.
    CItemMsgOut(0x86)
        .U32(inventoryId)
        .U32(pvpItemIndex)
        .Halves(unlockCount, unlockIds, ITEM_UPGRADE_SLOTS_MAX)
        .U32(color & 0xFF)
        .U32(equipSlot)
        .U32(value & 0xFF)
        .Send();
}
