// The product pane of the category pages (the category's tiles on the left, two details
// panes on the right that take turns so a new product slides in while the old one slides
// out) and the category tabs above it.
#include <algorithm>
#include <iterator>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreBrowse.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreDetails.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Slides a product list and two alternating details views in and out, each driven by a smoothed
// value between 0 and 1. Category changes and product messages only set targets and start fades;
// later prepare messages move the values and place the children from them. The state is one heap
// object, created with the frame, reached through the frame's param slot and deleted with it.
// Children must exist before a category is selected, since that may message the details page in
// front. The tabs keep no state: a click becomes a category broadcast.
constexpr uint32_t ROOT_FRAME = 1;
constexpr uint32_t VIEW_STYLE = 0x20300, FLYING_STYLE = 32, CHILD_STYLE = 0x300;
constexpr float DETAILS_SECONDS = 0.25f, LIST_SECONDS = 0.125f;
constexpr float LIST_W = 290.0f, LIST_TOP = 66.0f, LIST_TRAVEL = 330.0f, LIST_HIDDEN = 340.0f;
constexpr float DETAILS_X = 315.0f, DETAILS_BOTTOM = 25.0f, DETAILS_SPARE_W = 340.0f, DETAILS_SPARE_H = 185.0f;
constexpr uint32_t TABS_ART = 200548, TABS_ART_W = 256, TABS_ART_H = 64, ART_TEX_OP = 7;
constexpr float TAB_MARGIN = 50.0f;

// The products of each category in the order the pane looks for the first one to show.
constexpr uint32_t CAMPAIGN_PRODUCTS[] = {17, 66, 14, 65, 7,  8,  9,  10, 11, 12, 64, 31, 32,
                                          33, 34, 35, 36, 0, 1, 2, 3, 4, 5, 67, 63};
constexpr uint32_t UPGRADE_PRODUCTS[] = {90, 91, 92, 87, 88, 89, 83, 86, 84, 80, 85, 81, 82, 76,
                                         74, 75, 79, 77, 78, 73, 71, 72, 70, 68, 69, 61, 58, 59,
                                         60, 62, 56, 49, 54, 55, 37, 38, 39, 40, 41, 42, 19};

// Create fills this with one braced value, so frameId has to stay the first member; the rest take
// their defaults.
struct Pane {
    uint32_t frameId;
    // A child code, 1 or 2, so details[visible - 1] is its slide state. Starting at 2 sends the
    // first product to view 1.
    uint32_t visible = 2;  // the details pane in front
    // Starts unlike 0 and 1, so the first selection of either isn't taken for a repeat.
    int32_t category = -1;
    // A value of 0 puts the view a full pane width to the right of its place, 1 puts it in place.
    MathSmoothState details[2] = {{DETAILS_SECONDS, 0.0f, 0.0f, 0.0f}, {DETAILS_SECONDS, 0.0f, 0.0f, 0.0f}};
    int32_t shown = -1;
    MathSmoothState list = {LIST_SECONDS, 0.0f, 0.0f, 0.0f};
};

// Gives null when the frame has no slot or the slot still holds 0, so handlers test the result
// before using it.
Pane* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Pane*)*hdr->param : nullptr; }

// Takes the child code 1 or 2, not an index into Pane::details.
uint32_t DetailsView(const Pane& p, uint32_t which) { return FrameGetChild(p.frameId, which); }

