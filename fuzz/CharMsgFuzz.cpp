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
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Msg/GameMsg.h"
#include "Net/Msg/MsgTypes.h"
#include "support/FakeGameMsg.h"
#include "FuzzGameFields.h"
#include "FuzzGameWorld.h"

namespace {

std::vector<uint32_t> s_ids;

void FuzzSetUp() {
    FuzzGameWorldOpenArchive("tv-charmsgfuzz");
    GameMsgRegister(CharMsgGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    PropSetSlot(PROP_SLOT_CHARACTER, CharCliCreate());
    // The mission client names the map type and the player id some handlers read.
    PropSetSlot(PROP_SLOT_MISSION, MissionCliCreate());
    // What the relays hand on to: the party client (player signals), the preferences (the
    // character's block, the sealed deck) and the download, kept off (files asked for).
    PropSetSlot(PROP_SLOT_PARTY, PartyCliCreate());
    FuzzGameWorldSetUp();
    s_ids = FakeGameFormats().RecvIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    FuzzGameMessages(data, size, s_ids);
    CharCliReset();
    return 0;
}
