// The appearance page of character creation: a group of four pickers (hair style, hair colour,
// face, skin colour), of which only the one under the pointer is open. An open picker shows a
// grid of up to 16 doll tiles, each wearing the current appearance with one value of the
// picker's property; a click or the arrow keys choose. The group is created with the creation
// context as its creation parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct CrContext;

void CrAppearanceProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // the group
void CrAppearancePickProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The picker's creation parameter.
struct CrPickParams {
    CrContext* context;
    uint32_t property;
    uint32_t viewKind;  // the doll's view kind
};

enum : uint32_t {
    CR_PICK_MSG_OPEN = 85,  // p1 = 1 open, 0 closed
};

// Picker children; tile i (0..15) is child CR_PICK_CHILD_TILE + i.
enum : uint32_t {
    CR_PICK_CHILD_BACKGROUND = 0,
    CR_PICK_CHILD_LABEL = 1,
    CR_PICK_CHILD_SELECTION = 2,
    CR_PICK_CHILD_TILE = 3,
};
constexpr uint32_t CR_PICK_TILES = 16;
constexpr uint32_t CR_APPEARANCE_PICKERS = 4;

// Keys as the frame system numbers them.
enum : uint32_t { CR_PICK_KEY_DOWN = 28, CR_PICK_KEY_LEFT = 29, CR_PICK_KEY_RIGHT = 30, CR_PICK_KEY_UP = 31 };

// The choice an arrow key leads to from choice `c` of `n` (rows of 4, row 0 at the bottom);
// -1 for another key or no choices.
int32_t CrPickKeyStep(uint32_t key, int32_t c, uint32_t n);
// Where tile i sits in a picker of height `height` (frame units, y up).
void CrPickTilePos(uint32_t index, float height, float* x, float* y);
