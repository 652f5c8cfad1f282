/*
 * Builds the options window and answers its messages: creation makes the header and the page
 * control, adds the pages from a table, picks the one to open on and finally restores the stored
 * place. A page change then comes back as a notification, which updates the remembered page and
 * broadcasts whether the customisation page is showing. Sizing places the header before the pages,
 * because the pages take what the header leaves. The end of a move or resize writes the place to
 * the same preference that creation reads, chosen by the reduced style.
 */
#include "Game/Ui/Dialog/DlgOptions.h"

#include "Base/Os/Win32/Product.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Dialog/DlgCustomize.h"
#include "Game/Ui/Dialog/DlgKey.h"
#include "Game/Ui/Dialog/DlgOptGamepad.h"
#include "Game/Ui/Dialog/DlgOptGeneral.h"
#include "Game/Ui/Dialog/DlgOptGr.h"
#include "Game/Ui/Dialog/DlgOptSound.h"

// The window is a header line over the page control; the pages are made with the window
// and live until it closes. What outlives a window is only the page last chosen.

namespace {

constexpr uint32_t OPT_TEXT_HEADER = 1346;  // the build and the product's short name
constexpr uint32_t OPT_HEADER_TEXT_FLAGS = 0x10;
constexpr uint32_t OPT_PAGES_STYLE = 0x20000;
constexpr uint32_t OPT_PAGE_STYLE_SCROLL = CTL_VIEW_STYLE_SCROLL_ON_RIGHT;
constexpr uint32_t OPT_GAMEPAD_FLAGS = 0x8;
// A place the player set: without the visible bit, exactly these flags.
constexpr uint32_t OPT_PLACE_SET = 12;
constexpr uint32_t OPT_PLACE_ANCHORS = FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP;

struct OptPage {
    uint32_t tabText;
    FrameProc proc;
    bool scrolls;
    bool inReduced;  // the reduced window (before the game) has the page's content
};
// The position in this table is the page code: OptAddPage uses one number as the index here and as
// the code given to the page control. The entries must therefore keep the order of the
// DLG_OPTIONS_PAGE_ values.
constexpr OptPage OPT_PAGES[DLG_OPTIONS_PAGES] = {
    {38697, DlgOptGeneralProc, true, true},   {38700, DlgOptGrProc, true, true},
    {38701, DlgOptSoundProc, true, true},     {38699, DlgKeyProc, false, false},
    {38698, DlgCustomizeProc, false, false},  {79605, DlgOptGamepadProc, true, true},
};

// Starts at 0, the general page, and is shared by successive windows, reduced or not, so it can
// name a page that the next window lacks or has disabled.
uint32_t s_lastPage;

void OptBroadcastCustomize(bool on) { FrameBroadcastMsg(UI_MSG_OPTIONS_CUSTOMIZE, (void*)(uintptr_t)on, nullptr); }

// Adds one page in one of three forms: a disabled tab, the content directly, or the content inside
// a scrolling view. In the reduced window the key and customisation pages take the first form, so
// their tabs stay visible but their procedures never run.
void OptAddPage(uint32_t pages, uint32_t code, bool reduced) {
    const OptPage& page = OPT_PAGES[code];
    const FrameProc proc = reduced && !page.inReduced ? nullptr : page.proc;
    CtlPageItem item = {TextCode(page.tabText), 0, (int32_t)code, FrameDefProc, nullptr};
    if (!proc) {
        CtlPageAddPage(pages, &item);
        // The tab is addressed by its code, so it has to be added before it can be disabled.
        FrameSendMsg(pages, CTL_PAGE_MSG_DISABLE_TAB, (void*)(uintptr_t)code, nullptr);
        return;
    }
    if (!page.scrolls) {
        item.proc = proc;
        CtlPageAddPage(pages, &item);
        return;
    }
    // A scrolling page is a view whose page is a one-item frame list holding the content,
    // so the content scrolls when it is taller than the window.
    CtlViewFrameDesc list = {0, CtlFrameListProc, nullptr};
    item.style = OPT_PAGE_STYLE_SCROLL;
    item.proc = UiCtlViewProc;
    item.createParam = &list;
    // The returned frame is the view, not the content. The content becomes item 0 of the list that
    // the view holds as its page.
    const uint32_t view = CtlPageAddPage(pages, &item);
    CtlFrameListAddItem(CtlViewGetPage(view), 0, 0, proc, nullptr);
}

void OptPlace(uint32_t frame, uint32_t windowPref) {
    PrWindow window;
    PrGetWindow(windowPref, &window);
    // The visible bit is masked out because it says nothing about the place. A record without the
    // mark of a chosen place leaves the frame where it is.
    if ((window.flags & ~PREF_WINDOW_VISIBLE) != OPT_PLACE_SET) return;
    // The record keeps distances from the top edge: b to the window's top, d to its bottom.
    const FramePosition position = {OPT_PLACE_ANCHORS, window.a, window.d, window.c, window.b};
    FrameSetPosition(frame, &position);
}

void OptCreate(uint32_t frame) {
    const bool reduced = FrameTestStyles(frame, DLG_OPTIONS_STYLE_REDUCED);
    const bool customize = FrameTestStyles(frame, DLG_OPTIONS_STYLE_CUSTOMIZE);
    FrameSetGamepadFlags(frame, OPT_GAMEPAD_FLAGS, 0);
    const char16_t* header = TextCodeFormat(OPT_TEXT_HEADER, TEXT_PARAM_NUM1, BuildGetId(), TEXT_PARAM_STR1,
                                            ProductGetShortName(), TEXT_PARAM_END);
    const uint32_t text = FrameCreate(frame, 0, DLG_OPTIONS_CHILD_HEADER, CtlTextProc, (void*)header, nullptr);
    CtlSendMsg90(text, OPT_HEADER_TEXT_FLAGS);
    const uint32_t pages = FrameCreate(frame, OPT_PAGES_STYLE, DLG_OPTIONS_CHILD_PAGES, CtlPageProc, nullptr, nullptr);
    FramePushClass(pages, UiCtlPagesProc, 0);
    // Stops before the gamepad page, the last code, so 0 to 4 are added here and 5 only when its
    // feature is on.
    for (uint32_t code = 0; code < DLG_OPTIONS_PAGE_GAMEPAD; ++code) OptAddPage(pages, code, reduced);
    if (FeatureIsEnabled(FEATURE_GAMEPAD)) OptAddPage(pages, DLG_OPTIONS_PAGE_GAMEPAD, reduced);
    // The customise style overrides the remembered page. Otherwise that page must exist and be
    // enabled: with the gamepad feature off, for example, a remembered 5 has no frame, and then
    // neither the selection nor the broadcast is sent from here.
    if (customize) {
        FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)DLG_OPTIONS_PAGE_CUSTOMIZE, nullptr);
        OptBroadcastCustomize(true);
    } else if (CtlPageGetPageFrame(pages, (int32_t)s_lastPage) && CtlPageIsPageEnabled(pages, (int32_t)s_lastPage)) {
        FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)s_lastPage, nullptr);
        OptBroadcastCustomize(s_lastPage == DLG_OPTIONS_PAGE_CUSTOMIZE);
    }
    // Both window kinds restore from their own record, so moving the reduced window does not shift
    // the one used in the game.
    OptPlace(frame, reduced ? DLG_OPTIONS_PREF_WINDOW_REDUCED : DLG_OPTIONS_PREF_WINDOW);
}

