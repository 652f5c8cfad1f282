// The item protocol's receive handlers (server to client). Each reads its parsed record
// {u32 id, fields} field by field, checks every id and index against the mirrored state
// before it changes anything, and refuses (logged, the connection closes) what the state
// cannot take. Messages that only relay values post them as they came.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Item/Cli/ItemCliInt.h"
#include "Game/Item/Cli/ItemCliRecv.h"
#include "Game/Msg/GameMsgReader.h"

namespace {

// A string field of fewer than `units` (at most 64) units.
std::u16string ReadStr(CGameMsgReader* r, uint32_t units) {
    // The buffer sets the limit of 64 units; callers pass the size from the message layout (8, 32
    // or 64).
    char16_t text[64];
    r->Str(text, units);
    return text;
}

// The reads have to stay in this order, which is the field order of 0x15e, 0x15f, 0x161 and 0x162
// after the item id.
ItemCliRecord ReadRecord(CGameMsgReader* r) {
    ItemCliRecord record;
    record.fileId = r->U32();
    record.type = r->U32();
    record.material = r->U32();
    record.color = r->U32();
    record.formulaPlus1 = r->U32();
    record.formulaParam = r->U32();
    record.flags = r->U32();
    record.value = r->U32();
    return record;
}

// Equals the ARRAY(64) of the layouts 0x160 to 0x162.
constexpr uint32_t ITEM_DETAIL_CODES = 64;
// In milliseconds this is 1.0e9, which fits a uint32_t and stays below 2^31 (about 2.1e9), the
// reach of a signed time difference.
constexpr float ITEM_ASSIGN_SECONDS_MAX = 1.0e6f;  // eleven days

// The detail block of 0x160, 0x161 and 0x162 with storage of its own. Only the first count codes
// are filled.
struct ItemDetailIn {
    uint32_t kindValue;
    uint32_t quantity;
    std::u16string name;
    uint32_t count;
    uint32_t codes[ITEM_DETAIL_CODES];

    // Call it with the reader just past the item id (0x160) or past the record fields (0x161,
    // 0x162).
    void Read(CGameMsgReader* r) {
        kindValue = r->U32();
        quantity = r->U32();
        name = ReadStr(r, 64);
        count = r->Items(codes, ITEM_DETAIL_CODES, 1);
    }
    // Built from this object's own name and code buffers, so the object has to outlive every use
    // of the result. Both callers pass it straight into ItemCliDetailUpdate while their local is
    // alive.
    ItemCliDetail Detail() const { return {kindValue, quantity, name.c_str(), count, codes}; }
};

ItemCliContext* Ctx() { return ItemCliGetContext(); }

// What a general record must carry: a file and a type of the type table.
bool CheckRecord(uint32_t id, const ItemCliRecord& record, const char16_t* name) {
    // The top bit does not count as part of the file number, so 0x80000000 is refused like 0.
    if (!(record.fileId & 0x7FFFFFFF)) {
        if (name) {
            // This logs the first UTF-16 unit of the name as a number. It runs before CheckDetail,
            // so the name can still be empty, and then the terminator is logged as 0.
            LogMsgA(LOG_ERROR, "FileId=0, item name=%d. type=%d", (int)name[0], (int)record.type);
        } else {
            LogMsgA(LOG_ERROR, "FileId=0, type=%d", (int)record.type);
        }
        return ItemCliRefuse("record of item %u has no file", id);
    }
    if (record.type >= ITEM_NAME_TYPES) return ItemCliRefuse("record of item %u has type %u", id, record.type);
    return true;
}

bool CheckDetail(uint32_t id, const ItemDetailIn& detail) {
    // The count is tested first so that an empty list does not read codes[-1]. An item may have no
    // codes, but it must have a name.
    if (detail.count && detail.codes[detail.count - 1] == ITEM_CODE_TERMINATOR) {
        return ItemCliRefuse("details of item %u end with the terminator", id);
    }
    if (detail.name.empty()) return ItemCliRefuse("details of item %u have no name", id);
    return true;
}

ItemCliItem* FindItem(uint32_t id) { return ItemCliFind(Ctx(), id); }

ItemCliInventory* FindInventory(uint32_t id) { return ItemCliFindInventory(Ctx(), id); }

// The general record forms: update, or replace (the old object and its market entries go).
bool RecvRecord(const void* msg, bool replace, bool withDetail) {
    // Serves four messages. Everything is read and checked before the state is touched, so a
    // refused record leaves the existing item as it was, even in the replace form.
    CGameMsgReader r(msg);
    const uint32_t id = r.U32();
    const ItemCliRecord record = ReadRecord(&r);
    ItemDetailIn detail;
    if (withDetail) detail.Read(&r);
    // Id 0 stands for no item in other messages (0x147, 0x151, 0x15d), so no record may use it.
    if (!id) return ItemCliRefuse("record of item 0");
    if (!CheckRecord(id, record, withDetail ? detail.name.c_str() : nullptr)) return false;
    if (withDetail && !CheckDetail(id, detail)) return false;
    ItemCliContext* context = Ctx();
    if (replace) {
        // The old object has to go before ItemCliRecordUpdate runs, or the update would find it
        // and change it in place.
        if (ItemCliItem* old = ItemCliFind(context, id)) {
            ItemCliItemFree(context, old);
            ItemCliMarketRemoveItem(context, id);
        }
    }
    bool existed = false;
    ItemCliItem* item = ItemCliRecordUpdate(context, id, record, &existed);
    if (withDetail) ItemCliDetailUpdate(context, item, detail.Detail());
    // Only an update of an item that was there already is announced as a change from here; a new
    // or replaced item is not.
    if (existed && !replace) ItemCliChanged(item);
    return true;
}

}  // namespace

