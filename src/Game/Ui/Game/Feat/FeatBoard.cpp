/*
 * Keeps the ranking window in step with the mission client. An open message sets the board and
 * title and requests the selected page; a page switch or the timer requests again. The answer
 * arrives as a notification, upon which the matching page is cleared and gets its entries one
 * message at a time, each becoming a list row. The board index in the window's record ties this
 * together: requests use it, and answers for another board are dropped. Both window and page lay
 * out from the top down in coordinates that grow upward.
 */
#include "Game/Ui/Game/Feat/FeatBoard.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/GmFeatReads.h"

namespace {

constexpr uint32_t PAGE_VIEW_STYLE = 0x20000;
constexpr uint32_t HEADING_STYLE = 0x24300;
constexpr uint32_t LIST_STYLE = 0x4300;

struct PageTexts {
    uint32_t title;
    uint32_t heading;
};
// Indexed by page code: the title goes to the page control's item, the heading to the text above
// the list.
constexpr PageTexts PAGE_TEXTS[FEAT_PAGES] = {{31715, 32232}, {31843, 32233}, {58890, 58891}};

// Owned by the window's frame. The board index stays FEAT_BOARD_NONE until ShowBoard accepts one.
struct BoardRec {
    uint32_t frameId;
    uint32_t board;
};

// One per ranking page, made and deleted by FeatPageProc.
struct PageRec {
    uint32_t frameId;
    uint32_t page;
};

uint32_t Pages(uint32_t boardFrame) { return FrameGetChild(boardFrame, FEAT_BOARD_CHILD_PAGES); }

// Board and page indexes come from the server: past their tables they are logged and ignored.
bool BoardInTable(uint32_t board, const char* operation) {
    if (board < FEATS) return true;
    LogMsgA(LOG_ERROR, "FeatBoard %s: board %u is past the board table", operation, board);
    return false;
}

bool PageInTable(uint32_t page) {
    if (page < FEAT_PAGES) return true;
    LogMsgA(LOG_ERROR, "FeatBoard: page %u is past the pages", page);
    return false;
}

// Asks for the page shown now and starts the poll over.
void Poll(const BoardRec& board) {
    // Dropping the running timer makes the interval count from this request: after a page switch
    // 20 seconds in, the next poll comes 30 seconds later and not 10.
    FrameKillTimer(board.frameId, FEAT_POLL_TIMER);
    const int32_t page = CtlPageGetSelected(Pages(board.frameId));
    // Without a selected page (negative) or a board inside the table no request goes out, yet the
    // timer is still set and tries again.
    if (board.board < FEATS && page >= 0) IGmFeat::DoRequest(board.board, (uint32_t)page);
    FrameSetTimer(board.frameId, FEAT_POLL_TIMER, FEAT_POLL_SECONDS);
}

// The message carries two words, the agent and the board index. The index is checked before
// anything changes, so a bad one leaves the shown board as it was. Poll comes last because it
// reads the new index.
void ShowBoard(BoardRec* board, const uint32_t* words) {
    const uint32_t agent = words[0], index = words[1];
    if (!BoardInTable(index, "open")) return;
    board->board = index;
    if (const char16_t* name = IGmFeat::ReadAgentName(agent)) FrameSetTitle(board->frameId, name);
    if (const uint32_t description = FrameGetChild(board->frameId, FEAT_BOARD_CHILD_DESCRIPTION))
        CtlTextMlSetCodedText(description, TextCode(ConstFeatGet(index)->nameText));
    Poll(*board);
}

void Refill(const BoardRec& board, const MissionCliFeatBoard& ready) {
    // An answer can arrive late: if board 2 was asked for and board 5 opened since, the answer for
    // 2 is dropped without a log line. The page is not compared with the selected one, so a late
    // answer for a hidden page still fills that page.
    if (ready.feat != board.board || !PageInTable(ready.kind)) return;
    const uint32_t page = FeatBoardGetPage(board.frameId, ready.kind);
    ASSERT_TEXT(page, "cycleListFrame");
    // The page skips an entry whose position already has a row, so without this clear the old rows
    // would stay in place of the new ones.
    FrameSendMsg(page, FEAT_PAGE_MSG_CLEAR, nullptr, nullptr);
    // The entries carry no count here; the first null one ends the page.
    for (uint32_t i = 0;; ++i) {
        const MissionCliFeatEntry* entry = IGmFeat::ReadEntry(board.board, ready.kind, i);
        if (!entry) break;
        FrameSendMsg(page, FEAT_PAGE_MSG_ADD_ENTRY, (void*)entry, nullptr);
    }
}

void CreateBoard(uint32_t frameId) {
    const uint32_t description =
        FrameCreate(frameId, 0, FEAT_BOARD_CHILD_DESCRIPTION, CtlTextMlProc, nullptr, u"Description");
    FrameSetMouseFlags(description, 0, ~0u);
    const uint32_t pages = FrameCreate(frameId, 0, FEAT_BOARD_CHILD_PAGES, CtlPageProc, nullptr, u"Pages");
    FramePushClass(pages, UiCtlPagesProc, 0);
    for (uint32_t p = 0; p < FEAT_PAGES; ++p) {
        // The page code travels as the pointer value itself, and FeatPageProc reads it back as a
        // number. The same p is the item's code, so FeatBoardGetPage can look the page up by it.
        CtlViewFrameDesc content = {0, FeatPageProc, (void*)(uintptr_t)p};
        CtlPageItem item = {TextCode(PAGE_TEXTS[p].title), PAGE_VIEW_STYLE, (int32_t)p, UiCtlViewProc, &content};
        CtlPageAddPage(pages, &item);
    }
}

// The description on top at its measured height, the pages below it.
void LayoutBoard(uint32_t frameId, float w, float h) {
    const uint32_t description = FrameGetChild(frameId, FEAT_BOARD_CHILD_DESCRIPTION);
    const uint32_t pages = FrameGetChild(frameId, FEAT_BOARD_CHILD_PAGES);
    float top = 0.0f;
    if (description) {
        MathVec2 offer = {w, h}, size = {};
        FrameGetDesiredSize(&size, description, &offer);
        // The top edge is at h. In a 400 x 300 window a description 40 high lies at y 260 and the
        // pages fill y 0 to 260.
        MathVec2 at = {0.0f, h - size.y}, dims = {w, size.y};
        FrameSetRect(description, &at, &dims);
        top = size.y;
    }
    if (pages) {
        // A description taller than the window leaves the pages a height of 0, not a negative one.
        MathVec2 at = {0.0f, 0.0f}, dims = {w, h - top > 0.0f ? h - top : 0.0f};
        FrameSetRect(pages, &at, &dims);
    }
}

// The heading on top, the list below it; measured stacked.
MathVec2 StackPage(uint32_t frameId, float w, float h, bool place) {
    // The order of this array is the order from top to bottom.
    const uint32_t parts[2] = {FrameGetChild(frameId, FEAT_PAGE_CHILD_HEADING), FrameGetChild(frameId, FEAT_PAGE_CHILD_LIST)};
    MathVec2 total = {0.0f, 0.0f};
    for (uint32_t part : parts) {
        if (!part) continue;
        // Each part is offered what the parts above it left. With h 300 and a heading of 20 the
        // list is offered 280, and a list that takes it all lands at y 0.
        MathVec2 offer = {w, h - total.y > 0.0f ? h - total.y : 0.0f}, size = {};
        FrameGetDesiredSize(&size, part, &offer);
        if (place) {
            MathVec2 at = {0.0f, h - total.y - size.y}, dims = {w, size.y};
            FrameSetRect(part, &at, &dims);
        }
        // The stack is as wide as its widest part and as high as the sum of both.
        total.x = total.x > size.x ? total.x : size.x;
        total.y += size.y;
    }
    return total;
}

}  // namespace

