#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Game/Cinematic/Cli/CiCliInt.h"

// Cinematic actors: agents of their own definition that the server places for cut-scenes.
// The engine only needs to accept them; their views are the characters bound to the script.

namespace {

constexpr uint32_t TV_AGENTDEF_CINEMATIC = 5;

// Nothing the engine reports of a cinematic actor concerns the client.
void CiCliAgentEvent(const AgentNotifyRecord*) {}

void CiCliAgentCreate(uint32_t agent, uint32_t gameValue, uint32_t, AgentNotifyFunc* notify, void** userValue, float*,
                      uint32_t*) {
    // Actors carry no game value; one that does is the server's mistake, not a reason to stop.
    if (gameValue) LogMsg(LOG_ERROR, u"Cinematic agent %u came with game value %u", agent, gameValue);
    *notify = CiCliAgentEvent;
    *userValue = nullptr;
}

}  // namespace

void CiCliAgentRegister() { AgentRegisterDef(TV_AGENTDEF_CINEMATIC, CiCliAgentCreate); }