bool ItemCliRecv135(const void* msg, void*) {
    CGameMsgReader r(msg);
    // Declarators in one declaration are initialised from left to right, so the reads follow the
    // wire order. The handlers below rely on this; reads placed in function call arguments would
    // have no such order.
    const uint32_t id = r.U32(), agent = r.U32();
    const float seconds = r.Float();
    ItemCliItem* item = FindItem(id);
    if (!item || !item->IsDetailed()) return ItemCliRefuse("assignment of item %u, not a detailed item", id);
    // A duration that is not a number, or past what the agent clock can schedule ahead (its
    // times compare by signed difference), ends the assignment at once.
    uint32_t ms = seconds > 0 && seconds < ITEM_ASSIGN_SECONDS_MAX ? MathRoundToUnsigned(seconds * 1000.0f) : 0;
    ItemCliAssign(Ctx(), item, agent, ms);
    return true;
}

bool ItemCliRecv136(const void* msg, void*) {
    CGameMsgReader r(msg);
    ItemCliPost(0x100000f3, {r.U32()});
    return true;
}

bool ItemCliRecv137(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32();
    ItemCliPost(0x100000f4, {a, b});
    return true;
}

bool ItemCliRecv138(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t book = r.U32(), page = r.U32();
    std::u16string text[4];
    for (std::u16string& t : text) t = ReadStr(&r, 8);
    // ItemCliBookSetPage asserts the same limit. Checking it here turns a bad number from the wire
    // into a refusal instead of a fatal error.
    if (book >= ITEM_BOOK_LIMIT) return ItemCliRefuse("page %u of book %u, past the book table", page, book);
    // The pointers refer to the local strings, which is enough because ItemCliBookSetPage copies
    // them into the page.
    const char16_t* strings[4] = {text[0].c_str(), text[1].c_str(), text[2].c_str(), text[3].c_str()};
    ItemCliBookSetPage(Ctx(), book, page, strings);
    return true;
}

bool ItemCliRecv139(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t id = r.U32(), quantity = r.U32();
    ItemCliItem* item = FindItem(id);
    if (!item || !item->IsDetailed()) return ItemCliRefuse("quantity of item %u, not a detailed item", id);
    // The wire field has 32 bits and the item keeps the low 16, so 65537 is stored as 1.
    item->quantity = (uint16_t)quantity;
    const char16_t *name = nullptr, *description = nullptr;
    // The quantity is an input of the name builder, so the texts have to be built again whenever
    // it changes. The other inputs are the item's stored ones.
    ItemNameBuild(Ctx()->names, item->nameCode.c_str(), item->quantity, item->data.type, 0, 255, item->data.flags,
                  item->data.value, item->nameValue, (uint32_t)item->codes.size(), item->codes.data(), &name, nullptr,
                  &description);
    // The builder's texts last only until the next build, so they are taken over at once. A null
    // description becomes an empty text.
    item->name = name;
    item->description = description ? description : u"";
    ItemCliChanged(item);
    return true;
}

