// The character protocol of the shared game modules: the formats of its 86 client messages and
// 203 server messages on the game-server channel, and the receive stubs that reshape a
// server message's fields for the character client. Game thread.
#pragma once

struct GameMsgTable;

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* CharMsgGetMsgTable();
