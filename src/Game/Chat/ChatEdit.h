// The chat edit line's state, kept outside any window so that the player's typing survives
// the chat window being rebuilt with the game view: the unfinished texts of the message and
// whisper-name boxes, the history of sent lines, the recent whisper partners, and the names
// offered for completion when typing a whisper target. Process-wide; game thread only.
#pragma once

#include <cstdint>

template <typename T>
class Array;

// The unfinished texts, each with whether its box had the keyboard focus. Get copies the text
// with its terminator into the array; it must have been set since the last reset (fatal).
void ChatEditGetMessageFragment(Array<char16_t>* text, uint32_t* hadFocus);
void ChatEditSetMessageFragment(const char16_t* text, uint32_t hadFocus);
void ChatEditGetWhisperNameFragment(Array<char16_t>* text, uint32_t* hadFocus);
void ChatEditSetWhisperNameFragment(const char16_t* text, uint32_t hadFocus);
// Whether both texts are set (a reset unsets them until the next chat window saves its own).
bool ChatEditHasFragments();

// The history of sent lines (at most CHAT_EDIT_HISTORY, oldest dropped). A line recalled and
// sent unchanged is not stored again. Older and Newer walk a marker through the history (the
// Up and Down keys) and return the line they reach, or null; Stop takes the marker out.
void ChatEditAddSentLine(const char16_t* line);  // not empty (fatal)
const char16_t* ChatEditOlderLine();
const char16_t* ChatEditNewerLine();
void ChatEditStopBrowsing();

// Whisper partners, most recent first (at most CHAT_EDIT_PARTNERS), recorded only while the
// game view exists.
void ChatEditRememberWhisperPartner(const char16_t* name);
const char16_t* ChatEditGetLastWhisperPartner();  // null when none

// The completion set: coded strings (text 8 with a name) back to back, each ended by its zero
// unit. Rebuilt while the game view exists from the whisper partners, the own party, friends
// who are online and guild members; a set that changed is posted as UI notification
// 0x1000007E with a pointer to the set's Array<char16_t>.
void ChatEditRebuildCompletionSet();
void ChatEditCopyCompletionSet(Array<char16_t>* out);

void ChatEditGameViewOpened();
void ChatEditGameViewClosed();

// Frees the partners and the history, empties both fragments (unset until set again),
// rebuilds the completion set and stops listening to the network client's friend results.
void ChatEditReset();
// What the chat's start does for the edit line: reset, both fragments empty (focus 0), and
// listen to the network client's friend results (38 and 44 rebuild the completion set).
void ChatEditStart();
// A network-client result as the registered handler hands it on.
void ChatEditOnNetResult(uint32_t code);

constexpr uint32_t CHAT_EDIT_HISTORY = 50;
constexpr uint32_t CHAT_EDIT_PARTNERS = 8;
constexpr uint32_t CHAT_EDIT_NAME_CHARS = 20;  // names are compared on this many units
constexpr uint32_t CHAT_EDIT_COMPLETION_TEXT = 8;
