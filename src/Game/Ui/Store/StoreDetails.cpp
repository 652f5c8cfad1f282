// The details page: what one entry costs, whether it can go into the cart, and its
// description with the links it carries.
#include "Game/Ui/Store/StoreDetails.h"

#include <algorithm>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreFile.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreReads.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Store/StoreSkillList.h"
#include "Game/Ui/Store/StoreStart.h"
#include "Game/Ui/UiUrl.h"

namespace {

// Shows one store entry at a time and lets the player put it into the cart. Show is the centre: it
// sets the current entry, then refreshes status, price, files, description and skill list from it.
// Requests to show an entry, cart changes and region replacements all lead back to it. The cart is
// never stored but asked for by broadcast each time, and the page does nothing with it when no one
// answers. Clicks and links from the children arrive as notifications, and only some of them are
// kept from FrameDefProc.
constexpr uint32_t ADD_STYLE = 0x40302, STATUS_STYLE = 0x301, SKILLS_BUTTON_STYLE = 0x10301, CHILD_STYLE = 0x300;
constexpr uint32_t STATUS_TEXT_STYLE = 7, PRICE_TEXT_STYLE = 7, STATUS_COLOR = 0xFFFC423B;
constexpr uint32_t LAYOUT_SKILLS = 3, LAYOUT_KEEP = 2;
constexpr uint32_t CLICK = 7, LINK = 8, CLOSE_REQUEST = FRAME_NOTIFY_CLOSE_QUERY;
constexpr uint32_t SKILLS_RELEASE = 86;
constexpr uint32_t ENTRY_HALF_PRICE = 63;
constexpr uint32_t TERRITORY_LINK_ALT = 2, URL_LINK_1 = 48, URL_LINK_1_ALT = 49;
constexpr float DESCRIPTION_RIGHT = 30.0f;
constexpr uint32_t PICTURE_TEXTURE_FLAGS = 48, PICTURE_TEX_OP = 7, PICTURE_LAYER_VALUE = 402,
                   PICTURE_MATERIAL_FLAGS = 0x20003E0;
constexpr float PICTURE_SIDE = 128.0f;
constexpr uint32_t STACK = FRAME_PLACE_LEFT | FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t ROW = FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_CONSUME_WIDTH;

// Both ends of a range belong to it, and the ranges do not overlap, so the order of the rows is
// free. A 0 means the entry has no such link; entries outside every range have neither link 2 nor
// link 3.
struct LinkRow {
    uint32_t first, last;  // entries
    uint32_t link2, link3;
};
// Links 2 and 3 by entry; link 1 is the same for every entry.
constexpr LinkRow LINKS[] = {
    {58, 58, 41, 46}, {59, 59, 42, 46}, {60, 60, 43, 45}, {61, 61, 40, 0},
    {62, 62, 44, 47}, {68, 86, 50, 0},  {90, 99, 50, 0},  {87, 89, 51, 0},
};

struct Page {
    uint32_t frameId;
    // Stays at STORE_ENTRY_NONE until the first Show. That value is one past the valid ids, so it
    // must not be used to look up an entry.
    uint32_t entry = STORE_ENTRY_NONE;
    uint32_t ready[4] = {};
};

Page* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Page*)*hdr->param : nullptr; }

// Fetched anew on each use, so the page cannot hold on to a cart that has gone. The result is null
// when nobody answers the broadcast, and callers have to allow for that.
CShopCart* Cart() {
    CShopCart* cart = nullptr;
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    return cart;
}

uint32_t Child(const Page& p, uint32_t code) { return FrameGetChild(p.frameId, code); }

// Gives three looks. If the entry can be added, the button is enabled and the price shown. If not,
// the price gives way to the status line, unless the entry is already in the cart, in which case
// neither is shown.
void UpdateStatus(Page& p) {
    const CShopCart* cart = Cart();
    if (!cart || p.entry == STORE_ENTRY_NONE) return;
    const uint32_t status = CartGetAddStatus(cart, p.entry);
    FrameEnable(Child(p, STORE_DETAILS_CHILD_ADD), status == CART_ADD_OK);
    FrameShow(Child(p, STORE_DETAILS_CHILD_PRICE), status == CART_ADD_OK);
    FrameShow(Child(p, STORE_DETAILS_CHILD_STATUS), status != CART_ADD_OK && CartFind(cart, p.entry) < 0);
}