void OptOnPageChanged(uint32_t frame, uint32_t pages, uint32_t code) {
    // A window opened for customising was sent to its page by the caller's style, not by the
    // player, so its page changes leave the remembered page alone.
    if (!FrameTestStyles(frame, DLG_OPTIONS_STYLE_CUSTOMIZE)) {
        const int32_t selected = CtlPageGetSelected(pages);
        // A negative value means no page is selected; cast to unsigned it would become a huge page
        // code, so the last valid one is kept.
        if (selected >= 0) s_lastPage = (uint32_t)selected;
    }
    OptBroadcastCustomize(code == DLG_OPTIONS_PAGE_CUSTOMIZE);
}

void OptArrange(uint32_t frame, const FrameSizedMsg* sized) {
    // An empty client area offers nothing to divide, so the children keep the places they have.
    if (!sized || sized->clientW == 0.0f || sized->clientH == 0.0f) return;
    // Both placements work on this one rectangle. The header takes its height off the top, then
    // the pages fill the remainder: with a client height of 600 and a header of 20, the pages get
    // 580.
    MathRect rect = {0.0f, 0.0f, sized->clientW, sized->clientH};
    if (uint32_t header = FrameGetChild(frame, DLG_OPTIONS_CHILD_HEADER))
        FrameSetMargins(header, FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT, &rect, nullptr);
    if (uint32_t pages = FrameGetChild(frame, DLG_OPTIONS_CHILD_PAGES))
        FrameSetMargins(pages, FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &rect, nullptr);
}

uint32_t OptWindowPref(uint32_t frame) {
    return FrameTestStyles(frame, DLG_OPTIONS_STYLE_REDUCED) ? DLG_OPTIONS_PREF_WINDOW_REDUCED
                                                            : DLG_OPTIONS_PREF_WINDOW;
}

}  // namespace

void DlgOptionsSavePlacement(uint32_t frameId, uint32_t windowPref) {
    MathVec2 offset = {}, size = {}, parent = {};
    FrameGetPlacement(frameId, &offset, &size, &parent, nullptr);
    PrWindow stored;
    // PrSetWindow writes a whole record, so the old one is read first to carry over the two bits
    // that are not part of the place.
    PrGetWindow(windowPref, &stored);
    // offset.y counts up from the parent's bottom edge, while the record counts down from its top.
    // In a parent 1000 high, a window 300 high at offset 100 is stored with 1000 - 100 - 300 = 600
    // to its top and 1000 - 100 = 900 to its bottom.
    PrWindow window = {OPT_PLACE_SET, offset.x, parent.y - offset.y - size.y, offset.x + size.x, parent.y - offset.y};
    window.flags |= stored.flags & (PREF_WINDOW_VISIBLE | PREF_WINDOW_PINNED);
    PrSetWindow(windowPref, &window);
}

void DlgOptionsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: OptCreate(frame); break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Notifications from the header or of another kind are ignored. n->frameId is the page
            // control itself, and p1 carries the code of the page now selected.
            if (n && n->childCode == DLG_OPTIONS_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED)
                OptOnPageChanged(frame, n->frameId, (uint32_t)(uintptr_t)n->p1);
            break;
        }
        case FRAME_MSG_SIZED: OptArrange(frame, (const FrameSizedMsg*)p1); break;
        // Saving waits for the end of the drag, so the sized messages in between only rearrange
        // the children and do not write the preference.
        case FRAME_MSG_MOVE_END:
        case FRAME_MSG_SIZE_END: DlgOptionsSavePlacement(frame, OptWindowPref(frame)); break;
        default: break;
    }
    (void)p2;
}