bool ItemCliRecv13A(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t id = r.U32();
    std::u16string name = ReadStr(&r, 32);
    ItemCliItem* item = FindItem(id);
    if (!item) return ItemCliRefuse("customised name of item %u, which does not exist", id);
    item->customisedFor = name;
    // An empty name removes the customisation. The item does not need details for this message.
    item->hasCustomisedFor = !name.empty();
    ItemCliChanged(item);
    return true;
}

bool ItemCliRecv13B(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t id = r.U32(), file = r.U32();
    // A request for a list of one file, passed as a count and an address.
    ItemCliFileRequest(Ctx(), id, 1, &file);
    return true;
}

bool ItemCliRecv13C(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t kind = r.U32(), value = r.U32();
    // Only kind 3 has an effect; other kinds are accepted and dropped.
    if (kind == 3) ItemCliPost(0x100000ea, {0, value});
    return true;
}

// Accepted without reading its fields; returning true keeps the connection open.
bool ItemCliRecv13D(const void*, void*) { return true; }

bool ItemCliRecv13E(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), id = r.U32(), bagId = r.U32(), slot = r.U32();
    ItemCliItem* item = FindItem(id);
    ItemCliBag* bag = ItemCliFindBag(Ctx(), bagId);
    if (!item || !bag) return ItemCliRefuse("place of item %u into bag %u: no such item or bag", id, bagId);
    // The size test comes first, so the slot is not indexed out of range. The slot has to be
    // empty: this message places, and 0x152 is the one that swaps.
    if (slot >= bag->slots.size() || bag->slots[slot]) {
        return ItemCliRefuse("place of item %u into slot %u of bag %u: no free slot", id, slot, bagId);
    }
    // Only a loose item can be placed. One that lies in a bag moves by 0x14b, which removes it
    // from the old slot first.
    if (item->holdingBag) return ItemCliRefuse("place of item %u, which lies in a bag", id);
    (void)inventoryId;
    ItemCliBagPlace(bag, slot, item);
    // Asked for after the placement, and only for items whose flags mark them as composite.
    if (item->data.flags & ITEM_FLAG_COMPOSITE) ItemCliFileRequestComposite(Ctx(), item->data.fileId);
    return true;
}

bool ItemCliRecv13F(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), type = r.U32(), slotIn = r.U32(), bagId = r.U32(), count = r.U32(),
                   bagItemId = r.U32();
    ItemCliInventory* inventory = FindInventory(inventoryId);
    if (!inventory) return ItemCliRefuse("bag %u for inventory %u, which does not exist", bagId, inventoryId);
    // The type decides the bag slot: basic and storage bags use the one from the message, the next
    // two types have a fixed one, and the remaining types, equipment among them, keep
    // ITEM_BAG_SLOT_NONE.
    uint32_t bagSlot = ITEM_BAG_SLOT_NONE;
    if (type == ITEM_BAG_TYPE_BASIC || type == ITEM_BAG_TYPE_STORAGE) {
        bagSlot = slotIn;
    } else if (type == ITEM_BAG_TYPE_AUX) {
        bagSlot = ITEM_BAG_SLOT_AUX;
    } else if (type == ITEM_BAG_TYPE_SINGLE) {
        bagSlot = ITEM_BAG_SLOT_SINGLE;
    }
    // ITEM_BAG_SLOT_NONE itself passes, since bags without a slot carry it.
    if (bagSlot > ITEM_BAG_SLOT_NONE) return ItemCliRefuse("bag %u in bag slot %u", bagId, bagSlot);
    ItemCliBag* same = ItemCliFindBag(Ctx(), bagId);
    // An inventory has one equipment bag. The same bag may be sent again; a different one is
    // refused.
    if (type == ITEM_BAG_TYPE_EQUIP && inventory->bagEquip && inventory->bagEquip != same) {
        return ItemCliRefuse("second equipment bag %u for inventory %u", bagId, inventoryId);
    }
    // The comparison with ITEM_BAG_SLOTS guards the index into bags and lets slotless bags
    // through.
    if (bagSlot < ITEM_BAG_SLOTS && type != ITEM_BAG_TYPE_EQUIP && inventory->bags[bagSlot] &&
        inventory->bags[bagSlot] != same) {
        return ItemCliRefuse("bag %u into occupied bag slot %u of inventory %u", bagId, bagSlot, inventoryId);
    }
    // May be null: unlike 0x146, this message does not demand a bag item.
    ItemCliItem* bagItem = FindItem(bagItemId);
    ItemCliBag* bag = ItemCliBagCreate(Ctx(), type, bagSlot, bagId, count, bagItem);
    ItemCliBagAttach(inventory, bag);
    return true;
}

