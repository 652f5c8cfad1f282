#include "Game/Ui/Game/GmSkHelpers.h"

// Until the skill slot is built a skill key uses nothing.
void GmSkUseSkillBarSlot(uint32_t, uint32_t) {}
