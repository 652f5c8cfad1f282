/*
 * Shows a book either as a grid of page slots that pages are dragged into and out of, or as a
 * single sheet holding the text of page 1. The album answers an open, changed or refresh message
 * by having its slots frame discard the old slots and build one for each page after page 0; each
 * slot then reads its page's state afresh. Changes go the other way as notifications: a drop or a
 * close only asks the parent, and the grid shows the outcome once the next such message arrives.
 * The book context must exist before the album is sent one of these messages.
 */
#include "Game/Ui/Game/Book/BkAlbum.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/Book/BkArt.h"
#include "Game/Ui/Game/Book/BkContext.h"
#include "Game/Ui/Game/Book/BkControls.h"
#include "Game/Ui/Game/Book/BkMain.h"
#include "Game/Ui/Game/Book/BkPages.h"

namespace {

constexpr uint32_t ALBUM_TYPE = 2, NOTE_TYPE = 3;
constexpr float SLOT_SIZE = 64.0f;
constexpr float DRAG_START_SQ = 9.0f;  // 3 units
constexpr uint32_t ALBUM_BACK_ART = 332773, SLOT_BACK_ART = 332775;
constexpr uint32_t ART_TEXTURE_FLAGS = 48, ART_OP = 7, ART_LAYER_FLAGS = 18, ART_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t ALBUM_DLG_FLAGS = UI_CTL_DLG_TITLED | UI_CTL_DLG_CLOSE;
constexpr uint32_t MOUSE_FLAG_HIT = 8;

// Messages carry small integers inside the pointer parameter itself; this takes the number back
// out, so the pointer must not be dereferenced.
uint32_t Value(const void* p) { return (uint32_t)(uintptr_t)p; }

// An image child showing an archive art as a one-layer material over `uv` of it.
void SetArt(uint32_t image, uint32_t fileId, MathVec2 size, FrameUv uv) {
    UiArtPath path(fileId);
    HGrTexture texture = GrTextureCreateFromFile(path.path, ART_TEXTURE_FLAGS);
    // A failed load leaves the image without this art and is only logged, so the frame around it
    // keeps working.
    if (!texture) {
        LogMsg(LOG_ERROR, u"BkAlbum: art %u did not load", fileId);
        return;
    }
    const uint32_t op = ART_OP, flags = ART_LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, ART_MATERIAL_FLAGS, 0);
    // The local texture handle is closed once the material has been built from it, and the
    // material handle once the image has been given it, so no handle opened here is left behind.
    HandleClose(HandleOf(texture));
    CtlImgSetImage(image, material, &size, uv, FrameUv{0, 0});
    HandleClose(HandleOf(material));
}

// Yields 0 for a null message, another kind of drag or a missing payload, so callers can pass the
// result straight to BkAlbumDragAnswer without checking the message first.
uint32_t DroppedItem(const FrameDragMsg* m) {
    return m && m->value == BK_DRAG_ITEM && m->data ? *(const uint32_t*)m->data : 0;
}

// --- Slots -------------------------------------------------------------------------------

struct Slot {
    // A book page index, 1 or higher once BK_MSG_OPEN has arrived; it is 0 between the slot's
    // creation and that message.
    uint32_t pageIndex;
    // Set by a left press on a page that may leave the album, and cleared by the release or by the
    // start of the drag.
    bool pressed;
    MathVec2 pressPoint;
    // The payload of a running drag. It lives in the slot because FrameBeginDrag is given its
    // address, which must not point into the stack of the mouse handler.
    BkPageDrag drag;
};

Slot* SlotOf(uint32_t frame) { return (Slot*)FrameGetUserData(frame); }

// Binds the slot to a page and derives picture, opacity and tip from whether that page is
// inserted. A missing page is still shown, at half opacity, so the reader sees what belongs there.
void SlotSet(uint32_t frame, uint32_t pageIndex) {
    SlotOf(frame)->pageIndex = pageIndex;
    BkPageInfo info;
    BkPageGetInfo(pageIndex, &info);
    const uint32_t picture = FrameGetChild(frame, 3);
    BkPicture p = {(info.def->flags & BK_PAGE_FLAG_COMPOSITE) ? 0u : 1u, info.def->pictureFile, 0,
                   info.inserted ? 0u : 1u};
    FrameSendMsg(picture, BK_IMAGE_MSG_SET, &p, nullptr);
    FrameSetOpacity(picture, info.inserted ? 1.0f : 0.5f);
    // The page's title is the server's coded text: shown as coded, never as markup.
    if (info.inserted && info.title) {
        FrameSetTip(frame, 0, UiTipProc, info.title, StrBytes(info.title));
    } else if (!info.inserted && info.itemId) {
        // A missing page has the tip of the item that would fill it. An inserted page without a
        // title, or a missing one without an item id, falls through to no tip at all.
        const GmTipItemParams item = {info.itemId, GM_TIP_ITEM_DETAIL_FULL, GM_CTL_ITEM_TYPE_ITEM};
        FrameSetTip(frame, 0, GmTipItemProc, &item, sizeof(item));
    } else {
        FrameClearTip(frame);
    }
}

