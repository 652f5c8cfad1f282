#include "Game/Trade/Cli/TradeCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct TradeCliContext {};

TradeCliContext* TradeCliCreate() { return new TradeCliContext; }

void TradeCliDestroy(TradeCliContext* context) { delete context; }
