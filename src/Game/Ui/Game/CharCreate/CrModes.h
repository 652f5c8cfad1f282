// The mode toggles of character creation (the root's child 6, on the last page): up to three
// check boxes, one per creation mode the character may take, that set and clear the context's
// mode flags. A rebuild (the chapter changed, or the flags changed elsewhere) makes them anew,
// each showing its flag as the context holds it. Created with the creation context as its
// creation parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CrModesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A toggle: a check box with a mode icon (child 0) beside its label.
void CrModeToggleProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Toggles by child code, and the context flag each stands for.
enum : uint32_t {
    CR_MODES_CHILD_MODE0 = 0,      // CR_FLAG_MODE_ICON0
    CR_MODES_CHILD_SELF_FOUND = 1,  // CR_FLAG_SELF_FOUND
    CR_MODES_CHILD_CHAPTER1 = 2,   // CR_FLAG_MODE_ICON3
    CR_MODES_TOGGLES = 3,
};
uint32_t CrModesFlagOf(uint32_t childCode);  // 0 for another code

constexpr uint32_t CR_MODE_TOGGLE_MSG_SET_ICON = 96;  // p1 = mode icon (fatal past UI_MODE_ICONS)