namespace {

// Shared by 0x140, 0x141, 0x14f and 0x150. The message carries a difference and the post carries
// the new total: with 500 gold, adding 200 posts 700.
bool RecvGold(const void* msg, bool storage, bool add) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), amount = r.U32();
    ItemCliInventory* inventory = FindInventory(inventoryId);
    if (!inventory) return ItemCliRefuse("gold of inventory %u, which does not exist", inventoryId);
    // A reference, so that the one update below writes to the purse that was chosen.
    uint32_t& gold = storage ? inventory->storageGold : inventory->gold;
    gold = add ? gold + amount : gold - amount;
    ItemCliPost(storage ? 0x100000ed : 0x100000ec, {inventoryId, gold});
    return true;
}

// 0x142 and 0x145 both end here and do exactly the same.
bool RecvInventoryDestroy(const void* msg) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32();
    ItemCliInventory* inventory = FindInventory(inventoryId);
    if (!inventory) return ItemCliRefuse("destroy of inventory %u, which does not exist", inventoryId);
    ItemCliInventoryDestroy(Ctx(), inventory);
    return true;
}

}  // namespace

bool ItemCliRecv140(const void* msg, void*) { return RecvGold(msg, false, true); }
bool ItemCliRecv141(const void* msg, void*) { return RecvGold(msg, true, true); }
bool ItemCliRecv142(const void* msg, void*) { return RecvInventoryDestroy(msg); }

bool ItemCliRecv143(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), bagId = r.U32();
    ItemCliBag* bag = ItemCliFindBag(Ctx(), bagId);
    if (!bag) return ItemCliRefuse("compact of bag %u, which does not exist", bagId);
    // Moves the items to the front in their old order: {-, A, -, B} becomes {A, B, -, -}. Since to
    // does not pass from, no unread item is overwritten. The old slot is emptied before the new
    // one is written; the other way round, an item already in place (from equal to to) would be
    // erased.
    uint32_t to = 0;
    for (uint32_t from = 0; from < bag->slots.size(); ++from) {
        ItemCliItem* item = bag->slots[from];
        if (!item) continue;
        bag->slots[from] = nullptr;
        bag->slots[to] = item;
        item->slot = to++;
    }
    // The compaction is done for any bag, but only basic bags are announced.
    if (bag->type == ITEM_BAG_TYPE_BASIC) ItemCliPost(0x100000e4, {inventoryId, bag->bagSlot});
    return true;
}

bool ItemCliRecv144(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), other = r.U32();
    // Creation is refused for an id in use; the server has to destroy the old inventory first.
    if (FindInventory(inventoryId)) return ItemCliRefuse("inventory %u exists already", inventoryId);
    ItemCliInventoryCreate(Ctx(), inventoryId, other);
    return true;
}

bool ItemCliRecv145(const void* msg, void*) { return RecvInventoryDestroy(msg); }

bool ItemCliRecv146(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), bagSlot = r.U32(), bagId = r.U32(), count = r.U32(), bagItemId = r.U32();
    ItemCliInventory* inventory = FindInventory(inventoryId);
    ItemCliItem* bagItem = FindItem(bagItemId);
    if (!inventory || !bagItem) {
        return ItemCliRefuse("bag item %u into inventory %u: no such item or inventory", bagItemId, inventoryId);
    }
    ItemCliBag* same = ItemCliFindBag(Ctx(), bagId);
    // The range is tested before bags is indexed. The slot may already hold this same bag, but no
    // other.
    if (bagSlot > ITEM_BAG_SLOT_BASIC_LAST || (inventory->bags[bagSlot] && inventory->bags[bagSlot] != same)) {
        return ItemCliRefuse("bag item %u into bag slot %u, not a free basic slot", bagItemId, bagSlot);
    }
    // The item leaves the bag it lies in before it is opened as a bag of its own, so no slot goes
    // on pointing at it.
    ItemCliTakeOut(bagItem);
    ItemCliBag* bag = ItemCliBagCreate(Ctx(), ITEM_BAG_TYPE_BASIC, bagSlot, bagId, count, bagItem);
    // An item that is open as a bag lies in no bag itself. 0x153 is the way back: it closes the
    // bag and puts the item into a slot.
    bagItem->holdingBag = nullptr;
    ItemCliBagAttach(inventory, bag);
    return true;
}

