// The cart list of the navigation bar's drawer and the checkout page: one row per cart line
// with its remove button, quantity field, name and price, kept in step with the cart over
// the store bus.
#include <algorithm>
#include <iterator>

#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Store/StoreBrowse.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreNav.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

constexpr uint32_t BUTTON_STYLE = 0x40300, BUTTON_STYLE_DISABLED = 2, CHILD_STYLE = 0x300, PRICE_STYLE = 0x8300;
constexpr uint32_t VIEW_STYLE_COMPACT = 0x20300, VIEW_STYLE = 0xA0300;
constexpr uint32_t CHECKOUT_TEXT = 38536, CLOSE_TEXT = 40, REMOVE_TEXT = 40824, QUANTITY_LABEL = 34888;
constexpr uint32_t QUANTITY_MAX_CHARS = 3, QUANTITY_READ_UNITS = 4, NUMBER_TEXT = 4;
constexpr uint32_t NAME_COLOR = 0xFFF0F0F0, NAME_COLOR_ZERO = 0xFFFF0000;
constexpr uint32_t FRAME_ART = 200559, SMALL_ART = 16;
constexpr uint32_t CLICK = 7;
constexpr float FADE_SECONDS = 0.25f, MARGIN = 10.0f;
// Entries whose sale halves the prices and strikes the full price beside them.
constexpr uint32_t HALF_PRICE_ENTRIES[] = {7, 8, 9, 10, 11, 12, 14, 17, 31, 32, 33, 34, 35, 36, 63};

// Asks the store bus for the cart each time instead of keeping a pointer. The result stays null
// when nobody answers, so callers test it.
CShopCart* Cart() {
    CShopCart* cart = nullptr;
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    return cart;
}

// Tells whether checkout may be pressed: at least one line, and no line with quantity 0. The empty
// cart needs its own test, because all_of is true for an empty range.
bool CartReady(const CShopCart* cart) {
    if (!cart || cart->m_lines.empty()) return false;
    return std::all_of(cart->m_lines.begin(), cart->m_lines.end(), [](const CartEntry& l) { return l.quantity != 0; });
}

// --- The row ----------------------------------------------------------------------------------

struct Row {
    // A row's record is owned through its frame's parameter slot. The product is not fixed:
    // STORE_MSG_ITEM_REPLACED can point the row at another entry.
    uint32_t frameId;
    uint32_t product;
};

Row* GetRow(const FrameMsgHdr* hdr) { return hdr->param ? (Row*)*hdr->param : nullptr; }

// Builds the price record from the cart's currency and sale state and sends it to the price label.
// Without a cart, the label keeps what it shows.
void SetPrice(const Row& r) {
    const CShopCart* cart = Cart();
    if (!cart) return;
    // regularPrice stays 0 unless the product is on sale.
    StorePriceRecord record = {{}, cart->m_currency, 0.0f};
    StoreCopyPrices(r.product, record.prices);
    if (CartIsOnSale(cart, r.product, true)) {
        // Clamps the currency to the last price column, so an unexpected value cannot index past
        // the array.
        const uint32_t column = std::min(cart->m_currency, NET_SHOP_CURRENCIES - 1);
        if (std::find(std::begin(HALF_PRICE_ENTRIES), std::end(HALF_PRICE_ENTRIES), r.product) !=
            std::end(HALF_PRICE_ENTRIES)) {
            // The full price must be saved first, because the next call overwrites the prices with
            // the halved ones.
            record.regularPrice = record.prices[column];
            StoreCopyHalfPrices(r.product, record.prices);
        } else {
            // Other sales leave the copied prices alone and derive the regular price from the one
            // in the cart's currency.
            record.regularPrice = StoreGetRegularPrice(cart->m_currency, record.prices[column]);
        }
    }
    FrameSendMsg(FrameGetChild(r.frameId, STORE_CART_ROW_CHILD_PRICE), STORE_PRICE_MSG_SET, &record, nullptr);
}

