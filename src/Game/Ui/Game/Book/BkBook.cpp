// The page-turning book: its body (two sheets, the close and contents buttons, the mouse and
// the frame time feeding the motion of BkTurn.h) and its sheets, each one spread whose halves
// and shadows follow the fold.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Book/BkArt.h"
#include "Game/Ui/Game/Book/BkContext.h"
#include "Game/Ui/Game/Book/BkControls.h"
#include "Game/Ui/Game/Book/BkMain.h"
#include "Game/Ui/Game/Book/BkPages.h"
#include "Game/Ui/Game/Book/BkTurn.h"
#include "Game/Ui/Ui.h"

namespace {

// The sheets hold codes 0 and 1 so that Sheet can add an index to CHILD_SHEET_0.
enum : uint32_t { CHILD_SHEET_0 = 0, CHILD_SHEET_1 = 1, CHILD_CLOSE = 2, CHILD_TOC = 3 };
// The shadow codes must stay adjacent, since SheetFold reaches the second strip as SHEET_SHADOW_A
// + 1.
enum : uint32_t { SHEET_LEFT = 0, SHEET_RIGHT = 1, SHEET_SHADOW_A = 2, SHEET_SHADOW_B = 3, SHEET_TOC_LEFT = 4,
                  SHEET_TOC_RIGHT = 5 };
// Selects the rows of the art table that have bit 0 set.
constexpr uint32_t BOOK_TYPE = 0;
constexpr uint32_t CURSOR_FILE = 134684;

// Allocated when the body frame is created, kept in its user data and deleted when it is
// destroyed. Mouse, tick and jumps all act on this one turn state.
struct Body {
    BkTurn turn;
};

Body* BodyOf(uint32_t frame) { return (Body*)FrameGetUserData(frame); }

void PlaySound(uint32_t sound) {
    // Zero stands for no sound, so the results of the turn functions can be passed in unchecked.
    if (!sound) return;
    UiArtPath path(sound);
    UiPlaySound(path.path, false);
}

// --- Sheets ------------------------------------------------------------------------------

// Sheet user data: the page shown + 1 (0: none).
int32_t SheetPage(uint32_t sheet) { return (int32_t)FrameGetUserData(sheet) - 1; }

// An existing holder is kept together with its page, so a repeated call creates nothing. The page
// gets its content afterwards, through BK_PAGE_MSG_SHOW, which the holder passes down.
void SheetHolder(uint32_t sheet, uint32_t code, FrameProc content, void* param) {
    if (FrameGetChild(sheet, code)) return;
    const uint32_t holder = FrameCreate(sheet, 0, code, BkPageHolderProc, nullptr, nullptr);
    BkHolderPage page = {0, content, param};
    FrameSendMsg(holder, BK_HOLDER_MSG_SET, &page, nullptr);
}

// A sheet has either the two page halves or the two contents halves: showing one kind destroys the
// other. SheetFold relies on this when it tests for the left contents holder alone.
void SheetShow(uint32_t sheet, int32_t page) {
    // The contents, page 0, are stored as 1, so the 0 of a new sheet reads back as -1, no page.
    FrameSetUserData(sheet, (uintptr_t)(page + 1));
    if (page < 0) {
        // Only the halves go. The two shadow strips are made once, when the sheet is created, and
        // serve its next page too.
        for (uint32_t code : {SHEET_LEFT, SHEET_RIGHT, SHEET_TOC_LEFT, SHEET_TOC_RIGHT})
            FrameDestroy(FrameGetChild(sheet, code));
        return;
    }
    // Needs a context, as BkContextGet is fatal without one; emptying a sheet above does not.
    const uint32_t pageCount = BkContextGet()->bookDef.pageCount;
    if (page == (int32_t)BK_PAGE_INDEX_TOC) {
        FrameDestroy(FrameGetChild(sheet, SHEET_LEFT));
        FrameDestroy(FrameGetChild(sheet, SHEET_RIGHT));
        SheetHolder(sheet, SHEET_TOC_LEFT, BkTocProc, nullptr);
        SheetHolder(sheet, SHEET_TOC_RIGHT, BkTocProc, nullptr);
        FrameRequestLayout(sheet);
        BkTocRange halves[2];
        BkTocHalves(pageCount, halves);
        FrameSendMsg(FrameGetChild(sheet, SHEET_TOC_LEFT), BK_PAGE_MSG_SHOW, &halves[0], nullptr);
        FrameSendMsg(FrameGetChild(sheet, SHEET_TOC_RIGHT), BK_PAGE_MSG_SHOW, &halves[1], nullptr);
        return;
    }
    FrameDestroy(FrameGetChild(sheet, SHEET_TOC_LEFT));
    FrameDestroy(FrameGetChild(sheet, SHEET_TOC_RIGHT));
    SheetHolder(sheet, SHEET_LEFT, BkLeftPageProc, nullptr);
    SheetHolder(sheet, SHEET_RIGHT, BkRightPageProc, nullptr);
    FrameRequestLayout(sheet);
    for (uint32_t code : {SHEET_LEFT, SHEET_RIGHT})
        FrameSendMsg(FrameGetChild(sheet, code), BK_PAGE_MSG_SHOW, (void*)(uintptr_t)page, nullptr);
}

// Halves, strips and whole sheets share the full book height, so only x and width vary. A half
// that does not exist comes in as 0 and is skipped.
void Place(uint32_t frame, float x, float width) {
    if (!frame) return;
    const MathVec2 at = {x, 0}, size = {width, BK_BOOK_HEIGHT};
    FrameSetRect(frame, &at, &size);
}

// Turns the position and direction of the turn into rectangles through BkTurnFold and applies them
// to whichever pair of halves the sheet has. It keeps nothing for later, so it has to run again
// after a change of page or position, as AssignSheets does.
void SheetFold(uint32_t sheet, const BkSheetFold* f) {
    BkFold fold;
    BkTurnFold(&fold, f->position, f->onTop != 0, f->direction);
    const bool toc = FrameGetChild(sheet, SHEET_TOC_LEFT) != 0;
    const uint32_t left = FrameGetChild(sheet, toc ? SHEET_TOC_LEFT : SHEET_LEFT);
    const uint32_t right = FrameGetChild(sheet, toc ? SHEET_TOC_RIGHT : SHEET_RIGHT);
    // Each half shows only its part of the page: a child offset makes a frame clip its children.
    const MathVec2 none = {0, 0};
    if (left) {
        FrameShow(left, fold.leftShown);
        if (fold.leftShown) {
            Place(left, fold.leftX, fold.leftWidth);
            // The offset is zero but still has to be set, because having one is what makes the
            // holder clip its page.
            FrameSetChildOffset(left, &none);
        }
    }
    if (right) {
        FrameShow(right, fold.rightShown);
        if (fold.rightShown) {
            Place(right, fold.rightX, fold.rightWidth);
            // With a rightScroll of 40 the page moves 40 units left inside its holder, so the
            // holder's left edge shows the page from x = 40 on.
            const MathVec2 offset = {-fold.rightScroll, 0};
            FrameSetChildOffset(right, &offset);
        }
    }
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t strip = FrameGetChild(sheet, SHEET_SHADOW_A + i);
        FrameShow(strip, fold.shadowShown[i]);
        // A hidden strip keeps its old rect and opacity; both are set again when it next shows.
        if (!fold.shadowShown[i]) continue;
        FrameSendMsg(strip, BK_SHADOW_MSG_MIRROR, (void*)(uintptr_t)fold.shadowMirror, nullptr);
        Place(strip, fold.shadow[i].x0, fold.shadow[i].x1 - fold.shadow[i].x0);
        FrameInvalidate(strip);
        FrameSetOpacity(strip, fold.shadowOpacity);
    }
}

