// Account-protocol messages from a game server, through the real protocol table and the
// account client's handlers, on a keyed connection without a socket: whatever values the
// fields hold, a message is taken or fails its connection, never a crash, an assertion or a
// read outside a record. Broadcasts and the item client's unlock texts are the tests'
// recording fakes.
//
// Input: as FuzzGameFields.h describes, over the account protocol's receive ids. Every input
// starts from an empty account state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "FuzzGameFields.h"

namespace {

std::vector<uint32_t> s_ids;

void FuzzSetUp() {
    GameMsgRegister(AcctCliGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    s_ids = FakeGameFormats().RecvIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    PropSetSlot(PROP_SLOT_ACCOUNT, AcctCliCreate());
    FuzzGameMessages(data, size, s_ids);
    const char16_t* name = nullptr;
    const char16_t* description = nullptr;
    for (uint32_t index = 0; index < 390; ++index) AcctCliUnlockGetText(index, 0, &name, &description);
    AcctCliDestroy((AcctCliContext*)PropGetSlot(PROP_SLOT_ACCOUNT));
    PropSetSlot(PROP_SLOT_ACCOUNT, nullptr);
    CallLogTake();
    return 0;
}
