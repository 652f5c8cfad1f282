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