// --- The body ----------------------------------------------------------------------------

uint32_t Sheet(uint32_t body, uint32_t i) { return FrameGetChild(body, CHILD_SHEET_0 + i); }

// The revealed and the front page to the two sheets, keeping a sheet that shows one already.
void AssignSheets(uint32_t body) {
    // Reusing a sheet saves building its page again. Say the sheets show pages 3 and 4, and the
    // turn now has front 4 and revealed 5: no sheet shows 5, and sheet 0 does not show the front
    // page, so back is 0 and front is 1. Sheet 0 is given page 5 and sheet 1 is left as it is.
    const BkTurn& turn = BodyOf(body)->turn;
    const int32_t shown[2] = {SheetPage(Sheet(body, 0)), SheetPage(Sheet(body, 1))};
    // Stays -1 while no page is revealed; the sheet that is not the front then gets page -1 and is
    // emptied.
    int32_t back = -1;
    if (turn.pageRevealed >= 0) {
        if (shown[0] == turn.pageRevealed) back = 0;
        else if (shown[1] == turn.pageRevealed) back = 1;
        else back = shown[0] == turn.pageFront ? 1 : 0;
    }
    int32_t front;
    // The back sheet has first choice. The tests against back keep the two apart even when the
    // front and the revealed page are the same.
    if (shown[0] == turn.pageFront && back != 0) front = 0;
    else if (shown[1] == turn.pageFront && back != 1) front = 1;
    else front = back == 0 ? 1 : 0;
    ASSERT_TEXT(front != back, "sheetCodeFront != sheetCodeBack");
    for (int32_t i = 0; i < 2; ++i) {
        const uint32_t sheet = Sheet(body, (uint32_t)i);
        const int32_t page = i == front ? turn.pageFront : (i == back ? turn.pageRevealed : -1);
        if (shown[i] != page) SheetShow(sheet, page);
        FrameSetDepthLayer(sheet, i == front ? -1 : 0);
        // Both sheets get the same position and direction; only onTop differs between them.
        BkSheetFold fold = {turn.spring.value.x, i == front ? 1u : 0u, turn.direction};
        SheetFold(sheet, &fold);
    }
}

