// Item-protocol messages from a game server, through the real protocol table and the item
// client's handlers, on a keyed connection without a socket: whatever values the fields
// hold, a message is taken or fails its connection, never a crash, an assertion, a read
// outside a record or a table grown to a server's id. The agent world, agent views,
// composite models, downloads and broadcasts are the tests' recording fakes.
//
// Input: as FuzzGameFields.h describes, over the item protocol's receive ids. Every input
// starts from an empty item state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/fakes/FakeAgentWorld.h"
#include "FuzzGameFields.h"

namespace {

std::vector<uint32_t> s_ids;

void FuzzSetUp() {
    GameMsgRegister(ItemCliGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    FakeAgentWorldReset();
    PropSetSlot(PROP_SLOT_ITEM, ItemCliContextCreate());
    s_ids = FakeGameFormats().RecvIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    FuzzGameMessages(data, size, s_ids);
    ItemCliReset();
    FakeAgentAdvance(0);
    CallLogTake();
    TextReleaseScratch();  // once per input, as the interface does once per frame
    return 0;
}