// Swaps the roles of the two views and loads the product into the one coming in. The early return
// also ends the echo of the broadcast below, which the pane itself subscribes to: shown is already
// set when it comes back.
void ShowProduct(Pane& p, int32_t product) {
    if (product == p.shown) return;
    p.shown = product;
    // With view 2 in front this picks view 1, so details[0] heads for 1 and details[1] for 0.
    p.visible = p.visible == 2 ? 1 : 2;
    p.details[0].target = p.visible == 1 ? 1.0f : 0.0f;
    p.details[1].target = p.visible == 2 ? 1.0f : 0.0f;
    const uint32_t front = DetailsView(p, p.visible), back = DetailsView(p, p.visible == 1 ? 2 : 1);
    FrameFadeOpacity(back, 1.0f, 0.0f, DETAILS_SECONDS, 0);
    FrameFadeOpacity(front, 0.0f, 1.0f, DETAILS_SECONDS, 0);
    // A negative product still swaps and fades the views, but there is nothing to load or
    // announce.
    if (product < 0) return;
    // The view is just the scrolling holder; the message has to go to the page inside it.
    FrameSendMsg(CtlViewGetPage(front), STORE_DETAILS_MSG_SHOW, StoreMsgParam((uint32_t)product), nullptr);
    FrameBroadcastMsg(STORE_MSG_ITEM_SHOW_DETAILS, StoreMsgParam((uint32_t)product), nullptr);
}

// Shows the first product of the category's table that the store offers. If 17 isn't offered and
// 66 is, the campaign category opens on 66.
void SelectCategory(Pane& p, uint32_t category) {
    if ((int32_t)category == p.category) return;
    p.category = (int32_t)category;
    // Without a category the list slides out, while the product last shown stays recorded.
    if (category >= STORE_CATEGORY_NONE) {
        p.list.target = 0.0f;
        return;
    }
    // Stays null when nobody answers the broadcast; the loop then finds nothing and the list is
    // hidden.
    CShopCart* cart = nullptr;
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    // Category 0 takes the campaign table, any other value that gets here the upgrade table.
    const uint32_t* first = category ? UPGRADE_PRODUCTS : CAMPAIGN_PRODUCTS;
    const size_t count = category ? std::size(UPGRADE_PRODUCTS) : std::size(CAMPAIGN_PRODUCTS);
    for (size_t i = 0; i < count; ++i) {
        if (cart && StoreIsOffered(cart, first[i])) {
            // Set apart from ShowProduct, which does nothing when this product is already up; the
            // list must come in even then.
            p.list.target = 1.0f;
            ShowProduct(p, (int32_t)first[i]);
            return;
        }
    }
    p.list.target = 0.0f;
}

// Rectangles go in top-down (the page's own terms) and out bottom-up (FrameSetRect's).
void Place(uint32_t frameId, float x, float top, float w, float h, float paneH) {
    // In a pane 600 high, a child with top 66 and height 534 gets y = 600 - 66 - 534 = 0, the
    // bottom edge.
    const MathVec2 pos = {x, paneH - top - h}, size = {w, h};
    FrameSetRect(frameId, &pos, &size);
}

// Advances the three smoothed values by dt, then places the list and both views from them. Nothing
// else positions these children, so a changed target shows up only through here.
void Prepare(Pane& p, float dt) {
    for (MathSmoothState& s : p.details) MathSmoothDamp(&s, dt);
    MathSmoothDamp(&p.list, dt);
    MathVec2 paneSize = {}, parent = {};
    FrameGetPlacement(p.frameId, nullptr, &paneSize, &parent, nullptr);
    const float w = paneSize.x, h = paneSize.y;
    // The list's x runs from -340 at value 0, where its right edge is at -50 and out of sight, to
    // -10 at value 1.
    Place(FrameGetChild(p.frameId, STORE_PRODUCT_PANE_CHILD_LIST), p.list.value * LIST_TRAVEL - LIST_HIDDEN, LIST_TOP,
          LIST_W, std::max(h - LIST_TOP, 0.0f), h);
    for (uint32_t which = 1; which <= 2; ++which) {
        const uint32_t view = DetailsView(p, which);
        // A pane of 1000 by 700 offers each view 660 by 515. The clamps keep a small pane from
        // offering a negative size.
        MathVec2 size = {}, offered = {std::max(w - LIST_W - 50.0f, 0.0f), std::max(h - 75.0f - 110.0f, 0.0f)};
        FrameGetDesiredSize(&size, view, &offered);
        // A view may ask for more than it was offered, so its answer is cut to the offer.
        size = {std::min(size.x, offered.x), std::min(size.y, offered.y)};
        // At value 1 the view's x is 315, at 0 it is 315 + w, past the right edge. The top is
        // worked out from the view's height, so its bottom stays 25 above the pane's whatever that
        // height is.
        Place(view, (1.0f - p.details[which - 1].value) * w + DETAILS_X, h - size.y - DETAILS_BOTTOM, size.x, size.y, h);
    }
}

