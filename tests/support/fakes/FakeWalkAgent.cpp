#include "support/fakes/FakeWalkNeighbours.h"

#include <string>

#include "Engine/Map/Map.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "support/CallLog.h"
#include "support/fakes/FakeCallArgs.h"

// Walking's player agent, its facing, its stop and the map's location count as the walking
// test's knobs. Apart from FakeWalkNeighbours.cpp: the UI binaries that link every game-view
// object take these from the view's, the camera modes' and the key commands' fakes.

uint32_t CharCliPlayerGetAgentId(uint32_t) { return g_fakeWalk.agent; }
uint32_t CharCliReportStop() {
    CallLogAdd("SyncPosition");
    return 0;
}
uint32_t CharCliSetDesiredFacing(float x, float y) {
    g_fakeWalk.facing[0] = x;
    g_fakeWalk.facing[1] = y;
    CallLogAdd("Facing(" + IFakeCall::Fixed3(x) + "," + IFakeCall::Fixed3(y) + ")");
    return 0;
}
float* CharCliGetControlledFacing(float out[2]) {
    out[0] = g_fakeWalk.facing[0];
    out[1] = g_fakeWalk.facing[1];
    return out;
}
uint32_t AvValidate(uint32_t agent) { return agent && agent == g_fakeWalk.agent && g_fakeWalk.agentKnown; }
uint32_t MapGetMissionStartCount(uint32_t) { return (uint32_t)g_fakeWalk.locations.size(); }
