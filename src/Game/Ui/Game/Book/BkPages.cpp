/*
 * Builds and fills the half pages of a book, which are the left page, the right page and the
 * contents, and the rows in the contents. Each page proc first hands its message to PageMsg, which
 * runs that page's create, show or arrange function; whatever it doesn't finish goes to the proc's
 * own cases and then to FrameDefProc. BK_PAGE_MSG_SHOW fills the children made at create from the
 * book model, and which of them are shown decides what Stack places later. Clicks change nothing
 * here but go to the parent as notifications.
 */
#include "Game/Ui/Game/Book/BkPages.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstItem.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Book/BkArt.h"
#include "Game/Ui/Game/Book/BkContext.h"
#include "Game/Ui/Game/Book/BkControls.h"

namespace {

constexpr uint32_t STYLE_BUTTON = 0x40100, STYLE_SEPARATOR = 0x1100, STYLE_SHOWN = 0x100, STYLE_VIEW = 0x20100;
constexpr uint32_t TEXT_TAKE_OUT = 69950, TEXT_ACTION = 31437, TEXT_MISSING = 69949, TEXT_INSERT = 69948;
constexpr uint32_t TEXT_PAGE_NUMBER = 4, TEXT_CONTENTS = 71972, TEXT_LEADER = 8;
constexpr char16_t LEADER[] = u" . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .";
constexpr uint32_t SLOT_BOOK = 1;
// Height given to a child that states none of its own, and the base of a contents row's height.
constexpr float LINE = 16.0f;

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }
// Message parameters carry small numbers in the pointer itself; this takes them back out without
// reading memory.
uint32_t Value(const void* p) { return (uint32_t)(uintptr_t)p; }

// Stacks the shown children from the top of the page down, each as tall as it wants.
void Stack(uint32_t frame, const uint32_t* codes, uint32_t count, float width, float height) {
    // Positions are measured from the bottom, so the top edge starts at the full height and sinks.
    // In a page 450 high, a first child of 20 lies at 430 and a second of 16 at 414.
    float top = height;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t child = Child(frame, codes[i]);
        // Hidden children take no room, so a change in what is shown needs a new layout before the
        // rest moves up or down.
        if (!child || !FrameIsShown(child)) continue;
        MathVec2 want{};
        const MathVec2 limit = {width, 0};
        FrameGetDesiredSize(&want, child, &limit);
        const float h = want.y > 0 ? want.y : LINE;
        top -= h;
        // Children that no longer fit are held at the bottom edge and overlap there instead of
        // getting a negative position.
        const MathVec2 at = {0, top > 0 ? top : 0}, size = {width, h};
        FrameSetRect(child, &at, &size);
    }
}

// A page without a caption (no page data from the server yet) shows an empty text, which is
// no coded text at all.
void SetCoded(uint32_t text, const char16_t* coded) {
    if (coded && coded[0]) CtlTextSetCodedText(text, coded);
    else CtlTextSetText(text, u"");
}

// The text lies in the view's page, not in the view: whoever fills it must go through
// CtlViewGetPage, as RightShow does.
uint32_t CreateView(uint32_t parent, uint32_t code) {
    const uint32_t view = FrameCreate(parent, STYLE_VIEW, code, BkViewProc, nullptr, nullptr);
    CtlViewSetPage(view, 0, BkTextMlProc, nullptr);
    return view;
}

// --- Left page ---------------------------------------------------------------------------

void LeftCreate(uint32_t page) {
    const uint32_t takeOut = FrameCreate(page, STYLE_BUTTON, BK_LEFT_TAKE_OUT, UiCtlBtnProc, nullptr, nullptr);
    CtlBtnSetText(takeOut, TextCode(TEXT_TAKE_OUT));
    const uint32_t action = FrameCreate(page, STYLE_BUTTON, BK_LEFT_ACTION, UiCtlBtnProc, nullptr, nullptr);
    CtlBtnSetText(action, TextCode(TEXT_ACTION));
    // Code 2 has no name of its own; LeftArrange lists the separator by the same number, so the
    // two must change together.
    FrameCreate(page, STYLE_SEPARATOR, 2, UiCtlSeparatorProc, nullptr, nullptr);
    FrameCreate(page, STYLE_SHOWN, BK_LEFT_PICTURE, BkPageImageProc, nullptr, nullptr);
    FrameCreate(page, STYLE_SHOWN, BK_LEFT_NAME, BkTextStyle13Proc, nullptr, nullptr);
    // Until a side is set the background counts as BK_SIDE_NONE and draws no paper.
    FrameSendMsg(page, BK_BACK_MSG_SIDE, (void*)0, nullptr);
}