// Works out what the price label gets. A regular price above 0 makes the label show two prices, so
// it stays 0 unless a sale really applies.
StorePriceRecord PriceOf(const CShopCart& cart, uint32_t entry) {
    StorePriceRecord record = {{}, cart.m_currency, 0.0f};
    StoreCopyPrices(entry, record.prices);
    if (!CartIsOnSale(&cart, entry, false)) return record;
    // Keeps the index inside the four columns even if the cart's currency is larger than 3.
    const uint32_t column = std::min(cart.m_currency, NET_SHOP_CURRENCIES - 1);
    if (entry == ENTRY_HALF_PRICE) {
        // Half price only with what the cart holds: the full price stands struck beside it.
        if (CartIsOnSale(&cart, entry, true)) {
            // The full price has to be saved first, because the next call overwrites the record
            // with halved prices: 9.99 stays as the regular price while the sale price becomes
            // about 4.995.
            record.regularPrice = record.prices[column];
            StoreCopyHalfPrices(entry, record.prices);
        }
    } else {
        // For other entries the table already holds the sale price, and the regular one is looked
        // up from it: 7.49 in currency 1 gives 9.99. An unknown price gives 0, and then a single
        // price is shown.
        record.regularPrice = StoreGetRegularPrice(cart.m_currency, record.prices[column]);
    }
    return record;
}

// The campaign's picture: the entry's fourth art file, whole, at 128 x 128 (empty while the
// file is not in the archive).
void SetPicture(uint32_t picture, uint32_t artFile) {
    char16_t path[3];
    MakeArchiveFilePath(artFile, path);
    HGrTexture texture = GrTextureCreateFromFile(path, PICTURE_TEXTURE_FLAGS);
    HGrMaterial material = nullptr;
    // Without a texture the material stays null, but the image is still sent, so the previous
    // entry's picture does not remain.
    if (texture) {
        const uint32_t op = PICTURE_TEX_OP, layer = PICTURE_LAYER_VALUE;
        material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, PICTURE_MATERIAL_FLAGS, 0);
    }
    const CtlImgImage image = {material, {1.0f, 1.0f}, {0.0f, 0.0f}, {PICTURE_SIDE, PICTURE_SIDE}};
    FrameSendMsg(picture, CTL_IMG_MSG_SET_IMAGE, (void*)&image, nullptr);
    // Released only after the send, because the image passes the material handle to the control.
    if (material) HandleClose(HandleOf(material));
    if (texture) HandleClose(HandleOf(texture));
}

// Callers must pass an id below STORE_ENTRY_NONE. It may be called again for the entry already
// shown, which is how cart changes refresh the page.
void Show(Page& p, uint32_t entry) {
    const ConstStoreEntry* e = ConstStoreGet(entry);
    // Set before UpdateStatus, which reads the entry from the page and not from a parameter.
    p.entry = entry;
    UpdateStatus(p);
    if (const CShopCart* cart = Cart()) {
        StorePriceRecord record = PriceOf(*cart, entry);
        FrameSendMsg(Child(p, STORE_DETAILS_CHILD_PRICE), STORE_PRICE_MSG_SET, &record, nullptr);
    }
    FrameShow(Child(p, STORE_DETAILS_CHILD_BADGE_SALE), false);
    FrameShow(Child(p, STORE_DETAILS_CHILD_BADGE_NEW), false);
    // Asks for all four files of the entry, whichever layout follows.
    for (uint32_t i = 0; i < 4; ++i) p.ready[i] = StoreFileRequest(e->files[i], 1);
    const uint32_t description = Child(p, STORE_DETAILS_CHILD_DESCRIPTION);
    if (e->layoutKind == LAYOUT_SKILLS) {
        uint32_t counts[2] = {};
        // The list has to be filled before the text is built, since it returns the two counts the
        // text needs. With counts of 5 and 3, the description receives 8, 5 and 3; if the list
        // does not answer, all are 0.
        FrameSendMsg(Child(p, STORE_DETAILS_CHILD_SKILLS), STORE_SKILL_LIST_MSG_SHOW, StoreMsgParam(entry), counts);
        CtlTextMlSetCodedText(
            description, TextCodeFormat(e->descriptionText, TEXT_PARAM_NUM1, e->files[0], TEXT_PARAM_NUM2, e->files[1],
                                        TEXT_PARAM_NUM3, counts[0] + counts[1], TEXT_PARAM_NUM4, counts[0],
                                        TEXT_PARAM_NUM5, counts[1], TEXT_PARAM_NUM6, e->files[2], TEXT_PARAM_CODED1,
                                        TextCode(e->titleText), TEXT_PARAM_END));
        FrameShow(Child(p, STORE_DETAILS_CHILD_SKILLS_BUTTON), true);
        // The list is hidden further down without a click on its button, so the button is told
        // separately.
        FrameSendMsg(Child(p, STORE_DETAILS_CHILD_SKILLS_BUTTON), SKILLS_RELEASE, nullptr, nullptr);
        SetPicture(Child(p, STORE_DETAILS_CHILD_PICTURE), e->files[3]);
        FrameShow(Child(p, STORE_DETAILS_CHILD_PICTURE), true);
    } else if (e->layoutKind != LAYOUT_KEEP) {
        CtlTextMlSetCodedText(description, TextCodeFormat(e->descriptionText, TEXT_PARAM_NUM1, e->files[0],
                                                          TEXT_PARAM_NUM2, e->files[1], TEXT_PARAM_NUM3, e->files[2],
                                                          TEXT_PARAM_CODED1, TextCode(e->titleText), TEXT_PARAM_END));
        FrameShow(Child(p, STORE_DETAILS_CHILD_SKILLS_BUTTON), false);
        FrameShow(Child(p, STORE_DETAILS_CHILD_PICTURE), false);
    }
    // The skill list starts closed for each shown entry, in every layout, and opens only on a
    // click.
    FrameShow(Child(p, STORE_DETAILS_CHILD_SKILLS), false);
    FrameInvalidate(p.frameId);
    // Children were shown and hidden above, and Layout gives room only to the visible ones in the
    // bottom row.
    FrameRequestLayout(p.frameId);
}