bool ItemCliRecv147(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), set = r.U32(), first = r.U32(), second = r.U32();
    ItemCliInventory* inventory = FindInventory(inventoryId);
    if (!inventory) return ItemCliRefuse("equip set of inventory %u, which does not exist", inventoryId);
    // For such an inventory the message is accepted without effect, and its set number is not
    // checked either. 0x148 does the same.
    if (inventory->other) return true;
    if (set >= ITEM_PLAYER_EQUIP_SETS) return ItemCliRefuse("equip set %u of inventory %u", set, inventoryId);
    // Id 0 leaves that place of the set empty.
    ItemCliEquipSetApply(inventory, set, first ? FindItem(first) : nullptr, second ? FindItem(second) : nullptr);
    return true;
}

bool ItemCliRecv148(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), set = r.U32();
    ItemCliInventory* inventory = FindInventory(inventoryId);
    if (!inventory) return ItemCliRefuse("current set of inventory %u, which does not exist", inventoryId);
    if (inventory->other) return true;
    if (set >= ITEM_PLAYER_EQUIP_SETS) return ItemCliRefuse("current set %u of inventory %u", set, inventoryId);
    // Posted only on a real change, so repeating the current set stays silent.
    if (inventory->currentSet != set) {
        inventory->currentSet = set;
        ItemCliPost(0x100000e9, {inventoryId, set});
    }
    return true;
}

bool ItemCliRecv149(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), bagId = r.U32(), count = r.U32();
    ItemCliBag* bag = ItemCliFindBag(Ctx(), bagId);
    if (!bag) return ItemCliRefuse("resize of bag %u, which does not exist", bagId);
    // Items cut off let go of the bag instead of pointing into what is no longer there.
    for (uint32_t slot = count; slot < bag->slots.size(); ++slot) {
        // Shrinking from 20 slots to 10 visits slots 10 to 19; growing visits none. The items stay
        // alive as loose items, and itemCount goes down with each so that it keeps matching the
        // filled slots.
        if (ItemCliItem* item = bag->slots[slot]) {
            item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
            item->holdingBag = nullptr;
            item->slot = 0;
            --bag->itemCount;
        }
    }
    // Has to follow the loop, because the resize drops the very pointers the loop needs. Slots
    // gained by growing start empty.
    bag->slots.resize(count, nullptr);
    ItemCliPost(0x100000e7, {inventoryId, bag->bagSlot, count});
    return true;
}

bool ItemCliRecv14B(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), id = r.U32(), bagId = r.U32(), slot = r.U32();
    ItemCliItem* item = FindItem(id);
    ItemCliBag* bag = ItemCliFindBag(Ctx(), bagId);
    if (!item || !bag) return ItemCliRefuse("move of item %u to bag %u: no such item or bag", id, bagId);
    // The item's own slot counts as free, so a move onto itself is accepted.
    if (slot >= bag->slots.size() || (bag->slots[slot] && bag->slots[slot] != item)) {
        return ItemCliRefuse("move of item %u to slot %u of bag %u: no free slot", id, slot, bagId);
    }
    (void)inventoryId;
    // Removed before it is placed, which also empties the target when an item moves onto its own
    // slot. A loose item skips this step.
    if (item->holdingBag) ItemCliBagRemove(item);
    ItemCliBagPlace(bag, slot, item);
    // An item in storage does not stay in the equipment sets, so it leaves them once it has
    // arrived there.
    if (bag->type == ITEM_BAG_TYPE_STORAGE && item->equipSetMask && bag->owner) {
        ItemCliLeaveEquipSets(bag->owner, item);
    }
    return true;
}

