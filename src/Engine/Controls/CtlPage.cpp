// The page control and the drag model control.

#include "Engine/Controls/CtlPage.h"

#include <algorithm>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"

namespace {

// The frame style bit every tab button gets beside clicking on the press.
constexpr uint32_t CTL_PAGE_TAB_STYLE = CTL_BTN_STYLE_CLICK_ON_PRESS | 0x100;
constexpr uint32_t CTL_PAGE_PAGE_STYLE = 0x200;
constexpr int32_t CTL_PAGE_LAYER_TAB = -1;
constexpr int32_t CTL_PAGE_LAYER_SELECTED_TAB = 1;

// The only state is the code of the selected page; pages and tabs are found among the frame's
// children. A page with code n has its tab under ~n, so page 0 pairs with tab -1 and page 3 with
// tab -4, and no table is needed. A selected value of -1 means that no page has been chosen yet.
struct CtlPage {
    uint32_t frame;
    int32_t selected = -1;
};

// The object exists only between FRAME_MSG_CREATE and FRAME_MSG_DESTROY; outside that span the
// slot is empty and this asserts.
CtlPage* CtlPageGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlPage*)*hdr->param;
}

uint32_t FirstChild(uint32_t frameId) { return FrameGetRelated(frameId, FRAME_RELATION_CHILD_FIRST, 0); }
uint32_t NextChild(uint32_t frameId, uint32_t child) {
    return FrameGetRelated(frameId, FRAME_RELATION_CHILD_NEXT, child);
}
// Child codes are stored unsigned; the signed view turns a tab's code back into the negative
// number made by ~code.
int32_t CodeOf(uint32_t child) { return (int32_t)FrameGetChildCode(child); }
// Tab buttons are the button children with button codes (other negative codes, such as a
// tooltip's, belong to the frame system).
bool IsTab(uint32_t child) { return CtlPageIsBtnCode(CodeOf(child)) && FrameHasClass(child, CtlBtnProc); }
// Not the opposite of IsTab: a child with a button code but another class is neither, so it is not
// placed or measured as either one.
bool IsPage(uint32_t child) { return !CtlPageIsBtnCode(CodeOf(child)); }

// Hidden tabs count too. Single-page mode hides its tab, and the count must not change because of
// that.
uint32_t TabCount(uint32_t frameId) {
    uint32_t count = 0;
    for (uint32_t c = FirstChild(frameId); c; c = NextChild(frameId, c)) count += IsTab(c) ? 1 : 0;
    return count;
}

// The mode is worked out from the children on each call, so its answer changes as soon as a second
// tab is created. A control without tabs also counts as single-page.
bool SinglePageMode(uint32_t frameId) {
    return FrameTestStyles(frameId, CTL_PAGE_STYLE_SINGLE_TAB) && TabCount(frameId) <= 1;
}

// The control asks its own frame by message and tells it in the first parameter whether one page
// stands alone. CtlPageOnMsg holds the default answer.
CtlPageMetrics Metrics(uint32_t frameId) {
    CtlPageMetrics metrics = {};
    FrameSendMsg(frameId, CTL_PAGE_MSG_METRICS, (void*)(uintptr_t)(SinglePageMode(frameId) ? 1 : 0), &metrics);
    return metrics;
}

uint32_t TabOf(uint32_t frameId, int32_t pageCode) { return FrameGetChild(frameId, (uint32_t)~pageCode); }

