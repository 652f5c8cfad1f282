// What the scripted game server says in a trade between two players, as the trade protocol
// carries it: the trade opened, its answer to the request the client has pending (accepted,
// refused, or the trade over), and the partner's offer (gold, an item, submitted).
// Each sends one message (FakeGameWire::Send); false when it could not be sent. The test runs
// Sync() before it checks what the client made of them.
#pragma once

#include <cstdint>

#include "support/FakeGameServer.h"

enum : uint32_t {
    FAKE_TRADE_ACCEPTED = 0,
    FAKE_TRADE_REFUSED = 1,
    FAKE_TRADE_OVER = 2,
};

// 0x05: the trade the player asked `partnerPlayer` for is open.
bool FakeGameTradeOpen(FakeGameWire& server, uint32_t partnerPlayer);
// 0x01: the answer to the pending request, or the trade's end.
bool FakeGameTradeStatus(FakeGameWire& server, uint32_t status);
// 0x03: the gold the partner offers.
bool FakeGameTradePartnerGold(FakeGameWire& server, uint32_t gold);
// 0x04: an item the partner offers.
bool FakeGameTradePartnerItem(FakeGameWire& server, uint32_t item, uint32_t quantity);
// 0x06: the partner submitted the offer.
bool FakeGameTradePartnerSubmitted(FakeGameWire& server);
