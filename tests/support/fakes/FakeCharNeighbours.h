// Fakes of what the character client drives besides the agent world (FakeAgentWorld.h): UI
// broadcasts, placed sounds and the game-server connection the senders use. Broadcasts and
// sound calls go to the call log ("FrameBroadcastMsg(code)", "SndPlay3d(x,y,z)",
// "SndStop(n,fade)", "SndClose(n)", sounds numbered from 1 in the order they were played), and the mission
// client's player id, map type, party members, item stacks and equipped items, the player's
// composite summary, and the model preload list
// ("ModelPreloadFile(<archive file id>)"). The modules above it log their calls too:
// "CommCliShowCodedMessage(type)", "PartyCliSetPlayerSignal(player,value)",
// "DownloadRequestFiles(id,flags)", "PrLoadCharacterData(bytes)", "PrSetFlag(id,value)",
// "PrSetValue(id,value)".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Sound/SndPlay.h"
#include "Game/Item/ItemData.h"

struct MsgConn;

struct FakeCharNeighbourKnobs {
    MsgConn* gameConn = nullptr;              // what GcSrvGetConn answers
    uint32_t playerId = 0;                    // what MissionCliGetPlayerId answers
    uint32_t mapType = 2;                     // what MissionCliGetMap answers (none)
    std::set<uint32_t> partyPlayers;          // player ids of the own party's members
    std::set<uint32_t> partyAgents;           // agent ids of the own party's members
    std::map<uint32_t, uint32_t> quantities;  // ItemCliGetQuantity by item id (0 absent)
    // The own inventory (none while inventoryId is 0) and its equipped items by slot; the item
    // in slot s has the id FAKE_EQUIPPED_ITEM_BASE + s.
    uint32_t inventoryId = 0;
    std::map<uint32_t, ItemCliData> equipped;
    uint32_t appearance = 0;  // the local player's composite summary's first word
    // The payload words of the last broadcast whose payload is a record of u32 words (the
    // first `payloadWords` words are copied; 0 copies none).
    uint32_t payloadWords = 0;
    uint32_t payload[8] = {};
    // When nonzero, each broadcast's log line also carries the first `logWords` payload words:
    // "FrameBroadcastMsg(0x10000060,5,2)"; a payload value below 0x10000 as
    // "FrameBroadcastMsg(0x10000054,=12)".
    uint32_t logWords = 0;
    // Called with every broadcast, for records that hold pointers.
    std::function<void(uint32_t code, const void* payload)> onBroadcast;
    std::set<std::u16string> ignored;  // FriendIsIgnored's names
    // Items the item client holds by item id (ItemCliValidate, ItemCliGetData), besides the
    // equipped ones above.
    std::map<uint32_t, ItemCliData> items;
    // The parties of each team token, in order (MissionCliFindTeamParty); agents joining and
    // leaving them are logged: "PartyCliAddTeamAgent(party,agent)", "PartyCliRemoveTeamAgent(...)".
    std::map<uint32_t, std::vector<uint32_t>> teamParties;
    std::set<uint32_t> soundsEnded;  // numbers of the sounds that no longer play (SndIsPlaying)
    uint32_t soundsOpened = 0;       // the last sound number given: a reset numbers from 1 again
};

constexpr uint32_t FAKE_EQUIPPED_ITEM_BASE = 100;

extern FakeCharNeighbourKnobs g_fakeCharNeighbours;

// The number a placed sound's handle got when it was played.
uint32_t FakeSoundNumber(HSound sound);