// The shown entry's variant in the player's region, or the category's first entry offered
// everywhere or in the shown entry's own region.
void CheckRegion(Page& p) {
    if (p.entry == STORE_ENTRY_NONE) return;
    const ConstStoreEntry* shown = ConstStoreGet(p.entry);
    const uint32_t region = StoreGetRegion();
    // An entry made for exactly this region needs no replacement. One of region 0 goes on to the
    // variant search, where a regional entry earlier in the table can take its place.
    if (shown->region == region) return;
    // The same product comes first; the loop below, which may land on a different product, is only
    // for products with no variant here.
    if (const ConstStoreEntry* variant = StoreGetRegionVariant(shown, region)) {
        Show(p, variant->id);
        return;
    }
    const ConstStoreRange* range = ConstStoreGetCategory(StoreEntryGetCategory(shown));
    for (const ConstStoreEntry* const* e = range->first; e <= range->last; ++e) {
        if ((*e)->region == 0 || (*e)->region == shown->region) {
            Show(p, (*e)->id);
            return;
        }
    }
}

void Add(Page& p) {
    if (p.entry == STORE_ENTRY_NONE) return;
    CShopCart* cart = Cart();
    // The button is disabled past the limits, but a click may be queued behind the change.
    if (!cart || CartGetAddStatus(cart, p.entry) != CART_ADD_OK) return;
    // The description's rectangle goes to the parent along with the entry's first file id, as
    // position and size: a rectangle from (10, 20) to (110, 70) is sent as 10, 20, 100, 50.
    MathRect rect = {};
    FrameGetRect(&rect, Child(p, STORE_DETAILS_CHILD_DESCRIPTION));
    StoreDetailsAdded added = {ConstStoreGet(p.entry)->files[0], rect.x0, rect.y0, rect.x1 - rect.x0,
                               rect.y1 - rect.y0};
    // Sent before the cart changes. A STORE_MSG_ADD_TO_CART runs Show, which asks for a new
    // layout, and the rectangle should describe the page as the player clicked it.
    FrameNotifyParent(p.frameId, STORE_DETAILS_NOTIFY_ADDED, nullptr, &added);
    CartAdd(cart, p.entry);
    // One more unit may have reached a limit, so the button and the price are judged again at
    // once.
    UpdateStatus(p);
    StorePlayClick();
}

