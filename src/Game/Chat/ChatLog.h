// The chat log: the last 512 chat lines since the interface started, as coded strings, so
// that a rebuilt chat window can show them again and the player can dump them to a text
// file; and the chat's handling of the network client's whisper results: whispers that
// arrive through the authentication server (announced by a sound for a new whisperer) and
// the results of whispers and friend operations, shown as chat lines. Process-wide; game
// thread only.
#pragma once

#include <cstdint>

// The chat's start: the log (when there is none), the edit line's start, and the handler of
// the network client's results. ChatClear frees the log and resets the edit line.
void ChatStart();
void ChatClear();
// Empties the log's lines for the next game view and keeps the log itself, its delivery state
// and the whispers waiting for delivery, so that the next view's delivery opens on it; nothing
// without a log.
void ChatLogReset();

// Whispers that arrive while delivery is closed wait, in order, until it opens. Opening needs
// a log (fatal otherwise); closing without one does nothing.
void ChatLogOpenDelivery();
void ChatLogCloseDelivery();

// Stores a coded line of a comm type (type 7 is never stored); nothing without a log. The
// 513th line takes the oldest one's place.
void ChatLogAddLine(const char16_t* codedText, uint32_t commType);
// The first stored line at or after *position (0 the oldest), moving *position past it; null
// at the end (comm type COMM_TYPES, time 0) and without a log. Valid until the line's slot is
// written again.
const char16_t* ChatLogNextLine(uint32_t* position, uint32_t* commType, uint64_t* time);

// A comm type is hidden while its preference flag is set; HideFlag gives the flag, or
// PREF_FLAGS for the types that are never hidden. commType < COMM_TYPES (fatal otherwise).
bool ChatLogIsHidden(uint32_t commType);
uint32_t ChatLogHideFlag(uint32_t commType);

// Writes the visible lines, oldest first, to a new numbered file in "ChatDumps" of the user
// data folder once their display text is resolved; a log with no visible line writes none.
void ChatLogDump();
// The dump's writer, for display text already resolved: the next file "tv%03u.txt" (the
// largest number there + 1, or the lowest free one below 1000) holding the text as UTF-16LE
// with CR LF line ends and its terminating zero unit, no byte-order mark; chat line 37650
// names the file. Returns the number written, or 0 (no folder, no file, or no free number:
// then line 37651 names the folder).
uint32_t ChatLogWriteDump(const char16_t* displayText);

// A network-client result as the registered handler hands it on (codes 45 to 50).
void ChatLogOnNetResult(uint32_t code, const void* record, uint32_t bytes);

constexpr uint32_t CHAT_LOG_LINES = 512;
constexpr uint32_t CHAT_LOG_WHISPER_QUIET_MS = 180000;  // a whisperer is new again after this
constexpr uint32_t CHAT_LOG_WHISPER_SOUND = 152357;      // archive file of the new-whisperer sound