// Swaps the shown page and the checked tab. Choosing the page that is already selected does
// nothing and sends no notification.
void Select(CtlPage* obj, int32_t code, bool notify) {
    if (code == obj->selected) return;
    uint32_t frameId = obj->frame;
    if (obj->selected >= 0) {
        if (uint32_t page = FrameGetChild(frameId, (uint32_t)obj->selected)) FrameShow(page, false);
        if (uint32_t tab = TabOf(frameId, obj->selected)) {
            FrameSendMsg(tab, CTL_BTN_MSG_SET_CHECKED, (void*)0, nullptr);
            FrameSetDepthLayer(tab, CTL_PAGE_LAYER_TAB);
        }
    }
    if (uint32_t page = FrameGetChild(frameId, (uint32_t)code)) FrameShow(page, true);
    if (uint32_t tab = TabOf(frameId, code)) {
        FrameSendMsg(tab, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
        FrameSetDepthLayer(tab, CTL_PAGE_LAYER_SELECTED_TAB);
    }
    FrameInvalidate(frameId);
    FrameInvalidateLayout(frameId);
    // With a fit style the wanted size comes from the selected page, so changing the page means
    // measuring again.
    if (FrameTestStyles(frameId, CTL_PAGE_STYLE_FIT_HEIGHT | CTL_PAGE_STYLE_FIT_WIDTH)) FrameRequestLayout(frameId);
    // Stored before the parent is told, so a handler that asks for the selection gets the new
    // code.
    obj->selected = code;
    if (notify) FrameNotifyParent(frameId, CTL_PAGE_NOTIFY_SELECTED, (void*)(intptr_t)code, nullptr);
}

// Creates a hidden page and its tab as a pair and returns the page's frame. The first page becomes
// the selection without a notification; later ones stay hidden until chosen.
uint32_t AddPage(CtlPage* obj, const CtlPageItem* item) {
    ASSERT_TEXT(item, "item");
    ASSERT_TEXT(!CtlPageIsBtnCode(item->code), "!IsBtnCode(item.code)");
    uint32_t frameId = obj->frame;
    // Must be read before the two creations below, after which the frame has children in any case.
    bool hadChildren = FirstChild(frameId) != 0;
    uint32_t page = FrameCreate(frameId, item->style | CTL_PAGE_PAGE_STYLE, (uint32_t)item->code, item->proc,
                                item->createParam, nullptr);
    FrameShow(page, false);
    uint32_t tab = FrameCreate(frameId, CTL_PAGE_TAB_STYLE, (uint32_t)~item->code, CtlBtnProc, (void*)item->label, nullptr);
    FrameSetDepthLayer(tab, CTL_PAGE_LAYER_TAB);
    // Asked only once the new tab exists, because the mode depends on the tab count. With the
    // single-tab style, the first page sees 1 tab and gets single-page metrics; the second sees 2
    // and gets the normal ones.
    CtlPageMetrics metrics = Metrics(frameId);
    // The value returned for the pushed class is kept as the child's user data, because
    // FrameSetClass needs it later to exchange that class.
    FrameSetUserData(tab, FramePushClass(tab, metrics.tabClass, 0));
    FrameSetUserData(page, FramePushClass(page, metrics.pageClass, 0));
    if (!hadChildren) {
        Select(obj, item->code, false);
        if (SinglePageMode(frameId)) FrameShow(tab, false);
    } else if (FrameTestStyles(frameId, CTL_PAGE_STYLE_SINGLE_TAB)) {
        // Leaving single-page mode: the earlier children take the classes of the new
        // metrics, and every tab shows.
        for (uint32_t c = FirstChild(frameId); c; c = NextChild(frameId, c)) {
            // The new pair was given its classes from the same metrics just above.
            if (c == page || c == tab) continue;
            if (IsTab(c))
                FrameSetClass(c, (uint32_t)FrameGetUserData(c), metrics.tabClass, 0);
            else if (IsPage(c))
                FrameSetClass(c, (uint32_t)FrameGetUserData(c), metrics.pageClass, 0);
        }
        for (uint32_t c = FirstChild(frameId); c; c = NextChild(frameId, c))
            if (IsTab(c)) FrameShow(c, true);
    }
    FrameInvalidate(frameId);
    FrameInvalidateLayout(frameId);
    return page;
}

// The width cap that fits the shown tabs into one row of width avail: the widest are
// shrunk first, down to an even share.
float TabCap(uint32_t frameId, float avail, float gap) {
    // Starts without a cap and lowers it to the next smaller width in each round. Tabs of 100, 60
    // and 40 with no gap and 170 available: the sum 200 is too wide, cap 100 changes nothing, cap
    // 60 gives 160 and fits. With 150 available the next width, 40, is below the even share of 50,
    // so the cap is 50.
    float cap = std::numeric_limits<float>::infinity();
    for (;;) {
        float sum = 0.0f, largestBelow = -1.0f;
        uint32_t count = 0;
        for (uint32_t c = FirstChild(frameId); c; c = NextChild(frameId, c)) {
            if (!IsTab(c) || !FrameIsShown(c)) continue;
            MathVec2 desired, unbounded = {0.0f, 0.0f};
            FrameGetDesiredSize(&desired, c, &unbounded);
            float w = std::min(desired.x, cap);
            sum += gap + w;
            // Only tabs still narrower than the cap can supply the next one. If none is left, the
            // value stays -1, which is below the even share, and the search ends.
            if (w < cap) largestBelow = std::max(largestBelow, w);
            ++count;
        }
        // The count test also covers a control with no shown tab, where the share below would
        // divide by zero.
        if (avail >= sum || !count) return cap;
        // With every tab already at the cap there is nothing left to shrink first: the
        // even share ends the search (also when that share is 0 and the gaps still do not
        // fit, where shrinking further would never stop).
        if (largestBelow < avail / (float)count) return avail / (float)count;
        cap = largestBelow;
    }
}

// Places tabs from the top edge downwards and gives the pages what is left below, with y growing
// upwards. With height 300, row height 20 and page gap 4, the first row sits at 280, a second at
// 260, and the pages are 256 high.
void Arrange(uint32_t frameId, float w, float h) {
    CtlPageMetrics m = Metrics(frameId);
    bool wrap = FrameTestStyles(frameId, CTL_PAGE_STYLE_WRAP) != 0;
    // In single-page mode there is no tab row and the page keeps the full height.
    float pageH = h;
    if (!SinglePageMode(frameId)) {
        // Wrapping needs no cap, since tabs that do not fit go to another row. Otherwise the inset
        // is taken off first, and the result is held at 0 for a very narrow frame.
        float cap = wrap ? std::numeric_limits<float>::infinity() : TabCap(frameId, std::max(w - m.leftInset, 0.0f), m.tabGap);
        float x = m.leftInset, y = h - m.rowHeight;
        for (uint32_t c = FirstChild(frameId); c; c = NextChild(frameId, c)) {
            if (!IsTab(c) || !FrameIsShown(c)) continue;
            MathVec2 desired, unbounded = {0.0f, 0.0f};
            FrameGetDesiredSize(&desired, c, &unbounded);
            // The minimum is applied last and wins over the cap: a cap of 30 with a minimum of 40
            // gives 40.
            float width = std::max(std::min(desired.x, cap), m.minTabWidth);
            // The gap counts as part of the needed space. At x 180, a tab of 60 with a gap of 2
            // needs 242 and so wraps in a width of 240.
            if (wrap && w < m.tabGap + x + width) {
                x = m.leftInset;
                y -= m.rowHeight;
            }
            MathVec2 offset = {x, y}, size = {width, m.rowHeight};
            FrameSetRect(c, &offset, &size);
            x += width + m.tabGap;
        }
        // y is the bottom of the lowest tab row; the clamp keeps a frame shorter than its tabs
        // from giving the pages a negative height.
        pageH = std::max(0.0f, y - m.pageGap);
    }
    // Hidden pages get the same rectangle as the shown one, so Select only has to switch
    // visibility.
    for (uint32_t c = FirstChild(frameId); c; c = NextChild(frameId, c)) {
        if (!IsPage(c)) continue;
        MathVec2 offset = {0.0f, 0.0f}, size = {w, pageH};
        FrameSetRect(c, &offset, &size);
        // The wanted height depends on the rows.
        if (wrap) FrameRequestLayout(frameId);
    }
}

// Asks for room for the widest and the tallest page, so the size does not depend on the selection
// unless a fit style is set. Space for the tab rows is added on top.
void Measure(CtlPage* obj, const FrameMeasureMsg* msg) {
    uint32_t frameId = obj->frame;
    MathVec2 result = {0.0f, 0.0f}, offered = {msg->availW, msg->availH};
    for (uint32_t c = FirstChild(frameId); c; c = NextChild(frameId, c)) {
        if (!IsPage(c)) continue;
        MathVec2 desired;
        FrameGetDesiredSize(&desired, c, &offered);
        result = {std::max(result.x, desired.x), std::max(result.y, desired.y)};
    }
    // Each fit style replaces only its own axis. With pages wanting 200 by 100 and 150 by 300 and
    // the first selected, fitting the height gives 200 by 100 instead of 200 by 300.
    if (obj->selected >= 0 && FrameTestStyles(frameId, CTL_PAGE_STYLE_FIT_HEIGHT | CTL_PAGE_STYLE_FIT_WIDTH)) {
        if (uint32_t page = FrameGetChild(frameId, (uint32_t)obj->selected)) {
            MathVec2 desired;
            FrameGetDesiredSize(&desired, page, &offered);
            if (FrameTestStyles(frameId, CTL_PAGE_STYLE_FIT_HEIGHT)) result.y = desired.y;
            if (FrameTestStyles(frameId, CTL_PAGE_STYLE_FIT_WIDTH)) result.x = desired.x;
        }
    }
    if (!SinglePageMode(frameId)) {
        CtlPageMetrics m = Metrics(frameId);
        if (FrameTestStyles(frameId, CTL_PAGE_STYLE_WRAP)) {
            // The number of extra rows is read from where Arrange last put the tabs, which is why
            // Arrange requests another layout when it wraps. Rows at 280, 260 and 240 with tabs 20
            // high give (280 - 240) / 20 = 2 extra rows.
            float highest = -std::numeric_limits<float>::infinity(), lowest = std::numeric_limits<float>::infinity();
            float tallest = 0.0f;
            for (uint32_t c = FirstChild(frameId); c; c = NextChild(frameId, c)) {
                if (!IsTab(c) || !FrameIsShown(c)) continue;
                MathVec2 offset, size;
                FrameGetPlacement(c, &offset, &size, nullptr, nullptr);
                highest = std::max(highest, offset.y);
                lowest = std::min(lowest, offset.y);
                tallest = std::max(tallest, size.y);
            }
            // If no shown tab has a height yet, the two limits may still be infinite and the
            // division would be by zero, so nothing is added.
            if (tallest > 0.0f) result.y += (highest - lowest) / tallest * m.rowHeight;
        }
        // The first tab row, which is there with or without wrapping.
        result.y += m.rowHeight;
    }
    *msg->result = result;
}

// Passes a page's notification on to the parent, wrapped with the page's code so that the parent
// can tell the pages apart. Notifications from children with button codes end here, and only a
// tab's click has an effect.
void OnNotify(CtlPage* obj, const FrameNotifyMsg* n) {
    int32_t code = (int32_t)n->childCode;
    if (!CtlPageIsBtnCode(code)) {
        // Lives on the stack, so the parent must copy what it wants to keep beyond the call.
        CtlPageNotifyMsg page = {code, n->notifyId, n->p1};
        FrameNotifyParent(obj->frame, CTL_PAGE_NOTIFY_PAGE, &page, nullptr);
        return;
    }
    // ~code turns the tab's code back into its page's: -4 gives 3. A click notifies the parent,
    // while CTL_PAGE_MSG_SELECT changes the page silently.
    if (n->notifyId == CTL_BTN_NOTIFY_CLICK && IsTab(n->frameId)) Select(obj, ~code, true);
}

// True when the message is answered here and not passed on.
bool CtlPageOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlPage* obj = CtlPageGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            Arrange(hdr->frameId, sized->clientW, sized->clientH);
            break;
        }
        case FRAME_MSG_MEASURE: Measure(obj, (const FrameMeasureMsg*)p1); break;
        case FRAME_MSG_NOTIFY: OnNotify(obj, (const FrameNotifyMsg*)p1); break;
        case CTL_PAGE_MSG_ADD_PAGE: {
            uint32_t page = AddPage(obj, (const CtlPageItem*)p1);
            // The sender may leave out the result pointer when it does not need the new frame.
            if (p2) *(uint32_t*)p2 = page;
            break;
        }
        case CTL_PAGE_MSG_DISABLE_TAB:
        case CTL_PAGE_MSG_ENABLE_TAB: {
            int32_t code = (int32_t)(intptr_t)p1;
            ASSERT_TEXT(!CtlPageIsBtnCode(code), "!IsBtnCode(pageCode)");
            // Only the tab is enabled or disabled, not the page frame. A code without a tab is
            // ignored here, whereas CTL_PAGE_MSG_IS_ENABLED asserts that the tab exists.
            if (uint32_t tab = TabOf(hdr->frameId, code)) FrameEnable(tab, hdr->msgId == CTL_PAGE_MSG_ENABLE_TAB);
            break;
        }
        case CTL_PAGE_MSG_GET_SELECTED: *CtlDefOut<int32_t>(p2, "code") = obj->selected; break;
        case CTL_PAGE_MSG_GET_PAGE_FRAME: {
            int32_t code = (int32_t)(intptr_t)p1;
            ASSERT_TEXT(!CtlPageIsBtnCode(code), "!IsBtnCode(pageCode)");
            *CtlDefOut<uint32_t>(p2, "itemFrame") = FrameGetChild(hdr->frameId, (uint32_t)code);
            break;
        }
        // Pure arithmetic on the code; the answer does not show that such a page exists.
        case CTL_PAGE_MSG_GET_PAGE_CODE: {
            int32_t code = (int32_t)(intptr_t)p1;
            ASSERT_TEXT(CtlPageIsBtnCode(code), "IsBtnCode(btnCode)");
            *CtlDefOut<int32_t>(p2, "pageCode") = ~code;
            break;
        }
        case CTL_PAGE_MSG_IS_ENABLED: {
            int32_t code = (int32_t)(intptr_t)p1;
            ASSERT_TEXT(!CtlPageIsBtnCode(code), "!IsBtnCode(pageCode)");
            uint32_t* out = CtlDefOut<uint32_t>(p2, "isEnabled");
            uint32_t tab = TabOf(hdr->frameId, code);
            ASSERT_TEXT(tab, "btnFrame");
            *out = FrameIsEnabled(tab) ? 1 : 0;
            break;
        }
        case CTL_PAGE_MSG_SELECT: {
            int32_t code = (int32_t)(intptr_t)p1;
            ASSERT_TEXT(!CtlPageIsBtnCode(code), "!IsBtnCode(code)");
            Select(obj, code, false);
            break;
        }
        case CTL_PAGE_MSG_METRICS:
            *(CtlPageMetrics*)p2 = {nullptr, nullptr, 0.0f, 1.0f, 0.0f, 20.0f, 0.0f};
            // The one message that stops here. The others return false, so CtlPageProc hands them
            // on to FrameDefProc after they are handled.
            return true;
        default: break;
    }
    return false;
}

