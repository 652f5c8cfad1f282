// The comm client: sends what the player types as one message of the communication protocol,
// keeps the last sixteen sent texts so that the server can ask for one of them to be
// forwarded to the authentication server, turns coded texts into chat lines for the
// interface, and maps the network client's whisper and friend result codes to display
// texts. Its state is process-wide; game thread only.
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

// Shows a coded text as a chat line of a comm type (0 to COMM_TYPES - 1): its player-name
// parameters become the players' names and UI notification 0x1000007F carries a
// CommCliChatLine during the broadcast. The program's own texts must be valid coded text
// (fatal otherwise); a text that came from a server goes through CommCliShowServerMessage,
// which logs and drops one that is not (false then).
void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText);
bool CommCliShowServerMessage(uint32_t commType, const char16_t* codedText);

// The text id that shows a whisper or friend result code of the network client.
uint32_t CommCliGetResultText(uint32_t resultCode);

// The cinematic effects window's skip request: sent only while a cinematic script is loaded.
void CommCliSkipCinematic();

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* CommCliGetMsgTable();

// The payload of 0x1000007F.
struct CommCliChatLine {
    uint32_t commType;
    const char16_t* codedText;  // valid only during the broadcast
};

// The chat channels that tag every chat line.
constexpr uint32_t COMM_TYPES = 15;
// The sent texts the ring keeps; a forward request names one by its position.
constexpr uint32_t COMM_CLI_SENT_TEXTS = 16;
// A sent chat line holds fewer units than this (the field's room).
constexpr uint32_t COMM_CLI_TEXT_CHARS = 138;