bool ItemCliRecv14C(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), slot1 = r.U32(), slot2 = r.U32();
    // Nothing to do, and this is decided before the inventory is looked up or the slots are
    // checked.
    if (slot1 == slot2) return true;
    ItemCliInventory* inventory = FindInventory(inventoryId);
    if (!inventory) return ItemCliRefuse("bag swap in inventory %u, which does not exist", inventoryId);
    // Only the first slot has to hold a bag. The second may be empty, and the swap is then a plain
    // move.
    if (slot1 > ITEM_BAG_SLOT_BASIC_LAST || slot2 > ITEM_BAG_SLOT_BASIC_LAST || !inventory->bags[slot1]) {
        return ItemCliRefuse("bag swap of slots %u and %u in inventory %u", slot1, slot2, inventoryId);
    }
    ItemCliBag* first = inventory->bags[slot1];
    ItemCliBag* second = inventory->bags[slot2];
    inventory->bags[slot2] = first;
    // Each bag stores its own slot number, which has to agree with its index in bags; 0x14e and
    // 0x153 compare the two.
    first->bagSlot = slot2;
    inventory->bags[slot1] = second;
    if (second) second->bagSlot = slot1;
    ItemCliPost(0x100000e5, {inventoryId, slot1, slot2});
    return true;
}

bool ItemCliRecv14D(const void* msg, void*) {
    CGameMsgReader r(msg);
    // The first field is not used, but it has to be read to reach the item id.
    r.U32();
    const uint32_t id = r.U32();
    ItemCliItem* item = FindItem(id);
    // An unknown item is accepted here, unlike in most handlers: what is already gone needs no
    // taking out.
    if (!item) return true;
    if (!item->IsInInventory() || !item->holdingBag) return ItemCliRefuse("take-out of item %u, not in a bag", id);
    ItemCliTakeOut(item);
    return true;
}

bool ItemCliRecv14E(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), bagId = r.U32();
    ItemCliInventory* inventory = FindInventory(inventoryId);
    ItemCliBag* bag = ItemCliFindBag(Ctx(), bagId);
    if (!inventory || !bag) return ItemCliRefuse("detach of bag %u from inventory %u: none such", bagId, inventoryId);
    // The equipment bag hangs on its own pointer, other bags on the slot they name. The slot is
    // compared with ITEM_BAG_SLOTS first, because a slotless bag would index past the array.
    bool attached = bag->type == ITEM_BAG_TYPE_EQUIP
                        ? inventory->bagEquip == bag
                        : bag->bagSlot < ITEM_BAG_SLOTS && inventory->bags[bag->bagSlot] == bag;
    if (!attached) return ItemCliRefuse("detach of bag %u, not attached to inventory %u", bagId, inventoryId);
    ItemCliBagDetach(inventory, bag);
    return true;
}

bool ItemCliRecv14F(const void* msg, void*) { return RecvGold(msg, false, false); }
bool ItemCliRecv150(const void* msg, void*) { return RecvGold(msg, true, false); }

bool ItemCliRecv151(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), id = r.U32();
    ItemCliInventory* inventory = FindInventory(inventoryId);
    if (!inventory) return ItemCliRefuse("held item of inventory %u, which does not exist", inventoryId);
    // Id 0 clears the held item. This comes before the refreshes, which are given only the
    // inventory and an index.
    inventory->held = id ? FindItem(id) : nullptr;
    ItemCliWeaponRefresh(inventory, 0);
    ItemCliWeaponRefresh(inventory, 1);
    return true;
}

bool ItemCliRecv152(const void* msg, void*) {
    CGameMsgReader r(msg);
    r.U32();
    const uint32_t id1 = r.U32(), id2 = r.U32();
    ItemCliItem* item1 = FindItem(id1);
    ItemCliItem* item2 = FindItem(id2);
    // Two loose items, or an item and itself, cannot be swapped; the pointers are compared, so
    // equal ids are caught.
    if (!item1 || !item2 || item1 == item2 || !item1->holdingBag || !item2->holdingBag || !item1->IsInInventory() ||
        !item2->IsInInventory()) {
        return ItemCliRefuse("swap of items %u and %u, not two items in bags", id1, id2);
    }
    ItemCliBag* bag1 = item1->holdingBag;
    ItemCliBag* bag2 = item2->holdingBag;
    // Noted down now, because removing the items below would lose where they lay.
    const uint32_t slot1 = item1->slot, slot2 = item2->slot;
    // Each item goes to the other one's bag, so item2 leaves its sets when bag1 is storage, and
    // item1 when bag2 is.
    if (bag1->type == ITEM_BAG_TYPE_STORAGE && item2->equipSetMask && bag2->owner) {
        ItemCliLeaveEquipSets(bag2->owner, item2);
    }
    if (bag2->type == ITEM_BAG_TYPE_STORAGE && item1->equipSetMask && bag1->owner) {
        ItemCliLeaveEquipSets(bag1->owner, item1);
    }
    // Both items are taken out before either is placed, so both target slots are free. With A in
    // slot 3 and B in slot 0, A ends in 0 and B in 3.
    ItemCliBagRemove(item1);
    ItemCliBagRemove(item2);
    ItemCliBagPlace(bag2, slot2, item1);
    ItemCliBagPlace(bag1, slot1, item2);
    return true;
}

