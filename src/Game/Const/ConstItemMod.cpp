// The accessors of the modifier words' tables.
#include "Game/Const/ConstItemMod.h"

#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

struct ItemModTable {
    // Ties a modifier id to a static array that the row only points at, so copying a row never
    // copies entries.
    uint32_t modifierId;
    const uint32_t* entries;
    uint32_t size;
    bool zeroEnded;  // the list stops at its 0
};

// N is deduced from the array itself, so a row's size always matches the table it names.
template <uint32_t N>
constexpr ItemModTable ItemModEntry(uint32_t modifierId, const uint32_t (&entries)[N], bool zeroEnded = false) {
    return {modifierId, entries, N, zeroEnded};
}

const ItemModTable s_texts[] = {
    ItemModEntry(606, s_itemModText606),
    ItemModEntry(609, s_itemModText609),
    ItemModEntry(611, s_itemModText611),
    ItemModEntry(615, s_itemModFormat615),
};

const ItemModTable s_lists[] = {
    ItemModEntry(622, s_itemModList622, true), ItemModEntry(623, s_itemModList623, true),
    ItemModEntry(624, s_itemModList624),       ItemModEntry(625, s_itemModList625, true),
    ItemModEntry(626, s_itemModList626, true), ItemModEntry(627, s_itemModList627, true),
    ItemModEntry(636, s_itemModText636),
};

template <uint32_t N>
const ItemModTable* ItemModFind(const ItemModTable (&tables)[N], uint32_t modifierId) {
    // Ids do not repeat within s_texts or s_lists, so the first match is the only one.
    for (const ItemModTable& table : tables) {
        if (table.modifierId == modifierId) return &table;
    }
    return nullptr;
}

}  // namespace

uint32_t ConstItemModGetSkillTypeText(uint32_t skillType) {
    return skillType < ITEM_SKILL_TYPES ? s_itemSkillTypeText[skillType] : TEXTSTRS;
}

uint32_t ConstItemModGetText(uint32_t modifierId, uint32_t index) {
    const ItemModTable* table = ItemModFind(s_texts, modifierId);
    // The null test comes first, so an id without a row never reaches table->size.
    return table && index < table->size ? table->entries[index] : TEXTSTRS;
}

// The length is counted on each call: a zero-ended array {5, 7, 0, 0} would give 2, any other its
// full size. The size test precedes the read, so an array without a 0 still ends at its bound.
const uint32_t* ConstItemModGetList(uint32_t modifierId, uint32_t* count) {
    const ItemModTable* table = ItemModFind(s_lists, modifierId);
    *count = 0;
    if (!table) return nullptr;
    while (*count < table->size && !(table->zeroEnded && !table->entries[*count])) ++*count;
    // This is the whole array, closing 0 included, so callers must stop at *count.
    return table->entries;
}