// The page held in the pointer while a slot's page is dragged out.
void DragFrame(uint32_t pageIndex) {
    // The grab point is the middle of the picture, (32, 32) for a 64-unit slot, so the page hangs
    // centred on the pointer.
    const MathVec2 size = {SLOT_SIZE, SLOT_SIZE}, grab = {SLOT_SIZE / 2, SLOT_SIZE / 2};
    const uint32_t frame = FrameCreateDragFrame(0, BkPageImageProc, nullptr, &size, &grab);
    BkPageInfo info;
    BkPageGetInfo(pageIndex, &info);
    // The last field is fixed at 0, the value SlotSet uses for an inserted page, since a drag
    // starts only from a page that BkAlbumCanDragOut has passed.
    BkPicture p = {(info.def->flags & BK_PAGE_FLAG_COMPOSITE) ? 0u : 1u, info.def->pictureFile, 0, 0};
    FrameSendMsg(frame, BK_IMAGE_MSG_SET, &p, nullptr);
}

// Press, move and release are handled by the slot frame itself rather than by the background
// (child 0) or the picture (child 3) that cover it. The press only arms a drag; the move starts
// it.
void SlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            FrameSetUserData(frame, (uintptr_t) new Slot());
            const uint32_t back = FrameCreate(frame, 0x300, 0, CtlImgProc, nullptr, nullptr);
            FrameSetDepthLayer(back, 0);
            FrameSetMouseFlags(back, 0, 0xFFFFFFFF);
            SetArt(back, SLOT_BACK_ART, {SLOT_SIZE, SLOT_SIZE}, FrameUv{1, 1});
            const uint32_t picture = FrameCreate(frame, 0x300, 3, BkPageImageProc, nullptr, nullptr);
            FrameSetDepthLayer(picture, 1);
            FrameSetMouseFlags(picture, 0, 0xFFFFFFFF);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete SlotOf(frame);
            FrameSetUserData(frame, 0);
            break;
        case BK_MSG_OPEN: SlotSet(frame, Value(p1)); return;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            Slot* s = SlotOf(frame);
            // Whether the page may leave is decided at the press. If not, pressed stays false and
            // later moves do nothing.
            if (m->button == FRAME_BUTTON_LEFT && BkAlbumCanDragOut(s->pageIndex)) {
                s->pressed = true;
                s->pressPoint = {m->x, m->y};
            }
            break;
        }
        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            Slot* s = SlotOf(frame);
            // Squared distances are compared, which saves the root: a move by (2, 2) gives 8 and
            // is still a click, while (3, 0) gives 9 and starts the drag.
            const float dx = m->x - s->pressPoint.x, dy = m->y - s->pressPoint.y;
            if (s->pressed && dx * dx + dy * dy >= DRAG_START_SQ) {
                // Cleared before the drag begins, so that further moves of the same press cannot
                // start a second one.
                s->pressed = false;
                // BkPageDrag counts pages from 0 while the slot holds the page index, so the slot
                // of page 4 sends 3. The subtraction cannot wrap, as slots are made from page 1
                // on.
                s->drag = {BkContextGet()->itemId, s->pageIndex - 1};
                DragFrame(s->pageIndex);
                FrameBeginDrag(frame, FRAME_BUTTON_LEFT, 0, BK_DRAG_PAGE, &s->drag, sizeof(s->drag));
            }
            break;
        }
        case FRAME_MSG_MOUSE_UP: SlotOf(frame)->pressed = false; break;
        case FRAME_MSG_DRAG_MOVE:
            if (p1 && ((const FrameDragMsg*)p1)->value == BK_DRAG_PAGE) BkDragFeedback(frame, (const FrameDragMsg*)p1);
            return;
        case FRAME_MSG_DRAG_END:
            // Takes down the pointer picture made by DragFrame when the drag began, however the
            // drag ended.
            FrameDestroyDragFrame();
            FrameClearCursor(frame);
            return;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            const MathVec2 at = {0, 0}, size = {sized->clientW, sized->clientH};
            FrameSetRect(FrameGetChild(frame, 0), &at, &size);
            FrameSetRect(FrameGetChild(frame, 3), &at, &size);
            break;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {SLOT_SIZE, SLOT_SIZE}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Owns the slots, using the page index as child id; sizing relies on this to find each slot again.
void SlotsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case BK_MSG_OPEN: {
            // Slots are rebuilt rather than updated, so a change in the page count needs no
            // special case. Any press held in an old slot is lost with it.
            FrameDestroyChildren(frame);
            const uint32_t count = BkContextGet()->bookDef.pageCount;
            for (uint32_t page = 1; page < count; ++page) {
                const uint32_t slot = FrameCreate(frame, 0x300, page, SlotProc, nullptr, nullptr);
                FrameSendMsg(slot, BK_MSG_OPEN, (void*)(uintptr_t)page, nullptr);
            }
            FrameRequestLayout(frame);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // A size message can arrive before there is a book context; the count is then 0 and
            // the loop does nothing.
            const uint32_t count = BkContextExists() ? BkContextGet()->bookDef.pageCount : 0;
            for (uint32_t page = 1; page < count; ++page) {
                // Grid cells count from 0, so page 1 takes the first cell. In a client 192 high, a
                // cell at pos.y 0 lands at 192 - 0 - 64 = 128, the top row.
                const MathVec2 pos = BkAlbumSlotPos(page - 1, {SLOT_SIZE, SLOT_SIZE});
                // The grid runs downward from the top; the frame's space counts upward.
                const MathVec2 at = {pos.x, sized->clientH - pos.y - SLOT_SIZE}, size = {SLOT_SIZE, SLOT_SIZE};
                FrameSetRect(FrameGetChild(frame, page), &at, &size);
            }
            break;
        }
        case FRAME_MSG_MEASURE: {
            // The fallback is 1 here, not 0 as in sizing, because count - 1 follows: it gives an
            // empty grid, where 0 would wrap round to 4294967295.
            const uint32_t count = BkContextExists() ? BkContextGet()->bookDef.pageCount : 1;
            *((const FrameMeasureMsg*)p1)->result = BkAlbumGridSize(count - 1, {SLOT_SIZE, SLOT_SIZE});
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- Note --------------------------------------------------------------------------------

void NotePageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const uint32_t view = FrameCreate(frame, 0x20100, 1, BkViewProc, nullptr, nullptr);
            CtlViewSetPage(view, 0, BkTextMlProc, nullptr);
            break;
        }
        case BK_PAGE_MSG_SHOW: {
            const uint32_t view = FrameGetChild(frame, 1);
            // Zeroed first, so a book without pages leaves body null. The old text then stays in
            // the control, but the view around it is hidden.
            BkPageInfo info = {};
            if (BkPageCount() >= 1) BkPageGetInfo(Value(p1), &info);
            if (info.body) BkTextSetPageText(CtlViewGetPage(view), info.body);
            FrameShow(view, info.body != nullptr);
            return;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Paints the paper only in the pass for layer bit 1 and only once the note art is
            // loaded; otherwise the default handling runs alone.
            if (!(m->layers & 1) || !BkArtIsLoaded(BK_ART_NOTE)) break;
            HGrMaterial material = BkArtGetMaterial(BK_ART_NOTE);
            // The first uv pair is the note's measured size, 400 by 500, as a fraction of 512, so
            // the paper is drawn unscaled if the art is 512 units square.
            FrameContentAddMaterial(frame, &m->client, material, FrameUv{400.0f / 512, 500.0f / 512}, FrameUv{0, 0}, 0,
                                    nullptr);
            HandleClose(HandleOf(material));
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // Inside the paper's drawn border.
            const MathVec2 at = {30, 80}, size = {sized->clientW - 60, sized->clientH - 160};
            // At the note's measured 400 by 500 the text view comes to 340 by 340, placed at (30,
            // 80).
            FrameSetRect(FrameGetChild(frame, 1), &at, &size);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void BkAlbumProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            BkArtLoad(ALBUM_TYPE);
            FrameCreate(frame, 0x300, BK_ALBUM_CHILD_SLOTS, SlotsProc, nullptr, nullptr);
            const uint32_t back = FrameCreate(frame, 0x300, BK_ALBUM_CHILD_IMAGE, CtlImgProc, nullptr, nullptr);
            SetArt(back, ALBUM_BACK_ART, {256, 256}, FrameUv{1, 0.5f});
            // The dialog class goes onto the album's own frame, which gives it the title bar that
            // BK_MSG_OPEN fills and a close control, whose query is answered below.
            FramePushClass(frame, UiCtlDlgProc, ALBUM_DLG_FLAGS);
            FrameSetMouseFlags(frame, MOUSE_FLAG_HIT, 0);
            break;
        }
        case FRAME_MSG_CLOSE_QUERY:
            // The window owns the close: the body asks it instead.
            if (p2) *(uint32_t*)p2 = 1;
            FrameNotifyParent(frame, BK_NOTIFY_CLOSE, nullptr, nullptr);
            return;
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            if (m && m->resultOut) *m->resultOut = (int32_t)BkAlbumDragAnswer(DroppedItem(m));
            return;
        }
        case FRAME_MSG_DROP: {
            const uint32_t item = DroppedItem((const FrameDragMsg*)p1);
            // The answer is worked out again at the drop instead of trusting the last drag-over.
            // The album inserts nothing itself: it hands the item's page to the parent.
            if (BkAlbumDragAnswer(item) == BK_DRAG_ACCEPT)
                FrameNotifyParent(frame, BK_NOTIFY_INSERT, (void*)(uintptr_t)BkPageOfItem(item), nullptr);
            return;
        }
        case BK_MSG_OPEN:
        case BK_MSG_CHANGED:
        case BK_MSG_REFRESH: {
            // Only opening can bring a different book, so the title is left alone on the other two
            // messages, while the slots are rebuilt on all three.
            if (hdr->msgId == BK_MSG_OPEN) FrameSetTitle(frame, BkBookGetName());
            const uint32_t slots = FrameGetChild(frame, BK_ALBUM_CHILD_SLOTS);
            FrameEnable(slots, true);
            FrameSendMsg(slots, BK_MSG_OPEN, nullptr, nullptr);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            const MathVec2 at = {0, 0}, size = {sized->clientW, sized->clientH};
            FrameSetRect(FrameGetChild(frame, BK_ALBUM_CHILD_IMAGE), &at, &size);
            MathVec2 grid{};
            const MathVec2 limit = {sized->clientW, sized->clientH};
            // Asks SlotsProc through its measure message, so the grid follows the book's page
            // count. It is then centred: a grid 192 wide in a client of 256 starts at 32.
            FrameGetDesiredSize(&grid, FrameGetChild(frame, BK_ALBUM_CHILD_SLOTS), &limit);
            const MathVec2 gridAt = {(sized->clientW - grid.x) / 2, (sized->clientH - grid.y) / 2};
            FrameSetRect(FrameGetChild(frame, BK_ALBUM_CHILD_SLOTS), &gridAt, &grid);
            break;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {256, 256}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void BkNoteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            BkArtLoad(NOTE_TYPE);
            const uint32_t close =
                FrameCreate(frame, BK_BTN_STYLE_CLOSE, BK_NOTE_CHILD_CLOSE, BkBtnCloseProc, nullptr, nullptr);
            FrameSetDepthLayer(close, 0);
            FrameSetDepthLayer(FrameCreate(frame, 0, BK_NOTE_CHILD_PAGE, NotePageProc, nullptr, nullptr), 1);
            break;
        }
        case BK_MSG_OPEN:
        case BK_MSG_CHANGED:
            // The note has a single sheet, so the page index sent is always 1.
            FrameSendMsg(FrameGetChild(frame, BK_NOTE_CHILD_PAGE), BK_PAGE_MSG_SHOW, (void*)1, nullptr);
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            // Passes on just the close button's own close request; other notifications from the
            // children end here.
            if (note->childCode == BK_NOTE_CHILD_CLOSE && note->notifyId == BK_NOTIFY_CLOSE)
                FrameNotifyParent(frame, BK_NOTIFY_CLOSE, nullptr, nullptr);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            const MathVec2 at = {0, 0}, size = {sized->clientW, sized->clientH};
            FrameSetRect(FrameGetChild(frame, BK_NOTE_CHILD_PAGE), &at, &size);
            // Heights count upward, so this puts the button's top edge 450 below the top of the
            // note: at a height of 500 its lower edge is at 500 - 450 - 36 = 14.
            const MathVec2 closeAt = {391, sized->clientH - 450 - 36}, closeSize = {64, 36};
            FrameSetRect(FrameGetChild(frame, BK_NOTE_CHILD_CLOSE), &closeAt, &closeSize);
            break;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {400, 500}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
