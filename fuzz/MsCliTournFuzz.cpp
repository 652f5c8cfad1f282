// The mission protocol's tournament messages (0x16f to 0x179) from a game server, through the
// real table and the mission client's handlers, on a keyed connection without a socket, with
// the mission client's neighbours faked and a mission loaded whose kind shows the notice:
// whatever values the fields hold, a message is taken or fails its connection, never a crash,
// an assertion or a read outside a record. The input's form is CharMsgFuzz's
// (FuzzGameFields.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "FuzzGameFields.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"

namespace {

std::vector<uint32_t> s_ids;
uint32_t s_mission = MISSIONS;

void FuzzSetUp() {
    GameMsgRegister(MissionCliGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    PropSetSlot(PROP_SLOT_MISSION, MissionCliCreate());
    for (uint32_t id = 0x16f; id <= 0x179; ++id) s_ids.push_back(id);
    s_mission = 0;
    while (s_mission < MISSIONS && ConstMissionGetClientData(s_mission)->kind != 4) ++s_mission;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    ((MissionCliContext*)PropGetSlot(PROP_SLOT_MISSION))->mission = s_mission;
    FuzzGameMessages(data, size, s_ids);
    MissionCliReset();
    CallLogTake();
    return 0;
}
