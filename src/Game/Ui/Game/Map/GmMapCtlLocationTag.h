// Location tags: a place's icon, a stack of image children made from image tokens, and its
// name. What an icon does when its token set changes: the children whose token changed are
// redrawn, new tokens get new children, surplus children go, and the pulse timers start or
// stop with the first or last pulsing token. Pure: any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Ui/Game/Map/GmMapImages.h"

constexpr uint32_t GM_MAP_ICON_CHILD_FIRST = 0x1000000;  // image child of token i: first + i
constexpr float GM_MAP_ICON_PULSE_PHASE = 1.3f;          // the first pulse waits up to this long

constexpr uint32_t GM_MAP_PULSE_KEEP = 0;
constexpr uint32_t GM_MAP_PULSE_START = 1;  // arm timer 0 after a random phase
constexpr uint32_t GM_MAP_PULSE_STOP = 2;   // kill timers 0 and 1

struct GmMapIconPlan {
    std::vector<uint32_t> redraw;   // token indices whose child gets the new token
    std::vector<uint32_t> create;   // token indices that get a new child
    std::vector<uint32_t> destroy;  // child codes that go
    uint32_t pulse = GM_MAP_PULSE_KEEP;
};

// The changes from the current set to the new one; `current` becomes the new set.
void GmMapIconApply(const GmMapImageToken* tokens, uint32_t count, std::vector<GmMapImageToken>* current,
                    GmMapIconPlan* plan);

struct FrameMsgHdr;

// The tag frame of one mission place (create parameter: a pointer to the mission id): an icon
// (child 0) and a name (child 1). Clicks on the icon reach the parent as notifications
// GM_MAP_TAG_NOTIFY_CLICK and GM_MAP_TAG_NOTIFY_DOUBLE_CLICK.
void GmMapCtlLocationTagProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The icon: a stack of image children, one per token of the mission's image set.
void GmMapCtlLocationIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_MAP_TAG_CHILD_ICON = 0;
constexpr uint32_t GM_MAP_TAG_CHILD_NAME = 1;
constexpr uint32_t GM_MAP_TAG_NOTIFY_CLICK = 7;
constexpr uint32_t GM_MAP_TAG_NOTIFY_DOUBLE_CLICK = 8;
// Messages of both frames: the mission into the word p2 points at; the state (p1: 0 a part
// of the world, 1 the whole world: names hidden, small images).
constexpr uint32_t GM_MAP_TAG_MSG_GET_MISSION = 85;
constexpr uint32_t GM_MAP_TAG_MSG_SET_STATE = 86;
// The icon's own: rebuild the image set.
constexpr uint32_t GM_MAP_ICON_MSG_REBUILD = 37;
