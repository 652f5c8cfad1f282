// The storage window's page control class and its tab buttons: icons, tooltips, drops of
// items into a page and the half-second hover that opens one.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Game/Inventory/InvAccount.h"
#include "Game/Ui/Game/Inventory/InvElementBag.h"

namespace {

// Supplies the storage page control with its own tab class and handles what the tabs do. A new tab
// asks its parent for its page index and the extra page flag, and from these works out one table
// entry that gives both tooltip and icon. Item drops go the other way: the tab notifies the page
// control, which finds the page's frame and passes the item on. Hovering with a drag starts a
// timer whose end clicks the tab. The icon list is shared by the tabs and lives from class load to
// class unload.
constexpr uint32_t TAB_ENTRIES = 15;
// The extra page takes this entry wherever it stands in the row of pages; see InvAccountTabEntry.
constexpr uint32_t ENTRY_EXTRA = 13;
// Tooltips and icons are parallel tables: both are indexed by entry, so an insertion must be made
// in both at the same place. The last entry belongs to the material storage.
constexpr uint32_t TAB_TOOLTIPS[TAB_ENTRIES] = {47760, 47761,  47762,  47763,  87534,  87535,  87536, 87537,
                                               87538, 100282, 100283, 100284, 100285, 100279, 18435};
constexpr uint32_t TAB_ICONS[TAB_ENTRIES] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 16, 17};
constexpr uint32_t ICON_MATERIALS = 17;

constexpr uint32_t ICON_ART = 109064;  // authored: 32 x 32 icons in a 256 x 256 sheet
constexpr uint32_t ICON_COUNT = 18;
constexpr float ICON_LEFT = 10.0f, ICON_DOWN = 4.0f, TAB_W = 43.0f, TAB_H = 32.0f, FADED = 0.5f;
constexpr uint32_t ICON_LAYER = 5;
constexpr uint32_t DRAG_ANSWER = 5;
constexpr uint32_t MODIFIER_SPLIT = 0x4;
HFrameImageList s_iconImageList;

// Both answers from the page control are kept for the tab's life; the usable page count is asked
// for again whenever it is needed.
struct Tab {
    uint32_t frameId;
    uint32_t page;
    uint32_t extraPage;
};

Tab* GetTab(const FrameMsgHdr* hdr) { return hdr->param ? (Tab*)*hdr->param : nullptr; }

// The page control writes the answer through the pointer before the notification returns. An
// unanswered question yields zero.
uint32_t Ask(uint32_t tab, uint32_t notifyId) {
    uint32_t answer = 0;
    FrameNotifyParent(tab, notifyId, nullptr, &answer);
    return answer;
}

void CreateTab(Tab& tab) {
    tab.page = Ask(tab.frameId, INV_ACCOUNT_TAB_NOTIFY_PAGE);
    tab.extraPage = Ask(tab.frameId, INV_ACCOUNT_TAB_NOTIFY_EXTRA_PAGE);
    const uint32_t usable = InvAccountGetUsablePages(tab.extraPage);
    const uint32_t entry = InvAccountTabEntry(tab.page, usable, tab.extraPage);
    const char16_t* tip = TextCode(InvAccountTabTooltip(entry));
    FrameSetTip(tab.frameId, 0, UiTipProc, tip, StrBytes(tip));
    FrameSetTipPlacement(tab.frameId, 10, 5, nullptr);
    FrameSetMouseFlags(tab.frameId, 8, 0);
    // The usable count is at most 14 and the material page's index is 14, so the index test alone
    // would always fade that tab. Its icon exempts it.
    if (tab.page >= usable && InvAccountTabIcon(entry) != ICON_MATERIALS) FrameSetOpacity(tab.frameId, FADED);
}

// The entry is worked out anew on each build, so the icon follows a changed page count, while
// tooltip and fading stay as set at creation.
void BuildIcon(const Tab& tab, const FrameContentBuildMsg* m) {
    if (!m || !s_iconImageList) return;
    const uint32_t usable = InvAccountGetUsablePages(tab.extraPage);
    const uint32_t entry = InvAccountTabEntry(tab.page, usable, tab.extraPage);
    // The shorter side keeps the icon square: a 43 by 32 tab gives a side of 32, from x 10 to 42
    // and y -4 to 28.
    const float side = std::min(m->client.x1 - m->client.x0, m->client.y1 - m->client.y0);
    const MathRect at = {m->client.x0 + ICON_LEFT, m->client.y1 - ICON_DOWN - side, m->client.x0 + ICON_LEFT + side,
                         m->client.y1 - ICON_DOWN};
    FrameContentAddImage(tab.frameId, &at, s_iconImageList, InvAccountTabIcon(entry), ICON_LAYER, nullptr);
}

uint32_t DragAnswer(const Tab& tab, const FrameDragMsg& m) {
    if (m.value != DRAG_TYPE_ITEM || !m.data) return 0;
    const uint32_t item = *(const uint32_t*)m.data;
    // The material page takes only valid items that have an element; the other pages accept
    // whatever item is dragged.
    if (tab.page == INV_ACCOUNT_PAGE_MATERIALS && (!ItemCliValidate(item) || ItemCliGetModifier592(item) == INV_ELEMENT_NONE))
        return 0;
    return DRAG_ANSWER;
}