// Returns true when the notification was the page's alone.
bool OnNotify(Page& p, const FrameNotifyMsg& n, uint32_t* veto) {
    switch (n.childCode) {
        case STORE_DETAILS_CHILD_ADD:
            if (n.notifyId == CLICK) Add(p);
            return n.notifyId == CLICK;
        case STORE_DETAILS_CHILD_DESCRIPTION:
            // A link before the first Show has no entry to look up. The answer is false even for a
            // link that was opened, so FrameDefProc still sees the notification.
            if (n.notifyId == LINK && p.entry != STORE_ENTRY_NONE) {
                // 0 means the entry has no such link, and then nothing is opened.
                if (const uint32_t url = StoreDetailsLinkUrl(p.entry, StoreMsgValue(n.p1), StoreGetTerritory()))
                    UiOpenUrl(url);
            }
            return false;
        case STORE_DETAILS_CHILD_SKILLS_BUTTON: {
            if (n.notifyId != CLICK) return false;
            const uint32_t list = Child(p, STORE_DETAILS_CHILD_SKILLS);
            // The button works as a switch: each click turns the list's visibility round, and the
            // frame itself stays alive.
            FrameShow(list, !FrameIsShown(list));
            FrameRequestLayout(p.frameId);
            StorePlayClick();
            return true;
        }
        case STORE_DETAILS_CHILD_SKILLS:
            // Closing the list only hides it. The veto stops the close itself, because the page
            // creates the list once and goes on using it for later entries.
            if (n.notifyId != CLOSE_REQUEST) return false;
            FrameShow(Child(p, STORE_DETAILS_CHILD_SKILLS), false);
            FrameSendMsg(Child(p, STORE_DETAILS_CHILD_SKILLS_BUTTON), SKILLS_RELEASE, nullptr, nullptr);
            if (veto) *veto = 1;
            return true;
        default: return false;
    }
}

void Create(const FrameMsgHdr* hdr) {
    // The slot is filled before the children are created, so messages sent during creation find
    // the page. FRAME_MSG_DESTROY deletes it.
    Page* p = new Page{hdr->frameId};
    *hdr->param = (uintptr_t)p;
    const uint32_t f = hdr->frameId;
    FrameCreate(f, ADD_STYLE, STORE_DETAILS_CHILD_ADD, UiCtlBtnProc, (void*)TextCode(STORE_DETAILS_TEXT_ADD), nullptr);
    FrameCreate(f, CHILD_STYLE, STORE_DETAILS_CHILD_PICTURE, CtlImgProc, nullptr, nullptr);
    const uint32_t status = FrameCreate(f, STATUS_STYLE, STORE_DETAILS_CHILD_STATUS, CtlTextProc,
                                        (void*)TextCode(STORE_DETAILS_TEXT_STATUS), nullptr);
    FrameSetTextStyle(status, STATUS_TEXT_STYLE);
    // The colour goes by address. The constant has static storage, so the pointer stays valid
    // after this function returns.
    CtlSendMsg89(status, (uintptr_t)&STATUS_COLOR);
    // The label starts with prices of 0 but already in the cart's currency, if there is a cart;
    // the first Show replaces the record.
    StorePriceRecord none = {{}, 0, 0.0f};
    if (const CShopCart* cart = Cart()) none.currency = cart->m_currency;
    const uint32_t price = FrameCreate(f, CHILD_STYLE, STORE_DETAILS_CHILD_PRICE, StorePriceLabelProc, &none, nullptr);
    FrameSetTextStyle(price, PRICE_TEXT_STYLE);
    // The creation parameter picks the caption: null gives the new badge, the 1 below the sale
    // badge.
    FrameCreate(f, CHILD_STYLE, STORE_DETAILS_CHILD_BADGE_NEW, StoreBadgeProc, nullptr, nullptr);
    FrameCreate(f, CHILD_STYLE, STORE_DETAILS_CHILD_BADGE_SALE, StoreBadgeProc, (void*)1, nullptr);
    FrameCreate(f, CHILD_STYLE, STORE_DETAILS_CHILD_DESCRIPTION, CtlTextMlProc, nullptr, nullptr);
    FrameCreate(f, SKILLS_BUTTON_STYLE, STORE_DETAILS_CHILD_SKILLS_BUTTON, UiCtlBtnProc,
                (void*)TextCode(STORE_DETAILS_TEXT_SKILLS), nullptr);
    const uint32_t skills =
        FrameCreate(f, CHILD_STYLE, STORE_DETAILS_CHILD_SKILLS, StoreSkillListProc, nullptr, nullptr);
    FramePushClass(skills, UiCtlDlgProc, 1);
    FrameSetDepthLayer(skills, 1);
    // These wait for an entry that needs them. The add button, the price and the description are
    // visible from the start.
    for (uint32_t code : {STORE_DETAILS_CHILD_BADGE_NEW, STORE_DETAILS_CHILD_BADGE_SALE, STORE_DETAILS_CHILD_SKILLS,
                          STORE_DETAILS_CHILD_SKILLS_BUTTON, STORE_DETAILS_CHILD_PICTURE, STORE_DETAILS_CHILD_STATUS})
        FrameShow(FrameGetChild(f, code), false);
    // Each of these handlers can end in Show, so the page follows cart and region changes made
    // elsewhere.
    for (uint32_t msg : {STORE_MSG_ADD_TO_CART, STORE_MSG_REMOVE_TO_CART, STORE_MSG_UPDATE_TO_CART,
                         STORE_MSG_ITEM_REPLACED, STORE_MSG_ITEMS_REPLACED})
        FrameSubscribeMsg(f, msg);
}

