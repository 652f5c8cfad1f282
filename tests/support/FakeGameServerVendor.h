// What the scripted game server says around a vendor: the player's purse (an inventory with a
// backpack and carried gold), an item's record and its place in the backpack, a merchant's
// offer of goods or another service, and the answers to a vendor transaction (done, or failed
// with a code) and to a trader's quote request.
// Each sends the messages of one step (FakeGameWire::Send); false when one could not be sent.
// The test runs Sync() before it checks what the client made of them. The player stands on
// FakeGameServerFight.cpp's agent, which links with this file.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "support/FakeGameServer.h"

constexpr uint32_t FAKE_VENDOR_INVENTORY = 1;
constexpr uint32_t FAKE_VENDOR_BACKPACK = 3;   // the backpack's bag id
constexpr uint32_t FAKE_VENDOR_BACKPACK_SLOT = 1;  // its bag slot
constexpr uint32_t FAKE_VENDOR_BACKPACK_SIZE = 20;
constexpr uint32_t FAKE_VENDOR_BACKPACK_ITEM = 2;  // the item the backpack is

// 0x199, 0x59, 0x20 and 0x22: the instance played by `playerId`, its row on `agent`, the agent
// standing in the world and taken under the client's control (the character that trades).
bool FakeGameVendorPlayer(FakeGameWire& server, uint32_t playerId, uint32_t agent);
// 0x144, 0x161, 0x13f and 0x140: the player's inventory, its backpack (a bag item) and `gold`
// carried.
bool FakeGameVendorPurse(FakeGameWire& server, uint32_t gold);
// 0x14f: `gold` leaves the purse (a payment).
bool FakeGameVendorPay(FakeGameWire& server, uint32_t gold);
// 0x161: an item's record with its details (a file of the test archive, `type`, `value`, its
// item data `flags` and `quantity`, named by text 5000 + its id).
bool FakeGameVendorItem(FakeGameWire& server, uint32_t item, uint32_t type, uint32_t value, uint32_t flags = 0,
                        uint32_t quantity = 1);
// 0x13e: an item known by its record goes into the backpack's `slot`.
bool FakeGameVendorCarry(FakeGameWire& server, uint32_t item, uint32_t slot);
// 0x161: an item a crafter makes by `formula` of the item tables, `quantity` of it a craft.
bool FakeGameVendorRecipe(FakeGameWire& server, uint32_t item, uint32_t formula, uint32_t quantity);
// 0x161: a stack of `quantity` of a crafting material of `element`.
bool FakeGameVendorMaterial(FakeGameWire& server, uint32_t item, uint32_t element, uint32_t quantity);
// 0x84 and 0xca: the merchant's goods (service 1), priced by `factor`, or a crafter's offered
// items (service 3).
bool FakeGameVendorGoods(FakeGameWire& server, std::initializer_list<uint32_t> goods, float factor,
                         uint32_t kind = 1);
// 0xc3: a service of `kind` whose record carries `value` (the sell page's, a trader's batch).
bool FakeGameVendorService(FakeGameWire& server, uint32_t kind, uint32_t value);
// 0xc8: a trader's service of `kind` (12 buys from the player's view, 13 sells) for goods of
// `traderKind`, quoted in batches of `batch`.
bool FakeGameVendorTrader(FakeGameWire& server, uint32_t kind, uint32_t traderKind, uint32_t batch);
// 0x161: a trophy stack of `quantity` whose definition key (the record's kind value) is `key`;
// a collector's wanted trophy is such a record too, its quantity the number wanted.
bool FakeGameVendorTrophy(FakeGameWire& server, uint32_t item, uint32_t key, uint32_t quantity);
// 0x84 and 0xc5: a collector wanting `trophy` for one of `rewards`.
bool FakeGameVendorCollector(FakeGameWire& server, uint32_t trophy, std::initializer_list<uint32_t> rewards);
// 0x84, 0xf9 and 0x86: the price list of a service of `kind`, `prices[i]` for `goods[i]`.
bool FakeGameVendorPrices(FakeGameWire& server, uint32_t kind, std::initializer_list<uint32_t> goods,
                          std::initializer_list<uint32_t> prices);
// 0x15d: the item is gone (sold, or handed over).
bool FakeGameVendorRemove(FakeGameWire& server, uint32_t item);
// 0xcc: the transaction of `kind` is done.
bool FakeGameVendorDone(FakeGameWire& server, uint32_t kind);
// 0xc6: the transaction of `kind` failed with `code`.
bool FakeGameVendorFailed(FakeGameWire& server, uint32_t kind, uint32_t code);
// 0xf7: a trader's quote of `price` for `item`.
bool FakeGameVendorQuote(FakeGameWire& server, uint32_t item, uint32_t price);
