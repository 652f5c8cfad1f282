// The unlock blurb: a small panel in the game view's unlock blurb queue (child 108) that
// announces a hero, an item for player-versus-player play, a mission or a skill newly
// unlocked: a picture, a heading, the name and a description. It fades in when its queue
// makes it active, writes one chat line then, stays for its reading time (at least 6 s, and
// 1 s more) and fades out; a double click ends it at once. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// What was unlocked.
enum GmUnlockType : uint32_t {
    GM_UNLOCK_HERO = 0,     // data -> {hero id, value, two composite parameters}
    GM_UNLOCK_ITEM = 1,     // data -> GmUnlockItem
    GM_UNLOCK_MISSION = 2,  // data -> {mission id, value}
    GM_UNLOCK_SKILL = 3,    // data -> {skill id}
    GM_UNLOCK_TYPES
};
struct GmUnlockItem {
    uint32_t unlockIndex;
    const char16_t* name;         // coded
    const char16_t* description;  // coded, or null or empty for none
    uint32_t fileId;              // the composite file of the picture
};
// The create parameter (required, with data).
struct GmUnlockRecord {
    uint32_t type;
    const void* data;
};

void GmUnlockBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Children: the picture (one of 0 to 3 by type), the heading, the name and the description.
enum : uint32_t {
    GM_UNLOCK_CHILD_IMAGE = 0,
    GM_UNLOCK_CHILD_DOLL = 1,
    GM_UNLOCK_CHILD_SKILL = 2,
    GM_UNLOCK_CHILD_MISSION = 3,
    GM_UNLOCK_CHILD_HEADING = 4,
    GM_UNLOCK_CHILD_NAME = 5,
    GM_UNLOCK_CHILD_DESCRIPTION = 6,
};
constexpr uint32_t GM_UNLOCK_TIMER = 0;
// The chat channel of the blurb's line.
constexpr uint32_t GM_UNLOCK_CHAT_CHANNEL = 10;

// The reading time of a description of `chars` characters: 0.075 s a character and 1 s, at
// least 6 s (a blurb without a description the 6 s). A blurb stays 1 s more from the start of
// its fade-in.
inline float GmUnlockBlurbReadingTime(uint32_t chars) {
    const float reading = chars * 0.075f + 1.0f;
    return reading > 6.0f ? reading : 6.0f;
}
