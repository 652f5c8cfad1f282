// The item getters the windows read: item data, modifiers, upgrades and names.
#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCliInt.h"

namespace {

// Stands between an existing description and each addition. The first addition to an item without
// a description gets none, so the text never opens with a separator.
constexpr uint32_t TEXT_SEPARATOR = 2;

// The two additions a description takes: the customised-for name and the PvP notice.
const char16_t* ItemCliDescriptionExtras(const ItemCliItem* item, uint32_t nameFlags, const char16_t* description) {
    // Appends one addition and makes the result the new description, so a second call builds on
    // the first. A null description starts from an empty coded string instead of being
    // concatenated.
    auto add = [&](const char16_t* text) {
        description =
            description ? TextConcatCoded(TextConcat(description, TEXT_SEPARATOR), text) : TextConcatCoded(u"", text);
    };
    // The customised-for name goes in before the PvP notice, so with both flags set the order is
    // description, name, notice. Each needs its name flag and the matching state of the item.
    if ((nameFlags & 0x4) && item->hasCustomisedFor) {
        add(TextCodeFormat(2503, TEXT_PARAM_STR1, item->customisedFor.c_str(), TEXT_PARAM_END));
    }
    if ((nameFlags & 0x10) && (item->data.flags & 0x40000000)) add(TextCode(77462));
    return description;
}

// Builds from the item's name code and modifier codes. A quantity of 0 means the item's own stack
// count, and callers pass null for each output they don't want.
void ItemCliBuild(const ItemCliItem* item, uint32_t nameFlags, uint32_t quantity, uint32_t valueArg,
                  const char16_t** name, const char16_t** single, const char16_t** description) {
    ItemNameBuild(ItemCliGetContext()->names, item->nameCode.c_str(), quantity ? quantity : item->quantity,
                  item->data.type, valueArg, nameFlags, item->data.flags, item->data.value, item->nameValue,
                  (uint32_t)item->codes.size(), item->codes.data(), name, single, description);
}

uint32_t ItemCliKindValue(uint32_t itemId, uint32_t* value, bool alt) {
    ItemCliItem* item = ItemCliFind(ItemCliGetContext(), itemId);
    // Bit 0x40 of the item's flags tells the two kind spaces apart, so an item answers to exactly
    // one of the getters. With 0x40 set, the Alt getter returns 1 and the plain one returns 0.
    if (item && item->IsDetailed() && ((item->data.flags & 0x40) != 0) == alt) {
        *value = item->data.kindValue;
        return 1;
    }
    *value = 0;
    return 0;
}

}  // namespace

bool ItemCliValidate(uint32_t itemId) { return ItemCliFind(ItemCliGetContext(), itemId) != nullptr; }
bool ItemCliIsDetailed(uint32_t itemId) {
    const ItemCliItem* item = ItemCliFind(ItemCliGetContext(), itemId);
    return item && item->IsDetailed();
}
// The pointer leads into the item itself, not to a copy, so don't keep it beyond the item's life.
const ItemCliData* ItemCliGetData(uint32_t itemId) { return &ItemCliGet(itemId)->data; }
uint32_t ItemCliGetQuantity(uint32_t itemId) { return ItemCliGet(itemId)->quantity; }
uint32_t ItemCliGetFormula(uint32_t itemId) { return ItemCliGet(itemId)->formula; }
uint32_t ItemCliGetFormulaParam(uint32_t itemId) {
    ItemCliItem* item = ItemCliGet(itemId);
    return item->formula == ITEM_FORMULAS_NONE ? 0 : item->formulaParam;
}
uint32_t ItemCliGetProfession(uint32_t itemId) { return ItemCliGetDetailed(itemId)->profession; }
uint32_t ItemCliGetEquipSetMask(uint32_t itemId) { return ItemCliGet(itemId)->equipSetMask; }
uint32_t ItemCliGetSlot(uint32_t itemId) { return ItemCliGet(itemId)->slot; }
// An item's slot is its position in whatever bag holds it and names an equipment slot only in the
// equipment bag. Position 3 of any other bag therefore gives ITEM_CLI_EQUIP_SLOT_NONE, not 3.
uint32_t ItemCliGetEquipSlot(uint32_t itemId) {
    ItemCliItem* item = ItemCliGet(itemId);
    return item->holdingBag && item->holdingBag->type == ITEM_BAG_TYPE_EQUIP ? item->slot : ITEM_CLI_EQUIP_SLOT_NONE;
}
bool ItemCliIsInInventory(uint32_t itemId) { return ItemCliGet(itemId)->IsInInventory(); }
bool ItemCliIsCustomized(uint32_t itemId) { return ItemCliGetDetailed(itemId)->hasCustomisedFor; }
// Doesn't insist on details, unlike the customised test above. A quantity of 0 passes as single
// too.
bool ItemCliIsPlainSingle(uint32_t itemId) {
    ItemCliItem* item = ItemCliGet(itemId);
    return item->quantity <= 1 && !item->hasCustomisedFor && !(item->data.flags & 0x80);
}
uint32_t ItemCliIsEquippable(uint32_t itemId) { return ItemNameGetSlotBit(ItemCliGetDetailed(itemId)->data.type); }
bool ItemCliIsUsable(uint32_t itemId) {
    ItemCliItem* item = ItemCliGetDetailed(itemId);
    // An item in no bag skips this test and is judged by its type alone.
    if (item->holdingBag && item->holdingBag->bagSlot == ITEM_BAG_SLOT_AUX) return false;
    if (ItemNameGetSlotKind(item->data.type) == ITEM_NAME_SLOT_NONE) return false;
    return item->data.type != 0;
}
uint32_t ItemCliGetTypeEquipSlot(uint32_t type) { return ItemNameGetSlotKind(type); }
uint32_t ItemCliGetKindValue(uint32_t itemId, uint32_t* value) { return ItemCliKindValue(itemId, value, false); }
uint32_t ItemCliGetKindValueAlt(uint32_t itemId, uint32_t* value) { return ItemCliKindValue(itemId, value, true); }

