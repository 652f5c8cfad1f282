// The roster of the player and its heroes, from which a window chooses whose things it shows.
// This is its least body: initialised, it reports the player's own character as chosen and
// offers no heroes; the roster control that lists them replaces it in place. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmPosseRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_POSSE_ROSTER_MSG_INIT = 85;      // p1 = 0, p2 -> u32 reply word
constexpr uint32_t GM_POSSE_ROSTER_NOTIFY_CHOSEN = 7;  // p1 = agent id
