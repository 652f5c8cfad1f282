// A test's view of the ghosts: the live ghost created last.
#pragma once

#include "Game/AgentView/AvGhost.h"

// Null when no ghost lives.
IAgentView::CGhost* AvGhostTestNewest();