// Red marks a quantity of 0, the same condition that makes CartReady hold back checkout.
void SetNameColor(const Row& r, uint32_t quantity) {
    const uint32_t color = quantity ? NAME_COLOR : NAME_COLOR_ZERO;
    FrameSendMsg(FrameGetChild(r.frameId, STORE_CART_ROW_CHILD_NAME), CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
}

void ShowQuantity(const Row& r, uint32_t quantity) {
    char16_t digits[12];
    uint32_t n = 0;
    char16_t reversed[12];
    // Collects the digits from the lowest up and then turns them round: 120 is gathered as 0, 2,
    // 1. The body runs before the test, so 0 still yields one digit. A 32-bit number has at most
    // ten digits, so the buffers hold it with its terminator.
    do {
        reversed[n++] = (char16_t)(u'0' + quantity % 10);
        quantity /= 10;
    } while (quantity && n < 11);
    for (uint32_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    digits[n] = 0;
    CtlEditSetText(FrameGetChild(r.frameId, STORE_CART_ROW_CHILD_QUANTITY), digits);
}

// Builds the row's children, fills them from the cart and subscribes to the bus. The product must
// be a valid entry, since its name is read without a check; StoreCartRowProc rejects
// STORE_ENTRY_NONE and above first.
void CreateRow(const FrameMsgHdr* hdr, uint32_t product) {
    // The record goes into the slot before the children are made, so a notification from a child
    // during the build already finds its row.
    Row* r = new Row{hdr->frameId, product};
    *hdr->param = (uintptr_t)r;
    const uint32_t f = hdr->frameId;
    FrameCreate(f, BUTTON_STYLE, STORE_CART_ROW_CHILD_REMOVE, UiCtlBtnProc, (void*)TextCode(REMOVE_TEXT), nullptr);
    FrameCreate(f, CHILD_STYLE, STORE_CART_ROW_CHILD_NAME, CtlTextProc,
                (void*)TextCode(ConstStoreGet(product)->nameText), nullptr);
    const uint32_t field = FrameCreate(f, CTL_EDIT_STYLE_NUMERIC | CHILD_STYLE, STORE_CART_ROW_CHILD_QUANTITY,
                                       UiCtlEditProc, nullptr, nullptr);
    FramePushClass(field, StoreSafeTextClassProc, 0);
    FrameSendMsg(field, CTL_EDIT_MSG_SET_MAX_CHARS, StoreMsgParam(QUANTITY_MAX_CHARS + 1), nullptr);
    FrameSendMsg(field, CTL_EDIT_MSG_SET_HINT, (void*)TextCode(QUANTITY_LABEL), nullptr);
    const CShopCart* cart = Cart();
    // The price label starts with zero prices; SetPrice below sends the real ones once the child
    // exists.
    StorePriceRecord none = {{}, cart ? cart->m_currency : 0, 0.0f};
    FrameCreate(f, PRICE_STYLE, STORE_CART_ROW_CHILD_PRICE, StorePriceLabelProc, &none, nullptr);
    StoreArtImageCreate(f, CHILD_STYLE, STORE_CART_ROW_CHILD_IMAGE, {FRAME_ART, SMALL_ART, SMALL_ART, SMALL_ART, SMALL_ART});
    // With no cart the row shows quantity 0 and a red name.
    const uint32_t quantity = cart ? CartGetQuantity(cart, product) : 0;
    ShowQuantity(*r, quantity);
    SetNameColor(*r, quantity);
    SetPrice(*r);
    for (uint32_t msg : {STORE_MSG_ADD_TO_CART, STORE_MSG_REMOVE_TO_CART, STORE_MSG_ITEM_REPLACED})
        FrameSubscribeMsg(f, msg);
}

// Takes the typed number into the cart. The list's checkout button is not touched here; it follows
// STORE_MSG_UPDATE_TO_CART.
void OnQuantityTyped(const Row& r) {
    // Room for four characters and a terminator. The zeroed buffer makes an unread field parse as
    // empty.
    char16_t text[QUANTITY_READ_UNITS + 1] = {};
    CtlEditGetText(FrameGetChild(r.frameId, STORE_CART_ROW_CHILD_QUANTITY), QUANTITY_READ_UNITS + 1, text);
    uint32_t quantity = 0;
    // Reading stops at the first character that is not a digit, so "12" gives 12 and an empty
    // field gives 0. Four digits reach 9999 at most, far from overflow.
    for (const char16_t* c = text; *c >= u'0' && *c <= u'9'; ++c) quantity = quantity * 10 + (uint32_t)(*c - u'0');
    CShopCart* cart = Cart();
    // Skips lines that have left the cart and values it already holds. This also ends the round
    // trip when the field was filled from the cart by ShowQuantity.
    if (!cart || CartFind(cart, r.product) < 0 || CartGetQuantity(cart, r.product) == quantity) return;
    CartSetQuantity(cart, r.product, quantity);
    // Reads the quantity back, so the colour follows what the cart holds, not what was typed.
    SetNameColor(r, CartGetQuantity(cart, r.product));
}

// Takes the product out of the cart but leaves the row standing; StoreCartListProc fades and
// destroys it on STORE_MSG_REMOVE_TO_CART.
void OnRemove(const Row& r) {
    // Both inputs are disabled first, so the row takes no second click or new quantity while it is
    // on its way out.
    FrameEnable(FrameGetChild(r.frameId, STORE_CART_ROW_CHILD_REMOVE), false);
    FrameEnable(FrameGetChild(r.frameId, STORE_CART_ROW_CHILD_QUANTITY), false);
    CShopCart* cart = Cart();
    if (cart && CartFind(cart, r.product) >= 0) CartRemove(cart, r.product);
    StorePlayClick();
}

// Places the children from the outside in. Each placement with FRAME_PLACE_CONSUME_WIDTH narrows
// rect for the next, so the order of the calls is the order on screen, with gaps of half a font
// height.
void LayoutRow(uint32_t f, const FrameSizedMsg& m) {
    const float h = FrameGetFontHeight(f) * 0.5f;
    MathRect rect = {0.0f, 0.0f, m.clientW, m.clientH};
    constexpr uint32_t LEFT = FRAME_PLACE_LEFT | FRAME_PLACE_CENTER | FRAME_PLACE_CONSUME_WIDTH,
                       RIGHT = FRAME_PLACE_RIGHT | FRAME_PLACE_CENTER | FRAME_PLACE_CONSUME_WIDTH;
    FrameSetMargins(FrameGetChild(f, STORE_CART_ROW_CHILD_REMOVE), LEFT, &rect, nullptr);
    FrameInsetMargins(h, FRAME_PLACE_LEFT, &rect);
    FrameSetMargins(FrameGetChild(f, STORE_CART_ROW_CHILD_QUANTITY), LEFT, &rect, nullptr);
    FrameInsetMargins(h, FRAME_PLACE_LEFT, &rect);
    FrameSetMargins(FrameGetChild(f, STORE_CART_ROW_CHILD_PRICE), RIGHT, &rect, nullptr);
    FrameInsetMargins(h, FRAME_PLACE_RIGHT, &rect);
    FrameSetMargins(FrameGetChild(f, STORE_CART_ROW_CHILD_IMAGE), RIGHT, &rect, nullptr);
    // The name comes last and consumes nothing: it gets the width left between the quantity field
    // and the image.
    FrameSetMargins(FrameGetChild(f, STORE_CART_ROW_CHILD_NAME), FRAME_PLACE_LEFT | FRAME_PLACE_CENTER, &rect, nullptr);
}

// Takes the full width offered and the height of the tallest child, but at least one and a half
// font heights: 24 for a font height of 16.
void MeasureRow(uint32_t f, const FrameMeasureMsg& m) {
    float tallest = 0.0f;
    // Relies on the child codes running from 0 up to STORE_CART_ROW_CHILD_IMAGE; a child with a
    // higher code would not be measured.
    for (uint32_t code = 0; code <= STORE_CART_ROW_CHILD_IMAGE; ++code) {
        MathVec2 size = {}, offered = {m.availW, m.availH};
        FrameGetDesiredSize(&size, FrameGetChild(f, code), &offered);
        tallest = std::max(tallest, size.y);
    }
    if (m.result) *m.result = {m.availW, std::max(tallest, FrameGetFontHeight(f) * 1.5f)};
}

// --- The list ---------------------------------------------------------------------------------

struct CartList {
    uint32_t frameId;
    // The compact form has no checkout or close button and sends its parent no
    // STORE_CART_LIST_NOTIFY_FILLED.
    bool compact;
    // Counts up and is never reused, so a new row cannot share its code with one that is still
    // fading out.
    uint32_t nextCode = 0;

    // The rows are children of the view's page, not of the list's own frame.
    uint32_t Items() const { return CtlViewGetPage(FrameGetChild(frameId, STORE_CART_LIST_CHILD_VIEW)); }
};

CartList* GetList(const FrameMsgHdr* hdr) { return hdr->param ? (CartList*)*hdr->param : nullptr; }

// Tells the parent whether the cart has lines and enables checkout by CartReady. The two differ: a
// cart whose only line has quantity 0 is filled but not ready.
void UpdateButtons(const CartList& l) {
    if (l.compact) return;
    const CShopCart* cart = Cart();
    FrameNotifyParent(l.frameId, STORE_CART_LIST_NOTIFY_FILLED, StoreMsgParam(cart && !cart->m_lines.empty()), nullptr);
    FrameEnable(FrameGetChild(l.frameId, STORE_CART_LIST_CHILD_CHECKOUT), CartReady(cart));
}

// Appends a row at the end of the list and fades it in. The product goes to StoreCartRowProc as
// the create parameter.
void AddRow(CartList& l, uint32_t product) {
    const uint32_t row = CtlFrameListAddItem(l.Items(), l.compact ? STORE_CART_LIST_STYLE_COMPACT : 0, l.nextCode++,
                                             StoreCartRowProc, StoreMsgParam(product));
    FrameFadeOpacity(row, 0.0f, 1.0f, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    UpdateButtons(l);
}

// Searches the page's children by asking each row for its product, and returns 0 when none
// matches.
uint32_t FindRow(const CartList& l, uint32_t product) {
    const uint32_t items = l.Items();
    for (uint32_t row = FrameGetRelated(items, FRAME_RELATION_CHILD_FIRST, 0); row;
         row = FrameGetRelated(items, FRAME_RELATION_CHILD_NEXT, row)) {
        // Starts as STORE_ENTRY_NONE, so a row that gives no answer does not match a real product.
        uint32_t shown = STORE_ENTRY_NONE;
        FrameSendMsg(row, STORE_CART_ROW_MSG_GET_PRODUCT, nullptr, &shown);
        // A row already fading out stands for a line that is gone.
        if (shown == product && FrameIsEnabled(row)) return row;
    }
    return 0;
}

void CreateList(const FrameMsgHdr* hdr) {
    CartList* l = new CartList{hdr->frameId, (hdr->style & STORE_CART_LIST_STYLE_COMPACT) != 0};
    *hdr->param = (uintptr_t)l;
    const uint32_t f = hdr->frameId;
    const uint32_t view = FrameCreate(f, l->compact ? VIEW_STYLE_COMPACT : VIEW_STYLE, STORE_CART_LIST_CHILD_VIEW,
                                      UiCtlViewProc, nullptr, nullptr);
    // The page has to be there before the first AddRow, which adds to it through Items.
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    const CShopCart* cart = Cart();
    if (!l->compact) {
        // The initial state matters for an empty cart: no AddRow follows, so UpdateButtons does
        // not run to correct it.
        const bool empty = !cart || cart->m_lines.empty();
        FrameCreate(f, BUTTON_STYLE | (empty ? BUTTON_STYLE_DISABLED : 0), STORE_CART_LIST_CHILD_CHECKOUT, UiCtlBtnProc,
                    (void*)TextCode(CHECKOUT_TEXT), nullptr);
        FrameCreate(f, BUTTON_STYLE, STORE_CART_LIST_CHILD_CLOSE, UiCtlBtnProc, (void*)TextCode(CLOSE_TEXT), nullptr);
    }
    if (cart)
        for (const CartEntry& line : cart->m_lines) AddRow(*l, line.entry->id);
    // Subscribes after the first fill, so from here on rows come and go only through the bus
    // messages.
    for (uint32_t msg : {STORE_MSG_ADD_TO_CART, STORE_MSG_REMOVE_TO_CART, STORE_MSG_UPDATE_TO_CART})
        FrameSubscribeMsg(f, msg);
    FramePushClass(f, StorePanelClassProc, l->compact ? 0 : 1);
}

void LayoutList(const CartList& l, const FrameSizedMsg& m) {
    // The lower bound keeps the rectangle from turning inside out in a tiny frame: at a width of
    // 15, x1 would be 5 but is held at 10, giving zero width.
    MathRect rect = {MARGIN, MARGIN, std::max(m.clientW - MARGIN, MARGIN), std::max(m.clientH - MARGIN, MARGIN)};
    if (!l.compact) {
        // The buttons are placed in a copy, so rect stays whole for the height calculation below.
        MathRect buttons = rect;
        const uint32_t check = FrameGetChild(l.frameId, STORE_CART_LIST_CHILD_CHECKOUT);
        const uint32_t close = FrameGetChild(l.frameId, STORE_CART_LIST_CHILD_CLOSE);
        FrameSetMargins(check, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM, &buttons, nullptr);
        FrameSetMargins(close, FRAME_PLACE_RIGHT | FRAME_PLACE_BOTTOM, &buttons, nullptr);
        MathVec2 size = {}, offered = {rect.x1 - rect.x0, rect.y1 - rect.y0};
        FrameGetDesiredSize(&size, check, &offered);
        // Lifts the view's bottom over the buttons by the checkout button's height plus the
        // margin: a button 30 high takes 40 units. The min stops the inset from exceeding the
        // height that is left.
        FrameInsetMargins(std::min(size.y + MARGIN, rect.y1 - rect.y0), FRAME_PLACE_BOTTOM, &rect);
    }
    FrameSetMargins(FrameGetChild(l.frameId, STORE_CART_LIST_CHILD_VIEW),
                    FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &rect, nullptr);
}

}  // namespace

void StoreCartRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Row* r = GetRow(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // Without a parameter the product is STORE_ENTRY_NONE and no row is built. The frame
            // then has no record, and the other cases pass over it.
            const uint32_t product = p1 ? StoreMsgValue(*(void* const*)p1) : STORE_ENTRY_NONE;
            if (hdr->param && !r && product < STORE_ENTRY_NONE) CreateRow(hdr, product);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete r;
            if (hdr->param) *hdr->param = 0;
            break;
        // FindRow's question. A frame without a record leaves the caller's value as it was.
        case STORE_CART_ROW_MSG_GET_PRODUCT:
            if (r && p2) *(uint32_t*)p2 = r->product;
            return;
        // Sent by the list when a line's quantity changes; updates the field and the name's colour
        // together.
        case STORE_CART_ROW_MSG_QUANTITY:
            if (r) {
                ShowQuantity(*r, StoreMsgValue(p1));
                SetNameColor(*r, StoreMsgValue(p1));
            }
            return;
        // Refreshes the price on changes to other lines too, since the sale test looks at the cart
        // as a whole.
        case STORE_MSG_ADD_TO_CART:
        case STORE_MSG_REMOVE_TO_CART:
            if (r) SetPrice(*r);
            return;
        case STORE_MSG_ITEM_REPLACED: {
            const StoreItemReplaced* replaced = (const StoreItemReplaced*)p1;
            // The message is broadcast, so each row reacts only when the replaced entry is its
            // own.
            if (!r || !replaced || replaced->oldEntry != r->product || replaced->newEntry >= STORE_ENTRY_NONE) return;
            // The new entry must be stored first, because SetPrice and the name lookup below read
            // r->product. The row keeps its place and its shown quantity.
            r->product = replaced->newEntry;
            SetPrice(*r);
            CtlTextSetCodedText(FrameGetChild(r->frameId, STORE_CART_ROW_CHILD_NAME),
                                TextCode(ConstStoreGet(r->product)->nameText));
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (!r || !n) break;
            // Both the child and the notification have to match; others fall through to the
            // default handler.
            if (n->childCode == STORE_CART_ROW_CHILD_QUANTITY && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                OnQuantityTyped(*r);
                return;
            }
            if (n->childCode == STORE_CART_ROW_CHILD_REMOVE && n->notifyId == CLICK) {
                OnRemove(*r);
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED:
            if (r && p1) LayoutRow(hdr->frameId, *(const FrameSizedMsg*)p1);
            break;
        case FRAME_MSG_MEASURE:
            if (r && p1) {
                MeasureRow(hdr->frameId, *(const FrameMeasureMsg*)p1);
                return;
            }
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void StoreCartListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CartList* l = GetList(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // An already filled slot is left alone, so the list is built only once.
            if (hdr->param && !l) CreateList(hdr);
            break;
        case FRAME_MSG_DESTROY:
            delete l;
            if (hdr->param) *hdr->param = 0;
            break;
        case STORE_MSG_ADD_TO_CART:
            if (l) AddRow(*l, StoreMsgValue(p1));
            return;
        case STORE_MSG_REMOVE_TO_CART:
            if (!l) return;
            if (const uint32_t row = FindRow(*l, StoreMsgValue(p1))) {
                // Disabling the row at once makes FindRow pass over it during the fade. If the
                // same product is added again meanwhile, messages reach the new row.
                FrameEnable(row, false);
                // The fade destroys the frame when it ends, and the row's FRAME_MSG_DESTROY then
                // frees its record.
                FrameFadeOpacity(row, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
            }
            // Runs even when no row was found, so the buttons still follow the cart.
            UpdateButtons(*l);
            return;
        case STORE_MSG_UPDATE_TO_CART: {
            const StoreCartUpdate* update = (const StoreCartUpdate*)p1;
            if (!l || !update) return;
            if (const uint32_t row = FindRow(*l, update->entry))
                FrameSendMsg(row, STORE_CART_ROW_MSG_QUANTITY, StoreMsgParam(update->quantity), nullptr);
            // A changed quantity can only affect whether checkout is allowed; the number of lines
            // is the same, so the parent needs no notice.
            if (!l->compact) FrameEnable(FrameGetChild(l->frameId, STORE_CART_LIST_CHILD_CHECKOUT), CartReady(Cart()));
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (!l || !n || n->notifyId != CLICK) break;
            if (n->childCode == STORE_CART_LIST_CHILD_CHECKOUT || n->childCode == STORE_CART_LIST_CHILD_CLOSE) {
                // The list only passes the click on under its own notification ids; going to
                // checkout or closing is up to the parent.
                FrameNotifyParent(hdr->frameId,
                                  n->childCode == STORE_CART_LIST_CHILD_CHECKOUT ? STORE_CART_LIST_NOTIFY_CHECKOUT
                                                                                 : STORE_CART_LIST_NOTIFY_CLOSE,
                                  nullptr, nullptr);
                StorePlayClick();
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED:
            if (l && p1) LayoutList(*l, *(const FrameSizedMsg*)p1);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
