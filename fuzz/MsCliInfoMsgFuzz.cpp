// The mission client's clock, text, notice, forwarding, progress, observer-list and feat-board
// messages from a game server, through the real protocol table and handlers on a keyed
// connection without a socket: whatever the fields hold, a message is taken or fails its
// connection, never a crash, an assertion or a read outside a record. The getters the windows
// call run after every input. The input's form is CharMsgFuzz's (FuzzGameFields.h), the
// selector picking from the ids below.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "FuzzGameFields.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeMissionNeighbours.h"

namespace {

const std::vector<uint32_t> S_IDS = {0x17a, 0x17b, 0x17e, 0x17f, 0x180, 0x181, 0x182, 0x188, 0x18a,
                                     0x18b, 0x18c, 0x18f, 0x190, 0x192, 0x193, 0x194, 0x19b, 0x19c,
                                     0x19d, 0x19e, 0x1a0, 0x1a1, 0x1a2, 0x1a3, 0x1aa, 0x1af, 0x1b1};

void FuzzSetUp() {
    GameMsgRegister(MissionCliGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    PropSetSlot(PROP_SLOT_MISSION, MissionCliCreate());
}

// What the windows read, over every id a message can name.
void FuzzReadBack() {
    uint32_t remaining = 0;
    MissionCliGetClockRemaining(&remaining);
    MissionCliProgressAdvance(0.5f);
    for (uint32_t id = 0; id < 256; ++id) {
        MissionCliProgress progress;
        MissionCliProgressGet(id, &progress);
    }
    for (uint32_t i = 0; i < MissionCliObserveGetGameCount(); ++i) {
        const MissionCliObserveGameInfo* game = MissionCliObserveGetGame(i);
        if (MissionCliObserveFindGame(game->gameKey)) MissionCliObserveGame(game->gameKey);
    }
    for (uint32_t position = 0; position < 256; ++position) MissionCliFeatGetEntry(0, 0, position);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    // Inputs of odd length play as an observer, whose team notices are worded otherwise.
    MissionCliReset();
    IMissionCli::Get()->playerFlags = (size & 1) ? PLAYER_FLAG_OBSERVER : 0;
    FuzzGameMessages(data, size, S_IDS);
    FuzzReadBack();
    MissionCliReset();
    CallLogTake();
    return 0;
}
