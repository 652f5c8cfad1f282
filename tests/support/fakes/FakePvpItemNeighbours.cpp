/*
 * Serves the PvP item windows from one shared knob struct and writes their requests to the call
 * log. A request does not produce its answer: after asking for an equipment description, the test
 * itself must put one into specs before the getters report it.
 */
#include "support/fakes/FakePvpItemNeighbours.h"

#include <string>

#include "Base/Rtl/Err.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Ui/Game/GmApi.h"
#include "support/CallLog.h"

FakePvpItemKnobs g_fakePvpItem;

void FakePvpItemUnlock(uint32_t unlockIndex) {
    // Grows the list to hold the word needed and never shrinks it; new words start at 0. Index 40
    // needs two words and sets bit 8 of word 1.
    if (g_fakePvpItem.unlockBits.size() <= unlockIndex / 32) g_fakePvpItem.unlockBits.resize(unlockIndex / 32 + 1);
    g_fakePvpItem.unlockBits[unlockIndex / 32] |= 1u << (unlockIndex % 32);
}

const std::vector<uint32_t>& AcctCliGetPvpUnlockBits() { return g_fakePvpItem.unlockBits; }
bool AcctCliPvpUnlocksReady() { return g_fakePvpItem.unlocksReady; }

void ItemCliRequestEquipSpec(uint32_t inventoryId) {
    // An inventory id of 0 asserts before anything is logged.
    ASSERT_TEXT(inventoryId, "inventory");
    CallLogAdd("EquipSpec(" + std::to_string(inventoryId) + ")");
}
// Always writes out: an inventory with no description yet gives an empty one along with false, so
// old contents do not linger.
bool ItemCliGetEquipSpec(uint32_t inventoryId, AccountTemplateDataEquip* out) {
    auto found = g_fakePvpItem.specs.find(inventoryId);
    *out = found == g_fakePvpItem.specs.end() ? AccountTemplateDataEquip{} : found->second;
    return found != g_fakePvpItem.specs.end();
}
bool ItemCliIsEquipSpecValid(uint32_t inventoryId) { return g_fakePvpItem.specs.count(inventoryId) != 0; }

void ItemCliCreatePvpItem(uint32_t inventoryId, uint32_t pvpItemIndex, uint32_t unlockCount, const uint32_t* unlockIds,
                          uint32_t color, uint32_t equipSlot, uint32_t value) {
    std::string call = "CreatePvp(" + std::to_string(inventoryId) + "," + std::to_string(pvpItemIndex) + "," +
                       std::to_string(unlockCount);
    // The count goes before the ids, so the entry can be read back whatever its length. Inventory
    // 1, item 5, unlocks 7 and 9, colour 0, slot 3 and value 0 log "CreatePvp(1,5,2,7,9,0,3,0)".
    // With a count of 0 unlockIds is not read.
    for (uint32_t i = 0; i < unlockCount; ++i) call += "," + std::to_string(unlockIds[i]);
    CallLogAdd(call + "," + std::to_string(color) + "," + std::to_string(equipSlot) + "," + std::to_string(value) + ")");
}

bool ItemCliGetPvpItemAttribute(uint32_t pvpItemIndex, uint32_t* attribute, uint32_t* value) {
    auto found = g_fakePvpItem.requirements.find(pvpItemIndex);
    // An item without a requirement leaves both outputs untouched, so callers must go by the
    // result.
    if (found == g_fakePvpItem.requirements.end()) return false;
    *attribute = found->second.first;
    *value = found->second.second;
    return true;
}

uint32_t GmApiItemTypeText(uint32_t itemType, uint32_t) {
    auto found = g_fakePvpItem.typeTexts.find(itemType);
    return found == g_fakePvpItem.typeTexts.end() ? 100298 : found->second;
}

// The worn item's name as the item name reads' fake gives it (5000 + item; 6000 + item).
const char16_t* ItemCliGetNameNoExtra(uint32_t itemId, uint32_t, uint32_t, const char16_t** outName,
                                      const char16_t** outDescription) {
    // Either output may be null when the caller wants only the returned name.
    if (outName) *outName = TextCode(5000 + itemId);
    if (outDescription) *outDescription = TextCode(6000 + itemId);
    return TextCode(5000 + itemId);
}
