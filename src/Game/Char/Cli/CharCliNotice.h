// The records the character client's UI notifications carry (FrameBroadcastMsg's payload),
// for the windows that subscribe to them. A record and every text or list it points to are
// valid only during the broadcast; texts are coded strings. Fields keep the order of the
// notification's words; pointers are pointer-sized. Game thread.
#pragma once

#include <cstdint>

// --- Server texts, dialog and hints --------------------------------------------------------------

struct CharCliNoteValueText {  // 0x1000007f, 0x1000006e
    uint32_t value;
    const char16_t* text;
};
struct CharCliNoteText80 {  // 0x10000080
    uint32_t b;
    const char16_t* text;
    const char16_t* c;
    uint32_t a;
    uint32_t zero;
};
struct CharCliNoteText81 {  // 0x10000081
    uint32_t b;
    const char16_t* text;
    const char16_t* senderName;
    const char16_t* c;
};
struct CharCliNoteText82 {  // 0x10000082
    uint32_t value;
    const char16_t* text;
    uint32_t player;
};
struct CharCliNoteDialog {  // 0x100000a6
    uint32_t one;
    uint32_t agent;
    const char16_t* text;  // null when no dialog text came
};
struct CharCliNoteHint {  // 0x100000e1
    uint32_t hintId;
    const char16_t* text1;
    const char16_t* text2;
    const char16_t* text3;
    uint32_t w2;
    uint32_t w3;
    uint32_t w4;
    uint32_t durationMs;  // w1 * 1000 + 500
    uint32_t w5;
};
struct CharCliNoteNamedText {  // 0x1000000c
    uint32_t a;
    const char16_t* name;
    const char16_t* text;
    uint32_t zero;
    uint32_t b;
};
struct CharCliNoteText17 {  // 0x10000017
    uint32_t a;
    const char16_t* text;
    uint32_t zero[2];
};
struct CharCliNoteTwoTexts {  // 0x1000015d
    uint32_t a;
    const char16_t* text1;
    uint32_t b;
    const char16_t* text2;
    uint32_t c;
};

// --- Challenges, quests, markers ----------------------------------------------------------------

struct CharCliNoteChallenge {  // 0x1000014e, 0x1000014f, 0x10000151, 0x10000153, 0x10000154
    uint32_t id;
    float x;  // x = y = +inf: no marker
    float y;
    uint32_t plane;
    uint32_t word;
    uint32_t mission;
    uint32_t flags;
};
struct CharCliNoteQuest {  // 0x1000015a
    uint32_t id;
    uint32_t value;
    const char16_t* text;
};
// A list of at most one item {4, three words} and optional further words.
struct CharCliNoteItemList {  // 0x10000155, 0x10000156, 0x10000158, 0x10000159
    uint32_t zero;
    uint32_t count;
    const uint32_t* item;  // null when count is 0
    uint32_t extra[2];     // 0x10000158 only: f2 & 3, f1 & 3
};

// --- Relays ------------------------------------------------------------------------------------

struct CharCliNoteTexts29 {  // 0x10000029
    const char16_t* text1;  // null when empty
    const char16_t* text2;
    uint32_t a;
    float minusOne;
    uint32_t b;
};
struct CharCliNoteList {  // 0x100000b7, 0x100000b8
    uint32_t a;
    uint32_t count;
    const void* rows;
};
struct CharCliNoteMinimap {  // 0x1000009e
    uint32_t a;
    uint32_t b;
    uint32_t count;
    const int32_t* knots;  // {x, y} pairs
};
struct CharCliNoteTwoLists {  // 0x100000b9
    uint32_t a;
    uint32_t count;
    const uint32_t* list0;
    const uint32_t* list1;
};
struct CharCliNoteListPair {  // 0x10000052: list 1, then list 0
    uint32_t countA;
    const uint32_t* listA;
    uint32_t countB;
    const uint32_t* listB;
};
struct CharCliNoteValueLists {  // 0x100000ba: a, list 0, list 1
    uint32_t a;
    CharCliNoteListPair lists;
};
struct CharCliNoteEvents {  // 0x10000157
    const char16_t* text;
    uint32_t rowCount;
    const uint32_t* rows;  // eight words a row
    uint32_t a;
};
struct CharCliNoteTextValue {  // 0x1000014c
    const char16_t* text;
    uint32_t value;
};
// The combat family (0x100000b5): kind, last source agent, a word, the source-pending flag,
// then the kind's words. Lists: 0xc7 {count, words}; 0xca {f, count, list 0}; 0xcb {pair
// count, pairs}; 0xc5 {1.0, count - 1, list 0 from its second word, text, first word}.
// The layout a combat record came in: only the pairs form (message 0xCB, kind 10) has words[0]
// {skill, flag} pairs in its list; every other message puts its own words there.
enum CharCombatForm : uint32_t { CHAR_COMBAT_FORM_WORDS = 0, CHAR_COMBAT_FORM_PAIRS = 1 };

struct CharCliNoteCombat {
    uint32_t kind;
    uint32_t source;
    uint32_t value;
    uint32_t pending;
    uint32_t words[3];
    const void* list;
    const char16_t* text;
    uint32_t last;
    uint32_t form = CHAR_COMBAT_FORM_WORDS;
};

// --- Attributes and stats ----------------------------------------------------------------------

// An attribute left an agent: {agent, attribute} as words.
constexpr uint32_t UI_MSG_AGENT_ATTRIBUTE_REMOVED = 0x1000002D;
// An agent's professions changed and its attributes with them: {agent} as a word.
constexpr uint32_t UI_MSG_AGENT_PROFESSIONS = 0x1000004E;
// An agent's attribute points changed: {agent, points available} as words.
constexpr uint32_t UI_MSG_AGENT_ATTRIBUTES = 0x1000002E;
// One attribute of an agent changed: p1 -> CharCliNoteAttrib.
constexpr uint32_t UI_MSG_ATTRIBUTES_CHANGED = 0x10000030;
// A character stat changed: p1 = the stat number.
constexpr uint32_t UI_MSG_CHAR_STAT_CHANGED = 0x10000066;
// The visibility word changed: {changed mask, new word} as words.
constexpr uint32_t UI_MSG_VISIBILITY_CHANGED = 0x1000006C;
// The server asks to show a ranking board (kind 2 of message 0x83): p1 -> {agent (0: none),
// board} as words.
constexpr uint32_t UI_MSG_FEAT_BOARD_OPEN = 0x10000042;
struct CharCliAttribEntry;
struct CharCliNoteAttrib {  // 0x10000030
    uint32_t agent;
    const CharCliAttribEntry* entry;  // its first word is the attribute
};
