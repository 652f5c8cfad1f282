// The trade client: a player-to-player trade, kept in slot 22 of the game's event context and
// fed by the trade protocol. Game thread.
#pragma once

struct TradeCliContext;
struct GameMsgTable;

// The context of slot 22: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
TradeCliContext* TradeCliCreate();
void TradeCliDestroy(TradeCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* TradeCliGetMsgTable();

// Ends a trade when play ends (the mission client).
void TradeCliReset();
