// The cinematic protocol of the shared game modules: the formats of its one client message
// and eight server messages on the game-server channel, the receive stubs that pass the
// decoded fields to the cinematic client, and the one sender. Game thread.
#pragma once

struct GameMsgTable;

// Sends the skip request (message 0x63, no fields); nothing without a game-server connection.
void CiMsgSend63();

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* CiMsgGetMsgTable();
