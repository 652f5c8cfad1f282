// The item table: the lifecycle the item record messages drive (general and detail updates,
// replacement and removal) and the cached names.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCliInt.h"

namespace {

constexpr uint32_t ITEM_FILE_REQUEST_BIT = 0x80000000;

ItemCliItem* ItemCliCreate(ItemCliContext* context, uint32_t id) {
    ItemCliItem* item = new ItemCliItem;
    item->id = id;
    context->items[id] = item;
    return item;
}

// Clears what a detail update fills in, along with the details flag, so that ItemCliGetDetailed
// refuses the item until new details arrive.
void ItemCliReleaseTexts(ItemCliItem* item) {
    item->codes.clear();
    item->customisedFor.clear();
    item->hasCustomisedFor = false;
    item->description.clear();
    item->nameCode.clear();
    item->name.clear();
    item->singleName.clear();
    item->internalFlags &= ~ITEM_FLAG_INTERNAL_DETAILS;
}

// A freed item must not stay reachable: its bag slot, the bag it opens, the equip sets and
// held item that name it let go of it.
void ItemCliForget(ItemCliContext* context, ItemCliItem* item) {
    if (ItemCliBag* bag = item->holdingBag) {
        if (item->slot < bag->slots.size() && bag->slots[item->slot] == item) {
            bag->slots[item->slot] = nullptr;
            --bag->itemCount;
        }
        item->holdingBag = nullptr;
    }
    // Searches the whole table instead of following openedBag, because a detached bag still names
    // its bagItem after the item's openedBag was cleared.
    for (ItemCliBag* bag : context->bagTable) {
        if (bag && bag->bagItem == item) bag->bagItem = nullptr;
    }
    item->openedBag = nullptr;
    for (auto& [id, inventory] : context->inventories) {
        if (inventory->held == item) inventory->held = nullptr;
        for (auto& set : inventory->equipSets) {
            for (ItemCliItem*& member : set) {
                // Members are nulled directly and nothing is posted, unlike in SetMember: the item
                // is about to be deleted, so its mask no longer matters.
                if (member == item) member = nullptr;
            }
        }
    }
}

}  // namespace

// The holding bag comes first; only an item held by no bag is looked up through the bag it opens.
// Null also when that bag is unattached.
ItemCliInventory* ItemCliItem::GetInventory() const {
    if (holdingBag) return holdingBag->owner;
    return openedBag ? openedBag->owner : nullptr;
}

ItemCliItem* ItemCliFind(ItemCliContext* context, uint32_t id) {
    auto found = context->items.find(id);
    return found == context->items.end() ? nullptr : found->second;
}

ItemCliItem* ItemCliGet(uint32_t id) {
    ItemCliItem* item = ItemCliFind(ItemCliGetContext(), id);
    ASSERT_TEXT(item, "item");
    return item;
}

ItemCliItem* ItemCliGetDetailed(uint32_t id) {
    ItemCliItem* item = ItemCliGet(id);
    ASSERT_TEXT(item->IsDetailed(), "item->IsDetailHigh()");
    return item;
}

// Returns the value or the argument of the first code with this id, as value18 selects. `found`
// tells a real result from a fallback of the same value.
uint32_t ItemCliModifier(const ItemCliItem* item, uint32_t id, bool value18, uint32_t fallback, bool* found) {
    for (uint32_t code : item->codes) {
        if (code == ITEM_CODE_TERMINATOR) break;
        if (ItemCodeId(code) != id) continue;
        if (found) *found = true;
        return value18 ? ItemCodeValue(code) : ItemCodeArg(code);
    }
    if (found) *found = false;
    return fallback;
}