void LeftShow(uint32_t page, uint32_t pageIndex) {
    SetCoded(Child(page, BK_LEFT_NAME), BkBookGetName());
    BkPageInfo info;
    BkPageGetInfo(pageIndex, &info);
    const uint32_t picture = Child(page, BK_LEFT_PICTURE);
    // The definition may be null, and a page that isn't in the book shows no picture even when its
    // definition names one. Both cases fall to the plain paper below.
    if (info.inserted && info.def && info.def->pictureFile) {
        // The flags turn the defaults around: with neither set this is {1, file, 1, 0}, an archive
        // file at 240 x 330. The composite flag makes the first field 0, and the small flag makes
        // the mode 0, 64 x 64.
        BkPicture p = {(info.def->flags & BK_PAGE_FLAG_COMPOSITE) ? 0u : 1u, info.def->pictureFile,
                       (info.def->flags & BK_PAGE_FLAG_SMALL) ? 0u : 1u, 0};
        FrameSendMsg(picture, BK_IMAGE_MSG_SET, &p, nullptr);
        FrameShow(picture, true);
        FrameSendMsg(page, BK_BACK_MSG_NO_PICTURE, (void*)0, nullptr);
    } else {
        FrameShow(picture, false);
        FrameSendMsg(page, BK_BACK_MSG_NO_PICTURE, (void*)1, nullptr);
    }
    const bool removable = info.inserted && info.def && (info.def->flags & BK_PAGE_FLAG_REMOVABLE);
    const uint32_t takeOut = Child(page, BK_LEFT_TAKE_OUT);
    // A layout is asked for just when the button appears or goes, since its room in the stack
    // depends on that and not on which page is shown.
    if (FrameIsShown(takeOut) != removable) {
        FrameShow(takeOut, removable);
        FrameRequestLayout(page);
    }
    const uint32_t action = Child(page, BK_LEFT_ACTION);
    FrameShow(action, (BkContextGet()->bookDef.flags & BK_BOOK_FLAG_ACTION) != 0);
    // Outside an outpost the button can still be seen but not used.
    FrameEnable(action, MissionCliGetMap() == MISSION_MAP_OUTPOST);
}

void LeftArrange(uint32_t page, const FrameSizedMsg* sized) {
    static const uint32_t ORDER[] = {BK_LEFT_NAME, 2, BK_LEFT_PICTURE, BK_LEFT_ACTION, BK_LEFT_TAKE_OUT};
    Stack(page, ORDER, 5, sized->clientW, sized->clientH);
}

// --- Right page --------------------------------------------------------------------------

enum : uint32_t { RIGHT_SEPARATOR = 1, RIGHT_INSERT_TEXT = 4, RIGHT_MISSING_TEXT = 6 };

