/*
 * Answers questions about an item type from one constant table indexed by the type number. A
 * sparse list of known types is expanded into a full table of 46 rows, and the getters read from
 * that. Each getter checks the range first, so an unknown type gives null, the "no slot" value, 0
 * or the "no text" id instead of a read past the end.
 */
#include "Game/Item/ItemName.h"

#include <array>

// The type table: every row starts as a type that is not equipped and has no name, then the
// rows of the known types are set. Built at compile time.

namespace {

// Carries its type number explicitly, so the list can leave types out: 3, 14 and 23 have no entry
// and keep the default row.
struct ItemNameTypeRow {
    uint32_t type;
    ItemNameType row;
};

// clang-format off
constexpr ItemNameTypeRow KNOWN_TYPES[] = {
    {0, {2, 37284, 0x2, 0}},        {1, {0, 100298, 0, 0x400}},      {2, {0, 37285, 0x2000000, 0x1E9}},
    {4, {5, 37287, 0x2, 0x182}},    {5, {0, 37288, 0x2200000, 0x1E9}}, {6, {0, 100298, 0x800, 0x400}},
    {7, {2, 37289, 0x2, 0x182}},    {8, {9, 37290, 0x1000000, 0}},   {9, {9, 37291, 0x1080000, 0}},
    {10, {9, 37292, 0x1080000, 0}}, {11, {9, 37293, 0x80000, 0}},    {12, {1, 37294, 0, 0x351}},
    {13, {6, 37295, 0x2, 0x182}},   {15, {0, 37297, 0x2200000, 0x1E9}}, {16, {4, 37308, 0x2, 0x182}},
    {17, {9, 37309, 0, 0}},         {18, {9, 37310, 0x1080000, 0}},  {19, {3, 37311, 0x2, 0x182}},
    {20, {9, 37312, 0x80000, 0}},   {21, {9, 37313, 0, 0}},          {22, {0, 37314, 0x2000000, 0x365}},
    {24, {1, 37316, 0, 0x351}},     {25, {2, 100298, 0, 0x400}},     {26, {0, 37317, 0x2200000, 0x1E5}},
    {27, {0, 37318, 0x2000000, 0x1E9}}, {28, {0, 37319, 0, 0x400}},  {29, {9, 37320, 0x1000000, 0}},
    {30, {9, 37322, 0x80000, 0}},   {31, {9, 37379, 0x1080000, 0}},  {32, {0, 37380, 0x2200000, 0x1E9}},
    {33, {9, 100298, 0x1000000, 0}}, {34, {9, 37381, 0x1000000, 0}}, {35, {0, 37382, 0x2200000, 0x1E9}},
    {36, {0, 37383, 0x2000000, 0x1E9}}, {37, {9, 37395, 0, 0x400}},  {38, {9, 37384, 0, 0x400}},
    {39, {9, 37403, 0, 0x400}},     {40, {9, 37397, 0, 0x400}},      {41, {9, 56061, 0, 0x400}},
    {42, {0, 57908, 0, 0x400}},     {43, {9, 69414, 0x1000000, 0}},  {44, {7, 89031, 0x2, 0x2}},
    {45, {8, 89032, 0x2, 0x2}},
};
// clang-format on

constexpr std::array<ItemNameType, ITEM_NAME_TYPES> ItemNameBuildTypes() {
    std::array<ItemNameType, ITEM_NAME_TYPES> types{};
    for (ItemNameType& row : types) row = {ITEM_NAME_SLOT_NONE, ITEM_NAME_NO_TEXT, 0, 0};
    // Runs after the defaults are in place, or they would overwrite the known rows. Because this
    // is evaluated at compile time, a type of 46 or more in the list would fail to compile.
    for (const ItemNameTypeRow& known : KNOWN_TYPES) types[known.type] = known.row;
    return types;
}

constexpr std::array<ItemNameType, ITEM_NAME_TYPES> TYPES = ItemNameBuildTypes();

}  // namespace

// The pointer leads into the constant table, so it stays valid and must not be freed.
const ItemNameType* ItemNameGetType(uint32_t type) { return type < ITEM_NAME_TYPES ? &TYPES[type] : nullptr; }

uint32_t ItemNameGetSlotKind(uint32_t type) { return type < ITEM_NAME_TYPES ? TYPES[type].slot : ITEM_NAME_SLOT_NONE; }

uint32_t ItemNameGetSlotBit(uint32_t type) {
    uint32_t slot = ItemNameGetSlotKind(type);
    // The "no slot" value 9 must be caught before the shift, or it would give the bit 0x200. Type
    // 0 has slot 2 and gives 4; slot 0 is a real slot and gives 1.
    return slot == ITEM_NAME_SLOT_NONE ? 0 : 1u << slot;
}

uint32_t ItemNameGetTypeName(uint32_t type) {
    return type < ITEM_NAME_TYPES ? TYPES[type].nameText : ITEM_NAME_NO_TEXT;
}
