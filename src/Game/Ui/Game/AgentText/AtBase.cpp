#include "Game/Ui/Game/AgentText/AtBase.h"

void AtInitialize() {}

void AtShutdown() {}

void AtUpdate() {}
