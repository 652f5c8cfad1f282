// Placement containers for the game's transient windows: a transparent frame that makes,
// finds and destroys children by child code and stacks them in its corner (or middle)
// nearest to where it sits on the screen, so pop-ups near an edge hug it. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// --- Placement container ---------------------------------------------------------------------

void UiPlacementContainerProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// p1 of the add messages (the container's 85, a frame queue's 90); p2 -> u32 frame id or null.
struct UiPlacementItem {
    uint32_t style;  // 0x300 is added
    uint32_t childCode;
    FrameProc proc;
    void* createParam;
};
enum : uint32_t {
    UI_PLACEMENT_MSG_ADD = 85,     // p1 -> UiPlacementItem, p2 -> u32 frame id or null
    UI_PLACEMENT_MSG_REMOVE = 86,  // p1 = child code; the child must exist (fatal "itemFrame")
    UI_PLACEMENT_MSG_GET = 87,     // p1 = child code, p2 -> u32 frame id (fatal "itemFrame")
};
constexpr uint32_t UI_PLACEMENT_ITEM_STYLE = 0x300;

// The helpers over those messages.
uint32_t UiPlacementAddItem(uint32_t container, uint32_t style, uint32_t childCode, FrameProc proc, void* createParam);
uint32_t UiPlacementGetItem(uint32_t container, uint32_t childCode);
