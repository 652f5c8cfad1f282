// The slot book (book type 1): a 3-D book whose cover opens on its contents page or on the
// one page inserted into it. A page item dropped on the book is listed on the contents page,
// from where it is inserted; the cover closes and opens again while the server answers.
// Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

constexpr uint32_t BK_SLOT_MODEL_FILE = 329762;
constexpr uint32_t BK_SLOT_ANIMATION = 0x30502BC2;
constexpr float BK_SLOT_COVER_SMOOTH = 1.0f;

enum : uint32_t { BK_SLOT_CHILD_CLOSE = 0, BK_SLOT_CHILD_MODEL = 1, BK_SLOT_CHILD_TOC = 2, BK_SLOT_CHILD_PAGE = 3,
                  BK_SLOT_CHILD_COVER = 4 };

// The slot book's state that decides what it accepts: its current page item (-1 none).
struct BkSlotState {
    int64_t pageItem;
    uint32_t shownPage;
    bool open;
    MathSmoothState2d cover;  // x: 1 open, 0 closed
};
void BkSlotInit(BkSlotState* state);
// The answer to an item dragged over the book (BK_DRAG_ACCEPT or BK_DRAG_REFUSE).
uint32_t BkSlotDragAnswer(const BkSlotState* state, uint32_t itemId);
// One frame of the cover; true when the cover opened again on a state the server confirmed.
bool BkSlotCoverStep(BkSlotState* state, float seconds);
