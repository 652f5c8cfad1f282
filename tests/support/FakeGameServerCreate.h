// What the scripted game server says to character creation's provisional character: the
// player and its agent, the confirmation of a chosen profession, the inventory with its
// equipment bag, the starting items in their equipment slots, the answer to a dye (a new item
// in the slot, the old one gone), and the answers to the create request (the character made,
// or an error code) and to the request to play it (NET_RESULT_CHARACTER_SELECT: 0 enters, 1
// goes back, any other is an error).
// Each sends the messages of one step (FakeGameWire::Send); false when one could not be sent.
// The test runs Sync() before it checks what the client made of them.
#pragma once

#include <cstdint>

#include "support/FakeGameServer.h"

constexpr uint32_t FAKE_CREATE_INVENTORY = 1;
constexpr uint32_t FAKE_CREATE_EQUIP_BAG = 7;

// 0x199 and 0x59: the instance the provisional character is in, with `playerId` the player
// and `agent` its agent (the one creation's profession confirmations name).
bool FakeGameCreatePlayer(FakeGameWire& server, uint32_t playerId, uint32_t agent);
// 0xb7: the agent's professions, the primary one confirmed.
bool FakeGameCreateProfession(FakeGameWire& server, uint32_t agent, uint32_t profession);
// 0x144 and 0x13f: the player's inventory and its equipment bag of nine slots.
bool FakeGameCreateInventory(FakeGameWire& server);
// 0x15e and 0x13e: a starting item of the equipment bag's `equipSlot`.
bool FakeGameCreateStartingItem(FakeGameWire& server, uint32_t item, uint32_t equipSlot);
// The answer to a dye of `equipSlot`: the dyed item `item` replaces `old` there (0x15d after
// the new item's record; the old one is freed, which empties its slot).
bool FakeGameCreateDyed(FakeGameWire& server, uint32_t item, uint32_t old, uint32_t equipSlot);
// 0x188: the character is made: its 16-byte key, name, starting mission and summary bytes.
bool FakeGameCreateMade(FakeGameWire& server, const std::string& key, const char16_t* name, uint32_t mission,
                        const std::string& summary);
// 0x18b: the creation failed with `error`.
bool FakeGameCreateFailed(FakeGameWire& server, uint32_t error);
// The network client's answer to the request to play the new character (delivered at the next
// frame; the test waits for it with FakeAppWaitFor(NET_RESULT_CHARACTER_SELECT)).
void FakeGameCreatePlayAnswer(FakeGameServer& server, uint32_t result);
