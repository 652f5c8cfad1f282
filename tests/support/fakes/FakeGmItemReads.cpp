/*
 * Supplies quantities, purses and names for items, with names made as coded text whose number is a
 * base plus the id. A test can therefore tell from the text alone which item and which kind of
 * string a control asked for. Building an extended name also updates counters in the knobs.
 */
#include "support/fakes/FakeGmItemReads.h"

#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"

FakeGmItemReadKnobs g_fakeGmItemReads;

// An entry of 0 is returned as 0; the default of 1 applies just to ids with no entry.
uint32_t ItemCliGetQuantity(uint32_t itemId) {
    auto found = g_fakeGmItemReads.quantities.find(itemId);
    return found == g_fakeGmItemReads.quantities.end() ? 1 : found->second;
}

uint32_t ItemCliGetGold() { return g_fakeGmItemReads.gold; }
uint32_t ItemCliGetStorageGold() { return g_fakeGmItemReads.storageGold; }

const char16_t* ItemCliFormatValue(uint32_t value, bool) {
    return TextCodeFormat(2498, TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
}

// Both outputs are optional, and the return value is the same text as the name output. Item 7
// gives name 5007 and description 6007, or a null description when the id is in `noDescription`.
const char16_t* ItemCliGetNameEx(uint32_t itemId, uint32_t, uint32_t quantity, uint32_t valueArg,
                                 const char16_t** outName, const char16_t** outDescription) {
    ++g_fakeGmItemReads.nameBuilds;
    g_fakeGmItemReads.lastHolder = valueArg;
    g_fakeGmItemReads.lastCount = quantity;
    if (outName) *outName = TextCode(5000 + itemId);
    if (outDescription) *outDescription = g_fakeGmItemReads.noDescription.count(itemId) ? nullptr : TextCode(6000 + itemId);
    return TextCode(5000 + itemId);
}

const char16_t* ItemCliGetName(const ItemCliNameRef& ref) { return TextCode(5000 + ref.itemId); }

const char16_t* ItemCliGetElementName(uint32_t element) { return TextCode(9000 + element); }

// Indices must stay below 500 for the texts to be distinct: index 500 would get name 7500, which
// is the description of index 0.
const char16_t* ItemCliGetPvpItemName(uint32_t index, uint32_t, const char16_t** outName, const char16_t** outDescription) {
    if (outName) *outName = TextCode(7000 + index);
    if (outDescription) *outDescription = TextCode(7500 + index);
    return TextCode(7000 + index);
}

const char16_t* ItemCliGetPvpUnlockName(uint32_t index, uint32_t, uint32_t, const uint32_t*, const char16_t** outName,
                                        const char16_t** outDescription) {
    if (outName) *outName = TextCode(8000 + index);
    if (outDescription) *outDescription = TextCode(8500 + index);
    return TextCode(8000 + index);
}