// Walks from the page control through the page's view and the view's clip to the clip's child 0. A
// step that finds nothing makes the result 0.
uint32_t FeatBoardGetPage(uint32_t boardFrame, uint32_t page) {
    const uint32_t pages = Pages(boardFrame);
    const uint32_t view = pages ? CtlPageGetPageFrame(pages, (int32_t)page) : 0;
    const uint32_t clip = view ? FrameGetChild(view, CTL_VIEW_CHILD_CLIP) : 0;
    return clip ? FrameGetChild(clip, 0) : 0;
}

void FeatBoardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    BoardRec* board = hdr->param ? (BoardRec*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        board = new BoardRec{hdr->frameId, FEAT_BOARD_NONE};
        *hdr->param = (uintptr_t)board;
        // The children come before the subscriptions because the handlers of both messages look
        // them up.
        CreateBoard(hdr->frameId);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_FEAT_BOARD_OPEN);
        FrameSubscribeMsg(hdr->frameId, MISSION_NOTIFY_FEAT_BOARD);
        break;
    case FRAME_MSG_DESTROY:
        // The timer goes before the record it polls with.
        FrameKillTimer(hdr->frameId, FEAT_POLL_TIMER);
        delete board;
        *hdr->param = 0;
        break;
    case UI_MSG_FEAT_BOARD_OPEN:
        if (board && p1) ShowBoard(board, (const uint32_t*)p1);
        return;
    case MISSION_NOTIFY_FEAT_BOARD:
        if (board && p1) Refill(*board, *(const MissionCliFeatBoard*)p1);
        return;
    case FRAME_MSG_TIMER:
        // A timer with another id goes on to FrameDefProc.
        if (board && p1 && ((const FrameTimerMsg*)p1)->timerId == FEAT_POLL_TIMER) {
            Poll(*board);
            return;
        }
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // A newly selected page is requested at once and does not wait for the timer. The
        // notification still goes on to FrameDefProc.
        if (board && n && n->childCode == FEAT_BOARD_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED) Poll(*board);
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) LayoutBoard(hdr->frameId, m->clientW, m->clientH);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void FeatPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    PageRec* page = hdr->param ? (PageRec*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // p1 points to the slot holding the code as a value. Without p1 the page is page 0.
        const uint32_t code = p1 ? (uint32_t) * (const uintptr_t*)p1 : 0;
        ASSERT_TEXT(code < FEAT_PAGES, "page < FEAT_PAGES");
        page = new PageRec{hdr->frameId, code};
        *hdr->param = (uintptr_t)page;
        const uint32_t heading =
            FrameCreate(hdr->frameId, HEADING_STYLE, FEAT_PAGE_CHILD_HEADING, CtlTextProc, nullptr, u"Heading");
        CtlTextSetCodedText(heading, TextCode(PAGE_TEXTS[code].heading));
        FrameCreate(hdr->frameId, LIST_STYLE, FEAT_PAGE_CHILD_LIST, CtlFrameListProc, nullptr, u"List");
        break;
    }
    case FRAME_MSG_DESTROY:
        delete page;
        *hdr->param = 0;
        break;
    case FEAT_PAGE_MSG_ADD_ENTRY: {
        const MissionCliFeatEntry* entry = (const MissionCliFeatEntry*)p1;
        const uint32_t list = FrameGetChild(hdr->frameId, FEAT_PAGE_CHILD_LIST);
        // The position is the item code, so it has to be unique: of two entries with the same
        // position the first keeps the row.
        if (entry && list && !CtlFrameListGetItemFrameId(list, entry->position))
            CtlFrameListAddItem(list, 0, entry->position, FeatEntryProc, (void*)entry);
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        return;
    }
    case FEAT_PAGE_MSG_CLEAR:
        if (const uint32_t list = FrameGetChild(hdr->frameId, FEAT_PAGE_CHILD_LIST))
            FrameSendMsg(list, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
        return;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) StackPage(hdr->frameId, m->clientW, m->clientH, true);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = StackPage(hdr->frameId, m->availW, m->availH, false);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