void RightCreate(uint32_t page) {
    CreateView(page, BK_RIGHT_BODY);
    FrameCreate(page, STYLE_SHOWN, BK_RIGHT_CAPTION, BkTextStyle13Proc, nullptr, nullptr);
    FrameCreate(page, STYLE_SEPARATOR, RIGHT_SEPARATOR, UiCtlSeparatorProc, nullptr, nullptr);
    const uint32_t mark = FrameCreate(page, STYLE_SHOWN, BK_RIGHT_MARK, CtlImgProc, nullptr, nullptr);
    if (BkArtIsLoaded(BK_ART_MISSING)) {
        HGrMaterial material = BkArtGetMaterial(BK_ART_MISSING);
        const MathVec2 size = {101, 103};
        // The picture fills 101 x 103 of a 128 x 128 texture, so the UV extent is about 0.79 by
        // 0.80 from the origin.
        CtlImgSetImage(mark, material, &size, FrameUv{101.0f / 128, 103.0f / 128}, FrameUv{0, 0});
        // The handle from BkArtGetMaterial is held by this function, which must close it once the
        // image is set.
        HandleClose(HandleOf(material));
    }
    FrameCreate(page, STYLE_SHOWN, RIGHT_MISSING_TEXT, BkTextStyle13Proc, (void*)TextCode(TEXT_MISSING), nullptr);
    SetCoded(Child(page, RIGHT_MISSING_TEXT), TextCode(TEXT_MISSING));
    const uint32_t insert = FrameCreate(page, STYLE_SHOWN, BK_RIGHT_INSERT, BkBtnPageProc, nullptr, nullptr);
    // The row stays fixed at 4, the insert images; with an automatic state the button then shows
    // image 12, 13 or 14.
    FrameSendMsg(insert, BK_PAGE_BTN_MSG_ROW, (void*)(uintptr_t)BK_PAGE_BTN_ROW_INSERT, nullptr);
    FrameCreate(page, STYLE_SHOWN, RIGHT_INSERT_TEXT, BkTextStyle13Proc, nullptr, nullptr);
    SetCoded(Child(page, RIGHT_INSERT_TEXT), TextCode(TEXT_INSERT));
    FrameCreate(page, STYLE_SHOWN, BK_RIGHT_NUMBER, BkTextStyle14Proc, nullptr, nullptr);
    FrameSendMsg(page, BK_BACK_MSG_SIDE, (void*)1, nullptr);
}

// The right page keeps the page index it shows + 1 above its background's bits.
uint32_t RightIndexPlus1(uint32_t page) { return (uint32_t)(FrameGetUserData(page) >> BK_PAGE_DATA_SHIFT); }
// Replaces the index and keeps the low 8 bits, which belong to the background: index 3 is stored
// as 4 << 8, or 0x400, plus the old low bits. The + 1 leaves 0 free to mean that no page is shown.
void RightSetIndex(uint32_t page, uint32_t pageIndex) {
    const uintptr_t low = FrameGetUserData(page) & ((1u << BK_PAGE_DATA_SHIFT) - 1);
    FrameSetUserData(page, low | ((uintptr_t)(pageIndex + 1) << BK_PAGE_DATA_SHIFT));
}

// Switches between the page's own content and the notice that the page is missing. It takes the
// page from the stored index, so RightSetIndex must have run first. It is called both by RightShow
// and by message 85.
void RightMissing(uint32_t page, bool missing) {
    const uint32_t pageIndex = RightIndexPlus1(page) - 1;
    // The insert button and its text need an item to insert; without one just the notice and the
    // mark appear.
    const bool haveItem = missing && BkPageGetItem(pageIndex) != 0;
    FrameShow(Child(page, BK_RIGHT_INSERT), haveItem);
    FrameShow(Child(page, RIGHT_INSERT_TEXT), haveItem);
    FrameShow(Child(page, RIGHT_MISSING_TEXT), missing);
    FrameShow(Child(page, BK_RIGHT_MARK), missing);
    for (uint32_t code : {(uint32_t)RIGHT_SEPARATOR, (uint32_t)BK_RIGHT_BODY, (uint32_t)BK_RIGHT_CAPTION})
        if (!missing || code != BK_RIGHT_CAPTION) FrameShow(Child(page, code), !missing);
    FrameRequestLayout(page);
}

void RightShow(uint32_t page, uint32_t pageIndex) {
    BkPageInfo info;
    BkPageGetInfo(pageIndex, &info);
    const uint32_t view = Child(page, BK_RIGHT_BODY);
    if (info.body) BkTextSetPageText(CtlViewGetPage(view), info.body);
    FrameShow(view, info.body != nullptr);
    // Scrolls to the top just when another page comes up, so a refresh of the same page keeps the
    // reader's place. The test must come before RightSetIndex, after which the two indices would
    // always match.
    if (RightIndexPlus1(page) != pageIndex + 1) CtlViewSetScroll(view, 0);
    RightSetIndex(page, pageIndex);
    SetCoded(Child(page, BK_RIGHT_NUMBER), TextCodeFormat(TEXT_PAGE_NUMBER, TEXT_PARAM_NUM1, pageIndex, TEXT_PARAM_END));
    const char16_t* caption = BkPageGetCaption(&info);
    SetCoded(Child(page, BK_RIGHT_CAPTION), caption);
    FrameShow(Child(page, BK_RIGHT_CAPTION), caption && caption[0] && info.inserted);
    // Comes after RightSetIndex, because RightMissing looks up the item to insert by the stored
    // index.
    RightMissing(page, !info.inserted);
}