// --- Drag model ------------------------------------------------------------------------------

struct CtlDragModel {
    HGrModel model = nullptr;  // our duplicate
};

constexpr uint32_t CTL_DRAG_MODEL_LAYER = 4;
constexpr uint32_t CTL_DRAG_MODEL_BUILD_LAYER = 5;

// Replaces the kept model with a duplicate of the given one and closes the earlier duplicate. The
// caller keeps its own handle; null only releases.
void DragModelKeep(CtlDragModel* obj, HGrModel model) {
    if (obj->model) HandleClose(HandleOf(obj->model));
    obj->model = model ? (HGrModel)HandleDup(HandleOf(model)) : nullptr;
}

}  // namespace

void CtlPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
        // Kept apart from the default case because CtlPageOnMsg asserts that an object exists.
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!*hdr->param, "!obj");
            *hdr->param = (uintptr_t) new CtlPage{hdr->frameId};
            break;
        case FRAME_MSG_DESTROY:
            ASSERT_TEXT(*hdr->param, "obj");
            // The slot is emptied right after, so a later CtlPageGet would assert instead of
            // returning a freed object.
            delete CtlPageGet(hdr);
            *hdr->param = 0;
            break;
        default:
            if (CtlPageOnMsg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Shows one model and keeps a duplicate of it for as long as the frame lives or until another is
// set. Unlike CtlPageProc, it passes nothing on to FrameDefProc.
void CtlDragModelProc(const FrameMsgHdr* hdr, void* p1, void*) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            CtlDragModel* obj = new CtlDragModel;
            *hdr->param = (uintptr_t)obj;
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            // The creation parameter points to a handle and may be null; the frame then has
            // nothing to draw until a model is set by message.
            if (const HGrModel* model = *(const HGrModel**)p1) {
                DragModelKeep(obj, *model);
                FrameInvalidate(hdr->frameId);
            }
            break;
        }
        case CTL_DRAG_MODEL_MSG_SET_MODEL: {
            ASSERT_TEXT(*hdr->param, "prop");
            DragModelKeep((CtlDragModel*)*hdr->param, *(const HGrModel*)p1);
            FrameInvalidate(hdr->frameId);
            break;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            CtlDragModel* obj = (CtlDragModel*)*hdr->param;
            const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
            // Models are supplied only when the layer's bit, 1 << 5, is among those being built,
            // and only if there is one to show.
            if (obj && obj->model && (msg->layers & (1u << CTL_DRAG_MODEL_BUILD_LAYER)))
                FrameContentSetModels(hdr->frameId, 1, &obj->model, CTL_DRAG_MODEL_LAYER);
            break;
        }
        case FRAME_MSG_DESTROY: {
            CtlDragModel* obj = (CtlDragModel*)*hdr->param;
            if (obj) {
                // Keeping null closes the duplicate, which deleting the object alone would not do.
                DragModelKeep(obj, nullptr);
                delete obj;
            }
            *hdr->param = 0;
            break;
        }
        default: break;
    }
}

