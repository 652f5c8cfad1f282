// Fakes of the character client's other neighbours (FakeCharNeighbours.h).
#include "support/fakes/FakeCharNeighbours.h"

#include <cstdio>
#include <cstring>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Composite/Composite.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

// Answers the queries of the character client from one global set of knobs and writes the calls
// that drive something to the call log. A test fills the knobs first, runs the client, then reads
// the log and the words a broadcast left behind. Item lookups hand out pointers into the knob
// maps, so an entry has to outlive its use. Placed sounds combine both halves: each play draws its
// number from the knobs, and later stop and close lines repeat that number through the handle.
FakeCharNeighbourKnobs g_fakeCharNeighbours;

namespace {

// Closing its handle releases the last reference: the sound is closed then.
struct FakeSound : CRefObj {
    ~FakeSound() override { Call("SndClose", Arg(number)); }
    uint32_t number = 0;
};

}  // namespace

// The handle must still be open, because the object it resolves to is read without a null test.
uint32_t FakeSoundNumber(HSound sound) { return ((FakeSound*)HandleGet(HandleOf(sound), 0))->number; }

MsgConn* GcSrvGetConn() { return g_fakeCharNeighbours.gameConn; }

uint32_t MissionCliGetPlayerId() { return g_fakeCharNeighbours.playerId; }

uint32_t MissionCliGetMap() { return g_fakeCharNeighbours.mapType; }

// Any non-null record stands for a member: the character client only tests for one.
const PartyCliMember* PartyCliFindPlayerMember(uint32_t partyId, uint32_t playerId) {
    // Only party id 0, the own party, has members. The pointer is the address of the knobs
    // themselves, so reading member fields through it would yield knob data.
    return !partyId && g_fakeCharNeighbours.partyPlayers.count(playerId) ? (const PartyCliMember*)&g_fakeCharNeighbours
                                                                         : nullptr;
}

const PartyCliMember* PartyCliFindAgentMember(uint32_t partyId, uint32_t agentId) {
    return !partyId && g_fakeCharNeighbours.partyAgents.count(agentId) ? (const PartyCliMember*)&g_fakeCharNeighbours
                                                                       : nullptr;
}

uint32_t ItemCliGetQuantity(uint32_t itemId) {
    auto it = g_fakeCharNeighbours.quantities.find(itemId);
    // Looking up with find keeps a query from inserting an empty entry, as operator[] would.
    return it == g_fakeCharNeighbours.quantities.end() ? 0 : it->second;
}

bool ItemCliHasOwnInventory() { return g_fakeCharNeighbours.inventoryId != 0; }
bool ItemCliIsInventoryKnown(uint32_t inventoryId) {
    // Without the first test, id 0 would equal the unset knob and count as a known inventory.
    return inventoryId && inventoryId == g_fakeCharNeighbours.inventoryId;
}

uint32_t ItemCliGetInventoryOwner() { return g_fakeCharNeighbours.inventoryId; }

uint32_t ItemCliInventoryGetEquipped(uint32_t inventoryId, uint32_t slot, uint32_t* state) {
    *state = 0;
    const bool held = inventoryId == g_fakeCharNeighbours.inventoryId && g_fakeCharNeighbours.equipped.count(slot);
    // An item in slot 3 gets id 103, which ItemCliGetData turns back into slot 3.
    return held ? FAKE_EQUIPPED_ITEM_BASE + slot : 0;
}

bool ItemCliValidate(uint32_t itemId) { return ItemCliGetData(itemId) != nullptr; }

uint32_t MissionCliFindTeamParty(uint32_t teamToken, uint32_t n) {
    auto it = g_fakeCharNeighbours.teamParties.find(teamToken);
    // With parties {4, 9} for a token, n = 1 gives 9 and n = 2 gives 0, as does an unknown token.
    return it == g_fakeCharNeighbours.teamParties.end() || n >= it->second.size() ? 0 : it->second[n];
}

void PartyCliAddTeamAgent(uint32_t partyId, uint32_t agentId) { Call("PartyCliAddTeamAgent", Arg(partyId), Arg(agentId)); }

void PartyCliRemoveTeamAgent(uint32_t partyId, uint32_t agentId) {
    Call("PartyCliRemoveTeamAgent", Arg(partyId), Arg(agentId));
}

