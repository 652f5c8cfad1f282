// Gadget-protocol messages from a game server, through the real protocol table and the gadget
// client's stubs, on a keyed connection without a socket, with gadget agents of a viewed and
// an unviewed kind on the scriptable agent world and the map's props and the teams as
// recording fakes: whatever values the fields hold, a message is taken or fails its
// connection, never a crash, an assertion or a read outside a record. The input's form is
// CharMsgFuzz's (FuzzGameFields.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "FuzzGameFields.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeAgentWorld.h"
#include "support/fakes/FakeGadgetNeighbours.h"

namespace {

std::vector<uint32_t> s_ids;

void FuzzSetUp() {
    GameMsgRegister(GadgetCliGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    s_ids = FakeGameFormats().RecvIds();
    g_fakeGadget.teams = {1, 2};
}

// A fresh client each time, so kinds do not pile up over the run, with agents 1 to 4.
void FuzzStart() {
    FakeAgentWorldReset();
    PropSetSlot(PROP_SLOT_GADGET, GadgetCliCreate());
    GadgetCliSetKind(0, 0, 0, 0, u"Viewed");
    GadgetCliSetKind(1, 0, GADGET_KIND_NO_VIEW, 0, u"Hidden");
    for (uint32_t agent = 1; agent <= 4; ++agent) FakeAgentAdd(agent, TV_AGENTDEF_GADGET, agent % 2, {});
}

void FuzzEnd() {
    FakeAgentWorldReset();
    GadgetCliDestroy((GadgetCliContext*)PropGetSlot(PROP_SLOT_GADGET));
    PropSetSlot(PROP_SLOT_GADGET, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    FuzzStart();
    FuzzGameMessages(data, size, s_ids);
    FuzzEnd();
    CallLogTake();
    return 0;
}
