// Item names: the item type table (the equipment slot, type name and flags of each of the 46
// item types) that names and descriptions are composed from. Constant data; any thread.
#pragma once

#include <cstdint>

// One row of the item type table.
struct ItemNameType {
    uint32_t slot;        // equipment slot 0 to 8; ITEM_NAME_SLOT_NONE when not equipped
    uint32_t nameText;    // text id of the type's name; ITEM_NAME_NO_TEXT for none
    uint32_t flags;       // type flags
    uint32_t upgradeFit;  // bits of the upgrade types that fit this type
};

// The row of an item type; null for a type of ITEM_NAME_TYPES or more.
const ItemNameType* ItemNameGetType(uint32_t type);
// The type's equipment slot (ITEM_NAME_SLOT_NONE for a type of ITEM_NAME_TYPES or more), its
// bit (1 << slot, 0 when not equipped) and its name text.
uint32_t ItemNameGetSlotKind(uint32_t type);
uint32_t ItemNameGetSlotBit(uint32_t type);
uint32_t ItemNameGetTypeName(uint32_t type);

constexpr uint32_t ITEM_NAME_TYPES = 46;
constexpr uint32_t ITEM_NAME_SLOT_NONE = 9;
constexpr uint32_t ITEM_NAME_NO_TEXT = 100298;  // the text count: no text
