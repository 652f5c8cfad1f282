// The guild client: the player's guild, its roster and alliance, kept in slot 15 of the game's
// event context and fed by the guild protocol. Game thread.
#pragma once

struct GuildCliContext;
struct GameMsgTable;

// The context of slot 15: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
GuildCliContext* GuildCliCreate();
void GuildCliDestroy(GuildCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* GuildCliGetMsgTable();
