// The colour picker control: a row of colour swatches, one per colour of the list it was made
// with; a click picks a swatch and tells the parent. This is its least body: plain swatches
// and a frame round the picked one; the game UI's item windows replace it in place.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCtlColorPickProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The creation parameter. The picker copies the list: the caller may free it at once.
struct GmCtlColorPickParams {
    const uint32_t* colors;  // item colours
    uint32_t reserved0;
    uint32_t reserved1;
    uint32_t colorCount;
    uint32_t rows;       // the item windows' layout word; the least body draws one row
    int32_t selected;    // -1: none
};

enum : uint32_t {
    GMCTL_COLOR_PICK_MSG_SELECT = 86,  // p1 = swatch index; past the list is fatal
    GMCTL_COLOR_PICK_NOTIFY_PICKED = 7,  // p1 = swatch index
};

// The swatch picked (-1: none) and the list's length; -1 and 0 for a frame without a picker.
int32_t GmCtlColorPickGetSelected(uint32_t frameId);
uint32_t GmCtlColorPickGetCount(uint32_t frameId);
// The swatch under a point of the picker's client space of size (w, h); -1: none.
int32_t GmCtlColorPickHit(uint32_t count, float w, float h, float x, float y);
