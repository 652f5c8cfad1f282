// The item image control: an item's icon in a square. This is its least body: it keeps the
// item it was told and draws an empty icon frame; the game UI's item windows replace it in
// place with the icon itself. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCtlItemImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The creation parameter (the item windows' display words; the least body keeps none).
struct GmCtlItemImageParams {
    uint32_t kind;
    uint32_t reserved[3];
};

// p1 of GMCTL_ITEM_IMAGE_MSG_SET.
struct GmCtlItemImageSetMsg {
    uint32_t reserved0;
    uint32_t itemId;  // 0: none
    uint32_t reserved1;
};

enum : uint32_t {
    GMCTL_ITEM_IMAGE_MSG_SET = 90,  // p1 -> GmCtlItemImageSetMsg
};

// The item shown (0: none, or no image control on the frame).
uint32_t GmCtlItemImageGetItem(uint32_t frameId);
