// The upkeep tooltip: a maintained effect's skill name, whom it is kept on, and a hint line.
// A tip window on the game tip panel; the upkeep icons install it. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// FrameSetTip (frame, 0, GmUpkeepInfoProc, &GmUpkeepInfoCreate, sizeof) ("msg.createParam").
void GmUpkeepInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmUpkeepInfoCreate {
    uint32_t buffId;
    uint32_t skillId;
    uint32_t agentId;
};

enum : uint32_t {
    GM_UPKEEP_INFO_CHILD_SKILL = 0,
    GM_UPKEEP_INFO_CHILD_AGENT = 1,
    GM_UPKEEP_INFO_CHILD_HINT = 2,
};
