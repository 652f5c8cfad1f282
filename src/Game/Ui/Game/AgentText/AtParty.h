// The party marker over another player's character (the game view's children 0x4000000 +
// agent id), made with an AtPartyParam: the player's name in the party's colour, or for a
// numbered party the number and the party icon. It anchors 12 units above the head and
// pushes other texts apart. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void AtPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The creation record: the player, the number of the player's party and the marker's colour
// (ARGB).
struct AtPartyParam {
    uint32_t player;
    uint32_t number;
    uint32_t colour;
};

// Children: the number (number 2 or more), the name label (below 2), the icon (2 or more).
enum : uint32_t {
    AT_PARTY_CHILD_NUMBER = 4,
    AT_PARTY_CHILD_NAME = 5,
    AT_PARTY_CHILD_ICON = 6,
};
