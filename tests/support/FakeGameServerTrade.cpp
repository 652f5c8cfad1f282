/*
 * Speaks for the trade partner and the server in messages that carry no trade id, so their order
 * is what ties them to the open trade.
 */
#include "support/FakeGameServerTrade.h"

bool FakeGameTradeOpen(FakeGameWire& server, uint32_t partnerPlayer) { return server.Send(0x05, {partnerPlayer}); }

bool FakeGameTradeStatus(FakeGameWire& server, uint32_t status) { return server.Send(0x01, {status}); }

bool FakeGameTradePartnerGold(FakeGameWire& server, uint32_t gold) { return server.Send(0x03, {gold}); }

bool FakeGameTradePartnerItem(FakeGameWire& server, uint32_t item, uint32_t quantity) {
    return server.Send(0x04, {item, quantity});
}

// No fields: the id alone tells it.
bool FakeGameTradePartnerSubmitted(FakeGameWire& server) { return server.Send(0x06, {}); }
