// The mission client: the current mission instance, the game connection and the server's named
// settings, kept in slot 17 of the game's event context and fed by the mission protocol. Game
// thread.
#pragma once

#include <cstdint>

struct MissionCliContext;
struct GameMsgTable;

// The context of slot 17: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
MissionCliContext* MissionCliCreate();
void MissionCliDestroy(MissionCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* MissionCliGetMsgTable();

// The value of the named setting, or `defaultValue` when the server sent none by that name.
uint32_t MissionCliGetFeatureValue(const char* name, uint32_t defaultValue);
// The same reduced to 0 or 1.
uint32_t MissionCliGetFeatureFlag(const char* name, uint32_t defaultValue);