void RightArrange(uint32_t page, const FrameSizedMsg* sized) {
    static const uint32_t SHOWN[] = {BK_RIGHT_CAPTION, RIGHT_SEPARATOR, BK_RIGHT_NUMBER, BK_RIGHT_BODY};
    static const uint32_t MISSING[] = {BK_RIGHT_NUMBER, BK_RIGHT_MARK, RIGHT_MISSING_TEXT, BK_RIGHT_INSERT,
                                       RIGHT_INSERT_TEXT};
    // The mark serves as the state: RightMissing shows it exactly when the page is missing, so no
    // separate flag is kept.
    if (FrameIsShown(Child(page, BK_RIGHT_MARK))) Stack(page, MISSING, 5, sized->clientW, sized->clientH);
    else Stack(page, SHOWN, 4, sized->clientW, sized->clientH);
}

// --- Contents ----------------------------------------------------------------------------

enum : uint32_t { TOC_SEPARATOR = 0 };

// The rows belong to the frame list inside the view, so adding or finding one starts from here.
uint32_t TocList(uint32_t toc) { return CtlViewGetPage(Child(toc, BK_TOC_ROWS)); }

void TocCreate(uint32_t toc) {
    FrameCreate(toc, 0x24000, BK_TOC_CAPTION, BkTextStyle13Proc, nullptr, nullptr);
    FrameCreate(toc, STYLE_SHOWN, BK_TOC_PICTURE, BkPageImageProc, nullptr, nullptr);
    FrameCreate(toc, STYLE_SHOWN, BK_TOC_NAME, BkTextStyle14Proc, nullptr, nullptr);
    SetCoded(Child(toc, BK_TOC_NAME), TextCode(TEXT_CONTENTS));
    FrameCreate(toc, STYLE_SEPARATOR, TOC_SEPARATOR, UiCtlSeparatorProc, nullptr, nullptr);
    const uint32_t view = FrameCreate(toc, STYLE_VIEW, BK_TOC_ROWS, BkViewProc, nullptr, nullptr);
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    BkMouseOff(view);
    BkMouseOff(CtlViewGetPage(view));
}

// Shows pages from first up to but not including end. An empty range, such as the {5, 5, 1} that
// BkTocHalves gives for 5 pages, shows the book's picture and caption in place of the rows, each
// if the book has one.
void TocShow(uint32_t toc, const BkTocRange* range) {
    ASSERT_TEXT(range->first <= range->end, "tocDef.pageRange.min <= tocDef.pageRange.max");
    const bool empty = range->first == range->end;
    FrameSendMsg(toc, BK_BACK_MSG_SIDE, (void*)(uintptr_t)range->side, nullptr);
    const BkBookDef& def = BkContextGet()->bookDef;
    const uint32_t picture = Child(toc, BK_TOC_PICTURE);
    const bool showPicture = empty && def.pictureFile;
    if (showPicture) {
        BkPicture p = {1, def.pictureFile, 1, 0};
        FrameSendMsg(picture, BK_IMAGE_MSG_SET, &p, nullptr);
    }
    FrameShow(picture, showPicture);
    const uint32_t list = TocList(toc);
    CtlSendMsg85(list);  // the frame list's own clear keeps its item table right
    // The page index doubles as the row's code in the list, which is how BkTocProc later knows the
    // page a click belongs to. Looking the row up first avoids adding a second one under the same
    // code.
    for (uint32_t page = range->first; page < range->end; ++page) {
        uint32_t row = CtlFrameListGetItemFrameId(list, page);
        if (!row) row = CtlFrameListAddItem(list, 0, page, BkTocEntryProc, nullptr);
        FrameSendMsg(row, BK_TOC_ROW_MSG_SET, (void*)(uintptr_t)page, nullptr);
    }
    FrameShow(Child(toc, BK_TOC_ROWS), !empty);
    const uint32_t caption = Child(toc, BK_TOC_CAPTION);
    SetCoded(caption, TextCode(def.captionText));
    FrameShow(caption, empty && def.captionText != BK_CAPTION_NONE);
    SetCoded(Child(toc, BK_TOC_NAME), BkBookGetName());
    FrameRequestLayout(toc);
}

