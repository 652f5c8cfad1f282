// The chat filter's matcher for one phrase list: an automaton over every phrase of the list,
// built when the list loads, finds all occurrences in one pass over the line; they are then
// taken phrase by phrase in list order, so the line comes out as matching the phrases one
// after another would leave it (an earlier phrase's dashes can hide a later occurrence or
// make a word boundary for it). A phrase holding a dash can also stand in dashes an earlier
// phrase wrote, but its other units were on the line from the start: the automaton looks for
// its longest run without a dash, and each place found is tried on the line as it stands
// when the phrase's turn comes. Only phrases made of dashes alone are looked for on that
// line unit by unit. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

class CChatFilterMatcher {
public:
    // The list: entries {kind, phrase, 0} back to back, closed by a 0 kind. Kind 'w' wants
    // the phrase as a whole word, 'a' anywhere. The list must outlive the matcher's use.
    void Build(const Array<char16_t>& list);
    void Free();
    // Returns true when the text is suppressed (its first unit becomes 0); a censor list
    // instead dashes every counting occurrence out.
    bool Match(char16_t* text, bool suppress) const;

private:
    struct Entry {
        uint32_t phrase;  // index of its first unit in the list
        uint32_t length;
        uint32_t key;        // where the automaton's part of the phrase begins in it
        uint32_t keyLength;  // its length: the whole phrase's unless it holds a dash
        char16_t kind;
        bool live;          // all dashes: looked for on the line as it stands, unit by unit
        uint32_t nextSame;  // the next entry ending in the same state
    };
    uint32_t Class(char16_t unit) const { return m_class[unit]; }
    void Insert(uint32_t entryIndex);
    void Link();
    bool Take(char16_t* text, uint32_t entryIndex, uint32_t at, bool suppress) const;
    bool TakeDashed(char16_t* text, uint32_t entryIndex, const uint64_t* found, uint32_t count, bool suppress) const;
    bool Scan(char16_t* text, uint32_t entryIndex, bool suppress) const;

    const char16_t* m_units = nullptr;
    Array<Entry> m_entries{64};
    Array<uint32_t> m_live{16};  // indices of the live entries, ascending
    Array<uint8_t> m_class;      // each unit's class (folded); 0 for units in no phrase
    uint32_t m_classes = 1;
    Array<uint32_t> m_next;      // states x classes: the automaton's moves
    Array<uint32_t> m_own;       // per state: the first entry ending there, or none
    Array<uint32_t> m_suffix;    // per state: the longest proper suffix state with entries
};

// Units are compared ignoring ASCII case.
char16_t ChatFilterFold(char16_t c);
