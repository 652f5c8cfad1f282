// The compass: the round radar of the HUD (the game view's child 14). It shows the player's
// surroundings, what the party puts on the map (pings, drawings, flags) and lets the player
// place hero and party flags by keys, buttons and drags. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CompassProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Control messages other windows send to the compass (FrameSendMsg to child 14 of the view).
enum CompassMsg : uint32_t {
    COMPASS_MSG_FLAG_AT_SCREEN_POINT = 85,  // p1 -> screen point {x, y}; p2 -> out u32 placed
    COMPASS_MSG_FLAG_AT_WORLD_POINT = 86,   // p1 -> AvPosition
    COMPASS_MSG_IS_FLAGGING = 87,           // p2 -> out u32
    COMPASS_MSG_SET_PATH = 88,              // p1 -> CompassPathMsg
    COMPASS_MSG_SELECT_FLAG = 89,           // p1 = command 0..7, or 8 to cancel
    COMPASS_MSG_CANCEL_FLAGS = 90,
    COMPASS_MSG_GET_FLAG_MODE = 91,  // p2 -> out u32
    COMPASS_MSG_HAS_FLAG = 92,       // p1 = command 0..7; p2 -> out u32
};

struct CompassPathMsg {
    uint32_t count;
    const float* points;  // x, y pairs in world units
};

// The camera's look vector on the ground (x, y); false while there is no camera. The game
// view, which owns the camera, hands it over: the compass sits below the view.
typedef bool (*CompassCameraLookProc)(float* x, float* y);
void CompassSetCameraLook(CompassCameraLookProc proc);
// The agent of the n-th hero row (n 1..7); fatal for 8 and above ("commandFlag <
// AI_COMMAND_FLAGS"); 0 for a row the party does not hold.
uint32_t CompassIntGetHeroAgent(uint32_t commandFlag);

// UI notifications the compass reacts to.
constexpr uint32_t UI_MSG_COMPASS_DRAWING = 0x1000009E;  // CharCliNoteMinimap
constexpr uint32_t UI_MSG_COMPASS_PING = 0x1000009F;     // u32 {cell x, cell y, colour}
constexpr uint32_t UI_MSG_HERO_FLAG = 0x100000A0;        // CompassHeroFlagMsg
constexpr uint32_t UI_MSG_PARTY_FLAG = 0x100000A1;       // AvPosition
constexpr uint32_t UI_MSG_PARTY_TARGET_CALLED = 0x10000115;  // u32 {.., agent, ..}

struct CompassHeroFlagMsg {
    uint32_t heroAgent;
    float x, y;
    uint32_t plane;
    uint32_t reserved;
};
