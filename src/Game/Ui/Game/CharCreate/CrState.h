// The step bar of character creation (the root's child 10, on every page): one step per page,
// the current one with its caption; a click on a step goes to its page. The bar also chooses
// the pre-game camera for the page: the overview until one of the last three pages has been
// seen, the character afterwards. Created with the creation context as its creation
// parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CrStateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A step (the bar's child i for step i); created with a CrStepParam.
void CrStepProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct CrStepParam {
    uint32_t index;
    uint32_t state;       // the step's page (fatal from CREATE_STATES)
    uint32_t layoutType;  // fatal from CR_STEP_LAYOUT_TYPES
};
constexpr uint32_t CR_STEP_LAYOUT_TYPES = 3;
constexpr uint32_t CR_STEP_MSG_SET_CURRENT = 85;  // p1 = the current page
constexpr uint32_t CR_STEP_CHILD_CAPTION = 1;
constexpr float CR_STEP_SIDE = 32.0f;

// The pre-game camera for a page (0 overview, 1 wide, 2 close, 3 character), and whether the
// bar keeps to the character view from then on.
uint32_t CrStateCameraFor(uint32_t page, bool* sticky);
