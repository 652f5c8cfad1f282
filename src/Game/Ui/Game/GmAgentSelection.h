// The target frame (the game view's child 122): the manually selected target's name and
// health bar on a backdrop tinted with the target's name colour in a game map, and a small
// button that clears the selection. It shows only while there is a manual selection.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmAgentSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    GM_AGENT_SELECTION_CHILD_STATUS = 0,
    GM_AGENT_SELECTION_CHILD_BACKDROP = 1,
    GM_AGENT_SELECTION_CHILD_CLEAR = 2,
};

// The backdrop's tint of a target (ARGB, 0 for none): its name colour at half alpha for a
// character with a team in a game map, unless the mission shows no teams and the target is
// no foe.
uint32_t GmAgentSelectionTint(uint32_t target);
