// The skill bar: the eight skill slots of one agent's bar (the game view's child 112; the
// deck builder and the hero commander make their own). It lays the slots out in a grid chosen
// by its area's aspect, tells them the agent and the mode (the screen edge it sits at and
// whether skills may be changed), draws its frame art mirrored to that edge and shows the
// gamepad modifier hints. It owns no skill state. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmSkBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The grid for a client area of w x h: column and row counts and the icon side. gapBetween
// is the gamepad gap (0 without the gamepad) between slots 3 and 4 when the bar is one row or
// one column. `lockedRow` (style GM_SK_BAR_STYLE_LOCKED_ROW) keeps one row of eight.
struct GmSkBarLayout {
    uint32_t columns, rows;
    float icon;
    float gapX, gapY;  // after slot 3
};
GmSkBarLayout GmSkBarGetLayout(float w, float h, bool lockedRow, bool gamepad);
// Where slot i (0-7) goes in a client area of height h: its lower-left corner.
void GmSkBarGetSlotOffset(const GmSkBarLayout& layout, float h, uint32_t slot, float* x, float* y);

// The screen edge for the bar's rectangle in its parent (y up): a tall bar is on the left or
// right, a wide one at the bottom or top, by which half holds its centre.
uint32_t GmSkBarChooseEdge(float x, float y, float w, float h, float parentW, float parentH);

// One row of the mode table: the frame art, its insets, how slot tooltips are placed and how
// the art is mirrored.
struct GmSkBarMode {
    uint32_t artFileId;
    float insets[4];  // left, bottom, right, top
    uint32_t tipPlacement, tipAlign;
    float tipOffsetX, tipOffsetY;
    uint32_t mirror;  // GM_SK_BAR_MIRROR_*
};
// Type below SKILL_BAR_MODE_TYPES and edge below SKILL_BAR_MODE_EDGES (fatal).
const GmSkBarMode* GmSkBarGetMode(uint32_t modeType, uint32_t modeEdge);
// The art rectangle around the outer rectangle for a mode: grown by the insets, then mirrored.
struct MathRect;
void GmSkBarGetArtRect(const GmSkBarMode& mode, const MathRect& outer, MathRect* art);

// Control messages.
constexpr uint32_t GM_SK_BAR_MSG_GET_ICON_SIZE = 85;  // p2 -> MathVec2 (required)
constexpr uint32_t GM_SK_BAR_MSG_SET_AGENT = 86;      // p1 agent id

// Styles (the slots share the first three).
constexpr uint32_t GM_SK_BAR_STYLE_ALWAYS_TIP = 0x1000;
constexpr uint32_t GM_SK_BAR_STYLE_PICK = 0x2000;
constexpr uint32_t GM_SK_BAR_STYLE_LIVE = 0x4000;
constexpr uint32_t GM_SK_BAR_STYLE_FRAME_ART = 0x8000;
constexpr uint32_t GM_SK_BAR_STYLE_LOCKED_ROW = 0x10000;

// Modes: edges 0 bottom, 1 left, 2 right, 3 top; types 0 locked, 1 unlocked (an outpost).
constexpr uint32_t SKILL_BAR_MODE_EDGES = 4;
constexpr uint32_t SKILL_BAR_MODE_TYPES = 2;
constexpr uint32_t GM_SK_BAR_MIRROR_HORIZONTAL = 1;  // swaps the art's left and right
constexpr uint32_t GM_SK_BAR_MIRROR_VERTICAL = 2;    // swaps its bottom and top
constexpr float GM_SK_BAR_GAMEPAD_GAP = 6.0f;

// Children: 0-7 the slots (hot-key index), 9 and 10 the gamepad modifier hints.
constexpr uint32_t GM_SK_BAR_CHILD_HINT_FIRST = 9;
