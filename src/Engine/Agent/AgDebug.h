// The agent engine's debug switch, which the game view's developer keys flip. Nothing acts on
// it yet. Game thread.
#pragma once

void AgentToggleDebug();
bool AgentGetDebug();