const ItemCliData* ItemCliGetData(uint32_t itemId) {
    auto item = g_fakeCharNeighbours.items.find(itemId);
    if (item != g_fakeCharNeighbours.items.end()) return &item->second;
    // Reached only when the items map lacks the id, so an entry there hides an equipped item of
    // the same id. The subtraction is unsigned: id 5 wraps to 4294967201, which matches no
    // ordinary slot.
    auto it = g_fakeCharNeighbours.equipped.find(itemId - FAKE_EQUIPPED_ITEM_BASE);
    return it == g_fakeCharNeighbours.equipped.end() ? nullptr : &it->second;
}

uint32_t CpsPlayerGetSummary(HComposite, CpsSummary* summary) {
    *summary = {};
    summary->appearance = g_fakeCharNeighbours.appearance;
    return 1;
}

// The archive id path back to its file id.
bool ModelPreloadFile(const char16_t* fileName) {
    // Each character is a digit offset by 0x100, the low one first, the second counting in steps
    // of 0xFF00. Characters 0x105, 0x100 give 6, and 0x100, 0x101 give 65281.
    Call("ModelPreloadFile", Arg((uint32_t)(fileName[0] - 0x100) + (uint32_t)(fileName[1] - 0x100) * 0xFF00 + 1));
    return true;
}

void FrameBroadcastMsg(uint32_t msgId, void* payload, void*) {
    // payloadWords may be at most 8, the size of the copy, and must stay 0 while a broadcast
    // passes a plain value, since this step would read it as an address.
    if (g_fakeCharNeighbours.payloadWords && payload)
        memcpy(g_fakeCharNeighbours.payload, payload, g_fakeCharNeighbours.payloadWords * sizeof(uint32_t));
    char code[16];
    snprintf(code, sizeof(code), "%#x", msgId);
    std::string line = code;
    // Payload values (ids, all below 0x10000) are no records: they are logged as "=value".
    if (g_fakeCharNeighbours.logWords && (uintptr_t)payload < 0x10000)
        line += ",=" + std::to_string((uintptr_t)payload);
    else
        for (uint32_t i = 0; payload && i < g_fakeCharNeighbours.logWords; ++i) {
            // Null is below 0x10000 too, so with logWords set it is logged as "=0" and never gets
            // here.
            uint32_t word;
            memcpy(&word, (const uint32_t*)payload + i, sizeof(word));
            line += "," + std::to_string(word);
        }
    Call("FrameBroadcastMsg", line);
    // Runs last, so the callback finds the copied words in place and calls it logs itself come
    // after the broadcast's line.
    if (g_fakeCharNeighbours.onBroadcast) g_fakeCharNeighbours.onBroadcast(msgId, payload);
}

bool FriendIsIgnored(const char16_t* characterName) { return g_fakeCharNeighbours.ignored.count(characterName) != 0; }

void CommCliShowCodedMessage(uint32_t commType, const char16_t*) { Call("CommCliShowCodedMessage", Arg(commType)); }

void PartyCliSetPlayerSignal(uint32_t playerId, uint32_t value) {
    Call("PartyCliSetPlayerSignal", Arg(playerId), Arg(value));
}

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
    // One log line per file id: two ids give two lines with the same flags, and a count of 0 logs
    // nothing.
    for (uint32_t i = 0; i < count; ++i) Call("DownloadRequestFiles", Arg(baseIds[i]), Arg(flags));
}

void PrLoadCharacterData(uint32_t bytes, const void*) { Call("PrLoadCharacterData", Arg(bytes)); }

void PrSetFlag(uint32_t pref, uint32_t value) { Call("PrSetFlag", Arg(pref), Arg(value)); }

void PrSetValue(uint32_t pref, uint32_t value) { Call("PrSetValue", Arg(pref), Arg(value)); }

HSound SndPlay3d(const char16_t*, uint32_t, const float position[3], float) {
    Call("SndPlay3d", Arg(position[0]), Arg(position[1]), Arg(position[2]));
    FakeSound* sound = new FakeSound;
    // Incrementing first makes the first sound number 1.
    sound->number = ++g_fakeCharNeighbours.soundsOpened;
    return (HSound)HandleCreate(sound, "HSound", 0, nullptr, nullptr);
}

// Stopping only logs. The sound still counts as playing until the test puts its number in
// soundsEnded.
void SndStop(HSound sound, uint32_t fadeMs) { Call("SndStop", Arg(FakeSoundNumber(sound)), Arg(fadeMs)); }

int SndIsPlaying(HSound sound) { return !g_fakeCharNeighbours.soundsEnded.count(FakeSoundNumber(sound)); }