uint32_t ItemCliGetPvpItemIndex(uint32_t itemId) {
    ItemCliItem* item = ItemCliGetDetailed(itemId);
    if (!(item->data.flags & 0x10000000)) return 0;
    uint32_t index = ItemCliModifier(item, 630, true, 0);
    // Bring the index into range before it is used on the constant table. An entry without an icon
    // file also ends up as 0, so callers see one value for no PvP item.
    if (index >= ITEM_PVP_ITEM_COUNT) index = 0;
    return ConstItemPvpGetItem(index)->iconFile ? index : 0;
}

uint32_t ItemCliGetBook(uint32_t itemId) { return ItemCliModifier(ItemCliGetDetailed(itemId), 647, true, ITEM_BOOKS); }
uint32_t ItemCliGetBookParam(uint32_t itemId) { return ItemCliModifier(ItemCliGetDetailed(itemId), 648, true, 0); }
uint32_t ItemCliGetModifier587(uint32_t itemId) { return ItemCliModifier(ItemCliGetDetailed(itemId), 587, false, 14); }
uint32_t ItemCliGetModifier592(uint32_t itemId) { return ItemCliModifier(ItemCliGetDetailed(itemId), 592, false, 41); }
uint32_t ItemCliGetModifier598(uint32_t itemId) { return ItemCliModifier(ItemCliGetDetailed(itemId), 598, true, 0); }
uint32_t ItemCliGetModifier603(uint32_t itemId) {
    ItemCliItem* item = ItemCliGetDetailed(itemId);
    // Other types get the same value that the lookup is given as its fallback, so callers have a
    // single value to test for.
    return item->data.type == 8 ? ItemCliModifier(item, 603, false, ITEM_NAME_TYPES) : ITEM_NAME_TYPES;
}
uint32_t ItemCliGetModifier606(uint32_t itemId) { return ItemCliModifier(ItemCliGetDetailed(itemId), 606, false, 10); }
uint32_t ItemCliGetModifier614(uint32_t itemId) { return ItemCliModifier(ItemCliGetDetailed(itemId), 614, true, 0); }

uint32_t ItemCliGetComponents(uint32_t itemId, uint32_t* value) {
    ASSERT_TEXT(value, "components");
    bool found = false;
    // The found flag is needed because the return value alone can't feed the output: without the
    // modifier, value is set to 0 whatever the lookup returned. When it is found, both are equal.
    uint32_t components = ItemCliModifier(ItemCliGetDetailed(itemId), 590, true, 14, &found);
    *value = found ? components : 0;
    return components;
}