// The details page added its entry: its picture flies from the description to the cart.
void Fly(const Pane& p, const StoreDetailsAdded& added) {
    // Filled by the parent; it stays empty when the parent doesn't answer, and nothing flies.
    MathRect bar = {};
    FrameNotifyParent(p.frameId, STORE_PANE_NOTIFY_NAV_RECT, nullptr, &bar);
    if (bar.x1 <= bar.x0) return;  // no bar to fly to
    MathVec2 start = {}, barTop = {}, from = {added.x, added.y}, to = {(bar.x0 + bar.x1) * 0.5f, bar.y1};
    // Both ends are converted from the pane's coordinates to ROOT_FRAME's. The target is the
    // middle of the bar's y1 edge: x0 = 100 and x1 = 300 give 200.
    FrameMapPoint(&start, ROOT_FRAME, &from, p.frameId);
    FrameMapPoint(&barTop, ROOT_FRAME, &to, p.frameId);
    const float barH = bar.y1 - bar.y0;
    // A local record, valid only until this function returns.
    const StoreFlyingRecord record = {added.artFile, start.x, start.y, added.w, added.h, barTop.x, barTop.y, 0, barH};
    // A picture from an earlier add may still be there under the same child code, so it goes
    // before the new one is made.
    FrameDestroy(FrameGetChild(p.frameId, STORE_PRODUCT_PANE_CHILD_FLYING));
    const uint32_t flying = FrameCreate(p.frameId, FLYING_STYLE, STORE_PRODUCT_PANE_CHILD_FLYING,
                                        StoreFlyingPictureProc, (void*)&record, nullptr);
    FrameSetDepthLayer(flying, 3);
}

void Create(const FrameMsgHdr* hdr, void* param) {
    // Stored in the slot before the children are made, so a message that reaches the frame during
    // their creation finds the state.
    Pane* p = new Pane{hdr->frameId};
    *hdr->param = (uintptr_t)p;
    const uint32_t list =
        FrameCreate(hdr->frameId, CHILD_STYLE, STORE_PRODUCT_PANE_CHILD_LIST, StoreCategoryPageProc, param, nullptr);
    FramePushClass(list, StorePanelClassProc, 0);
    // These loop values become the child codes that DetailsView looks up.
    for (uint32_t which = 1; which <= 2; ++which) {
        const uint32_t view = FrameCreate(hdr->frameId, VIEW_STYLE, which, UiCtlViewProc, nullptr, nullptr);
        // The details are the view's page: the view lays out and scrolls only its page.
        CtlViewSetPage(view, 0, StoreDetailsProc, param);
        FramePushClass(view, StorePanelClassProc, 0);
        // Both views start at opacity 0; ShowProduct fades the first one in.
        FrameFadeOpacity(view, 0.0f, 0.0f, DETAILS_SECONDS, FRAME_FADE_FROM_SOURCE);
    }
    // Remains "no category" if the broadcast isn't answered, which leaves the list hidden.
    uint32_t category = STORE_CATEGORY_NONE;
    FrameBroadcastMsg(STORE_MSG_GET_CATEGORY, nullptr, &category);
    SelectCategory(*p, category);
    // Subscribing comes last, so the broadcast SelectCategory may have made above isn't delivered
    // back to this pane.
    for (uint32_t msg : {(uint32_t)FRAME_MSG_PREPARE, (uint32_t)STORE_MSG_ITEM_SHOW_DETAILS,
                         (uint32_t)STORE_MSG_CATEGORY_CHANGED})
        FrameSubscribeMsg(hdr->frameId, msg);
}

// --- The category tabs ------------------------------------------------------------------------

constexpr uint32_t TAB_CATEGORY[2] = {1, 0};

