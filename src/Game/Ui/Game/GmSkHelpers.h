// Skill helpers the skill windows share.
// Until they are built this is their least body. Interactive thread only.
#pragma once

#include <cstdint>

// Uses the skill in hot-key position `hotkeyIndex` (0-7) of the controlled agent's bar.
void GmSkUseSkillBarSlot(uint32_t agentId, uint32_t hotkeyIndex);
