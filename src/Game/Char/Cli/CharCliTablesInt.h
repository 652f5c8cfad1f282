// Inside the character client: the rows of the tables that hold what the server tells the
// interface (quests, markers, titles, named rows, small stores, the score history) and the
// limits that keep a server's ids from growing them without end. Included by CharCliInt.h.
// Game thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/BitArray.h"
#include "Engine/Agent/AgApi.h"

// Limits on what a server message may grow. Ids and sizes past them change nothing, are logged
// and fail the handler (the connection closes); accumulators past theirs drop the pieces and
// are emptied by their closing message.
//
// Marker ids name rows of a table indexed by id: the compass and world map show a handful per
// map, and the party and trade protocols carry such ids as 16 bits.
constexpr uint32_t CHAR_CLI_MARKER_ID_LIMIT = 0x10000;
// Titles are rows of the 48-row title table; room is left for titles added after this client.
constexpr uint32_t CHAR_CLI_TITLE_LIMIT = 0x400;
// Named rows are few per account (the reward windows list them); the same room as titles.
constexpr uint32_t CHAR_CLI_NAMED_ROW_LIMIT = 0x400;
// Challenge ids index the challenge bit set, which survives the reset: 2^20 bits are 128 KB.
constexpr uint32_t CHAR_CLI_CHALLENGE_ID_LIMIT = 0x100000;
// Coded texts and dialogs come in pieces of at most 122 units; no text the windows show is
// longer than a few hundred.
constexpr uint32_t CHAR_CLI_TEXT_ACCUM_LIMIT = 0x1000;
// Each word list collects a few messages of at most 16 words before its closing message.
constexpr uint32_t CHAR_CLI_INT_LIST_LIMIT = 0x400;
// Event rows arrive one a message between two 0x97.
constexpr uint32_t CHAR_CLI_EVENT_ROW_LIMIT = 0x400;
// Score words: 32 series of three words a slice; a match keeps under about 680 slices.
constexpr uint32_t CHAR_CLI_SCORE_WORD_LIMIT = 0x10000;
// The explored map: cells and encoded bytes. The largest map is far below 4096 x 4096 cells.
constexpr uint64_t CHAR_CLI_EXPLORED_CELL_LIMIT = 4096ull * 4096ull;
constexpr uint32_t CHAR_CLI_EXPLORED_BYTE_LIMIT = 0x200000;

constexpr uint32_t CHAR_CHALLENGE_FLAG_DESC_FILLED = 0x1;
constexpr uint32_t CHAR_CHALLENGE_FLAG_POSITION = 0x2;
constexpr uint32_t CHAR_QUEST_FLAG_MARKED = 0x2;
constexpr uint32_t CHAR_NAMED_ROW_VALUES = 9;
constexpr uint32_t CHAR_MISSION_BIT_SETS = 5;  // normal A, normal B, hard A, hard B, bonus
constexpr uint32_t CHAR_SCORE_SERIES = 32;
constexpr uint32_t CHAR_SCORE_SLICE_WORDS = 3;
constexpr uint32_t CHAR_EVENT_ROW_WORDS = 8;

enum CharMissionBits : uint32_t {
    CHAR_MISSION_NORMAL_A = 0,
    CHAR_MISSION_NORMAL_B = 1,
    CHAR_MISSION_HARD_A = 2,
    CHAR_MISSION_HARD_B = 3,
    CHAR_MISSION_BONUS = 4,
};

// A challenge (quest), sorted by id.
struct CharCliChallenge {
    uint32_t id = 0;
    uint32_t flags = 0;
    Array<char16_t> name{128};
    Array<char16_t> text2{128};
    Array<char16_t> text3{128};
    uint32_t value = 0;
    AgentPoint marker = {};  // x = y = +inf: no marker
    uint32_t mission = 0;
    Array<char16_t> description1{128};
    Array<char16_t> description2{128};
};

// A quest-log entry, sorted by id.
struct CharCliQuestRow {
    uint32_t id = 0;
    Array<char16_t> text{128};
    uint32_t flags = 0;
};

// A map marker, by marker id; id 0 is an empty row.
struct CharCliMarkerRow {
    uint32_t id = 0;
    AgentPoint position = {};
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    Array<char16_t> text{128};
};

// A title, by row; the name is none while empty.
struct CharCliTitleRow {
    uint32_t id = 0;
    uint32_t maximum = 0;
    Array<char16_t> name{128};
};

// A named row, present while its second text is set.
struct CharCliNamedRow {
    uint32_t values[CHAR_NAMED_ROW_VALUES] = {};
    Array<char16_t> text1{128};
    Array<char16_t> text2{128};
};

struct CharCliBundleText {
    uint32_t value = 0;
    Array<char16_t> text{128};
};

struct CharCliKeyedValue {
    uint32_t agent;
    uint32_t value;
};

// The score history: slices of three words per series.
struct CharCliScoreStore {
    Array<uint32_t> series[CHAR_SCORE_SERIES];  // CHAR_SCORE_SLICE_WORDS words a slice
    uint32_t m_timeSliceCount = 0;
};

template <>
struct ArrayRelocatable<CharCliChallenge> : std::true_type {};
template <>
struct ArrayRelocatable<CharCliQuestRow> : std::true_type {};
template <>
struct ArrayRelocatable<CharCliMarkerRow> : std::true_type {};
template <>
struct ArrayRelocatable<CharCliTitleRow> : std::true_type {};
template <>
struct ArrayRelocatable<CharCliNamedRow> : std::true_type {};
template <>
struct ArrayRelocatable<CharCliBundleText> : std::true_type {};

// A new empty row at position `at` of rows that own arrays; the rows after it move up.
template <typename T>
T* CharCliRowsInsertAt(Array<T>& rows, uint32_t at) {
    rows.New();
    T* row = rows.At(at);
    memmove((void*)(row + 1), (const void*)row, (size_t)(rows.Count() - 1 - at) * sizeof(T));
    return new ((void*)row) T();
}
// Frees the row at `at`; the rows after it move down with what they own.
template <typename T>
void CharCliRowsRemoveAt(Array<T>& rows, uint32_t at) {
    T* row = rows.At(at);
    row->~T();
    memmove((void*)row, (const void*)(row + 1), (size_t)(rows.Count() - 1 - at) * sizeof(T));
    new ((void*)rows.Top()) T();  // the moved-out last place, dropped empty
    rows.SetCount(rows.Count() - 1);
}

// The bit set takes the bytes at its start, growing as needed; words past them keep their
// bits.
void CharCliBitsTakeBytes(BitArray* bits, uint32_t bytes, const void* data);
// An owned text that is none (null) while empty.
inline const char16_t* CharCliTextOrNull(const Array<char16_t>& text) { return text.Count() ? text.Ptr() : nullptr; }
inline const char16_t* CharCliTextOrEmpty(const Array<char16_t>& text) { return text.Count() ? text.Ptr() : u""; }
// Posts an item list: none, or one item {4, a, b, c}, and two further words.
void CharCliPostItemList(uint32_t code, bool none, uint32_t a, uint32_t b, uint32_t c, uint32_t extra0 = 0,
                         uint32_t extra1 = 0);
