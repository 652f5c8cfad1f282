// The game modules' registrations: the context slots their state lives in and the
// protocol tables they speak on the game-server channel. The program start calls both once,
// on the first thread, before the game's event context exists and before any connection.
#pragma once

#include <cstdint>

struct GameMsgTable;

// Slots 10, 11, 12, 14, 15, 16, 17, 19 and 22: each forwards to its module's create and destroy.
void GameModulesRegisterSlots();
// Every table of the game-server channel but the network client's own, which it registers
// when it starts: the game modules' own, then the agent engine's.
void GameModulesRegisterTables();
// The game modules' own tables (not the agent engine's), constant data.
const GameMsgTable* const* GameModulesGetTables(uint32_t* count);
