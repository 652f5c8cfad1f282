#include "Game/Trade/Cli/TradeCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct TradeCliContext {};

TradeCliContext* TradeCliCreate() { return new TradeCliContext; }

void TradeCliDestroy(TradeCliContext* context) { delete context; }

// --- Least body until the trade client's state lands: no trade is kept yet.
void TradeCliReset() {}