// Missing or undetailed items are fatal, while a component that merely doesn't fit gives false.
// Callers must check both ids with ItemCliIsDetailed first if they may be stale.
bool ItemCliCanUpgrade(uint32_t baseItemId, uint32_t componentItemId) {
    ItemCliContext* context = ItemCliGetContext();
    ItemCliItem* base = ItemCliFind(context, baseItemId);
    ASSERT_TEXT(base, "baseItem");
    ASSERT_TEXT(base->IsDetailed(), "baseItem->IsDetailHigh()");
    ItemCliItem* component = ItemCliFind(context, componentItemId);
    ASSERT_TEXT(component, "componentItem");
    ASSERT_TEXT(component->IsDetailed(), "componentItem->IsDetailHigh()");
    if (component->data.type != 8) return false;
    // A component without a profession goes on any base. One bound to a profession needs that same
    // profession on the base, so a base without one refuses it.
    if (component->profession != ITEM_PROFESSION_NONE && component->profession != base->profession) return false;
    if (!ItemNameCanUpgrade(component->data.flags, base->data.type, base->data.flags, true)) return false;
    // One fitting 603 code is enough, so a misfit doesn't end the search. A component without such
    // a code is refused.
    for (uint32_t code : component->codes) {
        // Codes behind the terminator don't count.
        if (code == ITEM_CODE_TERMINATOR) break;
        if (ItemCodeId(code) == 603 && ItemNameUpgradeFits(ItemCodeArg(code), base->data.type)) return true;
    }
    return false;
}

const char16_t* ItemCliGetName(const ItemCliNameRef& ref) {
    ItemCliItem* item = ItemCliGetDetailed(ref.itemId);
    // The cached name serves only when both low flags are set and no quantity is given. Flags 3
    // with quantity 5 must be built, since the count differs from the item's own.
    if ((ref.nameFlags & 3) == 3 && !ref.quantity) return item->name.c_str();
    const char16_t* name = nullptr;
    if (ref.nameFlags & 2) {
        ItemCliBuild(item, ref.nameFlags, ref.quantity, 0, &name, nullptr, nullptr);
    } else {
        ItemCliBuild(item, ref.nameFlags, ref.quantity, 0, nullptr, &name, nullptr);
    }
    return name;
}

const char16_t* ItemCliGetNameEx(uint32_t itemId, uint32_t nameFlags, uint32_t quantity, uint32_t valueArg,
                                 const char16_t** outName, const char16_t** outDescription) {
    ItemCliItem* item = ItemCliGetDetailed(itemId);
    const char16_t *name = nullptr, *description = nullptr;
    // The mask leaves out bit 0x2, which only picks between the two cached names: 0xFF gives the
    // name, 0xFD the single name. Any other missing bit, or a given quantity, forces a build.
    if ((nameFlags & 0xFD) == 0xFD && !quantity) {
        name = (nameFlags & 2) ? item->name.c_str() : item->singleName.c_str();
        // An empty cached description becomes null, so the additions below don't put a separator
        // in front of themselves.
        description = item->description.empty() ? nullptr : item->description.c_str();
    } else if (nameFlags & 2) {
        ItemCliBuild(item, nameFlags, quantity, valueArg, &name, nullptr, outDescription ? &description : nullptr);
    } else {
        ItemCliBuild(item, nameFlags, quantity, valueArg, nullptr, &name, outDescription ? &description : nullptr);
    }
    if (outName) *outName = name;
    // The additions are made only for callers who want the description, and after both paths, so
    // cached and built descriptions are treated alike.
    if (!outDescription) return name;
    *outDescription = ItemCliDescriptionExtras(item, nameFlags, description);
    return name;
}

// Only the value argument is fixed at 0 here. The description still takes the additions its name
// flags ask for.
const char16_t* ItemCliGetNameNoExtra(uint32_t itemId, uint32_t nameFlags, uint32_t quantity, const char16_t** outName,
                                      const char16_t** outDescription) {
    return ItemCliGetNameEx(itemId, nameFlags, quantity, 0, outName, outDescription);
}

const char16_t* ItemCliGetDescription(uint32_t itemId, uint32_t nameFlags, uint32_t valueArg) {
    ItemCliItem* item = ItemCliGetDetailed(itemId);
    const char16_t* description = nullptr;
    // Bits 0x2, 0x8 and 0x10 aren't needed for the cached description. 0x10 still takes effect, as
    // the additions below read it. A non-zero value argument forces a build.
    if ((nameFlags & 0xE5) == 0xE5 && !valueArg) {
        description = item->description.empty() ? nullptr : item->description.c_str();
    } else {
        ItemCliBuild(item, nameFlags, 0, valueArg, nullptr, nullptr, &description);
    }
    return ItemCliDescriptionExtras(item, nameFlags, description);
}

const char16_t* ItemCliGetNameShort(uint32_t itemId, uint32_t nameFlags, uint32_t quantity) {
    const char16_t* description = nullptr;
    // The returned name is dropped. Passing the description pointer is what makes the call build
    // the description and its additions.
    ItemCliGetNameEx(itemId, nameFlags, quantity, 0, nullptr, &description);
    return description;
}

const char16_t* ItemCliGetElementName(uint32_t element) { return TextCode(ConstItemGetElement(element)->nameText); }

const char16_t* ItemCliFormatValue(uint32_t value, bool longForm) { return ItemNameFormatValue(value, longForm); }
