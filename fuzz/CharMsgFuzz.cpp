// Character-protocol messages from a game server, through the real protocol table, its stubs
// and the character client's handlers, on a keyed connection without a socket: whatever
// values the fields hold, a message is taken or fails its connection, never a crash, an
// assertion or a read outside a record.
//
// Input: messages one after another, each {u8 selector, field values}: the selector picks
// one of the protocol's receive ids (modulo their number); the values follow the id's format
// as the fake game server's encoder takes them: 4 bytes per number (two or three for a
// position), a u8 length and that many u16 units for a text, a u8 count and that many
// elements for a counted field or an array (lengths and counts may pass the field's maximum,
// which the message layer refuses). Missing bytes read as 0. The input ends at the first
// message that fails the connection.
//
// Each input meets the same agents, made before it and removed after it through the agent
// protocol's handlers: an NPC character (agent 1), a player's character (agent 2, player 1)
// of another team, and a gadget (agent 3), so that the agent events reach characters, their
// equipment and views, gadgets and the observer's ranking.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgMsg.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Msg/GameMsg.h"
#include "Net/Msg/MsgTypes.h"
#include "support/FakeGameMsg.h"
#include "FuzzGameFields.h"
#include "FuzzGameWorld.h"

namespace {

constexpr MathRect FUZZ_MAP = {0.0f, 0.0f, 8192.0f, 8192.0f};
constexpr uint32_t FUZZ_AGENT_MSG_CREATE = 0x20;
constexpr uint32_t FUZZ_AGENT_MSG_REMOVE = 0x21;
constexpr uint32_t FUZZ_AGENTDEF_GADGET = 2;

std::vector<uint32_t> s_ids;
const MsgRecvDef* s_agentRecv;
uint32_t s_agentRecvCount;

void FuzzGadgetNotify(const AgentNotifyRecord*) {}

void FuzzGadgetFactory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void**, float*, uint32_t*) {
    *notify = FuzzGadgetNotify;
}

bool FuzzAgentMessage(std::vector<uint32_t> record) {
    for (uint32_t i = 0; i < s_agentRecvCount; ++i)
        if (s_agentRecv[i].format[0] == record[0]) return s_agentRecv[i].handler(record.data(), nullptr);
    return false;
}

// An agent standing at (x, y) in its team; the slots of the agent protocol's create message.
void FuzzAgentCreate(uint32_t agent, uint32_t gameValue, uint32_t def, float x, float y, uint32_t team) {
    auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    bool made = FuzzAgentMessage({FUZZ_AGENT_MSG_CREATE, agent, gameValue, def, 0, bits(x), bits(y), 0, bits(1), 0, 1,
                      bits(5.0f), bits(1.0f), bits(30.0f), team, bits(10.0f), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TEXT(made, "the fuzz target's agent");
}

void FuzzTearDown() {
    AvShutdown();
    ItemCliContextDestroy((ItemCliContext*)PropGetSlot(PROP_SLOT_ITEM));
    PropSetSlot(PROP_SLOT_ITEM, nullptr);
    PartyCliDestroy((PartyCliContext*)PropGetSlot(PROP_SLOT_PARTY));
    PropSetSlot(PROP_SLOT_PARTY, nullptr);
    MissionCliDestroy((MissionCliContext*)PropGetSlot(PROP_SLOT_MISSION));
    PropSetSlot(PROP_SLOT_MISSION, nullptr);
    CharCliDestroy((CharCliContext*)PropGetSlot(PROP_SLOT_CHARACTER));
    PropSetSlot(PROP_SLOT_CHARACTER, nullptr);
    PropContextDestroy(PropContextGet());
}

void FuzzSetUp() {
    FuzzGameWorldOpenArchive("tv-charmsgfuzz");
    GameMsgRegister(CharMsgGetMsgTable());
    // The game thread's context: the agent views and their models live in it.
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    PropSetSlot(PROP_SLOT_CHARACTER, CharCliCreate());
    // The mission client names the map type and the player id some handlers read.
    PropSetSlot(PROP_SLOT_MISSION, MissionCliCreate());
    // What the relays hand on to: the party client (player signals), the preferences (the
    // character's block, the sealed deck) and the download, kept off (files asked for).
    PropSetSlot(PROP_SLOT_PARTY, PartyCliCreate());
    // The item client answers for the items characters wear (it holds none here).
    PropSetSlot(PROP_SLOT_ITEM, ItemCliContextCreate());
    FuzzGameWorldSetUp();
    s_ids = FakeGameFormats().RecvIds();
    const MsgSendDef* send;
    uint32_t sendCount;
    AgMsgGetTable(&send, &sendCount, &s_agentRecv, &s_agentRecvCount);
    AgentRegisterDef(FUZZ_AGENTDEF_GADGET, FuzzGadgetFactory);
    AgentSetWorldRect(&FUZZ_MAP);
    // The characters' views run between these, as in the game's frame; the process ends
    // the way the game thread does, so that what the clients and views started ends too.
    AvInit();
    atexit(FuzzTearDown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    FuzzAgentCreate(1, 0x20000000, 1, 1000, 1000, 0x41);
    FuzzAgentCreate(2, 0x30000001, 1, 1500, 1000, 0x42);
    FuzzAgentCreate(3, 0, FUZZ_AGENTDEF_GADGET, 1000, 1500, 0x41);
    FuzzGameMessages(data, size, s_ids);
    for (uint32_t agent = 1; agent <= 3; ++agent) FuzzAgentMessage({FUZZ_AGENT_MSG_REMOVE, agent});
    CharCliReset();
    return 0;
}
