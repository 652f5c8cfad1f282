// The party client: the parties, invitations, battles and search, kept in slot 19 of the game's
// event context and fed by the party protocol. Game thread.
#pragma once

struct PartyCliContext;
struct GameMsgTable;

// The context of slot 19: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
PartyCliContext* PartyCliCreate();
void PartyCliDestroy(PartyCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* PartyCliGetMsgTable();

// Empties the parties of the instance when the player leaves it (the mission client).
void PartyCliReset();
