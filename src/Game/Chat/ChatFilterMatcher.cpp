#include "Game/Chat/ChatFilterMatcher.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

namespace {

constexpr char16_t CHAT_FILTER_KIND_WORD = u'w';
constexpr uint32_t CHAT_FILTER_NONE = UINT32_MAX;
// Units past this many classes share classes: the automaton then offers occurrences that
// are not there, which the check against the line drops, and the table of moves stays
// states x 64 however many different units the phrases hold.
constexpr uint32_t CHAT_FILTER_MAX_CLASSES = 64;
constexpr uint32_t CHAT_FILTER_UNITS = 0x10000;

bool ChatFilterIsBoundary(char16_t c) {
    switch (c) {
        case 0:
        case u' ':
        case u'"':
        case u',':
        case u'-':
        case u'.':
        case u':':
        case u';':
        case u'<':
        case u'>': return true;
        default: return false;
    }
}

// Whether the phrase stands at `at`, ignoring ASCII case.
bool ChatFilterStartsWith(const char16_t* at, const char16_t* phrase) {
    uint32_t i = 0;
    while (phrase[i] && ChatFilterFold(at[i]) == ChatFilterFold(phrase[i])) ++i;
    return !phrase[i];
}

// Whether the occurrence at `at` of `length` units stands as a word of text.
bool ChatFilterIsWord(const char16_t* text, const char16_t* at, uint32_t length) {
    if (at > text && !ChatFilterIsBoundary(at[-1])) return false;
    return ChatFilterIsBoundary(at[length]);
}

// Handles an occurrence at `at`: false when it does not count (a word entry inside a longer
// word). A suppress list empties the text; a censor list dashes the occurrence out.
bool ChatFilterHit(char16_t* text, char16_t* at, uint32_t length, char16_t kind, bool suppress) {
    if (kind == CHAT_FILTER_KIND_WORD && !ChatFilterIsWord(text, at, length)) return false;
    if (suppress) text[0] = 0;
    else
        for (uint32_t i = 0; i < length; ++i) at[i] = u'-';
    return true;
}

// The occurrences of one line, {entry, start} packed so that sorting orders them by entry,
// then by position: the order the phrases were once matched in one after another.
Array<uint64_t> s_found{256};
Array<uint32_t> s_dashes{64};

}  // namespace

char16_t ChatFilterFold(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + (u'a' - u'A')) : c; }

void CChatFilterMatcher::Free() {
    m_entries.Free();
    m_live.Free();
    m_class.Free();
    m_next.Free();
    m_own.Free();
    m_suffix.Free();
    m_classes = 1;
    m_units = nullptr;
}

void CChatFilterMatcher::Build(const Array<char16_t>& list) {
    ASSERT_TEXT(list.Count() != 0, "matches.Count() != 0");
    Free();
    m_units = list.Ptr();
    m_class.SetCountExact(CHAT_FILTER_UNITS);
    MemZero(m_class.Ptr(), CHAT_FILTER_UNITS);
    const char16_t* entry = list.Ptr();
    while (*entry) {
        char16_t kind = *entry++;
        uint32_t length = StrLen(entry);
        const char16_t* phrase = entry;
        entry += length + 1;
        if (!length) continue;
        // The longest run without a dash is the automaton's part of the phrase.
        uint32_t key = 0, keyLength = 0;
        for (uint32_t i = 0, run = 0; i < length; ++i) {
            run = phrase[i] == u'-' ? 0 : run + 1;
            if (run > keyLength) key = i + 1 - run, keyLength = run;
        }
        const bool live = !keyLength;
        for (uint32_t i = 0; i < length; ++i) {
            char16_t unit = ChatFilterFold(phrase[i]);
            if (m_class[unit]) continue;
            uint32_t cls = m_classes < CHAT_FILTER_MAX_CLASSES ? m_classes++ : 1 + unit % (CHAT_FILTER_MAX_CLASSES - 1);
            m_class[unit] = (uint8_t)cls;
            if (unit >= u'a' && unit <= u'z') m_class[unit - (u'a' - u'A')] = (uint8_t)cls;
        }
        Entry* e = m_entries.New();
        *e = {(uint32_t)(phrase - list.Ptr()), length, key, keyLength, kind, live, CHAT_FILTER_NONE};
        if (live) m_live.Add(m_entries.Count() - 1);
    }
    // The root state; its moves stay 0 (back to the root) where no phrase begins.
    m_next.SetCount(m_classes);
    MemZero(m_next.Ptr(), (size_t)m_classes * sizeof(uint32_t));
    m_own.Add(CHAT_FILTER_NONE);
    for (uint32_t i = 0; i < m_entries.Count(); ++i)
        if (!m_entries[i].live) Insert(i);
    Link();
}

// Adds the entry's phrase to the tree of prefixes; a 0 move means no child yet (the root is
// nobody's child).
void CChatFilterMatcher::Insert(uint32_t entryIndex) {
    Entry& e = m_entries[entryIndex];
    uint32_t state = 0;
    for (uint32_t i = 0; i < e.keyLength; ++i) {
        uint32_t cls = Class(m_units[e.phrase + e.key + i]);
        uint32_t next = m_next[state * m_classes + cls];
        if (!next) {
            next = m_own.Count();
            m_own.Add(CHAT_FILTER_NONE);
            uint32_t* row = m_next.AddRaw(m_classes);
            MemZero(row, (size_t)m_classes * sizeof(uint32_t));
            m_next[state * m_classes + cls] = next;
        }
        state = next;
    }
    // Entries ending in one state are kept in list order, as the matcher takes them.
    uint32_t* link = &m_own[state];
    while (*link != CHAT_FILTER_NONE) link = &m_entries[*link].nextSame;
    *link = entryIndex;
}

