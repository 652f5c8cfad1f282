// The posse label: one line with an agent's or a player's name and the professions and level
// beside it, for the party window, name tags, status bars and proximity lists. Names are
// shown as plain text: they are players' and the server's, never markup of ours. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmPosseLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles: no name child; the level left out; half opaque; always a character's line.
constexpr uint32_t GM_POSSE_LABEL_STYLE_NO_NAME = 0x2000;
constexpr uint32_t GM_POSSE_LABEL_STYLE_NO_LEVEL = 0x1000;
constexpr uint32_t GM_POSSE_LABEL_STYLE_DIM = 0x4000;
constexpr uint32_t GM_POSSE_LABEL_STYLE_CHARACTER = 0x8000;

enum : uint32_t {
    GM_POSSE_LABEL_CHILD_NAME = 0,
    GM_POSSE_LABEL_CHILD_PROFESSIONS = 1,
};

// Control messages.
enum : uint32_t {
    GM_POSSE_LABEL_MSG_SET_AGENT = 85,        // p1 agent id
    GM_POSSE_LABEL_MSG_SET_COLOR = 86,        // p1 -> ARGB
    GM_POSSE_LABEL_MSG_SHOW = 87,             // p1 shown
    GM_POSSE_LABEL_MSG_SET_FLAGS = 88,        // p1 text flags
    GM_POSSE_LABEL_MSG_SET_PLAYER = 89,       // p1 player id
    GM_POSSE_LABEL_MSG_SET_NAME = 90,         // p1 coded text
    GM_POSSE_LABEL_MSG_SET_PROFESSIONS = 91,  // p1 -> GmPosseLabelProfessions
    GM_POSSE_LABEL_MSG_SET_STYLE = 92,        // p1 text style
};
struct GmPosseLabelProfessions {
    uint32_t primary;
    uint32_t secondary;
    int32_t level;  // -1: none shown
};
