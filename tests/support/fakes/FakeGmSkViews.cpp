#include "support/fakes/FakeGmSkNeighbours.h"

#include "Game/AgentView/AgentView.h"

// The agent views' validation and target as the skill tests' knobs. Apart from FakeGmSkNeighbours.cpp:
// the UI binaries that link every game-view object take it from the camera modes' fakes.
uint32_t AvValidate(uint32_t agent) { return g_fakeGmSk.views.count(agent) ? agent : 0; }
uint32_t AvSelectGetTarget() { return g_fakeGmSk.manual ? g_fakeGmSk.manual : g_fakeGmSk.automatic; }
