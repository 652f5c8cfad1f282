// The item tables' accessors.
#include "Game/Const/ConstItem.h"

#include <iterator>

#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// Starter items: chapter stride 66, type stride 11; the second values follow the first.
constexpr uint32_t STARTER_CHAPTER_STRIDE = ITEM_STARTER_TYPES * CHAR_PROFESSIONS;
// The second values form a block of the same shape behind the first, starting at 5 * 66 = 330.
constexpr uint32_t STARTER_SECOND = MISSION_CHAPTER_COUNT * STARTER_CHAPTER_STRIDE;

}  // namespace

// Rows not in use are returned like the others, so a caller must test iconFile for 0.
const ConstItemPvpItem* ConstItemPvpGetItem(uint32_t index) { return CONST_ROW(s_itemPvpItem, index); }
const ConstItemPvpUnlock* ConstItemPvpGetUnlock(uint32_t index) { return CONST_ROW(s_itemPvpUnlock, index); }
uint32_t ConstItemGetAttributeName(uint32_t attribute) { return *CONST_ROW(s_itemAttributeName, attribute); }
uint32_t ConstItemGetDescription(uint32_t description) { return *CONST_ROW(s_itemDescription, description); }

const ConstItemBook* ConstItemGetBook(uint32_t book) {
    ASSERT(book < ITEM_BOOKS);
    return &s_itemBook[book];
}

const ConstItemElement* ConstItemGetElement(uint32_t element) { return CONST_ROW(s_itemElement, element); }

const ConstItemFormula* ConstItemGetFormula(uint32_t formula) {
    ASSERT(formula < ITEM_FORMULAS);
    return &s_itemFormula[formula];
}

const ConstColorCompact* ConstItemGetColorMaterial(uint32_t color, uint32_t material) {
    ASSERT(color < ITEM_COLORS);
    ASSERT(material < ITEM_MATERIALS);
    // Colours lie together within each material: material 2, colour 3 is row 2 * 14 + 3 = 31.
    return &s_itemColorMaterial[material * ITEM_COLORS + color];
}

uint32_t ConstItemGetColorName(uint32_t color) { return *CONST_ROW(s_itemColorName, color); }

uint32_t ConstStartColorGet(uint32_t index) {
    static constexpr uint32_t START_COLORS[] = {9, 2, 3, 4, 5, 6, 7, 8};
    // The 0 doubles as the end mark for callers that walk the list, so no entry in it may be 0.
    return index < std::size(START_COLORS) ? START_COLORS[index] : 0;
}

uint32_t ConstItemGetStarter(uint32_t chapter, uint32_t profession, uint32_t type, uint32_t* second) {
    // Chapter 0 must stop here, since the unsigned chapter - 1 below would wrap and index far
    // outside the table.
    ASSERT(chapter);
    ASSERT(chapter <= MISSION_CHAPTER_COUNT);
    ASSERT(profession < CHAR_PROFESSIONS);
    ASSERT(type < ITEM_STARTER_TYPES);
    // Profession varies fastest, then type, then chapter: chapter 2, type 1, profession 3 gives 66
    // + 11 + 3 = 80, with its second value at 330 + 80 = 410.
    uint32_t index = (chapter - 1) * STARTER_CHAPTER_STRIDE + type * CHAR_PROFESSIONS + profession;
    if (second) *second = s_itemStarter[STARTER_SECOND + index];
    return s_itemStarter[index];
}
