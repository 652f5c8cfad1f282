// The PvP equipment of inventories as the server describes it, and the display texts of the PvP item
// and unlock tables, each named by its row's own name text and qualified by the modifier codes.
// The requests themselves are in ItemCliSend.cpp.
#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Item/Cli/ItemCliInt.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Item/Cli/ItemCliRecv.h"
#include "Game/Msg/GameMsgReader.h"

namespace {

// The item type given to the name builder for unlock rows; PvP item rows pass their own itemType
// instead.
constexpr uint32_t ITEM_PVP_UNLOCK_TYPE = 8;
// The two modifier ids ItemCliGetPvpItemAttribute looks for. The second one outranks the first and
// ends the search.
constexpr uint32_t ITEM_MODIFIER_ATTRIBUTE = 1;
constexpr uint32_t ITEM_MODIFIER_ATTRIBUTE_REQUIRED = 633;
// The wire's array of 0x15c: {slot, PvP item, unlock count, three unlocks, colour}.
constexpr uint32_t SPEC_ENTRY_WORDS = 7;

// Each caller decides what a missing inventory means: 0x15c drops the message, ItemCliGetEquipSpec
// is fatal, ItemCliIsEquipSpecValid answers false.
ItemCliInventory* FindInventory(uint32_t id) { return ItemCliFindInventory(ItemCliGetContext(), id); }

// Whether one received entry names rows of the tables: the equipment template code writes
// these fields and treats out-of-range values as fatal.
bool SpecEntryFits(const uint32_t* in) {
    // The unlock count has to be checked before the loop below uses it: with at most 3 unlocks the
    // loop reads no further than in[5] and stays off the colour in in[6].
    if (in[0] > ITEM_EQUIP_SLOTS || in[1] >= ITEM_PVP_ITEM_COUNT || in[2] > ITEM_UPGRADE_SLOTS ||
        in[6] >= ITEM_COLORS) {
        return false;
    }
    for (uint32_t u = 0; u < in[2]; ++u)
        if (in[3 + u] >= ITEM_PVP_UNLOCK_COUNT) return false;
    return true;
}

}  // namespace

// Works in two passes: the first checks every entry, the second writes. A refused message
// therefore leaves the earlier answer whole. An inventory that is gone, or that has no equipSpec,
// makes the message pass without effect, since the answer may come after the inventory was
// destroyed.
bool ItemCliRecv15C(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t inventoryId = r.U32();
    uint32_t in[ACCOUNT_TEMPLATE_ITEMS * SPEC_ENTRY_WORDS];
    const uint32_t count = r.Items(in, ACCOUNT_TEMPLATE_ITEMS, SPEC_ENTRY_WORDS);
    ItemCliInventory* inventory = FindInventory(inventoryId);
    if (!inventory || !inventory->equipSpec) return true;
    for (uint32_t i = 0; i < count; ++i) {
        // The entries lie flat in one array, seven words each, so entry 2 starts at word 14.
        const uint32_t* e = in + i * SPEC_ENTRY_WORDS;
        if (!SpecEntryFits(e)) {
            return ItemCliRefuse("PvP equipment of inventory %u: entry %u {%u %u %u %u %u %u %u}", inventoryId, i, e[0],
                                 e[1], e[2], e[3], e[4], e[5], e[6]);
        }
    }
    AccountTemplateDataEquip& equipment = inventory->equipSpec->data;
    equipment.itemCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* e = in + i * SPEC_ENTRY_WORDS;
        AccountTemplateEquipItem& item = equipment.items[i];
        item.equipSlot = e[0];
        item.pvpItemIndex = e[1];
        item.unlockCount = e[2];
        // Only the first unlockCount ids are written; readers have to stop at that count.
        for (uint32_t u = 0; u < e[2]; ++u) item.unlockId[u] = e[3 + u];
        item.color = e[6];
    }
    // Set once the data is complete and before the post, so that a listener that calls
    // ItemCliGetEquipSpec gets the new answer.
    inventory->equipSpec->valid = true;
    ItemCliPost(UI_MSG_EQUIP_SPEC_READY, {inventoryId});
    return true;
}

// Copies the answer out, so the caller's data is not tied to the life of the inventory.
bool ItemCliGetEquipSpec(uint32_t inventoryId, AccountTemplateDataEquip* out) {
    ItemCliInventory* inventory = FindInventory(inventoryId);
    ASSERT_TEXT(inventory, "inventory");
    if (!inventory->equipSpec || !inventory->equipSpec->valid) {
        *out = {};
        return false;
    }
    *out = inventory->equipSpec->data;
    return true;
}

bool ItemCliIsEquipSpecValid(uint32_t inventoryId) {
    ItemCliInventory* inventory = FindInventory(inventoryId);
    return inventory && inventory->equipSpec && inventory->equipSpec->valid;
}

const char16_t* ItemCliGetPvpItemName(uint32_t pvpItemIndex, uint32_t nameFlags, const char16_t** outName,
                                      const char16_t** outDescription) {
    ASSERT_TEXT(pvpItemIndex < ITEM_PVP_ITEM_COUNT, "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
    const ConstItemPvpItem* row = ConstItemPvpGetItem(pvpItemIndex);
    // The name is built for a single item (quantity 1) with value and name value 0, and bit 0 of
    // the row's flags is masked off before they are passed on. The modifier codes come from the
    // row itself.
    return ItemNameBuild(ItemCliGetContext()->names, TextCode(row->nameText), 1, row->itemType, 0, nameFlags,
                         row->flags & ~1u, 0, 0, row->modifierCount, row->modifiers, outName, nullptr,
                         outDescription);
}

const char16_t* ItemCliGetPvpUnlockName(uint32_t unlockIndex, uint32_t nameFlags, uint32_t codeCount,
                                        const uint32_t* codes, const char16_t** outName,
                                        const char16_t** outDescription) {
    ASSERT_TEXT(unlockIndex < ITEM_PVP_UNLOCK_COUNT, "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
    const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(unlockIndex);
    // Unlike a PvP item row, the codes are the caller's, and the type is the fixed unlock type.
    return ItemNameBuild(ItemCliGetContext()->names, TextCode(row->nameText), 1, ITEM_PVP_UNLOCK_TYPE, 0, nameFlags,
                         row->flags & ~1u, 0, 0, codeCount, codes, outName, nullptr, outDescription);
}

bool ItemCliGetPvpItemAttribute(uint32_t pvpItemIndex, uint32_t* attribute, uint32_t* value) {
    ASSERT_TEXT(pvpItemIndex < ITEM_PVP_ITEM_COUNT, "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
    const ConstItemPvpItem* row = ConstItemPvpGetItem(pvpItemIndex);
    *attribute = CHAR_ATTRIBS;
    *value = 0;
    // A plain attribute code is only remembered and a later one overwrites it, while a requirement
    // returns at once. Codes {1: attribute 5, low 3}, {633: attribute 7, low 9} give true with 7
    // and 9; without the second code the result is false with 5 and 3.
    for (uint32_t i = 0; i < row->modifierCount; ++i) {
        const uint32_t code = row->modifiers[i];
        const uint32_t id = ItemCodeId(code);
        if (id != ITEM_MODIFIER_ATTRIBUTE && id != ITEM_MODIFIER_ATTRIBUTE_REQUIRED) continue;
        *attribute = ItemCodeArg(code);
        *value = ItemCodeLow(code);
        if (id == ITEM_MODIFIER_ATTRIBUTE_REQUIRED) return true;
    }
    return false;
}