// The description along the top (short of the right edge), then one row of the add button,
// the price and the status line.
void Layout(const Page& p, const FrameSizedMsg& m) {
    // Half a font height serves as the margin round the page and as the gap between children. The
    // max calls keep the rectangle from turning inside out on a very small page.
    const float h = FrameGetFontHeight(p.frameId) * 0.5f;
    MathRect rect = {h, h, std::max(m.clientW - h, h), std::max(m.clientH - h, h)};
    MathRect text = rect;
    FrameInsetMargins(DESCRIPTION_RIGHT, FRAME_PLACE_RIGHT, &text);
    FrameSetMargins(Child(p, STORE_DETAILS_CHILD_DESCRIPTION), STACK, &text, nullptr);
    // STACK takes the description's height off the top of the text rectangle, so its y1 is now the
    // description's lower edge, and the row begins one gap beneath it.
    rect.y1 = text.y1 - h;
    for (uint32_t code : {STORE_DETAILS_CHILD_ADD, STORE_DETAILS_CHILD_STATUS, STORE_DETAILS_CHILD_PRICE}) {
        const uint32_t child = Child(p, code);
        // Hidden children take no space and leave no gap. UpdateStatus shows either the status
        // line or the price but not both, so whichever is visible stands right after the button.
        if (!FrameIsShown(child) || rect.y1 <= rect.y0) continue;
        // ROW takes the child's width off the left of the rectangle, which is what moves the next
        // child to the right.
        FrameSetMargins(child, ROW, &rect, nullptr);
        FrameInsetMargins(h, FRAME_PLACE_LEFT, &rect);
    }
}

}  // namespace

// Link 1 depends on the territory alone, links 2 and 3 on the entry alone. For entry 60, link 2
// gives 43 and link 3 gives 45; for entry 61, link 3 gives 0. Other link numbers give 0 too.
uint32_t StoreDetailsLinkUrl(uint32_t entry, uint32_t link, uint32_t territory) {
    if (link == 1) return territory == TERRITORY_LINK_ALT ? URL_LINK_1_ALT : URL_LINK_1;
    if (link != 2 && link != 3) return 0;
    for (const LinkRow& row : LINKS)
        if (entry >= row.first && entry <= row.last) return link == 2 ? row.link2 : row.link3;
    return 0;
}

void StoreDetailsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Page* p = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (hdr->param && !p) Create(hdr);
            break;
        case FRAME_MSG_DESTROY:
            delete p;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY:
            // The notification's p2 is taken as the veto pointer whatever the notification is, but
            // OnNotify writes through it only for the skill list's close request.
            if (p && p1 && OnNotify(*p, *(const FrameNotifyMsg*)p1, (uint32_t*)((const FrameNotifyMsg*)p1)->p2)) return;
            break;
        case FRAME_MSG_SIZED:
            if (p && p1) Layout(*p, *(const FrameSizedMsg*)p1);
            break;
        case STORE_DETAILS_MSG_SHOW: {
            const uint32_t entry = StoreMsgValue(p1);
            // The id comes from a message, so it is checked here, before Show uses it to look up
            // the entry.
            if (p && entry < STORE_ENTRY_NONE) Show(*p, entry);
            return;
        }
        case STORE_MSG_ADD_TO_CART:
        case STORE_MSG_REMOVE_TO_CART:
        case STORE_MSG_UPDATE_TO_CART:
            // Any cart change can alter the status and the sale price, so the whole entry is shown
            // afresh. This also closes an open skill list.
            if (p && p->entry != STORE_ENTRY_NONE) Show(*p, p->entry);
            return;
        case STORE_MSG_ITEM_REPLACED: {
            const StoreItemReplaced* r = (const StoreItemReplaced*)p1;
            // Follows the replacement only if the replaced entry is the one on display.
            if (p && r && r->oldEntry == p->entry && r->newEntry < STORE_ENTRY_NONE) Show(*p, r->newEntry);
            return;
        }
        case STORE_MSG_ITEMS_REPLACED:
            if (p) CheckRegion(*p);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