bool ItemCliRecv153(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32(), id = r.U32(), bagId = r.U32(), slot = r.U32();
    ItemCliItem* bagItem = FindItem(id);
    ItemCliBag* target = ItemCliFindBag(Ctx(), bagId);
    if (!bagItem || !target) return ItemCliRefuse("bag item %u into bag %u: no such item or bag", id, bagId);
    ItemCliBag* opened = bagItem->openedBag;
    // The inventory is found through the open bag's owner; the id in the message serves only the
    // log text.
    ItemCliInventory* inventory = opened ? opened->owner : nullptr;
    if (!opened || !inventory || opened->bagSlot > ITEM_BAG_SLOT_BASIC_LAST ||
        inventory->bags[opened->bagSlot] != opened) {
        return ItemCliRefuse("bag item %u of inventory %u is not open in a basic slot", id, inventoryId);
    }
    // The bag cannot be put into itself, and the target slot has to be empty.
    if (target == opened || slot >= target->slots.size() || target->slots[slot]) {
        return ItemCliRefuse("bag item %u into slot %u of bag %u: no free slot", id, slot, bagId);
    }
    // Detached before the item is placed, so the bag is no longer attached to the inventory when
    // its item lies in a slot again.
    ItemCliBagDetach(inventory, opened);
    bagItem->openedBag = nullptr;
    ItemCliBagPlace(target, slot, bagItem);
    return true;
}

bool ItemCliRecv154(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32(), c = r.U32();
    ItemCliPost(0x10000103, {a, b, c});
    return true;
}

namespace {

// The name value is another input of the name builder. It is stored for any item, but the texts
// are rebuilt only when the item has details.
bool RecvNameValue(uint32_t id, uint32_t value) {
    ItemCliItem* item = FindItem(id);
    if (!item) return ItemCliRefuse("name value of item %u, which does not exist", id);
    item->nameValue = value;
    if (item->IsDetailed()) ItemCliRebuildNames(Ctx(), item);
    ItemCliChanged(item);
    return true;
}

}  // namespace

bool ItemCliRecv155(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t id = r.U32(), value = r.U32();
    return RecvNameValue(id, value);
}

bool ItemCliRecv156(const void* msg, void*) {
    CGameMsgReader r(msg);
    // Clears the name value by setting it to 0, through the same path as 0x155.
    return RecvNameValue(r.U32(), 0);
}

bool ItemCliRecv157(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t id = r.U32(), a = r.U32(), b = r.U32(), age = r.U32();
    // The item is not looked up, so a market entry may name one the client has no record of. The
    // entry stays pending until 0x158 commits it to a list.
    ItemCliMarketAdd(Ctx(), id, a, b, age);
    return true;
}

bool ItemCliRecv158(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t list = r.U32(), value = r.U32();
    // The same limit that ItemCliMarketCommit asserts, refused here before it can become fatal. A
    // refused commit leaves the pending entries where they are.
    if (list >= ITEM_MARKET_LISTS) return ItemCliRefuse("commit of market list %u", list);
    ItemCliMarketCommit(Ctx(), list, value);
    return true;
}

bool ItemCliRecv159(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t id = r.U32(), value = r.U32();
    ItemCliItem* item = FindItem(id);
    if (!item) return ItemCliRefuse("pick-up value of item %u, which does not exist", id);
    // A pick-up ends the assignment first; then the flag bit goes, and the agent view is told only
    // if the item has an agent.
    ItemCliUnassign(Ctx(), item);
    item->data.flags &= ~0x2000u;
    if (item->agent) AvItemPickedBy(item->agent, value);
    return true;
}

bool ItemCliRecv15A(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t id = r.U32(), profession = r.U32();
    ItemCliItem* item = FindItem(id);
    if (!item) return ItemCliRefuse("profession of item %u, which does not exist", id);
    // Stored without announcing a change, unlike the name and quantity messages.
    item->profession = profession;
    return true;
}

