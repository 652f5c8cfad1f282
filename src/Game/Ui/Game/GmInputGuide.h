// The input guide: the gamepad buttons and what they do, shown while the gamepad drives the
// interface. A panel of seven entries stacked top down; each entry shows the glyph of one
// button and its text, picked from a fixed table by the panel's group (0 a game map, 1 an
// outpost, 2 the world map) and the gamepad modifier held. Parents create the panel with
// the group as create parameter and place it themselves. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmInputGuideProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// An entry; create parameter: a GmInputGuideEntryParam.
void GmInputGuideEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmInputGuideRow {
    uint32_t button;    // gamepad button id, below GAMEPAD_BUTTON_COUNT
    uint32_t text;      // text id
    uint32_t modifier;  // 0 none, 1 or 2 the gamepad modifier held
    uint32_t group;
};
struct GmInputGuideEntryParam {
    uint32_t index;
    uint32_t group;
};

// The row entry `index` of `group` shows under the modifier in effect now, or null: with a
// modifier held the group's rows of that modifier, else its rows without one.
const GmInputGuideRow* GmInputGuideFindRow(uint32_t index, uint32_t group);

constexpr uint32_t GM_INPUT_GUIDE_ENTRIES = 7;
constexpr uint32_t GM_INPUT_GUIDE_GROUPS = 3;
// An entry's texts: the one left of the glyph's column when the guide stands on the left
// of the screen, the other on the right.
constexpr uint32_t GM_INPUT_GUIDE_CHILD_TEXT_LEFT = 1;
constexpr uint32_t GM_INPUT_GUIDE_CHILD_TEXT_RIGHT = 2;
