// The skill warm-up window (the game view's child 115): the controlled character's own long
// skill activations, each a skill progress control whose bar fills while the skill warms up,
// glows when it completes and flashes when it is interrupted, then fades away. Activations
// shorter than 1.5 s are not shown. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmSkWarmupCallback(const FrameMsgHdr* hdr, void* p1, void* p2);

// The shortest activation shown, in seconds.
constexpr float GM_SK_WARMUP_MIN_SECONDS = 1.5f;
// Its progress controls' child codes, from FIRST on, wrapping after LAST.
constexpr uint32_t GM_SK_WARMUP_CHILD_FIRST = 0x1000000;
constexpr uint32_t GM_SK_WARMUP_CHILD_LAST = 0x1FFFFFE;
