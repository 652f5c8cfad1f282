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

// --- Composition ----------------------------------------------------------------------------
// An item's name and description are composed from its coded base name, type, flags and
// modifier words (bits 30-31 kind, bit 18 hidden, bits 20-29 modifier id, bits 8-17 the first
// argument, bits 0-7 the second; bit 19 ends a run of words that form one line). Every output
// is coded text (Engine/Text). Game thread: the builder keeps its buffers between builds.

class CItemName;

// A builder with empty buffers; the item client keeps one in its context.
CItemName* ItemNameInit();
void ItemNameFree(CItemName* builder);

// Composes the texts. Any out pointer may be null; what they receive lives in the builder
// until its next build. outDescription receives null when the item has no description.
// Returns the last text composed. A null or empty base name is fatal ("m_baseName").
const char16_t* ItemNameBuild(CItemName* builder, const char16_t* baseName, uint32_t quantity, uint32_t itemType,
                              uint32_t value, uint32_t nameFlags, uint32_t itemFlags, uint32_t typeQuantity,
                              uint32_t customised, uint32_t modifierCount, const uint32_t* modifiers,
                              const char16_t** outName, const char16_t** outSingleName,
                              const char16_t** outDescription);

// Whether an upgrade made for upgradeType fits an item of itemType.
bool ItemNameUpgradeFits(uint32_t upgradeType, uint32_t itemType);
// Whether an upgrade with these flags may go on an item of this type and flags; strict mode
// also refuses the places that are already taken.
bool ItemNameCanUpgrade(uint32_t upgradeFlags, uint32_t itemType, uint32_t itemFlags, bool strict);
// The value in thousands as coded text (scratch of the text engine): below 1000 the number,
// whole thousands, or thousands and rest in the long or the short form.
const char16_t* ItemNameFormatValue(uint32_t value, bool longForm);
// The type text of a skill type, ITEM_NAME_NO_TEXT when the type has none.
uint32_t ItemNameGetSkillTypeText(uint32_t skillType);

constexpr uint32_t ITEM_CODE_TERMINATOR = 0xC0000000;
constexpr uint32_t ITEM_CODE_RUN_END = 0x80000;
constexpr uint32_t ITEM_CODE_HIDDEN = 0x40000;

inline uint32_t ItemCodeId(uint32_t code) { return (code >> 20) & 0x3FF; }
inline uint32_t ItemCodeArg(uint32_t code) { return (code >> 8) & 0x3FF; }
inline uint32_t ItemCodeLow(uint32_t code) { return code & 0xFF; }
inline uint32_t ItemCodeValue(uint32_t code) { return code & 0x3FFFF; }
inline uint32_t ItemCodeKind(uint32_t code) { return code >> 30; }