void Drop(const Tab& tab, const FrameDragMsg& m) {
    if (!m.data) return;
    InvSlotStore store = {*(const uint32_t*)m.data, (m.modifiers & MODIFIER_SPLIT) ? 1u : 0u};
    // The tab does not know its page's frame, so the page control finds it and forwards the record
    // as INV_BAG_MSG_MOVE_HERE.
    FrameNotifyParent(tab.frameId, INV_ACCOUNT_TAB_NOTIFY_STORE, &store, nullptr);
    // A split drop also opens the page; a plain drop leaves the shown page as it is.
    if (store.split) FrameSendMsg(tab.frameId, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // Without this a hover timer still running would open the page after the drop.
    FrameKillTimer(tab.frameId, INV_ACCOUNT_TAB_TIMER_OPEN);
}

}  // namespace

// The extra page is the last usable one, and the pages behind it shift back by one entry. With
// seven usable pages, page 5 keeps entry 5, page 6 gets entry 13 and page 7 gets entry 6, so no
// two pages share an entry.
uint32_t InvAccountTabEntry(uint32_t page, uint32_t usable, uint32_t extraPage) {
    if (!extraPage || page == INV_ACCOUNT_PAGE_MATERIALS) return page;
    if (page + 1 == usable) return ENTRY_EXTRA;
    return page >= usable ? page - 1 : page;
}

// An entry out of range falls back to the last one, which keeps the table access in bounds.
uint32_t InvAccountTabTooltip(uint32_t entry) { return TAB_TOOLTIPS[entry < TAB_ENTRIES ? entry : TAB_ENTRIES - 1]; }
uint32_t InvAccountTabIcon(uint32_t entry) { return TAB_ICONS[entry < TAB_ENTRIES ? entry : TAB_ENTRIES - 1]; }

void InvAccountPagesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case CTL_PAGE_MSG_METRICS: {
        // The default handling runs first so that it cannot replace the tab class set below.
        FrameDefProc(hdr, p1, p2);
        CtlPageMetrics* m = (CtlPageMetrics*)p2;
        ASSERT_TEXT(m, "metrics");
        m->tabClass = InvAccountTabProc;
        return;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Only notifications from tab buttons are answered here; those from other children go on
        // to the default handling.
        if (!n || !CtlPageIsBtnCode((int32_t)n->childCode)) break;
        const int32_t page = CtlPageGetPageCode(hdr->frameId, (int32_t)n->childCode);
        switch (n->notifyId) {
        case INV_ACCOUNT_TAB_NOTIFY_STORE:
            // A page without a frame has nowhere to put the item, so the drop ends here.
            if (uint32_t frame = CtlPageGetPageFrame(hdr->frameId, page))
                FrameSendMsg(frame, INV_BAG_MSG_MOVE_HERE, n->p1, nullptr);
            return;
        case INV_ACCOUNT_TAB_NOTIFY_PAGE:
            if (n->p2) *(uint32_t*)n->p2 = (uint32_t)page;
            return;
        case INV_ACCOUNT_TAB_NOTIFY_EXTRA_PAGE:
            if (n->p2) *(uint32_t*)n->p2 = hdr->classFlags & 1;
            return;
        default: break;
        }
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void InvAccountTabProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Tab* tab = GetTab(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD:
        ASSERT_TEXT(!s_iconImageList, "!s_iconImageList");
        // Made once for the class, not once per tab. Until then BuildIcon finds no list and draws
        // nothing.
        s_iconImageList = UiArtCreateImageList(0, 0, ICON_ART, {32, 32}, {256, 256}, ICON_COUNT);
        break;
    case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_iconImageList); break;
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!tab, "!*hdr.param");
        tab = new Tab{hdr->frameId, 0, 0};
        *hdr->param = (uintptr_t)tab;
        CreateTab(*tab);
        return;
    case FRAME_MSG_DESTROY:
        delete tab;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD:
        // The normal tab content is built before the icon is added to it.
        UiCtlTabProc(hdr, p1, p2);
        if (tab) BuildIcon(*tab, (const FrameContentBuildMsg*)p1);
        return;
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = MathVec2{TAB_W, TAB_H};
        return;
    }
    case FRAME_MSG_GET_INSETS: {
        float* insets = (float*)p2;
        ASSERT_TEXT(insets, "clientBorder");
        // With no border the client area is the whole tab, so BuildIcon's offsets count from the
        // tab's edges.
        insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
        return;
    }
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        if (tab && m && m->resultOut) *m->resultOut = (int32_t)DragAnswer(*tab, *m);
        return;
    }
    case FRAME_MSG_DROP:
        if (tab && p1) Drop(*tab, *(const FrameDragMsg*)p1);
        return;
    case FRAME_MSG_DRAG_TARGET:
        // A non-null p1 means a drag has arrived over the tab and null that it has left, so merely
        // crossing the tab does not open its page.
        if (p1) FrameSetTimer(hdr->frameId, INV_ACCOUNT_TAB_TIMER_OPEN, INV_SLOT_HOVER_SECONDS);
        else FrameKillTimer(hdr->frameId, INV_ACCOUNT_TAB_TIMER_OPEN);
        return;
    case FRAME_MSG_TIMER: {
        const FrameTimerMsg* m = (const FrameTimerMsg*)p1;
        if (m && m->timerId == INV_ACCOUNT_TAB_TIMER_OPEN) FrameSendMsg(hdr->frameId, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        return;
    }
    default: break;
    }
    // What the tab leaves goes to the page control's own tab class.
    UiCtlTabProc(hdr, p1, p2);
}