// Handles the two tab buttons. Tab 0 is the upgrades and tab 1 the campaigns, the reverse of the
// category numbers, hence TAB_CATEGORY.
void TabsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t f = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameCreate(f, 0x10300, 0, StoreTabButtonProc, (void*)TextCode(STORE_CATEGORY_TEXT_UPGRADES), nullptr);
            FrameCreate(f, 0x1300, 1, StoreTabButtonProc, (void*)TextCode(STORE_CATEGORY_TEXT_CAMPAIGNS), nullptr);
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The child code is used as an index into TAB_CATEGORY, so codes above 1 must be
            // turned away here.
            if (!n || n->notifyId != STORE_TAB_NOTIFY_CLICK || n->childCode > 1) break;
            // The tab played the click itself.
            for (uint32_t tab = 0; tab < 2; ++tab)
                FrameSendMsg(FrameGetChild(f, tab), STORE_TAB_MSG_SELECT, StoreMsgParam(tab == n->childCode), nullptr);
            FrameBroadcastMsg(STORE_MSG_SET_CATEGORY, StoreMsgParam(TAB_CATEGORY[n->childCode]), nullptr);
            return;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!(m->layers & 1)) break;
            char16_t path[3];
            MakeArchiveFilePath(TABS_ART, path);
            FrameContentAddArt(f, &m->outer, path, {TABS_ART_W, TABS_ART_H}, {0, 0}, {TABS_ART_W, TABS_ART_H},
                               ART_TEX_OP, 0, 1, nullptr);
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) break;
            // The right edge never falls left of the left one: a width of 80 gives max(30, 50) =
            // 50, an empty strip.
            MathRect rect = {TAB_MARGIN, 0.0f, std::max(m->clientW - TAB_MARGIN, TAB_MARGIN), m->clientH};
            for (uint32_t tab = 0; tab < 2; ++tab) {
                // Placing a tab takes its width off the left of rect, and the inset below adds a
                // gap of 50, so the next tab lands beside it.
                FrameSetMargins(FrameGetChild(f, tab), FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_CONSUME_WIDTH,
                                &rect, nullptr);
                FrameInsetMargins(TAB_MARGIN, FRAME_PLACE_LEFT, &rect);
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void StoreProductPaneProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Pane* p = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // The test for an existing state keeps a repeated create message from replacing, and
            // so leaking, the first Pane.
            if (hdr->param && !p) Create(hdr, p1 ? *(void* const*)p1 : nullptr);
            break;
        case FRAME_MSG_DESTROY:
            delete p;
            // Clearing the slot makes Get return null for messages that come after the delete.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_PREPARE:
            // A missing time counts as 0 seconds; the children are still placed.
            if (p) Prepare(*p, p1 ? *(const float*)p1 : 0.0f);
            return;
        case STORE_MSG_CATEGORY_CHANGED:
            if (p) SelectCategory(*p, StoreMsgValue(p1));
            return;
        case STORE_MSG_ITEM_SHOW_DETAILS: {
            const uint32_t product = StoreMsgValue(p1);
            // The unsigned comparison drops "no entry" and everything above it, so the cast can't
            // give a negative product.
            if (p && product < STORE_ENTRY_NONE) ShowProduct(*p, (int32_t)product);
            return;
        }
        case STORE_PAGE_MSG_RESULT:
            if (!p) return;
            // Forgetting the category lets the same one be selected again afterwards instead of
            // being skipped as a repeat.
            p->category = STORE_CATEGORY_NONE;
            p->list.target = 0.0f;
            FrameBroadcastMsg(STORE_MSG_RESET, nullptr, nullptr);
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Codes 1 and 2 are the details views; other notifications go on to the default
            // handling.
            if (!p || !n || (n->childCode != 1 && n->childCode != 2) || n->notifyId != STORE_DETAILS_NOTIFY_ADDED)
                break;
            if (n->p2) Fly(*p, *(const StoreDetailsAdded*)n->p2);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void StoreCategoryTabsProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TabsProc(hdr, p1, p2); }