// Runs on each tick and once from Open. It does nothing while the page count is 0, which covers
// ticks that come before a book is set. The sheets are assigned after the motion step, so they
// show the state it has just reached.
void Update(uint32_t body, float seconds) {
    Body* b = BodyOf(body);
    if (!b || !BkContextExists() || BkContextGet()->bookDef.pageCount == 0) return;
    PlaySound(BkTurnUpdate(&b->turn, seconds));
    AssignSheets(body);
}

// Shows the same pages again. A page's content can change while its index does not, and
// AssignSheets skips a sheet whose index already matches.
void Refresh(uint32_t body) {
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t sheet = Sheet(body, i);
        const int32_t page = SheetPage(sheet);
        if (page >= 0) SheetShow(sheet, page);
    }
}

// The page count is set before the turn goes to the contents. Update with 0 seconds then fills the
// sheets without waiting for a tick, and Refresh covers a sheet that showed the contents already
// and was therefore left alone.
void Open(uint32_t body) {
    Body* b = BodyOf(body);
    b->turn.pageCount = BkContextGet()->bookDef.pageCount;
    BkTurnGoTo(&b->turn, BK_PAGE_INDEX_TOC, false);
    Update(body, 0);
    Refresh(body);
}

// An index at or past the page count is dropped without a message. A book with 5 page definitions
// has a count of 6, so 0 (the contents) to 5 pass. The sheets follow at the next Update.
void Jump(uint32_t body, uint32_t page) {
    Body* b = BodyOf(body);
    if (page >= b->turn.pageCount) return;
    PlaySound(BkTurnJump(&b->turn, page));
}

