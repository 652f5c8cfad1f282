// The half pages of the page-turning book (left, right and the two contents halves with their
// rows) and the sheet that holds one spread of them. The contents rows serve the slot book's
// contents page as well. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Every half page: BK_PAGE_MSG_SHOW with the page index (a BkTocRange* for a contents half).
constexpr uint32_t BK_PAGE_MSG_SHOW = 87;
struct BkTocRange {
    uint32_t first, end;  // pages first to end - 1
    uint32_t side;        // 0 left, 1 right
};
// The two contents halves of a book of pageCount pages (with the contents): pages 1 to 9
// on the left, 10 to 18 on the right, each cut to the book's pages.
void BkTocHalves(uint32_t pageCount, BkTocRange out[2]);

// A half page's notifications (p1: the page index where one is named). A contents half
// sends BK_PAGE_NOTIFY_INSERT and BK_PAGE_NOTIFY_GO_TO for its rows.
constexpr uint32_t BK_PAGE_NOTIFY_INSERT = 7;
constexpr uint32_t BK_PAGE_NOTIFY_ACTION = 8;
constexpr uint32_t BK_PAGE_NOTIFY_GO_TO = 8;
constexpr uint32_t BK_PAGE_NOTIFY_TAKE_OUT = 9;

void BkLeftPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void BkRightPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void BkTocProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A contents row: BK_TOC_ROW_MSG_SET with the page index.
void BkTocEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t BK_TOC_ROW_MSG_SET = 85;
enum : uint32_t { BK_TOC_ROW_BUTTON = 0, BK_TOC_ROW_TITLE = 1, BK_TOC_ROW_LEADER = 2, BK_TOC_ROW_NUMBER = 3 };
// The contents row's page button: its row, state and whether it takes clicks, by page state.
struct BkTocButton {
    uint32_t row, state;
    bool enabled;
};
BkTocButton BkTocEntryButton(bool inserted, bool haveItem, uint32_t bookType);

// Children of the pages, for the tests.
enum : uint32_t { BK_LEFT_TAKE_OUT = 0, BK_LEFT_ACTION = 1, BK_LEFT_PICTURE = 3, BK_LEFT_NAME = 4 };
enum : uint32_t { BK_RIGHT_INSERT = 0, BK_RIGHT_MARK = 2, BK_RIGHT_BODY = 3, BK_RIGHT_CAPTION = 5, BK_RIGHT_NUMBER = 7 };
enum : uint32_t { BK_TOC_PICTURE = 1, BK_TOC_ROWS = 2, BK_TOC_CAPTION = 3, BK_TOC_NAME = 4 };

// The sheet: one spread. BK_SHEET_MSG_PAGE with the page index (-1: none), BK_SHEET_MSG_FOLD
// with a BkSheetFold*.
void BkSheetProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t BK_SHEET_MSG_FOLD = 85;
constexpr uint32_t BK_SHEET_MSG_PAGE = 86;
struct BkSheetFold {
    float position;
    uint32_t onTop;
    uint32_t direction;
};
constexpr uint32_t BK_SHEET_NOTIFY_ACTION = 7;
constexpr uint32_t BK_SHEET_NOTIFY_INSERT = 10;
constexpr uint32_t BK_SHEET_NOTIFY_TAKE_OUT = 11;
constexpr uint32_t BK_SHEET_NOTIFY_TOC_INSERT = 13;
constexpr uint32_t BK_SHEET_NOTIFY_GO_TO = 14;
