// The item tables: PvP items and unlocks, attribute names, descriptions, books, material
// elements, crafting formulas, dye colours by material and their names, starter items.
// Read only; any thread.
#pragma once

#include <cstdint>

#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstColor.h"

struct ConstItemPvpItem;
struct ConstItemPvpUnlock;
struct ConstItemBook;
struct ConstItemElement;
struct ConstItemFormula;

constexpr uint32_t ITEM_PVP_ITEM_COUNT = 340;
constexpr uint32_t ITEM_PVP_UNLOCK_COUNT = 390;
constexpr uint32_t ITEM_ATTRIBUTES = 559;
constexpr uint32_t ITEM_DESCRIPTIONS = 356;
constexpr uint32_t ITEM_BOOKS = 33;
constexpr uint32_t ITEM_ELEMENTS = 41;
constexpr uint32_t ITEM_FORMULAS = 1498;
constexpr uint32_t ITEM_COLORS = 14;  // dye colours; 0 is ITEM_COLOR_IDENTITY
constexpr uint32_t ITEM_MATERIALS = 50;
constexpr uint32_t MISSION_CHAPTER_COUNT = 5;
constexpr uint32_t ITEM_STARTER_TYPES = 6;

// Rows by index; each fails its bound ("index < arrsize(<table>)", "book < ITEM_BOOKS",
// "formula < ITEM_FORMULAS", ...) out of range.
const ConstItemPvpItem* ConstItemPvpGetItem(uint32_t index);
const ConstItemPvpUnlock* ConstItemPvpGetUnlock(uint32_t index);
uint32_t ConstItemGetAttributeName(uint32_t attribute);  // TEXTSTRS: no name
uint32_t ConstItemGetDescription(uint32_t description);
const ConstItemBook* ConstItemGetBook(uint32_t book);
const ConstItemElement* ConstItemGetElement(uint32_t element);
const ConstItemFormula* ConstItemGetFormula(uint32_t formula);
// The compact colour transform of a dye colour on a material.
const ConstColorCompact* ConstItemGetColorMaterial(uint32_t color, uint32_t material);
uint32_t ConstItemGetColorName(uint32_t color);
// A starter item of a chapter (1 to MISSION_CHAPTER_COUNT; 0 fails "chapter"), profession
// and type, and the value beside it in *second when asked.
uint32_t ConstItemGetStarter(uint32_t chapter, uint32_t profession, uint32_t type, uint32_t* second);
// The starting-colour list a new character's equipment is dyed from, in its order (9, 2, 3,
// 4, 5, 6, 7, 8); 0 past its end, so callers count it by walking up to the 0.
uint32_t ConstStartColorGet(uint32_t index);

constexpr uint32_t ITEM_PVP_PROFESSION_ANY = 11;
constexpr uint32_t ITEM_PVP_FLAG_COMPOSITE = 0x10;

struct ConstItemPvpItem {
    uint32_t iconFile;  // 0: the row is not in use
    uint32_t nameText;
    uint32_t itemType;
    uint32_t profession;  // ITEM_PVP_PROFESSION_ANY: any
    uint32_t upgradeMask;
    uint32_t chapter;
    uint32_t modifierCount;
    const uint32_t* modifiers;  // item codes
    uint32_t flags;             // ITEM_PVP_FLAG_COMPOSITE
    uint32_t colorParam;
};

struct ConstItemPvpUnlock {
    uint32_t iconFile;
    uint32_t itemType;
    uint32_t chapter;
    uint32_t flags;  // upgrade mask bits, ITEM_PVP_FLAG_COMPOSITE
    uint32_t nameText;
    uint32_t hidden;  // bit 0
    uint32_t profession;
    uint32_t orderKey;
    uint32_t value8;
    uint32_t value9;
};

// A page of a book (16 bytes in the table's form).
struct ConstItemBookPage {
    uint32_t kind;  // 0xFFFFFFFF: none
    uint32_t number;
    uint32_t flags;
    uint32_t pictureFile;
};

struct ConstItemBook {
    uint32_t book;         // ITEM_BOOKS on empty rows
    uint32_t type;         // 0 to 3, 4 on empty rows
    uint32_t flags;        // bit 1: the book has the book action
    uint32_t captionText;  // TEXTSTRS: none
    uint32_t pictureFile;  // 0: none
    const ConstItemBookPage* firstPage;
    const ConstItemBookPage* endPage;
};

struct ConstItemElement {
    uint32_t nameText;
    uint32_t flags;            // bit 1: hidden
    uint32_t displayPosition;  // ITEM_ELEMENTS: not shown
};

// A material a formula uses per craft.
struct ConstItemMaterial {
    uint32_t element;  // 0 to 40
    uint32_t count;
    float value2;
    float value3;
};

struct ConstItemFormula {
    float value0;
    uint32_t gold;         // per craft
    uint32_t skillPoints;  // per craft
    uint32_t materialCount;  // 1 to 4
    const ConstItemMaterial* materials;
};
