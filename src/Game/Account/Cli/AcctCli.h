// The account client: what the logged-in account owns across its characters, kept in slot 10
// of the game's event context and fed by the account protocol (receive only). Game thread.
#pragma once

struct AcctCliContext;
struct GameMsgTable;

// The context of slot 10: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
AcctCliContext* AcctCliCreate();
void AcctCliDestroy(AcctCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* AcctCliGetMsgTable();

// Empties what the account holds per game connection; the mission client calls it when play
// ends.
void AcctCliReset();
