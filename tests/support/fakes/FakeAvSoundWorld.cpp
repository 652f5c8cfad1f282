// What the agent sounds ask beyond the sound system, for tests that play them through the
// real one: the agent clock stands at 0 and models have no sounds.
#include "Base/Rtl/Array.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Model/Model.h"

uint32_t AgentGetTime() { return 0; }
void ModelGetSoundFiles(HModel, uint32_t, Array<const char16_t*>*) {}