// Breadth first: each state's failure state is shallower, so its moves are complete when the
// state's missing moves are copied from it.
void CChatFilterMatcher::Link() {
    const uint32_t states = m_own.Count();
    Array<uint32_t> fail;
    fail.SetCount(states);
    Array<uint32_t> queue;
    queue.Reserve(states);
    m_suffix.SetCount(states);
    m_suffix[0] = 0;
    fail[0] = 0;
    for (uint32_t c = 0; c < m_classes; ++c) {
        uint32_t child = m_next[c];
        if (!child) continue;
        fail[child] = 0;
        queue.Add(child);
    }
    for (uint32_t head = 0; head < queue.Count(); ++head) {
        uint32_t s = queue[head];
        uint32_t f = fail[s];
        m_suffix[s] = m_own[f] != CHAT_FILTER_NONE ? f : m_suffix[f];
        uint32_t* row = &m_next[s * m_classes];
        const uint32_t* failRow = &m_next[f * m_classes];
        for (uint32_t c = 0; c < m_classes; ++c) {
            if (row[c]) {
                fail[row[c]] = failRow[c];
                queue.Add(row[c]);
            } else {
                row[c] = failRow[c];
            }
        }
    }
}

// One occurrence the automaton found in the line as it was: it counts only when the phrase
// still stands there (an earlier phrase may have dashed it) and, for a word entry, stands
// as a word now.
bool CChatFilterMatcher::Take(char16_t* text, uint32_t entryIndex, uint32_t at, bool suppress) const {
    const Entry& e = m_entries[entryIndex];
    if (!ChatFilterStartsWith(text + at, m_units + e.phrase)) return false;
    return ChatFilterHit(text, text + at, e.length, e.kind, suppress) && suppress;
}

// The places the automaton offers a phrase holding a dash, in order along the line: every
// place the phrase can stand, even in dashes written before or during its turn, because its
// other units were there from the start. One that begins with a dash is tried only where a
// dash stood when its turn came.
bool CChatFilterMatcher::TakeDashed(char16_t* text, uint32_t entryIndex, const uint64_t* found, uint32_t count,
                                    bool suppress) const {
    const Entry& e = m_entries[entryIndex];
    const char16_t* phrase = m_units + e.phrase;
    s_dashes.SetCount(0);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t at = (uint32_t)found[k];
        if (phrase[0] != u'-' || text[at] == u'-') s_dashes.Add(at);
    }
    for (uint32_t k = 0; k < s_dashes.Count(); ++k)
        if (Take(text, entryIndex, s_dashes[k], suppress)) return true;
    return false;
}

// A phrase of dashes alone, looked for on the line as it stands: from the dashes already
// there when its turn came.
bool CChatFilterMatcher::Scan(char16_t* text, uint32_t entryIndex, bool suppress) const {
    const Entry& e = m_entries[entryIndex];
    const char16_t* phrase = m_units + e.phrase;
    s_dashes.SetCount(0);
    for (uint32_t i = 0; text[i]; ++i)
        if (text[i] == u'-') s_dashes.Add(i);
    for (uint32_t k = 0; k < s_dashes.Count(); ++k) {
        char16_t* at = text + s_dashes[k];
        if (!ChatFilterStartsWith(at, phrase) || !ChatFilterHit(text, at, e.length, e.kind, suppress)) continue;
        if (suppress) return true;
    }
    return false;
}

bool CChatFilterMatcher::Match(char16_t* text, bool suppress) const {
    if (!m_entries.Count()) return false;
    s_found.SetCount(0);
    const uint32_t* next = m_next.Ptr();
    const uint8_t* classes = m_class.Ptr();
    uint32_t state = 0;
    for (uint32_t i = 0; text[i]; ++i) {
        state = next[state * m_classes + classes[text[i]]];
        for (uint32_t s = m_own[state] != CHAT_FILTER_NONE ? state : m_suffix[state]; s; s = m_suffix[s])
            for (uint32_t e = m_own[s]; e != CHAT_FILTER_NONE; e = m_entries[e].nextSame) {
                // Where the phrase begins: its part may stand past the line's start.
                const uint32_t back = m_entries[e].key + m_entries[e].keyLength;
                if (i + 1 >= back) s_found.Add((uint64_t)e << 32 | (i + 1 - back));
            }
    }
    std::sort(s_found.Ptr(), s_found.Term());
    uint32_t live = 0;
    for (uint32_t k = 0; k < s_found.Count();) {
        uint32_t e = (uint32_t)(s_found[k] >> 32);
        for (; live < m_live.Count() && m_live[live] < e; ++live)
            if (Scan(text, m_live[live], suppress)) return true;
        if (m_entries[e].keyLength == m_entries[e].length) {
            if (Take(text, e, (uint32_t)s_found[k], suppress)) return true;
            ++k;
            continue;
        }
        uint32_t end = k + 1;
        while (end < s_found.Count() && (uint32_t)(s_found[end] >> 32) == e) ++end;
        if (TakeDashed(text, e, s_found.Ptr() + k, end - k, suppress)) return true;
        k = end;
    }
    for (; live < m_live.Count(); ++live)
        if (Scan(text, m_live[live], suppress)) return true;
    return false;
}