void OnNotify(uint32_t body, const FrameNotifyMsg* note) {
    // Only a page index for BK_SHEET_NOTIFY_GO_TO; the insert cases hand p1 on untouched.
    const uint32_t page = (uint32_t)(uintptr_t)note->p1;
    if (note->childCode == CHILD_CLOSE) {
        if (note->notifyId == BK_NOTIFY_CLOSE) FrameNotifyParent(body, BK_NOTIFY_CLOSE, nullptr, nullptr);
        return;
    }
    // Both buttons use BkBtnCloseProc and are matched on the same notify id, so the child code
    // alone separates a jump to the contents from closing the book.
    if (note->childCode == CHILD_TOC) {
        if (note->notifyId == BK_NOTIFY_CLOSE) Jump(body, BK_PAGE_INDEX_TOC);
        return;
    }
    switch (note->notifyId) {
        case BK_SHEET_NOTIFY_ACTION: FrameNotifyParent(body, BK_NOTIFY_ACTION, nullptr, nullptr); return;
        case BK_SHEET_NOTIFY_INSERT:
        case BK_SHEET_NOTIFY_TOC_INSERT:
            FrameNotifyParent(body, BK_NOTIFY_INSERT, note->p1, nullptr);
            return;
        case BK_SHEET_NOTIFY_TAKE_OUT:
            // The sheet sends no page with this notification, so the page is read from the user
            // data of the sheet that sent it.
            FrameNotifyParent(body, BK_NOTIFY_TAKE_OUT, (void*)(intptr_t)SheetPage(note->frameId), nullptr);
            return;
        case BK_SHEET_NOTIFY_GO_TO: Jump(body, page); return;
        default: return;
    }
}

// y from the book's top edge: the frame's client space counts upward.
float Top(const FrameMouseMsg* m) { return BK_BOOK_HEIGHT - m->y; }

}  // namespace

