/*
 * Finds keywords by open addressing with linear probing. The build files each item twice, by the
 * hash of its leading characters and by its value, and a lookup walks from the home slot until it
 * finds its entry or an empty slot. Both arrays have the same power-of-two size and share one
 * mask, so the table must be built before text is matched.
 */
#include "Base/Services/TokenTable.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

void TokenTableBuild(TokenTable* table, uint32_t count, const TokenItem* items) {
    ASSERT(count);
    // Twice the items, so at least half the slots stay empty and every probe ends.
    uint32_t slots = 1;
    while (slots < 2 * count) slots <<= 1;
    // With 5 items the loop stops at 16 slots, so the mask is 15.
    table->m_mask = slots - 1;
    uint32_t shortest = StrLen(items[0].text);
    for (uint32_t i = 1; i < count; ++i) {
        uint32_t length = StrLen(items[i].text);
        if (length < shortest) shortest = length;
    }
    // Running text does not show where a keyword ends, so only characters that every keyword has
    // can be hashed. With "b" and "color" that is one character.
    table->m_hashLength = shortest;
    ASSERT(table->m_hashLength);

    table->m_slots.SetCount(slots);
    MemZero(table->m_slots.Ptr(), table->m_slots.Bytes());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t hash = StrHashI(items[i].text, table->m_hashLength);
        uint32_t at = hash & table->m_mask;
        while (table->m_slots[at].text) at = (at + 1) & table->m_mask;
        table->m_slots[at] = TokenSlot{items[i].text, items[i].value, hash, StrLen(items[i].text)};
    }

    table->m_valueSlots.SetCount(slots);
    MemZero(table->m_valueSlots.Ptr(), table->m_valueSlots.Bytes());
    for (uint32_t i = 0; i < count; ++i) {
        // The value serves as its own hash: under mask 15, value 18 starts at slot 2.
        uint32_t at = items[i].value & table->m_mask;
        while (table->m_valueSlots[at].text) at = (at + 1) & table->m_mask;
        table->m_valueSlots[at] = TokenValueSlot{items[i].text, items[i].value};
    }
}

bool TokenTableMatch(const TokenTable* table, const char16_t** cursor, uint32_t* value) {
    const char16_t* text = *cursor;
    uint32_t hash = StrHashI(text, table->m_hashLength);
    for (uint32_t at = hash & table->m_mask; table->m_slots[at].text; at = (at + 1) & table->m_mask) {
        const TokenSlot& slot = table->m_slots[at];
        // Only the keyword's own length is compared, so whatever follows it in the text does not
        // matter.
        if (slot.hash == hash && !StrCmpI(slot.text, text, slot.length)) {
            *cursor = text + slot.length;
            *value = slot.value;
            return true;
        }
    }
    *value = TOKEN_VALUE_NONE;
    return false;
}

bool TokenTableFind(const TokenTable* table, const char16_t* text, uint32_t* value) {
    uint32_t hash = StrHashI(text, table->m_hashLength);
    for (uint32_t at = hash & table->m_mask; table->m_slots[at].text; at = (at + 1) & table->m_mask) {
        const TokenSlot& slot = table->m_slots[at];
        // Unlike the match above, this compares up to the terminator, so a longer text that merely
        // starts with the keyword fails.
        if (slot.hash == hash && !StrCmpI(slot.text, text)) {
            *value = slot.value;
            return true;
        }
    }
    *value = TOKEN_VALUE_NONE;
    return false;
}

const char16_t* TokenTableGetText(const TokenTable* table, uint32_t value) {
    if (!table->m_valueSlots.Count()) return nullptr;
    for (uint32_t at = value & table->m_mask; table->m_valueSlots[at].text; at = (at + 1) & table->m_mask) {
        if (table->m_valueSlots[at].value == value) return table->m_valueSlots[at].text;
    }
    return nullptr;
}
