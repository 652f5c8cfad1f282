/*
 * Plays the server's part in character creation. Steps of several messages are chained with &&, so
 * the first failed send stops the rest. Items are placed by the fixed inventory and bag ids that
 * FakeGameCreateInventory announces, so that step comes before them.
 */
#include "support/FakeGameServerCreate.h"

#include "Game/Net/Cli/NetGameClientTypes.h"

namespace {

constexpr uint32_t BAG_TYPE_EQUIP = 2;
constexpr uint32_t ITEM_TYPE_ARMOUR = 2;
constexpr uint32_t ITEM_FILE = 0x100;

// Describes the item without placing it; callers follow with 0x13e, which names the item by this
// id.
bool Record(FakeGameWire& server, uint32_t item) {
    return server.Send(0x15e, {item, ITEM_FILE, ITEM_TYPE_ARMOUR, 0u, 0u, 0u, 0u, 0u, 100u});
}

}  // namespace

bool FakeGameCreatePlayer(FakeGameWire& server, uint32_t playerId, uint32_t agent) {
    return server.Send(0x199, {playerId, 0u, 0u, 0u, 0u, 0u}) &&
           server.Send(0x59, {playerId, agent, 0u, 0u, 0u, 0u, u"Provisional"});
}

bool FakeGameCreateProfession(FakeGameWire& server, uint32_t agent, uint32_t profession) {
    return server.Send(0xb7, {agent, profession, 0u, 0u});
}

bool FakeGameCreateInventory(FakeGameWire& server) {
    return server.Send(0x144, {FAKE_CREATE_INVENTORY, 0u}) &&
           server.Send(0x13f, {FAKE_CREATE_INVENTORY, BAG_TYPE_EQUIP, 0u, FAKE_CREATE_EQUIP_BAG, 9u, 0u});
}

bool FakeGameCreateStartingItem(FakeGameWire& server, uint32_t item, uint32_t equipSlot) {
    return Record(server, item) && server.Send(0x13e, {FAKE_CREATE_INVENTORY, item, FAKE_CREATE_EQUIP_BAG, equipSlot});
}

// With old 20, new 21 and slot 3, the order is: record of 21, {0, 20}, 21 into slot 3, {21, 0}.
bool FakeGameCreateDyed(FakeGameWire& server, uint32_t item, uint32_t old, uint32_t equipSlot) {
    // The old item leaves its slot first, so the dyed one can take it.
    return Record(server, item) && server.Send(0x15d, {0u, old}) &&
           server.Send(0x13e, {FAKE_CREATE_INVENTORY, item, FAKE_CREATE_EQUIP_BAG, equipSlot}) &&
           server.Send(0x15d, {item, 0u});
}

bool FakeGameCreateMade(FakeGameWire& server, const std::string& key, const char16_t* name, uint32_t mission,
                        const std::string& summary) {
    return server.Send(0x188, {FakeGameBytes(key), name, mission, FakeGameBytes(summary)});
}

bool FakeGameCreateFailed(FakeGameWire& server, uint32_t error) { return server.Send(0x18b, {error}); }

// This goes through the client's event queue, not the wire. Only `error` is filled in; the other
// fields stay zero, even when the result is success.
void FakeGameCreatePlayAnswer(FakeGameServer& server, uint32_t result) {
    NetCharacterSelectResult answer = {};
    answer.error = result;
    server.InjectResult(NET_RESULT_CHARACTER_SELECT, answer);
}