// Creates the item or overwrites it in place, so existing pointers to it stay valid. An existing
// item keeps its nameValue and its inventory flag, while its assignment, texts and codes go.
ItemCliItem* ItemCliRecordUpdate(ItemCliContext* context, uint32_t id, const ItemCliRecord& record, bool* existed) {
    ItemCliItem* item = ItemCliFind(context, id);
    uint32_t nameValue = 0, inInventory = 0;
    if (item) {
        if (item->IsAssigned()) ItemCliUnassign(context, item);
        *existed = true;
        nameValue = item->nameValue;
        inInventory = item->internalFlags & ITEM_FLAG_INTERNAL_INVENTORY;
        ItemCliReleaseTexts(item);
    } else {
        *existed = false;
        item = ItemCliCreate(context, id);
    }
    item->data.type = (uint8_t)record.type;
    item->data.material = (uint8_t)record.material;
    item->data.color = (uint16_t)record.color;
    item->nameValue = nameValue;
    item->data.value = record.value;
    item->quantity = 1;
    // The formula arrives one higher than its index: 1 means formula 0, and 0 means none, in which
    // case the parameter is dropped too.
    item->formula = record.formulaPlus1 ? record.formulaPlus1 - 1 : ITEM_FORMULAS_NONE;
    item->formulaParam = record.formulaPlus1 ? record.formulaParam : 0;
    // Bit 31 is a request, not part of the id: 0x80001234 stores file 0x1234 and asks for its
    // download.
    item->data.fileId = record.fileId & ~ITEM_FILE_REQUEST_BIT;
    item->data.flags = record.flags;
    item->profession = ITEM_PROFESSION_NONE;
    // Only the inventory bit survives, so the item counts as neither detailed nor assigned.
    item->internalFlags = inInventory;
    // An item in an inventory keeps its bag, slot and equip sets through the update; any other
    // starts without them.
    if (!inInventory) {
        item->holdingBag = nullptr;
        item->slot = 0;
        item->equipSetMask = 0;
    }
    if ((record.fileId & ITEM_FILE_REQUEST_BIT) && !(record.flags & ITEM_FLAG_COMPOSITE)) {
        ItemCliFileRequest(context, id, 1, &item->data.fileId);
    }
    return item;
}

// Completes an item after its record update. The name code, codes and quantity must be stored
// before the names are rebuilt from them, and data.type must already be set.
void ItemCliDetailUpdate(ItemCliContext* context, ItemCliItem* item, const ItemCliDetail& detail) {
    item->data.kindValue = detail.kindValue;
    item->quantity = (uint16_t)detail.quantity;
    item->codes.assign(detail.codes, detail.codes + detail.count);
    // The terminator is added here, not expected in the detail; it is counted in the size handed
    // to ItemNameBuild.
    item->codes.push_back(ITEM_CODE_TERMINATOR);
    item->nameCode = detail.name;
    ItemCliRebuildNames(context, item);
    item->internalFlags |= ITEM_FLAG_INTERNAL_DETAILS;
    if (item->data.type != ITEM_TYPE_BOOK) return;
    // An item without this code falls back to ITEM_BOOKS, which is out of range and ends the
    // function below. A stored 0x3FFFF reads as -1 and is turned away too.
    uint32_t raw = ItemCliModifier(item, 647, true, ITEM_BOOKS);
    // The 18-bit value read as signed: only the book table's rows name a book.
    int32_t book = (raw & 0x20000) ? (int32_t)raw - 0x40000 : (int32_t)raw;
    if (book < 0 || (uint32_t)book >= ITEM_BOOKS) return;
    const ConstItemBook* row = ConstItemGetBook((uint32_t)book);
    std::vector<uint32_t> files;
    // endPage lies one past the last page, and a null firstPage means no pages. Pages without a
    // picture are skipped.
    for (const ConstItemBookPage* page = row->firstPage; page && page != row->endPage; ++page) {
        if (page->pictureFile) files.push_back(page->pictureFile);
    }
    if (row->pictureFile) files.push_back(row->pictureFile);
    if (!files.empty()) ItemCliFileRequest(context, item->id, (uint32_t)files.size(), files.data());
}

void ItemCliItemFree(ItemCliContext* context, ItemCliItem* item) {
    if (item->IsAssigned()) ItemCliUnassign(context, item);
    ItemCliReleaseTexts(item);
    // Must come before the delete, or bags, equip sets and held pointers would go on naming freed
    // memory.
    ItemCliForget(context, item);
    auto found = context->items.find(item->id);
    ASSERT_TEXT(found != context->items.end() && found->second == item, "m_itemArray[itemId] == item");
    context->items.erase(found);
    delete item;
}

// Has to run again whenever the name code, quantity, codes or nameValue change, since the texts
// are cached copies.
void ItemCliRebuildNames(ItemCliContext* context, ItemCliItem* item) {
    const char16_t *name = nullptr, *single = nullptr, *description = nullptr;
    ItemNameBuild(context->names, item->nameCode.c_str(), item->quantity, item->data.type, 0, 255, item->data.flags,
                  item->data.value, item->nameValue, (uint32_t)item->codes.size(), item->codes.data(), &name, &single,
                  &description);
    item->name = name;
    item->singleName = single;
    // A null description becomes an empty string, because a string can't be assigned from null;
    // the name and single name must therefore come back non-null.
    item->description = description ? description : u"";
}

void ItemCliChanged(ItemCliItem* item) {
    // Only an item that lies on the ground has an agent whose view needs rebuilding; the
    // notification and the composite refresh follow for every item.
    if (item->agent) AvItemRebuild(item->agent);
    ItemCliPost(0x10000106, {item->id});
    CpsRefreshItem(item->id);
}