// --- Senders ---------------------------------------------------------------------------------

uint32_t CtlPageAddPage(uint32_t pagesFrameId, const CtlPageItem* item) {
    // The preset 0 is returned if no control answers the message.
    uint32_t page = 0;
    FrameSendMsg(pagesFrameId, CTL_PAGE_MSG_ADD_PAGE, (void*)item, &page);
    return page;
}

uint32_t CtlPageGetPageFrame(uint32_t pagesFrameId, int32_t pageCode) {
    // 0 stands for no such page, the same value that Select tests for after FrameGetChild.
    uint32_t page = 0;
    FrameSendMsg(pagesFrameId, CTL_PAGE_MSG_GET_PAGE_FRAME, (void*)(intptr_t)pageCode, &page);
    return page;
}

int32_t CtlPageGetPageCode(uint32_t pagesFrameId, int32_t btnCode) {
    int32_t code = 0;
    // The code goes through intptr_t so that a negative one such as -4 keeps its sign in a wider
    // pointer; the receiver casts back the same way.
    FrameSendMsg(pagesFrameId, CTL_PAGE_MSG_GET_PAGE_CODE, (void*)(intptr_t)btnCode, &code);
    return code;
}

bool CtlPageIsPageEnabled(uint32_t pagesFrameId, int32_t pageCode) {
    // Must be a full uint32_t, because the handler writes one through the pointer; a bool would be
    // too small.
    uint32_t enabled = 0;
    FrameSendMsg(pagesFrameId, CTL_PAGE_MSG_IS_ENABLED, (void*)(intptr_t)pageCode, &enabled);
    return enabled != 0;
}

int32_t CtlPageGetSelected(uint32_t pagesFrameId) {
    // Preset to the value that also means nothing is selected, so an unanswered message reads the
    // same way.
    int32_t code = -1;
    FrameSendMsg(pagesFrameId, CTL_PAGE_MSG_GET_SELECTED, nullptr, &code);
    return code;
}
