// The name tag over an agent (the game view's children 0x3000000 + agent): the name line, an
// optional description line, the badges of the agent's player and the status marker, on a
// dark background when asked; it fades with the camera's distance and a click selects the
// agent. Names and descriptions come from outside (players, guilds): they are shown as
// written, never read as markup. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The name record the agent views post (the create parameter and the update's payload),
// field for field as they write it.
struct AtNameNote {
    uint32_t agent;
    uint32_t background;   // non-zero: the dark background
    uint32_t clickable;    // non-zero: clicks and hover select the agent
    const char16_t* text;  // coded; required
    uint32_t kind;         // 0 plain, 1 selected, 2 highlighted: the tag's depth
    uint32_t color;        // ARGB; used when its alpha is non-zero
    uint32_t style;        // text style of the name line
    uint32_t textFlags;    // text flags of the name line (0x10 always added)
    const char16_t* description;  // coded; null or empty: no second line
    uint32_t descriptionColor;
    uint32_t descriptionStyle;
};
constexpr uint32_t AT_NAME_KINDS = 3;

// The update a tag takes: p1 the new AtNameNote.
constexpr uint32_t AT_NAME_MSG_UPDATE = 0x1000001c;
// What the game view passes on: the agent's status word changed ({agent, mask, new flags},
// bit 31 the marker), and the badges of the agent's player ({player, changed bits, badges}).
constexpr uint32_t AT_NAME_UI_MSG_CHAR_CHANGED = 0x10000009;
constexpr uint32_t AT_NAME_UI_MSG_PLAYER_BADGE = 0x10000067;
// The flag preference that keeps every tag opaque.
constexpr uint32_t AT_NAME_PREF_NO_FADE = 60;

void AtNameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The distance fade: opaque up to 1000 units from the camera, 55 % from 3000 on.
float AtNameOpacity(float distanceSquared);