// One spread. The halves come and go with SheetShow, while the shadow strips last as long as the
// sheet.
void BkSheetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t sheet = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameSetUserData(sheet, 0);
            // The sheet takes no mouse input itself; the body handles presses and drags and feeds
            // them to the turn.
            BkMouseOff(sheet);
            // The shadows lie over the halves along the fold.
            FrameSetDepthLayer(FrameCreate(sheet, 0, SHEET_SHADOW_A, BkShadowAProc, nullptr, nullptr), 1);
            FrameSetDepthLayer(FrameCreate(sheet, 0, SHEET_SHADOW_B, BkShadowBProc, nullptr, nullptr), 1);
            break;
        case BK_SHEET_MSG_FOLD: SheetFold(sheet, (const BkSheetFold*)p1); return;
        case BK_SHEET_MSG_PAGE: SheetShow(sheet, (int32_t)(intptr_t)p1); return;
        // The meaning depends on which half sent it: BK_PAGE_NOTIFY_ACTION from a page half is
        // passed up as an action, but from a contents half it becomes a jump to the page in p1.
        // Pairs not listed here are dropped.
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            const bool page = note->childCode == SHEET_LEFT || note->childCode == SHEET_RIGHT;
            const bool toc = note->childCode == SHEET_TOC_LEFT || note->childCode == SHEET_TOC_RIGHT;
            if (page && note->notifyId == BK_PAGE_NOTIFY_INSERT)
                FrameNotifyParent(sheet, BK_SHEET_NOTIFY_INSERT, note->p1, nullptr);
            else if (page && note->notifyId == BK_PAGE_NOTIFY_ACTION)
                FrameNotifyParent(sheet, BK_SHEET_NOTIFY_ACTION, nullptr, nullptr);
            else if (page && note->notifyId == BK_PAGE_NOTIFY_TAKE_OUT)
                FrameNotifyParent(sheet, BK_SHEET_NOTIFY_TAKE_OUT, nullptr, nullptr);
            else if (toc && note->notifyId == BK_PAGE_NOTIFY_INSERT)
                FrameNotifyParent(sheet, BK_SHEET_NOTIFY_TOC_INSERT, note->p1, nullptr);
            else if (toc && note->notifyId == BK_PAGE_NOTIFY_ACTION)
                FrameNotifyParent(sheet, BK_SHEET_NOTIFY_GO_TO, note->p1, nullptr);
            return;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {BK_BOOK_WIDTH, BK_BOOK_HEIGHT}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void BkBookProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t body = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            Body* b = new Body();
            BkTurnInit(&b->turn);
            // Set before the children and the tick subscription exist, because Update and Jump
            // reach the turn state through it.
            FrameSetUserData(body, (uintptr_t)b);
            // The papers and shadows of the children are drawn from this set, so it is loaded
            // before they are created. Destroying the body does not release it; that is left to
            // BkArtRelease.
            BkArtLoad(BOOK_TYPE);
            FrameCreate(body, 0, CHILD_SHEET_0, BkSheetProc, nullptr, nullptr);
            FrameSetDepthLayer(FrameCreate(body, 0, CHILD_SHEET_1, BkSheetProc, nullptr, nullptr), -1);
            FrameSetDepthLayer(FrameCreate(body, BK_BTN_STYLE_CLOSE, CHILD_CLOSE, BkBtnCloseProc, nullptr, nullptr), 1);
            FrameSetDepthLayer(FrameCreate(body, BK_BTN_STYLE_TOC, CHILD_TOC, BkBtnCloseProc, nullptr, nullptr), 1);
            FrameSubscribeMsg(body, FRAME_MSG_TICK);
            UiArtPath cursor(CURSOR_FILE);
            const FrameCursorHotspot hotspot = {7, 14};
            FrameSetCursorFile(body, cursor.path, &hotspot);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete BodyOf(body);
            // Cleared so that an Update after this point finds no body and returns.
            FrameSetUserData(body, 0);
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (m->button == FRAME_BUTTON_LEFT) BkTurnPress(&BodyOf(body)->turn, m->x, Top(m), TimeGetMs());
            break;
        }
        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // The state has one bit per button, so a move drags the sheet only while the left
            // button is held.
            if (m->buttonState & (1u << FRAME_BUTTON_LEFT)) BkTurnMove(&BodyOf(body)->turn, m->x);
            break;
        }
        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (m->button == FRAME_BUTTON_LEFT)
                PlaySound(BkTurnRelease(&BodyOf(body)->turn, m->x, Top(m), TimeGetMs()));
            break;
        }
        // A tick without data counts as 0 seconds: the sheets are still assigned, but the motion
        // gets no time.
        case FRAME_MSG_TICK: Update(body, p1 ? ((const FrameTickMsg*)p1)->smoothed : 0.0f); return;
        case FRAME_MSG_NOTIFY: OnNotify(body, (const FrameNotifyMsg*)p1); return;
        case BK_MSG_OPEN: Open(body); return;
        case BK_MSG_CHANGED:
            // Jump checks against this copy of the count, so it has to follow the context.
            // BK_MSG_REFRESH leaves it alone and only shows the pages again.
            BodyOf(body)->turn.pageCount = BkContextGet()->bookDef.pageCount;
            Refresh(body);
            return;
        case BK_MSG_REFRESH: Refresh(body); return;
        case FRAME_MSG_SIZED: {
            for (uint32_t i = 0; i < 2; ++i) Place(Sheet(body, i), 0, BK_BOOK_WIDTH);
            // The close button covers x 506 to 570 and the contents button x -58 to 6, so the
            // latter reaches past the body's left edge. Both span y 380 to 416.
            const MathVec2 close = {506, 380}, toc = {-58, 380}, size = {64, 36};
            FrameSetRect(FrameGetChild(body, CHILD_CLOSE), &close, &size);
            FrameSetRect(FrameGetChild(body, CHILD_TOC), &toc, &size);
            break;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {BK_BOOK_WIDTH, BK_BOOK_HEIGHT}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
