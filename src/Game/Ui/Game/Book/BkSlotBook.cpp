/*
 * Runs a book that shows either its contents page or one page view, next to a 3D model and behind
 * a moving cover. The body keeps the current page item, the shown page and the cover's motion in
 * one state, and the context's page mask decides which view is shown. Requests climb from the
 * picture slot through the contents page to the body, which tells its parent about inserts and
 * take-outs. Either one starts the cover closing and disables both views, and the tick enables
 * them again and picks the view once the cover has come back open.
 */
#include "Game/Ui/Game/Book/BkSlotBook.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/Ctl3dModel.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/Book/BkAlbum.h"
#include "Game/Ui/Game/Book/BkArt.h"
#include "Game/Ui/Game/Book/BkContext.h"
#include "Game/Ui/Game/Book/BkControls.h"
#include "Game/Ui/Game/Book/BkMain.h"
#include "Game/Ui/Game/Book/BkPages.h"

namespace {

constexpr uint32_t SLOT_TYPE = 1;
constexpr uint32_t TEXT_NO_ITEM = 72194, TEXT_HINT = 77603, TEXT_CONTENTS = 71972, TEXT_TAKE_OUT = 69950;
constexpr uint32_t TOC_FIRST = 1, TOC_LAST = 9, TOC_SIDE = 1;
constexpr uint32_t SLOT_PAGE_MSG_ENABLE = 88;
constexpr uint32_t SLOT_PAGE_NOTIFY_TAKE_OUT = 10;

// Allocated when the body frame is created and held in its user data until the frame is destroyed.
struct Body {
    BkSlotState state;
};
Body* BodyOf(uint32_t frame) { return (Body*)FrameGetUserData(frame); }
// Undoes the packing of page indices and flags into message pointers. It must not be used on a
// parameter that carries a real pointer.
uint32_t Value(const void* p) { return (uint32_t)(uintptr_t)p; }

// Read fresh from the context at each use, so the context must exist. Nonzero selects the page
// view and zero the contents page.
uint32_t Mask() { return BkContextGet()->bookDef.pageMask; }

void TocSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The picture slot's notifications to the contents page, and the contents page's to the body
// when the slot's page item was dropped somewhere that took it.
constexpr uint32_t TOC_SLOT_NOTIFY_DROPPED = 7, TOC_SLOT_NOTIFY_ASK_ITEM = 8;
constexpr uint32_t CIPHER_NOTIFY_ITEM_USED = 11;

// --- Contents page -----------------------------------------------------------------------

enum : uint32_t { CIPHER_NOTE = 0, CIPHER_SEPARATOR = 1, CIPHER_SLOT = 2, CIPHER_ROWS = 3, CIPHER_NAME = 4,
                  CIPHER_HINT = 5 };

// The answer comes from the body's state by way of the notification. It starts at -1, so a request
// nobody answers reads as no item, and 64 bits keep -1 apart from every 32-bit item id.
int64_t AskPageItem(uint32_t frame) {
    int64_t item = -1;
    FrameNotifyParent(frame, BK_NOTIFY_INSERT, nullptr, &item);
    return item;
}

// Rebuilds the contents for the current page item: a row for each page in the range that the item
// matches, then the picture, note and hint for the page in focus. Without an item the list stays
// empty and the note shows the no-item text.
void CipherShow(uint32_t page, const BkTocRange* range) {
    FrameSendMsg(page, BK_BACK_MSG_SIDE, (void*)(uintptr_t)range->side, nullptr);
    const uint32_t list = CtlViewGetPage(FrameGetChild(page, CIPHER_ROWS));
    CtlSendMsg85(list);  // the frame list's own clear keeps its item table right
    const int64_t current = AskPageItem(page);
    const uint32_t count = BkContextGet()->bookDef.pageCount;
    // Both ends are cut to the book's page count, and here the range's end is itself included. The
    // range 1 to 9 lists pages 1 to 9 in a book of 20, but in a book of 6 the end becomes 6 and
    // the loop stops after page 5.
    const uint32_t first = range->first < count ? range->first : count;
    const uint32_t end = range->end + 1 < count ? range->end + 1 : count;
    // Starts at the first page so that an item without a matching row still has a page to show.
    // When several pages match, the last one wins.
    uint32_t focus = first;
    for (uint32_t p = first; p < end && current >= 0; ++p) {
        BkPageInfo info;
        BkPageGetInfo(p, &info);
        // A page without a definition or an item kind cannot match an item, so it gets no row.
        if (!info.def || info.def->kind == 0xFFFFFFFF) continue;
        bool listed = false;
        // Walks the bag items of the page's kind, each search continuing from the item found
        // before, until the current item turns up or the search returns 0. An item that is no
        // longer in the bags therefore gets no rows.
        for (uint32_t item = ItemCliFindNextInBags(info.def->kind, 0); item && !listed;
             item = ItemCliFindNextInBags(info.def->kind, item))
            listed = (int64_t)item == current;
        if (!listed) continue;
        // The page index doubles as the row's code, which is how CipherProc later knows the page a
        // row's notification is about.
        const uint32_t row = CtlFrameListAddItem(list, 0, p, BkTocEntryProc, nullptr);
        FrameSendMsg(row, BK_TOC_ROW_MSG_SET, (void*)(uintptr_t)p, nullptr);
        focus = p;
    }
    const uint32_t slot = FrameGetChild(page, CIPHER_SLOT);
    // Page 0 and anything from the page count upwards have no picture to show. In a book without
    // pages past the contents, focus equals the count and the slot is hidden.
    FrameShow(slot, current >= 0 && focus > 0 && focus < count);
    if (current >= 0 && focus > 0 && focus < count) FrameSendMsg(slot, BK_MSG_OPEN, (void*)(uintptr_t)focus, nullptr);
    const uint32_t note = FrameGetChild(page, CIPHER_NOTE);
    if (current < 0) {
        CtlTextMlSetCodedText(note, TextCode(TEXT_NO_ITEM));
    } else {
        // Cleared first because the lookup is skipped when focus is out of range, which leaves the
        // note null.
        BkPageInfo info = {};
        if (focus > 0 && focus < count) BkPageGetInfo(focus, &info);
        BkTextSetPageText(note, info.note);
    }
    FrameShow(FrameGetChild(page, CIPHER_HINT), current >= 0);
    CtlTextSetCodedText(FrameGetChild(page, CIPHER_NAME), BkBookGetName());
    FrameRequestLayout(page);
}

void CipherProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t page = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = BkPageBackProc; return;
        case FRAME_MSG_CREATE: {
            const uint32_t name = FrameCreate(page, 0x100, CIPHER_NAME, BkTextStyle14Proc, nullptr, nullptr);
            CtlTextSetCodedText(name, TextCode(TEXT_CONTENTS));
            FrameCreate(page, 0x1100, CIPHER_SEPARATOR, UiCtlSeparatorProc, nullptr, nullptr);
            const uint32_t hint = FrameCreate(page, 0x100, CIPHER_HINT, BkTextMlProc, nullptr, nullptr);
            CtlTextMlSetCodedText(hint, TextCode(TEXT_HINT));
            const uint32_t note = FrameCreate(page, 0x100, CIPHER_NOTE, BkTextMlProc, nullptr, nullptr);
            CtlTextMlSetCodedText(note, TextCode(TEXT_NO_ITEM));
            FrameCreate(page, 0x100, CIPHER_SLOT, TocSlotProc, nullptr, nullptr);
            const uint32_t view = FrameCreate(page, 0x20100, CIPHER_ROWS, BkViewProc, nullptr, nullptr);
            CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
            break;
        }
        case BK_PAGE_MSG_SHOW: {
            const BkTocRange* range = (const BkTocRange*)p1;
            // The range must not be empty. The pointer is used only during this call, so the
            // sender may keep the range on its stack.
            ASSERT_TEXT(range->first < range->end, "tocDef.pageRange.min < tocDef.pageRange.max");
            CipherShow(page, range);
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            // The list wraps a row's own notification in p1. It is unwrapped here and sent on
            // under the row's notification id, with the row's code as the page index.
            if (note->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && note->p1) {
                const FrameNotifyMsg* item = (const FrameNotifyMsg*)note->p1;
                FrameNotifyParent(page, item->notifyId, (void*)(uintptr_t)item->childCode, nullptr);
            } else if (note->childCode == CIPHER_SLOT && note->notifyId == TOC_SLOT_NOTIFY_ASK_ITEM && note->p2) {
                *(int64_t*)note->p2 = AskPageItem(page);
            } else if (note->childCode == CIPHER_SLOT && note->notifyId == TOC_SLOT_NOTIFY_DROPPED) {
                // The slot's item was taken by a drop, so the body is told to forget it.
                FrameNotifyParent(page, CIPHER_NOTIFY_ITEM_USED, nullptr, nullptr);
            }
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- Page view ---------------------------------------------------------------------------

enum : uint32_t { VIEW_TAKE_OUT = 0, VIEW_SEPARATOR = 1, VIEW_BODY = 2, VIEW_CAPTION = 4 };

// Shows the text and caption of one page with a take-out button. It does not remember the page, so
// the body has to use its own shown page when the button is clicked.
void SlotPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t page = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = BkPageBackProc; return;
        case FRAME_MSG_CREATE: {
            const uint32_t view = FrameCreate(page, 0x20100, VIEW_BODY, BkViewProc, nullptr, nullptr);
            CtlViewSetPage(view, 0, BkTextMlProc, nullptr);
            FrameCreate(page, 0x100, VIEW_CAPTION, BkTextStyle13Proc, nullptr, nullptr);
            FrameCreate(page, 0x1100, VIEW_SEPARATOR, UiCtlSeparatorProc, nullptr, nullptr);
            const uint32_t takeOut = FrameCreate(page, 0x40100, VIEW_TAKE_OUT, UiCtlBtnProc, nullptr, nullptr);
            CtlBtnSetText(takeOut, TextCode(TEXT_TAKE_OUT));
            FrameSendMsg(page, BK_BACK_MSG_SIDE, (void*)1, nullptr);
            break;
        }
        case BK_PAGE_MSG_SHOW: {
            BkPageInfo info;
            BkPageGetInfo(Value(p1), &info);
            const uint32_t view = FrameGetChild(page, VIEW_BODY);
            // A page without body text keeps the old text in the view, which is hidden on the next
            // line.
            if (info.body) BkTextSetPageText(CtlViewGetPage(view), info.body);
            FrameShow(view, info.body != nullptr);
            const char16_t* caption = BkPageGetCaption(&info);
            if (caption) CtlTextSetCodedText(FrameGetChild(page, VIEW_CAPTION), caption);
            else CtlTextSetText(FrameGetChild(page, VIEW_CAPTION), u"");
            // A null caption and an empty one both hide the caption frame.
            FrameShow(FrameGetChild(page, VIEW_CAPTION), caption && caption[0]);
            return;
        }
        // Pick sends 0 while the cover closes and Tick sends 1 once it is open again, so a page
        // cannot be taken out twice in one movement.
        case SLOT_PAGE_MSG_ENABLE: FrameEnable(FrameGetChild(page, VIEW_TAKE_OUT), Value(p1) != 0); return;
        case FRAME_MSG_NOTIFY:
            if (((const FrameNotifyMsg*)p1)->childCode == VIEW_TAKE_OUT &&
                ((const FrameNotifyMsg*)p1)->notifyId == CTL_BTN_NOTIFY_CLICK)
                FrameNotifyParent(page, SLOT_PAGE_NOTIFY_TAKE_OUT, nullptr, nullptr);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// The picture slot of the contents page: the page's picture, grey until it can be inserted;
// the dropped page item can be dragged from it back onto the book to insert it.
struct TocSlot {
    // Set by a left press while there is an item to drag, and cleared on release or when the drag
    // starts.
    bool pressed;
    MathVec2 pressPoint;
};
TocSlot* TocSlotOf(uint32_t frame) { return (TocSlot*)FrameGetUserData(frame); }
// Compared with the squared distance, which saves a square root. A move of (2, 2) gives 8 and does
// not start a drag, while (3, 0) gives 9 and does.
constexpr float DRAG_START_SQ = 9.0f;  // 3 units
constexpr uint32_t DRAG_IMAGE_FLAGS = 10;

// The slot keeps no item of its own. The contents page passes the question on to the body, so the
// answer follows removals and drops.
int64_t SlotAskItem(uint32_t frame) {
    int64_t item = -1;
    FrameNotifyParent(frame, TOC_SLOT_NOTIFY_ASK_ITEM, nullptr, &item);
    return item;
}

void TocSlotMove(uint32_t frame, const FrameMouseMsg* m) {
    TocSlot* s = TocSlotOf(frame);
    const float dx = m->x - s->pressPoint.x, dy = m->y - s->pressPoint.y;
    if (!s->pressed || dx * dx + dy * dy < DRAG_START_SQ) return;
    // Asked again although the press already checked, because the item can be removed between the
    // press and this move.
    const int64_t item = SlotAskItem(frame);
    if (item < 0) return;
    // Cleared before the drag begins, so that later moves of the same press do not start a second
    // one.
    s->pressed = false;
    GmCtlItemImageParams image = {DRAG_IMAGE_FLAGS, 0, (uint32_t)item, GM_CTL_ITEM_TYPE_ITEM};
    // The grab point is half the size, 39 / 2 and 48 / 2, so the image is held at its centre.
    const MathVec2 size = {39.0f, 48.0f}, grab = {19.5f, 24.0f};
    FrameCreateDragFrame(0, GmCtlItemImageProc, &image, &size, &grab);
    // The drag data is a 32-bit item id, which is the type the body's drag and drop handlers read
    // back.
    const uint32_t dragged = (uint32_t)item;
    FrameBeginDrag(frame, FRAME_BUTTON_LEFT, 0, BK_DRAG_ITEM, &dragged, sizeof(dragged));
}

void TocSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            FrameSetUserData(frame, (uintptr_t) new TocSlot());
            const uint32_t picture = FrameCreate(frame, 0x100, 0, BkPageImageProc, nullptr, nullptr);
            FrameSetMouseFlags(picture, 0, 0xFFFFFFFF);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete TocSlotOf(frame);
            FrameSetUserData(frame, 0);
            break;
        case BK_MSG_OPEN: {
            BkPageInfo info;
            BkPageGetInfo(Value(p1), &info);
            const uint32_t picture = FrameGetChild(frame, 0);
            // A page without a picture shows an empty slot rather than stopping the game.
            const bool grey = !info.inserted && SlotAskItem(frame) < 0;
            BkPicture p = {(info.def->flags & BK_PAGE_FLAG_COMPOSITE) ? 0u : 1u, info.def->pictureFile, 0, grey};
            FrameSendMsg(picture, BK_IMAGE_MSG_SET, &p, nullptr);
            FrameSetOpacity(picture, grey ? 0.5f : 1.0f);
            return;
        }
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // A press with another button or without an item is not recorded, so the moves after
            // it do nothing.
            if (m->button == FRAME_BUTTON_LEFT && SlotAskItem(frame) >= 0) *TocSlotOf(frame) = {true, {m->x, m->y}};
            break;
        }
        case FRAME_MSG_MOUSE_MOVE: TocSlotMove(frame, (const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_UP: TocSlotOf(frame)->pressed = false; break;
        case FRAME_MSG_DRAG_MOVE:
            if (p1 && ((const FrameDragMsg*)p1)->value == BK_DRAG_ITEM) BkDragFeedback(frame, (const FrameDragMsg*)p1);
            return;
        case FRAME_MSG_DRAG_END:
            // A nonzero result means some target took the item. The drag image and the cursor are
            // cleared whatever the result.
            if (p1 && ((const FrameDragMsg*)p1)->result) FrameNotifyParent(frame, TOC_SLOT_NOTIFY_DROPPED, nullptr, nullptr);
            FrameDestroyDragFrame();
            FrameClearCursor(frame);
            return;
        case FRAME_MSG_SIZED: {
            // The picture keeps its 52 x 64 in the middle of the slot.
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // Half of the spare room goes on each side: in a 64 x 64 slot the picture lands at (6,
            // 0).
            const MathVec2 size = {52, 64}, at = {(sized->clientW - 52) / 2, (sized->clientH - 64) / 2};
            FrameSetRect(FrameGetChild(frame, 0), &at, &size);
            break;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // The frame art belongs to the first layer bit. Other layers, or art that is not
            // loaded yet, go straight to the default handling.
            if (!(m->layers & 1) || !BkArtIsLoaded(BK_ART_SLOT_FRAME)) break;
            HGrMaterial material = BkArtGetMaterial(BK_ART_SLOT_FRAME);
            FrameContentAddMaterial(frame, &m->client, material, FrameUv{1, 1}, FrameUv{0, 0}, 0, nullptr);
            // The material handle obtained above is this function's own reference, so it is closed
            // once the content has been added.
            HandleClose(HandleOf(material));
            break;
        }
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {64, 64}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The body ----------------------------------------------------------------------------

uint32_t Child(uint32_t body, uint32_t code) { return FrameGetChild(body, code); }

// The range lives on the stack, which works because the contents page reads it before the send
// returns.
void TocRefresh(uint32_t body) {
    const BkTocRange range = {TOC_FIRST, TOC_LAST, TOC_SIDE};
    FrameSendMsg(Child(body, BK_SLOT_CHILD_TOC), BK_PAGE_MSG_SHOW, (void*)&range, nullptr);
}

// Fills the view that fits the mask but does not change which one is visible. That is left to the
// open message and to Tick.
void Show(uint32_t body) {
    Body* b = BodyOf(body);
    if (Mask() && b->state.shownPage) {
        FrameSendMsg(Child(body, BK_SLOT_CHILD_PAGE), BK_PAGE_MSG_SHOW, (void*)(uintptr_t)b->state.shownPage, nullptr);
    } else {
        // Reached with an empty mask or with no page chosen. Zero stands for no page, and it makes
        // OnNotify ignore the take-out button.
        b->state.shownPage = 0;
        TocRefresh(body);
    }
}

// Starts the closing movement shared by insert and take-out. Both views stay disabled until Tick
// finds the cover open again, so a second choice cannot be made in between.
void Pick(uint32_t body) {
    Body* b = BodyOf(body);
    Ctl3dModelPlaySequence(Child(body, BK_SLOT_CHILD_MODEL), BK_SLOT_ANIMATION, 4);
    b->state.cover.target.x = 0;
    b->state.open = false;
    FrameSendMsg(Child(body, BK_SLOT_CHILD_PAGE), SLOT_PAGE_MSG_ENABLE, (void*)0, nullptr);
    FrameEnable(Child(body, BK_SLOT_CHILD_TOC), false);
}

// Notifications are sorted by the child they came from first, because the children use overlapping
// ids.
void OnNotify(uint32_t body, const FrameNotifyMsg* note) {
    Body* b = BodyOf(body);
    const uint32_t page = Value(note->p1);
    if (note->childCode == BK_SLOT_CHILD_CLOSE) {
        if (note->notifyId == BK_NOTIFY_CLOSE) FrameNotifyParent(body, BK_NOTIFY_CLOSE, nullptr, nullptr);
        return;
    }
    if (note->childCode == BK_SLOT_CHILD_TOC) {
        switch (note->notifyId) {
            case BK_PAGE_NOTIFY_INSERT:
            case BK_PAGE_NOTIFY_GO_TO:
                // The contents page is not something to insert, so it is turned away before the
                // cover starts to move.
                if (page == BK_PAGE_INDEX_TOC) return;
                Pick(body);
                FrameNotifyParent(body, BK_NOTIFY_INSERT, note->p1, nullptr);
                b->state.shownPage = page;
                // The page view is filled ahead of time. Whether it appears depends on the mask
                // when the cover is open again.
                FrameSendMsg(Child(body, BK_SLOT_CHILD_PAGE), BK_PAGE_MSG_SHOW, note->p1, nullptr);
                return;
            case BK_NOTIFY_INSERT:  // the contents page asks for the current page item
                if (note->p2) *(int64_t*)note->p2 = b->state.pageItem;
                return;
            case CIPHER_NOTIFY_ITEM_USED: b->state.pageItem = -1; return;
            default: return;
        }
    }
    // The button names no page, so the shown page stands in for it and must not be zero.
    if (note->childCode == BK_SLOT_CHILD_PAGE && note->notifyId == SLOT_PAGE_NOTIFY_TAKE_OUT && b->state.shownPage) {
        Pick(body);
        // The parent must be told before shownPage is cleared below, or it would get page 0.
        FrameNotifyParent(body, BK_NOTIFY_TAKE_OUT, (void*)(uintptr_t)b->state.shownPage, nullptr);
        b->state.pageItem = -1;
        b->state.shownPage = 0;
        TocRefresh(body);
    }
}

// Places the children from the cover value. Up to 0.75 the visible view widens to its full 384,
// and beyond that the cover grows from the left: at 0.875 t is 0.5 and the cover is 64 wide.
void Arrange(uint32_t body) {
    Body* b = BodyOf(body);
    MathVec2 want = {512, 490};
    const float w = want.x, h = want.y;
    const float value = b->state.cover.value.x;
    const float pw = 0.75f * w;
    const float t = value > 0.75f ? (value - 0.75f) * 4 : 0;
    const uint32_t cover = Child(body, BK_SLOT_CHILD_COVER);
    // Below a tenth of its movement, a value of 0.775, the cover is hidden and also counts as zero
    // width for the view beside it.
    FrameShow(cover, t >= 0.1f);
    const float coverW = t >= 0.1f ? t * w / 4 : 0;
    const MathVec2 coverAt = {w / 4, 20}, coverSize = {coverW, h - 40};
    FrameSetRect(cover, &coverAt, &coverSize);
    // The factor is 1 / 0.75, so the view reaches full width just as the cover begins to grow.
    const float s = value > 0.75f ? 1.0f : value * 1.3333334f;
    const uint32_t toc = Child(body, BK_SLOT_CHILD_TOC);
    // Only the view on show is laid out. The other one gets its rectangle on the first Arrange
    // after it is shown.
    const uint32_t view = FrameIsShown(toc) ? toc : Child(body, BK_SLOT_CHILD_PAGE);
    const MathVec2 at = {w / 4 + coverW - 0.5f, 20}, size = {pw * s, h - 40};
    FrameSetRect(view, &at, &size);
    // The offset makes up for the missing width. At a value of 0.375 s is 0.5, so the view is 192
    // wide and its content is shifted by -192. The close button follows the view's right edge.
    const MathVec2 offset = {-(1 - s) * pw, 0}, closeAt = {at.x + size.x - 139, 400}, closeSize = {64, 36};
    FrameSetChildOffset(view, &offset);
    FrameSetRect(Child(body, BK_SLOT_CHILD_CLOSE), &closeAt, &closeSize);
    const MathVec2 modelAt = {0, 0}, modelSize = {w / 2, h};
    FrameSetRect(Child(body, BK_SLOT_CHILD_MODEL), &modelAt, &modelSize);
}

void Tick(uint32_t body, float seconds) {
    Body* b = BodyOf(body);
    // The mask is read from the context, so nothing moves while the context does not exist.
    if (!b || !BkContextExists()) return;
    if (BkSlotCoverStep(&b->state, seconds)) {
        // Back open on what the server confirmed: the view that matches the mask.
        FrameShow(Child(body, BK_SLOT_CHILD_TOC), Mask() == 0);
        FrameShow(Child(body, BK_SLOT_CHILD_PAGE), Mask() != 0);
        FrameSendMsg(Child(body, BK_SLOT_CHILD_PAGE), SLOT_PAGE_MSG_ENABLE, (void*)1, nullptr);
        FrameEnable(Child(body, BK_SLOT_CHILD_TOC), true);
    }
    // Runs after the step and the view change, so the layout uses this tick's cover value and the
    // view now on show.
    Arrange(body);
}

}  // namespace

void BkSlotBookProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t body = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            Body* b = new Body();
            BkSlotInit(&b->state);
            FrameSetUserData(body, (uintptr_t)b);
            // Has to come before the cover is set up, since the cover gets its image only if the
            // art is loaded by then.
            BkArtLoad(SLOT_TYPE);
            const uint32_t model = FrameCreate(body, 0x140, BK_SLOT_CHILD_MODEL, Ctl3dModelProc, nullptr, nullptr);
            FrameSetDepthLayer(model, 3);
            const float eye[3] = {0, 39.5f, 0}, light[3] = {1, -1, -1};
            const uint8_t white[3] = {255, 255, 255};
            Ctl3dModelSetCamera(model, eye);
            Ctl3dModelSetLight(model, light, white, 0.75f, white, 0.1f);
            UiArtPath modelFile(BK_SLOT_MODEL_FILE);
            Ctl3dModelSetModel(model, modelFile.path);
            const uint32_t cover = FrameCreate(body, 0, BK_SLOT_CHILD_COVER, CtlImgProc, nullptr, nullptr);
            FrameSetDepthLayer(cover, 1);
            if (BkArtIsLoaded(BK_ART_SLOT_COVER)) {
                HGrMaterial material = BkArtGetMaterial(BK_ART_SLOT_COVER);
                const MathVec2 size = {128, 512};
                // Only 450 of the texture's 512 rows are used, which matches the cover's height in
                // Arrange, 490 - 40.
                CtlImgSetImage(cover, material, &size, FrameUv{1, 450.0f / 512}, FrameUv{0, 0});
                HandleClose(HandleOf(material));
            }
            FrameSetDepthLayer(FrameCreate(body, BK_BTN_STYLE_CLOSE, BK_SLOT_CHILD_CLOSE, BkBtnCloseProc, nullptr, nullptr), 2);
            // Both views are created hidden, each inside a holder that is given its page
            // procedure. The open message decides which one appears first.
            for (uint32_t code : {BK_SLOT_CHILD_TOC, BK_SLOT_CHILD_PAGE}) {
                const uint32_t holder = FrameCreate(body, 0, code, BkPageHolderProc, nullptr, nullptr);
                BkHolderPage page = {0, code == BK_SLOT_CHILD_TOC ? CipherProc : SlotPageProc, nullptr};
                FrameSendMsg(holder, BK_HOLDER_MSG_SET, &page, nullptr);
                FrameShow(holder, false);
                FrameSetDepthLayer(holder, 0);
            }
            FrameSubscribeMsg(body, FRAME_MSG_TICK);
            FrameSubscribeMsg(body, UI_MSG_ITEM_REMOVED);
            FrameFadeOpacity(body, 0, 1, 0.5f, 4);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete BodyOf(body);
            FrameSetUserData(body, 0);
            break;
        case BK_MSG_OPEN: {
            const uint32_t mask = Mask();
            // Page numbers are one above the bit position, since 0 is kept for no page. With
            // several bits set the highest one is opened.
            if (mask) BodyOf(body)->state.shownPage = MathHighBitPos(mask) + 1;
            Show(body);
            FrameShow(Child(body, BK_SLOT_CHILD_PAGE), mask != 0);
            FrameShow(Child(body, BK_SLOT_CHILD_TOC), mask == 0);
            return;
        }
        case BK_MSG_CHANGED: Show(body); return;
        case BK_MSG_REFRESH: TocRefresh(body); return;
        case UI_MSG_ITEM_REMOVED:
            // The message's second word is the item id. Widened to 64 bits it cannot equal -1, so
            // nothing matches while there is no page item.
            if (p1 && (int64_t)((const uint32_t*)p1)[1] == BodyOf(body)->state.pageItem) {
                BodyOf(body)->state.pageItem = -1;
                TocRefresh(body);
            }
            return;
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            // Zero stands for a drag of another kind or one without data, and it is answered with
            // 0 below.
            const uint32_t item = m && m->value == BK_DRAG_ITEM && m->data ? *(const uint32_t*)m->data : 0;
            if (m && m->resultOut) *m->resultOut = item ? (int32_t)BkSlotDragAnswer(&BodyOf(body)->state, item) : 0;
            return;
        }
        case FRAME_MSG_DROP: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            const uint32_t item = m && m->value == BK_DRAG_ITEM && m->data ? *(const uint32_t*)m->data : 0;
            Body* b = BodyOf(body);
            // Dropping the current item again changes nothing, and an item that belongs to no page
            // after the contents is ignored.
            if (item && (int64_t)item != b->state.pageItem && BkPageOfItem(item) > 0) {
                b->state.pageItem = item;
                TocRefresh(body);
            }
            return;
        }
        // A tick without data counts as zero seconds, so the layout is still refreshed.
        case FRAME_MSG_TICK: Tick(body, p1 ? ((const FrameTickMsg*)p1)->smoothed : 0.0f); return;
        case FRAME_MSG_NOTIFY: OnNotify(body, (const FrameNotifyMsg*)p1); return;
        case FRAME_MSG_SIZED: Arrange(body); break;
        // The same size Arrange works with, so the two have to be changed together.
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {512, 490}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