void TocArrange(uint32_t toc, const FrameSizedMsg* sized) {
    static const uint32_t ORDER[] = {BK_TOC_NAME, TOC_SEPARATOR, BK_TOC_ROWS, BK_TOC_PICTURE, BK_TOC_CAPTION};
    Stack(toc, ORDER, 5, sized->clientW, sized->clientH);
}

// --- Contents row ------------------------------------------------------------------------

void RowCreate(uint32_t row) {
    // The row lets presses through to what lies under it; its title and button are left to take
    // the clicks.
    BkMouseOff(row);
    FrameCreate(row, 0x300, BK_TOC_ROW_TITLE, CtlTextBtnProc, nullptr, nullptr);
    const uint32_t leader = FrameCreate(row, 0x80000, BK_TOC_ROW_LEADER, BkTextStyle12Proc, nullptr, nullptr);
    SetCoded(leader, TextCodeFormat(TEXT_LEADER, TEXT_PARAM_STR1, LEADER, TEXT_PARAM_END));
    FrameCreate(row, 0x300, BK_TOC_ROW_NUMBER, BkTextStyle12Proc, nullptr, nullptr);
    FrameCreate(row, 0x40300, BK_TOC_ROW_BUTTON, BkBtnPageProc, nullptr, nullptr);
}

void RowSet(uint32_t row, uint32_t pageIndex) {
    FrameSetUserData(row, pageIndex);
    BkPageInfo info;
    BkPageGetInfo(pageIndex, &info);
    const uint32_t type = BkContextGet()->bookDef.bookType;
    // For a page already in the book this gives row 3 with state 0, so image 9 whatever the mouse
    // does, and a disabled button. A page that can be inserted gets the automatic state, whose
    // image follows the mouse.
    const BkTocButton b = BkTocEntryButton(info.inserted, info.itemId != 0, type);
    const uint32_t button = Child(row, BK_TOC_ROW_BUTTON);
    FrameSendMsg(button, BK_PAGE_BTN_MSG_ROW, (void*)(uintptr_t)b.row, nullptr);
    FrameSendMsg(button, BK_PAGE_BTN_MSG_STATE, (void*)(uintptr_t)b.state, nullptr);
    FrameEnable(button, b.enabled);
    // Only a button that can insert takes clicks; the others let presses through.
    FrameSetMouseFlags(button, b.enabled ? FRAME_MOUSE_DEFAULT : 0, b.enabled ? 0 : 0xFFFFFFFF);
    // A slot book's contents have neither numbers nor leader dots, and RowArrange gives the freed
    // width to the title.
    const bool numbered = type != SLOT_BOOK;
    FrameShow(Child(row, BK_TOC_ROW_NUMBER), numbered);
    FrameShow(Child(row, BK_TOC_ROW_LEADER), numbered);
    if (numbered)
        SetCoded(Child(row, BK_TOC_ROW_NUMBER),
                 TextCodeFormat(TEXT_PAGE_NUMBER, TEXT_PARAM_NUM1, pageIndex, TEXT_PARAM_END));
    const char16_t* caption = BkPageGetCaption(&info);
    const uint32_t title = Child(row, BK_TOC_ROW_TITLE);
    if (caption) CtlTextSetCodedText(title, caption);
    // A null or empty caption hides the title, and with it the way to click through to the page.
    FrameShow(title, caption && caption[0]);
}