bool ItemCliRecv15B(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32();
    // Posted only when both numbers are equal and not 0; any other pair is accepted silently.
    if (a && a == b) ItemCliPost(0x100000f7, {a});
    return true;
}

bool ItemCliRecv15D(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32();
    // Three outcomes: equal ids give a single post and free nothing, a second id alone frees that
    // item, and a first id alone is just posted. With a = 5 and b = 9, item 9 is freed and posted,
    // then 5 is posted. Two zeros do nothing.
    if (a && a == b) {
        ItemCliPost(0x100000fb, {a});
        return true;
    }
    if (b) {
        ItemCliItem* item = FindItem(b);
        if (!item) return ItemCliRefuse("removal of item %u, which does not exist", b);
        // Taken out before it is freed, or its bag slot would keep pointing at a dead object.
        if (item->IsInInventory() && item->holdingBag) ItemCliTakeOut(item);
        ItemCliItemFree(Ctx(), item);
        // Comes after the free, so listeners have to work with the id and cannot count on finding
        // the item.
        ItemCliPost(0x100000f9, {b});
    }
    if (a) ItemCliPost(0x100000f8, {a});
    return true;
}

// The two flags are replace and withDetail: 0x15e updates, 0x15f replaces, and 0x161 and 0x162 do
// the same with details.
bool ItemCliRecv15E(const void* msg, void*) { return RecvRecord(msg, false, false); }
bool ItemCliRecv15F(const void* msg, void*) { return RecvRecord(msg, true, false); }

bool ItemCliRecv160(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t id = r.U32();
    ItemDetailIn detail;
    detail.Read(&r);
    ItemCliItem* item = FindItem(id);
    // Details can only be added to an item that has a record already; 0x161 and 0x162 bring both
    // at once.
    if (!item) return ItemCliRefuse("details of item %u, which does not exist", id);
    if (!CheckDetail(id, detail)) return false;
    ItemCliDetailUpdate(Ctx(), item, detail.Detail());
    return true;
}

bool ItemCliRecv161(const void* msg, void*) { return RecvRecord(msg, false, true); }
bool ItemCliRecv162(const void* msg, void*) { return RecvRecord(msg, true, true); }

namespace {

// Relays two numbers and three words for 0x163 and 0x16a, which differ only in the code they post.
bool RecvValues(const void* msg, uint32_t code) {
    CGameMsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32();
    // Zeroed first, so that a word the reader does not fill is posted as 0.
    uint32_t values[3] = {};
    r.Words(values, 3);
    ItemCliPost(code, {a, b, values[0], values[1], values[2]});
    return true;
}

bool RecvOne(const void* msg, uint32_t code) {
    CGameMsgReader r(msg);
    ItemCliPost(code, {r.U32()});
    return true;
}

}  // namespace

bool ItemCliRecv163(const void* msg, void*) { return RecvValues(msg, 0x100000fd); }
// The comma operator runs the post, drops its result and returns true. The other handlers without
// fields use the same form.
bool ItemCliRecv164(const void*, void*) { return ItemCliPost(0x100000fe), true; }
bool ItemCliRecv165(const void*, void*) { return ItemCliPost(0x100000ff), true; }
bool ItemCliRecv166(const void*, void*) { return ItemCliPost(0x10000100), true; }
bool ItemCliRecv167(const void* msg, void*) { return RecvOne(msg, 0x10000101); }

bool ItemCliRecv168(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t a = r.U32(), agent = r.U32();
    // Both numbers go to the agent view as they came; no item is looked up and nothing in the
    // mirrored state changes.
    AvItemThrow(a, agent);
    return true;
}

bool ItemCliRecv169(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t a = r.U32(), b = r.U32();
    ItemCliPost(0x10000109, {a, b});
    return true;
}

bool ItemCliRecv16A(const void* msg, void*) { return RecvValues(msg, 0x10000108); }
bool ItemCliRecv16B(const void*, void*) { return ItemCliPost(0x1000010a), true; }
bool ItemCliRecv16C(const void*, void*) { return ItemCliPost(0x1000010b), true; }
// Relays its single number through RecvOne, as 0x167 does under another code.
bool ItemCliRecv16D(const void* msg, void*) { return RecvOne(msg, 0x1000010c); }
