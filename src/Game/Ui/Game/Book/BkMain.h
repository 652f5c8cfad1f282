// The book window: the game view's child that shows one book item. It holds the book model
// (BkContext.h) while it exists, picks the body of the book's type as its child 0, and turns
// the body's notifications into the item client's book requests. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The game view opens the window on the item client's UI_MSG_BOOK_SHOW (child
// BK_VIEW_CHILD_BOOK, style BK_VIEW_STYLE, frame name "Book") and sends it BK_MSG_OPEN with
// the notification's {item id, sound file id}; a second BK_MSG_OPEN of the shown book closes it.
void BkMainProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t UI_MSG_BOOK_SHOW = 0x100000F4;   // {item id, sound file id}
constexpr uint32_t UI_MSG_BOOK_CLOSE = 0x100000F3;  // {sound file id}
constexpr uint32_t BK_VIEW_CHILD_BOOK = 10;
constexpr uint32_t BK_VIEW_STYLE = 0x20;

// Messages of the window and of each body (child BK_CHILD_BODY).
constexpr uint32_t BK_MSG_OPEN = 85;     // window: p1 {item id, sound}; body: a fresh open
constexpr uint32_t BK_MSG_CHANGED = 86;  // body: the same book changed
constexpr uint32_t BK_MSG_REFRESH = 87;  // body: the inventory changed
constexpr uint32_t BK_CHILD_BODY = 0;
constexpr uint32_t BK_BODY_STYLE = 0x200;

// A body's notifications to the window (p1: the page index where one is named).
constexpr uint32_t BK_NOTIFY_CLOSE = 7;
constexpr uint32_t BK_NOTIFY_ACTION = 8;    // the book action (item message 101)
constexpr uint32_t BK_NOTIFY_TAKE_OUT = 9;  // take the page out (item message 103)
constexpr uint32_t BK_NOTIFY_INSERT = 10;   // insert the inventory's page item (item message 102)

// The bodies by book type.
void BkBookProc(const FrameMsgHdr* hdr, void* p1, void* p2);      // 0: the page-turning book
void BkSlotBookProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // 1: the slot book
void BkAlbumProc(const FrameMsgHdr* hdr, void* p1, void* p2);     // 2: the album
void BkNoteProc(const FrameMsgHdr* hdr, void* p1, void* p2);      // 3: the note
