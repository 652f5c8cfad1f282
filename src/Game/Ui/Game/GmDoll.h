// The doll control: a frame class that shows a character as a small 3-D figure inside a window.
// This is its least body: it takes the control messages the pre-game screens send and keeps
// what it was told, and draws nothing; the renderer that builds and draws the figure replaces
// it in place. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmDollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Control messages.
enum : uint32_t {
    DOLL_MSG_SET_ANIM_OFFSET = 85,  // p1 -> float seconds
    DOLL_MSG_SET_APPEARANCE = 86,   // p1 = packed appearance word
    DOLL_MSG_SET_TINT = 87,         // p1 -> GmDollTintMsg
    DOLL_MSG_SET_PART_MASK = 88,    // p1 = part mask (signed)
    DOLL_MSG_SET_ITEM = 91,         // p1 -> GmDollItemMsg
    DOLL_MSG_SET_CAMERA_MODE = 92,  // p1 -> GmDollCameraMsg
    DOLL_MSG_SET_OPACITY = 93,      // p1 -> float
    DOLL_MSG_POSE = 97,             // p1 -> GmDollPoseMsg
};
struct GmDollCameraMsg {
    uint32_t hoverFlags;
    uint32_t customCursor;
    uint32_t viewKind;
};
struct GmDollTintMsg {
    uint32_t argb;
    uint32_t flags;
};
// What the figure wears in an equipment slot (0-8); item 0 takes it off.
struct GmDollItemMsg {
    uint32_t itemId;
    uint32_t slot;
    uint32_t colors;  // packed dye colour ids, 0: the item's own
};
struct GmDollPoseMsg {
    uint32_t viewKind;
    uint32_t flag;
};

// What a doll was last told (all 0 before); false when the frame holds no doll.
struct GmDollState {
    float animOffset;
    uint32_t appearance;
    uint32_t appearanceCount;  // how many times an appearance came
    int32_t partMask;
    GmDollCameraMsg camera;
    float opacity;
    GmDollPoseMsg pose;
    GmDollTintMsg tint;
    GmDollItemMsg items[9];  // by equipment slot
};
bool GmDollGetState(uint32_t frameId, GmDollState* out);
