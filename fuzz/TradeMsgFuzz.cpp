// Trade-protocol messages from a game server, through the real protocol table and the trade
// client's handlers, on a keyed connection without a socket: whatever values the fields hold,
// a message is taken or fails its connection, never a crash, an assertion or a read outside a
// record. The input's form is CharMsgFuzz's (FuzzGameFields.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "FuzzGameFields.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"

namespace {

std::vector<uint32_t> s_ids;

void FuzzSetUp() {
    GameMsgRegister(TradeCliGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    PropSetSlot(PROP_SLOT_TRADE, TradeCliCreate());
    s_ids = FakeGameFormats().RecvIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    FuzzGameMessages(data, size, s_ids);
    TradeCliReset();
    CallLogTake();
    return 0;
}
