// What a game server sends on the game-server channel, through every table the game modules
// and the agent engine register and their handlers (the least ones log each message by its
// format, the cinematic stubs drive the cinematic client, the character stubs the character
// client), the mission client's instance loads among them, all on one game state: any stream
// is taken, waits for more or fails its connection, never a crash, an assertion or a read
// outside a record. After the stream, the game state is asked what the views and windows ask
// of it (the controlled agent, the focus, each agent's name, level, model, record and
// relation), so a value one client stored that another uses as an id meets its use.
//
// Input: byte 0 is the size of the pieces the stream arrives in (bits 0-5, 0 for whole);
// then records {u16 selector, u16 body bytes, body}: the selector picks one of the channel's
// receive ids (modulo their number; the sorted ids, then the two instance loads) and the body
// follows it as it comes, so a body shorter
// or longer than its message runs into the next one as a cut stream would. The stream is
// enciphered with the connection's key before it is fed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgMsg.h"
#include "FuzzGameClients.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Modules/GameModules.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgCipher.h"
#include "Net/Msg/MsgTestHooks.h"
#include "FuzzGameWorld.h"

namespace {

const uint8_t FUZZ_KEY[20] = {0x21, 0x9C, 0x03, 0x77, 0x5E, 0xB0, 0x1F, 0x64, 0xC8, 0x2D,
                              0x91, 0x4A, 0xE6, 0x08, 0x3B, 0xD5, 0x6F, 0x12, 0xA7, 0x50};

std::vector<uint32_t> s_ids;  // every receive id the tables register
constexpr uint32_t MS_MSG_INSTANCE_LOAD = 0x199;
constexpr uint32_t MS_MSG_INSTANCE_LOAD_MAP = 0x1a4;
constexpr uint32_t FUZZ_AGENTS_ASKED = 64;  // agent ids the inputs name most often

void FuzzSetUp() {
    FuzzGameWorldOpenArchive("tv-gamechannelfuzz");
    GameModulesRegisterTables();
    // A context of its own with only the slots handlers here read: the cinematic client's,
    // the character client's, the account client's, the item client's (which names the
    // account's unlocks), the mission client's (whose player id names the controlled agent)
    // the party client's, the guild client's, the trade client's and the gadget client's.
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    PropSetSlot(PROP_SLOT_GUILD, GuildCliCreate());
    PropSetSlot(PROP_SLOT_TRADE, TradeCliCreate());
    PropSetSlot(PROP_SLOT_CINEMATIC, CiCliContextCreate());
    PropSetSlot(PROP_SLOT_CHARACTER, CharCliCreate());
    PropSetSlot(PROP_SLOT_ACCOUNT, AcctCliCreate());
    PropSetSlot(PROP_SLOT_ITEM, ItemCliContextCreate());
    PropSetSlot(PROP_SLOT_MISSION, MissionCliCreate());
    PropSetSlot(PROP_SLOT_PARTY, PartyCliCreate());
    PropSetSlot(PROP_SLOT_GADGET, GadgetCliCreate());
    FuzzGameWorldSetUp();
    // As the client's start leaves it: the authentication server's name being looked up. A
    // handler's request to that server then waits in the queue, as it would in the program.
    GcTestSetLookupPending(0);
    uint32_t count;
    const GameMsgTable* const* tables = GameModulesGetTables(&count);
    // Of the mission client's messages only the instance loads: the others fetch manifests and
    // run the connection's steps, which targets of their own cover.
    for (uint32_t t = 0; t < count; ++t) {
        if (tables[t] == MissionCliGetMsgTable()) continue;
        for (uint32_t i = 0; i < tables[t]->recvCount; ++i) s_ids.push_back(tables[t]->recv[i].format[0]);
    }
    const MsgSendDef* send;
    const MsgRecvDef* recv;
    uint32_t sendCount, recvCount;
    AgMsgGetTable(&send, &sendCount, &recv, &recvCount);
    for (uint32_t i = 0; i < recvCount; ++i) s_ids.push_back(recv[i].format[0]);
    std::sort(s_ids.begin(), s_ids.end());
    // After the others, so the selectors of the corpus's older inputs keep their messages.
    s_ids.push_back(MS_MSG_INSTANCE_LOAD);
    s_ids.push_back(MS_MSG_INSTANCE_LOAD_MAP);
}

// The ids a view or window asks the game state about: the controlled agent and the focus,
// then the agents the messages could have made.
void AskTheGameState() {
    CharCliAgentGetControlled();
    AvSetFocusAgent(1);
    for (uint32_t agent = 0; agent < FUZZ_AGENTS_ASKED; ++agent) {
        CharCliAgentGetName(agent);
        CharCliAgentGetLevel(agent);
        CharCliAgentGetModelFileId(agent);
        CharCliCharacterGetRecord(agent);
        CharCliAgentGetRelation(agent);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    if (size < 1) return 0;
    size_t piece = data[0] & 0x3F;
    std::vector<uint8_t> stream;
    for (size_t at = 1; at + 4 <= size;) {
        uint32_t id = s_ids[(data[at] | data[at + 1] << 8) % s_ids.size()];
        size_t bytes = std::min<size_t>(data[at + 2] | data[at + 3] << 8, size - at - 4);
        stream.push_back((uint8_t)id);
        stream.push_back((uint8_t)(id >> 8));
        stream.insert(stream.end(), data + at + 4, data + at + 4 + bytes);
        at += 4 + bytes;
    }
    MsgCipher cipher;
    MsgCipherInit(&cipher, sizeof(FUZZ_KEY), FUZZ_KEY);
    MsgCipherProcess(&cipher, (uint32_t)stream.size(), stream.data(), stream.data());

    // No key record: the connection is keyed below, so the key exchange's arithmetic is skipped.
    MsgConn* conn = MsgConnCreate(nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    MsgConnTestSetKey(conn, sizeof(FUZZ_KEY), FUZZ_KEY);
    if (!piece) piece = stream.size();
    for (size_t at = 0; at < stream.size(); at += piece) {
        uint32_t n = (uint32_t)std::min(piece, stream.size() - at);
        if (!MsgConnReceive(conn, stream.data() + at, n, nullptr)) break;
    }
    AskTheGameState();
    MsgConnDestroy(conn, false, 0);
    FuzzGameClientsReset();
    return 0;
}
