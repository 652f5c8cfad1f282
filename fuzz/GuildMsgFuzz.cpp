// Guild-protocol messages from a game server, through the real protocol table and the guild
// client's handlers (with the real comm client showing announcements), on a keyed connection
// without a socket: whatever values the fields hold, a message is taken or fails its
// connection, never a crash, an assertion or a read outside a record. The input's form is
// CharMsgFuzz's (FuzzGameFields.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "FuzzGameFields.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"

namespace {

std::vector<uint32_t> s_ids;

void FuzzSetUp() {
    GameMsgRegister(GuildCliGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    PropSetSlot(PROP_SLOT_GUILD, GuildCliCreate());
    s_ids = FakeGameFormats().RecvIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    FuzzGameMessages(data, size, s_ids);
    GuildCliReset();
    CallLogTake();
    return 0;
}
