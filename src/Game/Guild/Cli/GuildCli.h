// The guild client: the player's guild, its roster and alliance, kept in slot 15 of the game's
// event context and fed by the guild protocol. Game thread.
#pragma once

#include <cstdint>

struct GuildCliContext;
struct GameMsgTable;

// The context of slot 15: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
GuildCliContext* GuildCliCreate();
void GuildCliDestroy(GuildCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* GuildCliGetMsgTable();

// Empties the guild state when the player leaves the game world (the mission client before a
// reconnect, and when play ends).
void GuildCliReset();
// Forgets the player's own guild and rank when the instance changes.
void GuildCliClearOwnGuild();
// The guild value the game server handed over; the mission client passes it with every
// connection.
uint32_t GuildCliGetMaxValue();
