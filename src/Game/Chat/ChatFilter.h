// The chat filter: text written by other players passes through ChatFilterApply before it is
// shown. It runs the network layer's built-in word filter, then the player's own phrase lists
// from "ChatFilter.ini" in the user data folder (re-read within a second of a change), then
// the lists the server delivers in the message-of-the-day file. Each set has a suppress list
// (a match empties the text) and a censor list (every match is overwritten with '-').
// Process-wide state; game thread only.
#pragma once

#include <cstdint>

// Filters the text in place at the player's filter level (0 turns the built-in filter and
// the server lists off; the player's own lists always apply). A suppressed text becomes
// empty, which is how callers recognise it; otherwise its length never changes.
void ChatFilterApply(char16_t* text, uint32_t level);

// The file of the player's own lists, in the user data folder.
constexpr const char16_t* CHAT_FILTER_FILE = u"ChatFilter.ini";
// Milliseconds between two looks at the file's time.
constexpr uint32_t CHAT_FILTER_CHECK_MS = 1000;
