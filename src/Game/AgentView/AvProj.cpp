#include "Game/AgentView/AvProj.h"

AvProjectile* AvProjCreate(const char16_t*, const float*, const float*, float, uint32_t) { return nullptr; }
