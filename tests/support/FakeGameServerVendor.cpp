/*
 * Plays a visit to a vendor by sending the messages of each step in sequence, stopping at the
 * first that cannot be sent. The purse sets up the inventory and backpack ids that carrying and
 * paying refer to later. Item records come before the offers, prices and answers that name those
 * items by id. The records all use message 0x161 and differ in which positions of its field list
 * are filled.
 */
#include "support/FakeGameServerVendor.h"

#include <string>

#include "Engine/Text/Text.h"
#include "support/FakeGameServerFight.h"


namespace {

constexpr uint32_t BAG_TYPE_BASIC = 1;
constexpr uint32_t ITEM_FILE = 0x100;
constexpr uint32_t PLAYER_CLASS = 0x30000000;
constexpr uint32_t CONTROL_TAKE = 0x1;
constexpr uint32_t ITEM_TYPE_MATERIAL = 11;
constexpr uint32_t SERVICE_COLLECT = 2;
constexpr uint32_t MODIFIER_ELEMENT = 592;  // a material's element, as the modifier's argument

}  // namespace

// The order goes from the instance, which names the player, to the player's row, the agent of that
// player's class and last the control of that agent.
bool FakeGameVendorPlayer(FakeGameWire& server, uint32_t playerId, uint32_t agent) {
    return server.Send(0x199, {playerId, 0u, 0u, 0u, 0u, 0u}) &&
           server.Send(0x59, {playerId, agent, 0u, 0u, 0u, 0u, u"Trader"}) &&
           FakeGameFightAgent(server, agent, PLAYER_CLASS + playerId, 0.0f, 0.0f) &&
           server.Send(0x22, {agent, CONTROL_TAKE});
}

// The bag message names both the inventory and the item the backpack is, so those two go out
// before it. The gold is set last, on the inventory already made.
bool FakeGameVendorPurse(FakeGameWire& server, uint32_t gold) {
    return server.Send(0x144, {FAKE_VENDOR_INVENTORY, 0u}) &&
           FakeGameVendorItem(server, FAKE_VENDOR_BACKPACK_ITEM, 0, 0) &&
           server.Send(0x13f, {FAKE_VENDOR_INVENTORY, BAG_TYPE_BASIC, FAKE_VENDOR_BACKPACK_SLOT, FAKE_VENDOR_BACKPACK,
                               FAKE_VENDOR_BACKPACK_SIZE, FAKE_VENDOR_BACKPACK_ITEM}) &&
           server.Send(0x140, {FAKE_VENDOR_INVENTORY, gold});
}

bool FakeGameVendorPay(FakeGameWire& server, uint32_t gold) {
    return server.Send(0x14f, {FAKE_VENDOR_INVENTORY, gold});
}

// After the type, the positions used by the item functions here are: sixth the formula, seventh
// the quantity per craft, then flags, value, key and stack quantity.
bool FakeGameVendorItem(FakeGameWire& server, uint32_t item, uint32_t type, uint32_t value, uint32_t flags,
                        uint32_t quantity) {
    const std::u16string name = TextCode(5000 + item);
    return server.Send(0x161,
                       {item, ITEM_FILE, type, 0u, 0u, 0u, 0u, flags, value, 0u, quantity, name, FakeGameItems({})});
}

bool FakeGameVendorCarry(FakeGameWire& server, uint32_t item, uint32_t slot) {
    return server.Send(0x13e, {FAKE_VENDOR_INVENTORY, item, FAKE_VENDOR_BACKPACK, slot});
}

// The formula is sent one higher, so formula 0 goes out as 1 and stays distinct from the 0 the
// other item records hold there. `quantity` is the yield of a craft; the stack quantity stays 1.
bool FakeGameVendorRecipe(FakeGameWire& server, uint32_t item, uint32_t formula, uint32_t quantity) {
    const std::u16string name = TextCode(5000 + item);
    return server.Send(0x161, {item, ITEM_FILE, 0u, 0u, 0u, formula + 1, quantity, 0u, 0u, 0u, 1u, name,
                               FakeGameItems({})});
}

bool FakeGameVendorMaterial(FakeGameWire& server, uint32_t item, uint32_t element, uint32_t quantity) {
    const std::u16string name = TextCode(5000 + item);
    // The modifier's number sits from bit 20 up and its argument from bit 8: element 3 gives
    // 0x25000000 | 0x300 = 0x25000300. An element of 4096 or more would run into the number's
    // bits.
    const uint32_t elementCode = (MODIFIER_ELEMENT << 20) | (element << 8);
    return server.Send(0x161, {item, ITEM_FILE, ITEM_TYPE_MATERIAL, 0u, 0u, 0u, 0u, 0u, 1u, 0u, quantity, name,
                               FakeGameItems({{elementCode}})});
}

bool FakeGameVendorGoods(FakeGameWire& server, std::initializer_list<uint32_t> goods, float factor, uint32_t kind) {
    return server.Send(0x84, {FakeGameWords(goods)}) && server.Send(0xca, {kind, factor});
}

bool FakeGameVendorService(FakeGameWire& server, uint32_t kind, uint32_t value) {
    return server.Send(0xc3, {kind, value});
}

bool FakeGameVendorTrader(FakeGameWire& server, uint32_t kind, uint32_t traderKind, uint32_t batch) {
    return server.Send(0xc8, {kind, traderKind, batch});
}

// `key` takes the position after the value, which the other item records leave 0. The wanted
// trophy and the carried stack are matched by giving both the same key.
bool FakeGameVendorTrophy(FakeGameWire& server, uint32_t item, uint32_t key, uint32_t quantity) {
    const std::u16string name = TextCode(5000 + item);
    return server.Send(0x161, {item, ITEM_FILE, 0u, 0u, 0u, 0u, 0u, 0u, 1u, key, quantity, name,
                               FakeGameItems({})});
}

bool FakeGameVendorCollector(FakeGameWire& server, uint32_t trophy, std::initializer_list<uint32_t> rewards) {
    // The list grows message by message: the trophy first, then the rewards.
    return server.Send(0x84, {FakeGameWords({trophy})}) && server.Send(0x84, {FakeGameWords(rewards)}) &&
           server.Send(0xc5, {SERVICE_COLLECT, u"Trophies wanted"});
}

// Goods and prices travel as two separate lists matched by position, and their lengths are not
// compared here. The closing 0x86 names the service they belong to.
bool FakeGameVendorPrices(FakeGameWire& server, uint32_t kind, std::initializer_list<uint32_t> goods,
                          std::initializer_list<uint32_t> prices) {
    return server.Send(0x84, {FakeGameWords(goods)}) && server.Send(0xf9, {FakeGameWords(prices)}) &&
           server.Send(0x86, {kind});
}

bool FakeGameVendorRemove(FakeGameWire& server, uint32_t item) { return server.Send(0x15d, {0u, item}); }

bool FakeGameVendorDone(FakeGameWire& server, uint32_t kind) { return server.Send(0xcc, {kind}); }

bool FakeGameVendorFailed(FakeGameWire& server, uint32_t kind, uint32_t code) {
    return server.Send(0xc6, {kind, code});
}

bool FakeGameVendorQuote(FakeGameWire& server, uint32_t item, uint32_t price) {
    return server.Send(0xf7, {item, price});
}
