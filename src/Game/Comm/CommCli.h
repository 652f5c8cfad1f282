// The comm client: sends what the player types as one message of the communication protocol
// and keeps the last sixteen sent texts, which the server may ask to have forwarded. Its
// state is process-wide; game thread only.
#pragma once

#include <cstdint>

struct GameMsgTable;

// Keeps a copy of the text in the ring of sent texts (replacing the oldest once sixteen are
// kept) and sends it with the target agent (0 for none) as message 0x64, cut to 137 units.
// Nothing is sent while there is no game-server connection; the text is kept all the same.
void CommCliSendText(const char16_t* text, uint32_t targetAgent);
// Frees the kept texts; Reset also starts the ring again at its first slot.
void CommCliReset();
void CommCliFreeTexts();

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* CommCliGetMsgTable();

// The sent texts the ring keeps; a forward request names one by its position.
constexpr uint32_t COMM_CLI_SENT_TEXTS = 16;
// A sent chat line holds fewer units than this (the field's room).
constexpr uint32_t COMM_CLI_TEXT_CHARS = 138;
