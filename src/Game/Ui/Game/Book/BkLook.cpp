// What the book's controls show and its drop targets accept, decided from the book model
// alone so the frames only carry it out.
#include "Base/Rtl/Math.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/Book/BkAlbum.h"
#include "Game/Ui/Game/Book/BkArt.h"
#include "Game/Ui/Game/Book/BkContext.h"
#include "Game/Ui/Game/Book/BkControls.h"
#include "Game/Ui/Game/Book/BkPages.h"
#include "Game/Ui/Game/Book/BkSlotBook.h"

namespace {

constexpr uint32_t SLOT_BOOK = 1;
constexpr uint32_t PAGE_IMAGES = 15;      // five rows of three states in the page buttons' art
constexpr float COVER_OPENED = 0.1f;      // below this the closed cover may open again

uint32_t Mask() { return BkContextGet()->bookDef.pageMask; }

}  // namespace

// --- Looks -------------------------------------------------------------------------------

uint32_t BkPageBackArt(uint32_t bookType, uint32_t side, bool noPicture) {
    // The order of the tests matters: BK_SIDE_NONE draws nothing even in a slot book, and a slot
    // book has one paper for both sides, so noPicture counts just for the left page of the other
    // types.
    if (side == BK_SIDE_NONE) return BK_ART_FILES;
    if (bookType == SLOT_BOOK) return BK_ART_SLOT_PAPER;
    if (side) return BK_ART_RIGHT;
    return noPicture ? BK_ART_LEFT_PLAIN : BK_ART_LEFT_PICTURE;
}

int32_t BkBtnCloseImage(bool enabled, bool pushed, bool hovered) {
    if (!enabled || pushed) return 2;
    return hovered ? 1 : 0;
}

int32_t BkBtnPageImage(uint32_t state, uint32_t row, bool enabled, bool pushed, bool hovered) {
    // The automatic state is resolved first, since 3 taken as a column would run into the next
    // row. Row 4 in state 2 gives 2 + 3 * 4 = 14, the last image; row 5 gives 15 or more and so
    // -1.
    if (state == BK_PAGE_BTN_AUTO) state = (uint32_t)BkBtnCloseImage(enabled, pushed, hovered);
    const uint32_t index = state + 3 * row;
    return index < PAGE_IMAGES ? (int32_t)index : -1;
}

BkTocButton BkTocEntryButton(bool inserted, bool haveItem, uint32_t bookType) {
    if (inserted) return {BK_PAGE_BTN_ROW_TAKEN, 0, false};
    if (haveItem) return {bookType == SLOT_BOOK ? BK_PAGE_BTN_ROW_SLOT : BK_PAGE_BTN_ROW_INSERT, BK_PAGE_BTN_AUTO, true};
    return {BK_PAGE_BTN_ROW_NONE, BK_PAGE_BTN_AUTO, false};
}

// The ranges are half-open and start at page 1. With 12 pages they hold 1 to 9 and 10 to 11; with
// 5 pages the second is {5, 5}, which TocShow treats as empty.
void BkTocHalves(uint32_t pageCount, BkTocRange out[2]) {
    auto cut = [pageCount](uint32_t page) { return page < pageCount ? page : pageCount; };
    out[0] = {cut(1), cut(10), 0};
    out[1] = {cut(10), cut(19), 1};
}

// --- Drops -------------------------------------------------------------------------------

MathVec2 BkAlbumSlotPos(uint32_t i, MathVec2 slot) {
    return {(float)(i % BK_ALBUM_COLUMNS) * slot.x, (float)(i / BK_ALBUM_COLUMNS) * slot.y};
}

MathVec2 BkAlbumGridSize(uint32_t count, MathVec2 slot) {
    // Rounds up, so a partly filled last row keeps its full height; a count of 0 gives height 0.
    const uint32_t rows = (count + BK_ALBUM_COLUMNS - 1) / BK_ALBUM_COLUMNS;
    return {BK_ALBUM_COLUMNS * slot.x, (float)rows * slot.y};
}

uint32_t BkAlbumDragAnswer(uint32_t itemId) {
    const int32_t page = itemId ? BkPageOfItem(itemId) : -1;
    return page > 0 && !BkPageIsInserted((uint32_t)page) ? BK_DRAG_ACCEPT : BK_DRAG_REFUSE;
}

bool BkAlbumCanDragOut(uint32_t pageIndex) {
    if (pageIndex == BK_PAGE_INDEX_TOC || !BkPageIsInserted(pageIndex)) return false;
    BkPageInfo info;
    BkPageGetInfo(pageIndex, &info);
    return info.def && (info.def->flags & BK_PAGE_FLAG_REMOVABLE);
}

void BkSlotInit(BkSlotState* state) {
    *state = {};
    state->pageItem = -1;
    state->open = true;
    state->cover.smoothTime = BK_SLOT_COVER_SMOOTH;
    state->cover.value.x = 1;
    state->cover.target.x = 1;
}

uint32_t BkSlotDragAnswer(const BkSlotState* state, uint32_t itemId) {
    if (Mask() != 0 || (int64_t)itemId == state->pageItem) return BK_DRAG_REFUSE;
    const int32_t page = BkPageOfItem(itemId);
    return page > 0 && !BkPageIsInserted((uint32_t)page) ? BK_DRAG_ACCEPT : BK_DRAG_REFUSE;
}

// True just on the step that turns a closed cover back to open. That needs the cover below 0.1 and
// the shown page agreeing with the model on whether there is a page at all: at 0.08 with a page in
// the mask but shownPage still 0, the cover stays closed until shownPage is set.
bool BkSlotCoverStep(BkSlotState* state, float seconds) {
    MathSmoothDamp2d(&state->cover, seconds);
    const bool agrees = (state->shownPage != 0) == (Mask() != 0);
    if (state->open || state->cover.value.x >= COVER_OPENED || !agrees) return false;
    state->cover.target.x = 1;
    state->cover.value.x = COVER_OPENED;
    state->open = true;
    return true;
}

