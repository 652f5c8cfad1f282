// The album (book type 2: a grid of page slots that take page items by drag) and the note
// (book type 3: one sheet of paper with the text of page 1). Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

constexpr uint32_t BK_ALBUM_COLUMNS = 3;
constexpr uint32_t BK_DRAG_ITEM = 5;  // payload: the item id
constexpr uint32_t BK_DRAG_PAGE = 1;  // payload: BkPageDrag
constexpr uint32_t BK_DRAG_REFUSE = 0, BK_DRAG_ACCEPT = 3;

struct BkPageDrag {
    uint32_t bookItemId;
    uint32_t page;  // page index - 1
};

// Where slot i (0-based) of an album with `count` slots sits, from the grid's top-left
// corner, slots filling rows of three from the left; and the grid's size.
MathVec2 BkAlbumSlotPos(uint32_t i, MathVec2 slot);
MathVec2 BkAlbumGridSize(uint32_t count, MathVec2 slot);
// What the album answers an item dragged over it: accept only a page item of this book
// whose page is not inserted yet.
uint32_t BkAlbumDragAnswer(uint32_t itemId);
// Whether an album slot's page may be dragged out: inserted and removable.
bool BkAlbumCanDragOut(uint32_t pageIndex);

enum : uint32_t { BK_ALBUM_CHILD_IMAGE = 0, BK_ALBUM_CHILD_SLOTS = 1 };
enum : uint32_t { BK_NOTE_CHILD_CLOSE = 0, BK_NOTE_CHILD_PAGE = 1 };