void RowArrange(uint32_t row, const FrameSizedMsg* sized) {
    const float h = sized->clientH;
    const MathVec2 buttonAt = {0, 0}, buttonSize = {22, 22};
    FrameSetRect(Child(row, BK_TOC_ROW_BUTTON), &buttonAt, &buttonSize);
    // Works inward from the right edge. In a row 200 wide with a number wanting 12, the number
    // gets 16 at 184 and the title runs from 26, past the 22 wide button and a gap of 4, for 158.
    // Without a number the title gets 174.
    float right = sized->clientW;
    const uint32_t number = Child(row, BK_TOC_ROW_NUMBER);
    if (FrameIsShown(number)) {
        MathVec2 want{};
        const MathVec2 limit = {sized->clientW, 0};
        FrameGetDesiredSize(&want, number, &limit);
        right -= want.x + 4;
        const MathVec2 at = {right, 0}, size = {want.x + 4, h};
        FrameSetRect(number, &at, &size);
    }
    // A row too narrow for both gives the title width 0, never a negative one.
    const MathVec2 titleAt = {26, 0}, titleSize = {right - 26 > 0 ? right - 26 : 0, h};
    FrameSetRect(Child(row, BK_TOC_ROW_TITLE), &titleAt, &titleSize);
}

// What every half page does alike: its base class, its children at create, its page on
// BK_PAGE_MSG_SHOW and its arrangement. True when the message is fully handled.
struct PageFns {
    void (*create)(uint32_t page);
    // What p1 holds depends on the page: a page index for the left and right page, a BkTocRange
    // pointer for the contents.
    void (*show)(uint32_t page, void* p1);
    void (*arrange)(uint32_t page, const FrameSizedMsg* sized);
};

// Create and sized return false on purpose, so that the caller goes on to FrameDefProc and the
// message isn't withheld from the base class. The page procs call this before their own cases.
bool PageMsg(const PageFns& fns, const FrameMsgHdr* hdr, void* p1) {
    switch (hdr->msgId) {
        // Makes the page background the base class, which is what answers the side and picture
        // messages the pages send themselves.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = BkPageBackProc; return true;
        case FRAME_MSG_CREATE: fns.create(hdr->frameId); return false;
        case BK_PAGE_MSG_SHOW: fns.show(hdr->frameId, p1); return true;
        case FRAME_MSG_SIZED: fns.arrange(hdr->frameId, (const FrameSizedMsg*)p1); return false;
        default: return false;
    }
}

// The lambdas capture nothing and so convert to plain function pointers; they turn the untyped p1
// into what each show function takes.
constexpr PageFns LEFT_FNS = {LeftCreate, [](uint32_t page, void* p1) { LeftShow(page, Value(p1)); }, LeftArrange};
constexpr PageFns RIGHT_FNS = {RightCreate, [](uint32_t page, void* p1) { RightShow(page, Value(p1)); },
                               RightArrange};
constexpr PageFns TOC_FNS = {TocCreate, [](uint32_t page, void* p1) { TocShow(page, (const BkTocRange*)p1); },
                             TocArrange};

// Both readers need p1 to be a notification, so callers must test for FRAME_MSG_NOTIFY first; the
// && chains below rely on that order.
uint32_t NotifyId(const void* p1) { return ((const FrameNotifyMsg*)p1)->notifyId; }
uint32_t NotifyChild(const void* p1) { return ((const FrameNotifyMsg*)p1)->childCode; }

}  // namespace

void BkLeftPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (PageMsg(LEFT_FNS, hdr, p1)) return;
    if (hdr->msgId == FRAME_MSG_NOTIFY && NotifyId(p1) == CTL_BTN_NOTIFY_CLICK) {
        // No page index is sent along: the left page doesn't store which page it shows, so the
        // receiver has to know it.
        if (NotifyChild(p1) == BK_LEFT_TAKE_OUT) FrameNotifyParent(hdr->frameId, BK_PAGE_NOTIFY_TAKE_OUT, nullptr, nullptr);
        if (NotifyChild(p1) == BK_LEFT_ACTION) FrameNotifyParent(hdr->frameId, BK_PAGE_NOTIFY_ACTION, nullptr, nullptr);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && BkArtIsLoaded(BK_ART_CORNER))
        BkArtDrawCorner(hdr->frameId, true, &((const FrameContentBuildMsg*)p1)->outer);
    FrameDefProc(hdr, p1, p2);
}

void BkRightPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (PageMsg(RIGHT_FNS, hdr, p1)) return;
    // This must be caught before FrameDefProc, or the background would take the same number for
    // itself.
    if (hdr->msgId == BK_BACK_MSG_NO_PICTURE) {
        // The right page takes 85 as "missing", not as the paper's picture flag.
        RightMissing(hdr->frameId, Value(p1) != 0);
        return;
    }
    if (hdr->msgId == FRAME_MSG_NOTIFY && NotifyChild(p1) == BK_RIGHT_INSERT && NotifyId(p1) == CTL_BTN_NOTIFY_CLICK) {
        // Takes the + 1 off again, so the parent gets the real page index.
        FrameNotifyParent(hdr->frameId, BK_PAGE_NOTIFY_INSERT, (void*)(uintptr_t)(RightIndexPlus1(hdr->frameId) - 1), nullptr);
        return;
    }
    // The context test guards the read of pageCount after it. The corner appears just when a
    // further page follows: with 6 pages, index 4 gives 5 < 6 and draws it, while index 5 gives 6
    // < 6 and doesn't.
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && BkArtIsLoaded(BK_ART_CORNER) && BkContextExists() &&
        RightIndexPlus1(hdr->frameId) < BkContextGet()->bookDef.pageCount)
        BkArtDrawCorner(hdr->frameId, false, &((const FrameContentBuildMsg*)p1)->outer);
    FrameDefProc(hdr, p1, p2);
}

void BkTocProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (PageMsg(TOC_FNS, hdr, p1)) return;
    if (hdr->msgId == FRAME_MSG_NOTIFY && NotifyId(p1) == CTL_FRAME_LIST_NOTIFY_ITEM) {
        // The list wraps the row's notification in its own: the outer p1 points to the row's
        // message, and that message's childCode is the page index given to CtlFrameListAddItem.
        const FrameNotifyMsg* item = (const FrameNotifyMsg*)((const FrameNotifyMsg*)p1)->p1;
        const void* page = (void*)(uintptr_t)item->childCode;
        if (item->notifyId == BK_PAGE_NOTIFY_INSERT) FrameNotifyParent(hdr->frameId, BK_PAGE_NOTIFY_INSERT, (void*)page, nullptr);
        if (item->notifyId == BK_PAGE_NOTIFY_GO_TO) FrameNotifyParent(hdr->frameId, BK_PAGE_NOTIFY_GO_TO, (void*)page, nullptr);
        return;
    }
    // Contents on the left side get no corner from here, so the side is asked of the background
    // first.
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && BkArtIsLoaded(BK_ART_CORNER) && BkPageBackGetSide(hdr->frameId) == 1)
        BkArtDrawCorner(hdr->frameId, false, &((const FrameContentBuildMsg*)p1)->outer);
    FrameDefProc(hdr, p1, p2);
}

void BkTocEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: RowCreate(hdr->frameId); break;
        case BK_TOC_ROW_MSG_SET: RowSet(hdr->frameId, Value(p1)); return;
        case FRAME_MSG_SIZED: RowArrange(hdr->frameId, (const FrameSizedMsg*)p1); break;
        // Takes all the width offered and a fixed height of 2 * 16 + 8 = 40, so rows are equally
        // high however long their captions are.
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {((const FrameMeasureMsg*)p1)->availW, 2 * LINE + 8}; return;
        case FRAME_MSG_NOTIFY:
            if (NotifyId(p1) != CTL_BTN_NOTIFY_CLICK) return;
            // The row sends no page index, because the list's wrapping already names the row by
            // its page code.
            if (NotifyChild(p1) == BK_TOC_ROW_BUTTON) FrameNotifyParent(hdr->frameId, BK_PAGE_NOTIFY_INSERT, nullptr, nullptr);
            else if (NotifyChild(p1) == BK_TOC_ROW_TITLE) FrameNotifyParent(hdr->frameId, BK_PAGE_NOTIFY_GO_TO, nullptr, nullptr);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
