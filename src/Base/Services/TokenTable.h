// Token tables: a fixed open-addressing table of keywords (markup tags, chat commands) that
// finds the keyword starting at a text position without scanning the whole list, and the
// keyword of a value. Keywords compare with ASCII case folding. The texts are borrowed from
// the caller and must outlive the table. Built once, then read by one thread at a time.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t TOKEN_VALUE_NONE = 0xFFFFFFFF;  // the value of no match

struct TokenItem {
    const char16_t* text;
    uint32_t value;
};

struct TokenSlot {
    const char16_t* text;  // null: empty slot
    uint32_t value;
    uint32_t hash;
    uint32_t length;
};

struct TokenValueSlot {
    const char16_t* text;  // null: empty slot
    uint32_t value;
};

struct TokenTable {
    Array<TokenSlot> m_slots;
    Array<TokenValueSlot> m_valueSlots;  // placed by value
    uint32_t m_mask = 0;
    uint32_t m_hashLength = 0;  // only this many leading characters are hashed: the shortest token's length
};

// Builds both slot arrays from count items (not 0: "count"; no empty text: "m_hashLength").
// Of two tokens sharing their first m_hashLength characters, the one met first in probe
// order wins a match, which is the one built first unless collisions reorder them.
void TokenTableBuild(TokenTable* table, uint32_t count, const TokenItem* items);
// When a token starts at *cursor, moves the cursor past it and gives its value; otherwise
// TOKEN_VALUE_NONE and false.
bool TokenTableMatch(const TokenTable* table, const char16_t** cursor, uint32_t* value);
// The value of the token equal to the whole text; otherwise TOKEN_VALUE_NONE and false.
bool TokenTableFind(const TokenTable* table, const char16_t* text, uint32_t* value);
// The text of a token with that value (the first placed), or null.
const char16_t* TokenTableGetText(const TokenTable* table, uint32_t value);
