// The chat filter: masks listed words in a chat or name text with '-', at one of three
// strictness levels. The words live in a character tree; the built-in list is loaded on
// the first check, and a table file (outside input) may replace it. Any thread: checks and
// loads take one lock.
#pragma once

#include <cstdint>

template <typename T>
class Array;

constexpr uint32_t CHAT_FILTER_LEVELS = 3;
constexpr uint32_t CHAT_FILTER_MAX_WORD = 16;  // characters; one fewer than the matcher's slots

// What a word's last node does at a level.
enum ChatFilterAction : uint8_t {
    CHAT_FILTER_NONE = 0,        // not masked: the walk goes on
    CHAT_FILTER_WHOLE_WORD = 1,  // masked when it stands alone
    CHAT_FILTER_WORD_START = 2,  // masked at the start of a word
    CHAT_FILTER_IN_WORD = 3,     // masked anywhere inside one word
    CHAT_FILTER_ANYWHERE = 4,    // masked anywhere, even across spaces (the spaces stay)
    CHAT_FILTER_ACTIONS
};

// Masks, in place, every character of a matched word whose normalised form is not a space
// (full-width forms, capitals and katakana match as ASCII, lower case and hiragana). A level
// of 0 or above 3 does nothing. Never fails.
void ChatFilterCheck(char16_t* text, uint32_t level);

// --- Table files ---------------------------------------------------------------------------
// A table file, little-endian: u16 node count, u16 count of the root's children (the first
// nodes), then the nodes of 10 bytes: {u16 character, u16 first child, u16 child count,
// u8 action at level 1, 2, 3, u8 0}. Children are consecutive and sorted by character; every
// node hangs under exactly one parent; words are 1 to 16 characters.

// Replaces the words with a table file's. False, logged, with the words in use unchanged,
// for a file that breaks any rule above.
bool ChatFilterLoad(const uint8_t* data, uint32_t bytes);

// A word for the table builder: normalised text (lower case, hiragana, no spaces), 1 to 16
// characters, and its action at each level.
struct ChatFilterWord {
    const char16_t* text;
    uint8_t action[CHAT_FILTER_LEVELS];
};
// Writes the table file of a word list into *out. Fatal: a word that breaks the rules of
// ChatFilterWord, or a word listed twice.
void ChatFilterBuild(const ChatFilterWord* words, uint32_t count, Array<uint8_t>* out);

// The built-in list (ConstFilterChatWords.cpp).
extern const ChatFilterWord CHAT_FILTER_WORDS[];
extern const uint32_t CHAT_FILTER_WORD_COUNT;
