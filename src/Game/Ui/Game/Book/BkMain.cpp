/*
 * Runs the window around one book item. It creates the book model with the frame and destroys it
 * with the frame, and Open loads a book into the model before it picks or replaces the body frame
 * that draws it. Item notices then reopen the book in place, refresh the body or close the window.
 * In the other direction the body notifies the window, and OnBodyNotify makes item client requests
 * of that without touching the model itself.
 */
#include "Game/Ui/Game/Book/BkMain.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstItem.h"
#include "Game/AgentView/AvWindowCalls.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/Book/BkArt.h"
#include "Game/Ui/Game/Book/BkContext.h"

namespace {

// Indexed by bookDef.bookType, so the order must follow the type numbers; Open asserts the range
// before it looks a body up.
constexpr FrameProc s_bookProc[BK_BOOK_TYPES] = {BkBookProc, BkSlotBookProc, BkAlbumProc, BkNoteProc};
constexpr uint32_t SOUND_FLAGS = 4;  // a one-shot at the agent
constexpr uint32_t PREF_FLAG_CLOSE_KEY = 69;
constexpr uint32_t NOTICES[] = {UI_MSG_ITEM_ADDED, UI_MSG_ITEM_REMOVED, UI_MSG_BOOK_CLOSE, UI_MSG_ITEM_CHANGED,
                                UI_MSG_PREF_FLAG_CHANGED};

// A missing payload reads as 0, which PlaySound takes as no sound.
uint32_t Word(const void* p1, uint32_t index) { return p1 ? ((const uint32_t*)p1)[index] : 0; }

void PlaySound(uint32_t soundFile) {
    if (!soundFile) return;
    UiArtPath path(soundFile);
    AvAgentPlaySound(CharCliAgentGetControlled(), path.path, SOUND_FLAGS);
}

// With toggle set this is a request from outside, and asking for the shown book again closes the
// window. Without it the same book is loaded anew after a change, and the window stays open.
void Open(uint32_t frame, uint32_t itemId, bool toggle, uint32_t soundFile) {
    BkContext* context = BkContextGet();
    if (toggle && context->bookDef.row != ITEM_BOOKS && context->itemId == itemId) {
        FrameClose(frame);
        return;
    }
    // The item id is the server's: anything but a known book leaves the window as it was.
    // A window made for it alone goes again.
    if (!BkContextIsBook(itemId)) {
        if (!FrameGetChild(frame, BK_CHILD_BODY)) FrameClose(frame);
        return;
    }
    PlaySound(soundFile);
    // The model must be set before the type is read, because bookDef describes the previous book
    // until then.
    BkContextSetBook(itemId);
    const uint32_t type = context->bookDef.bookType;
    ASSERT_TEXT(type < BK_BOOK_TYPES, "bookType < arrsize(s_bookProc)");
    uint32_t body = FrameGetChild(frame, BK_CHILD_BODY);
    // A body of another class can't show this book and is replaced. One of the right class is
    // kept, so a mere change of the item doesn't throw away what the body holds.
    if (body && !FrameHasClass(body, s_bookProc[type])) {
        FrameDestroy(body);
        body = 0;
    }
    if (!body) body = FrameCreate(frame, BK_BODY_STYLE, BK_CHILD_BODY, s_bookProc[type], nullptr, nullptr);
    FrameSendMsg(body, toggle ? BK_MSG_OPEN : BK_MSG_CHANGED, nullptr, nullptr);
}

// Page indices from the body are checked before a request is made, since the requests send
// pageIndex - 1: page 1 goes out as 0.
void CheckPage(uint32_t pageIndex) {
    ASSERT_TEXT(pageIndex != BK_PAGE_INDEX_TOC, "pageIndex != PAGE_INDEX_TOC");
    ASSERT_TEXT(pageIndex < BkContextGet()->bookDef.pageCount, "pageIndex < context->bookDef.pageCount");
}

void OnBodyNotify(uint32_t frame, const FrameNotifyMsg* note) {
    const uint32_t item = BkContextGet()->itemId;
    const uint32_t pageIndex = (uint32_t)(uintptr_t)note->p1;
    switch (note->notifyId) {
        case BK_NOTIFY_CLOSE: FrameClose(frame); return;
        case BK_NOTIFY_ACTION: ItemCliBookAction(item); return;
        case BK_NOTIFY_TAKE_OUT:
            CheckPage(pageIndex);
            ItemCliMoveItem(item, pageIndex - 1, -1, -1);
            return;
        case BK_NOTIFY_INSERT: {
            CheckPage(pageIndex);
            // With no fitting item to insert, BkPageGetItem gives 0 and no request is sent.
            if (const uint32_t pageItem = BkPageGetItem(pageIndex)) ItemCliBookPlaceItem(item, pageItem, pageIndex - 1);
            return;
        }
        default: return;
    }
}

void Refresh(uint32_t frame) {
    if (const uint32_t body = FrameGetChild(frame, BK_CHILD_BODY)) FrameSendMsg(body, BK_MSG_REFRESH, nullptr, nullptr);
}

}  // namespace

void BkMainProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // The model comes first, because the message cases below read it through BkContextGet.
            BkContextCreate();
            for (uint32_t notice : NOTICES) FrameSubscribeMsg(frame, notice);
            UiCtlDlgUpdateKeys(frame, UI_CTL_DLG_CLOSE);
            // The window is only the bodies' holder: where no body lies, the pointer reaches
            // the world behind it.
            FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
            break;
        case FRAME_MSG_DESTROY:
            BkArtRelease();
            BkContextDestroy();
            break;
        case FRAME_MSG_KEY_DOWN:
            // The close key is used up here; other keys go on to FrameDefProc.
            if (p1 && ((const FrameKeyMsg*)p1)->key == UI_CTL_DLG_KEY_CLOSE) {
                FrameClose(frame);
                return;
            }
            break;
        case BK_MSG_OPEN: Open(frame, Word(p1, 0), true, Word(p1, 1)); return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            // Notifications from children other than the body are dropped.
            if (note && note->childCode == BK_CHILD_BODY) OnBodyNotify(frame, note);
            return;
        }
        case UI_MSG_ITEM_ADDED: Refresh(frame); return;
        case UI_MSG_ITEM_REMOVED:
            // The removed item's id is in word 1 here, while the changed notice carries it in word
            // 0. Losing another item may still alter which pages can be inserted, so the body is
            // refreshed.
            if (Word(p1, 1) == BkContextGet()->itemId) FrameClose(frame);
            else Refresh(frame);
            return;
        case UI_MSG_BOOK_CLOSE:
            PlaySound(Word(p1, 0));
            FrameClose(frame);
            return;
        case UI_MSG_ITEM_CHANGED:
            // Toggle must be false, or the change would close the very book it concerns. Sound 0
            // keeps the reload silent.
            if (Word(p1, 0) == BkContextGet()->itemId) Open(frame, Word(p1, 0), false, 0);
            return;
        case UI_MSG_PREF_FLAG_CHANGED:
            if (p1 && ((const PrNotify*)p1)->pref == PREF_FLAG_CLOSE_KEY) UiCtlDlgUpdateKeys(frame, UI_CTL_DLG_CLOSE);
            return;
        case FRAME_MSG_SIZED:
            // The body fills the whole client area.
            if (const uint32_t body = FrameGetChild(frame, BK_CHILD_BODY)) {
                const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
                const MathVec2 at = {0, 0}, size = {sized->clientW, sized->clientH};
                FrameSetRect(body, &at, &size);
            }
            break;
        case FRAME_MSG_MEASURE:
            // The window wants the size its body wants; before there is a body the default answer
            // applies.
            if (const uint32_t body = FrameGetChild(frame, BK_CHILD_BODY)) {
                const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
                const MathVec2 limit = {measure->availW, measure->availH};
                FrameGetDesiredSize(measure->result, body, &limit);
                return;
            }
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
