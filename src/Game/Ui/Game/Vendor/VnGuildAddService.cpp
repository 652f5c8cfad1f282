// The guild service purchase page: the offered services' rows, the detail row of the
// selection, the buy button's rule and the purchase's round trip.
#include "Game/Ui/Game/Vendor/VnGuildAddService.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstGuild.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

constexpr uint32_t HEADER_STYLE = 0x100, BUTTON_STYLE = 0x40100, VIEW_STYLE = 0x20000, DETAIL_STYLE = 0x1100;
// A lost selection moves to a neighbour; the first row is not selected by itself, so the
// player picks what to pay for.
constexpr uint32_t LIST_STYLE = CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR;
constexpr uint32_t NAME_STYLE = 0x20000, OWNED_STYLE = 0xA0100, COST_STYLE = 0x20100, DESCRIPTION_STYLE = 0x100;
constexpr uint32_t TEXT_HEADER = 985, TEXT_BUY = 982, TEXT_LEAVE = 967, TEXT_OWNED = 981;
constexpr uint32_t TEXT_TIP_OWNED = 984, TEXT_TIP_SHORT = 983, TEXT_BOUGHT = 1834;
constexpr uint32_t NAME_TEXT_STYLE_DETAIL = 7, OWNED_TEXT_STYLE = 4;
constexpr uint32_t COLOR_NORMAL = 0xFFF0F0F0, COLOR_SELECTED = 0xFFFFEAB8;
constexpr uint32_t TIP_PLACEMENT = 8;
constexpr uint32_t GOLD_MSG_SET_AMOUNT = 85;
constexpr uint32_t ROW_NOTIFY_ACTIVATE = 9;
// What the server may offer or report owned: the services of the table.
constexpr uint32_t SERVICE_MASK = 0x7FFF;

// By service; service 0 has a price but no texts.
constexpr uint32_t SERVICE_TEXTS[GUILD_SERVICES][2] = {
    {100298, 0},  {986, 987},   {988, 989},   {990, 991},     {992, 993},     {994, 995},     {996, 997},     {998, 999},
    {1000, 1001}, {1002, 1003}, {1004, 1005}, {1006, 1007}, {79112, 79113}, {79114, 79115}, {79116, 79117},
};

// The services' icons: 14 images of 64 x 64 in a 256 x 256 art, shared by every row from the
// row class's load to its unload; an icon's image by service (none for service 0).
constexpr uint32_t ICONS_ART = 175137, ICONS = 14, ICON_NONE = 0xFFFFFFFF;
// Image order follows service order only up to service 11, which uses image 10. After that service
// 12 uses image 13, service 13 image 11 and service 14 image 12, so the index can't be computed as
// service - 1.
constexpr uint32_t SERVICE_ICONS[GUILD_SERVICES] = {ICON_NONE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11, 12};
HFrameImageList s_iconImageList;

// The icon child: the list's image kept in the frame's user value, over its rect.
void IconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && s_iconImageList) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // SetService keeps the image index here, not the service. The test against ICONS below
        // also rejects ICON_NONE, so service 0 draws nothing even if its icon were shown.
        const uint32_t image = (uint32_t)FrameGetUserData(hdr->frameId);
        if (m && (m->layers & 1) && image < ICONS)
            FrameContentAddImage(hdr->frameId, &m->client, s_iconImageList, image, 0, nullptr);
    }
    FrameDefProc(hdr, p1, p2);
}

// One service as a row, used both for the list's items and, with the detail style, for the page's
// larger display of the selection. It shows either the price or the owned mark in the same row,
// and takes its later changes through the two row messages 87 and 88.
class CVnGuildServiceRow {
public:
    CVnGuildServiceRow(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        // Copied, because the page passes the address of a local variable. Without a parameter, as
        // for the detail row, the row starts with no service and not owned.
        if (createParam) m_param = *(const VnGuildServiceRowParam*)createParam;
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_MOUSE_DOWN:
                // A double click adds its flag to the select code, so the parent sees a different
                // notice, which the page may take as an order to buy. Other buttons are swallowed.
                // The detail row notifies too, but its parent is the page, whose OnNotify has no
                // branch for that child.
                if (const FrameMouseMsg* m = (const FrameMouseMsg*)p1; m && m->button == FRAME_BUTTON_LEFT)
                    FrameNotifyParent(m_frameId,
                                      CTL_FRAME_LIST_ITEM_NOTIFY_SELECT + (m->source & FRAME_POINTER_DOUBLE_CLICK),
                                      nullptr, nullptr);
                return;
            case CTL_FRAME_LIST_ITEM_MSG_DESELECT: SetNameColor(COLOR_NORMAL); return;
            case CTL_FRAME_LIST_ITEM_MSG_SELECT: SetNameColor(COLOR_SELECTED); return;
            case VN_SERVICE_ROW_MSG_SET_OWNED: SetOwned(p1 != nullptr); return;
            case VN_SERVICE_ROW_MSG_SET_SERVICE: SetService((uint32_t)(uintptr_t)p1); return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    bool Detail() const { return FrameTestStyles(m_frameId, VN_SERVICE_ROW_STYLE_DETAIL) != 0; }

    void Create() {
        const uint32_t icon = FrameCreate(m_frameId, 0, VN_SERVICE_ROW_CHILD_ICON, IconProc, nullptr, nullptr);
        // Hidden until SetService knows whether the service has an image.
        FrameShow(icon, false);
        const uint32_t name = FrameCreate(m_frameId, NAME_STYLE, VN_SERVICE_ROW_CHILD_NAME, CtlTextProc, nullptr, nullptr);
        if (Detail()) FrameSetTextStyle(name, NAME_TEXT_STYLE_DETAIL);
        const uint32_t owned =
            FrameCreate(m_frameId, OWNED_STYLE, VN_SERVICE_ROW_CHILD_OWNED, CtlTextProc, (void*)TextCode(TEXT_OWNED), nullptr);
        FrameSetTextStyle(owned, OWNED_TEXT_STYLE);
        // The row starts with the price shown and the owned mark hidden. SetOwned relies on this
        // pairing: it looks at the mark alone to decide whether both children must be switched.
        FrameShow(owned, false);
        FrameCreate(m_frameId, COST_STYLE, VN_SERVICE_ROW_CHILD_COST, VnGetGoldDisplayProc(), nullptr, nullptr);
        if (Detail()) {
            const uint32_t view =
                FrameCreate(m_frameId, VIEW_STYLE, VN_SERVICE_ROW_CHILD_DESCRIPTION, UiCtlViewProc, nullptr, nullptr);
            CtlViewSetPage(view, DESCRIPTION_STYLE, CtlTextProc, nullptr);
        }
        SetNameColor(COLOR_NORMAL);
        if (m_param.service < GUILD_SERVICES) {
            const uint32_t service = m_param.service;
            // SetService ignores a service equal to the stored one. With service 3 handed in, 3 ==
            // 3 would return at once and leave name, icon and price empty, so the stored value is
            // reset first.
            m_param.service = VN_SERVICE_NONE;
            SetService(service);
        }
        SetOwned(m_param.owned != 0);
    }

    void SetNameColor(uint32_t color) {
        FrameSendMsg(Child(VN_SERVICE_ROW_CHILD_NAME), CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    }

    // Swaps the owned mark and the price, so exactly one of them is meant to be visible. An
    // unchanged state returns early and spares the layout request.
    void SetOwned(bool owned) {
        const uint32_t text = Child(VN_SERVICE_ROW_CHILD_OWNED);
        if (FrameIsShown(text) == owned) return;
        FrameShow(text, owned);
        FrameShow(Child(VN_SERVICE_ROW_CHILD_COST), !owned);
        FrameRequestLayout(m_frameId);
    }

    // Fills the children from the tables for another service. A service past the table is ignored
    // and the row keeps what it showed; the owned state isn't touched, so the sender sets that
    // with its own message.
    void SetService(uint32_t service) {
        if (service == m_param.service || service >= GUILD_SERVICES) return;
        m_param.service = service;
        FrameSetUserData(m_frameId, service);
        const uint32_t icon = Child(VN_SERVICE_ROW_CHILD_ICON);
        FrameSetUserData(icon, SERVICE_ICONS[service]);
        FrameShow(icon, SERVICE_ICONS[service] != ICON_NONE);
        // The new image index is only read when the content is built again, so the icon must be
        // invalidated after its user value changes.
        FrameInvalidate(icon);
        CtlTextSetCodedText(Child(VN_SERVICE_ROW_CHILD_NAME), TextCode(VnGuildServiceName(service)));
        FrameSendMsg(Child(VN_SERVICE_ROW_CHILD_COST), GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)VnGuildServiceCost(service),
                     nullptr);
        // Only the detail variant has this child; a list row gets 0 here and skips the text. A
        // description of 0 becomes an empty text, which also wipes the one of the service shown
        // before.
        if (const uint32_t view = Child(VN_SERVICE_ROW_CHILD_DESCRIPTION)) {
            const uint32_t description = VnGuildServiceDescription(service);
            CtlTextSetCodedText(CtlViewGetPage(view), description ? TextCode(description) : u"");
        }
    }

    uint32_t m_frameId;
    VnGuildServiceRowParam m_param = {VN_SERVICE_NONE, 0};
};

// The page: it builds the list from the offered mask and derives the detail row and the buy button
// from the list's selection, the owned mask, the pending purchase and the gold. A purchase runs
// from Buy through the sent request to a vendor result, which TakeResult matches. Nothing is
// marked as owned before the success result arrives.
class CVnGuildAddService {
public:
    CVnGuildAddService(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnGuildServiceRecord* record = (const VnGuildServiceRecord*)createParam;
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_GUILD_ADD_SERVICE,
                    "service.service == CHAR_TRANSACTION_GUILD_ADD_SERVICE");
        // Only the two masks are kept, so the page needs the record no longer than its constructor
        // runs.
        m_offered = Masked("offered", record->offered);
        m_owned = Masked("owned", record->owned);
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            // Gold affects nothing here but the button and its tip; the rows' prices come from the
            // constant table.
            case UI_MSG_VENDOR_GOLD_CHANGED: RefreshBuy(); return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // A result that isn't for this page's purchase leaves the state alone. After a
                // match the pending service is already cleared, so the refresh can enable the
                // button for another try.
                if (!TakeResult(p1)) return;
                RefreshBuy();
                VnShowTransactionError(m_frameId, VN_SERVICE_CHILD_ERROR, p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (TakeResult(p1)) OnBought();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    // Bits past the table would index it: logged and dropped.
    static uint32_t Masked(const char* what, uint32_t mask) {
        if (mask & ~SERVICE_MASK) LogMsgA(LOG_ERROR, "VnGuildAddService: %s mask 0x%x past the services; cut", what, mask);
        return mask & SERVICE_MASK;
    }

    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t List() const { return CtlViewGetPage(Child(VN_SERVICE_CHILD_LIST)); }
    // The range test also guards the shift and makes VN_SERVICE_NONE count as not owned.
    bool Owned(uint32_t service) const { return service < GUILD_SERVICES && (m_owned >> service & 1); }

    // The page stores its pending purchase as a service, while VnTakeResult wants a flag, hence
    // the local. On a match the service moves from m_pending to m_bought: the page is free to buy
    // again, and OnBought still knows what was paid for.
    bool TakeResult(const void* payload) {
        bool pending = m_pending != VN_SERVICE_NONE;
        if (!VnTakeResult(payload, CHAR_TRANSACTION_GUILD_ADD_SERVICE, &pending)) return false;
        m_bought = m_pending;
        m_pending = VN_SERVICE_NONE;
        return true;
    }

    // The list's item codes are the services themselves, so the selected code needs no
    // translation. Anything else, no selection included, becomes VN_SERVICE_NONE.
    uint32_t Selection() const {
        CtlFrameListSelection selection = {};
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
        return selection.hasSelection && selection.selectedCode < GUILD_SERVICES ? selection.selectedCode
                                                                                 : VN_SERVICE_NONE;
    }

    void Create() {
        FrameCreate(m_frameId, HEADER_STYLE, VN_SERVICE_CHILD_HEADER, CtlTextProc, (void*)TextCode(TEXT_HEADER), nullptr);
        const uint32_t buy =
            FrameCreate(m_frameId, BUTTON_STYLE, VN_SERVICE_CHILD_BUY, UiCtlBtnProc, (void*)TextCode(TEXT_BUY), nullptr);
        const MathVec2 tipOffset = {0.0f, 1.0f};
        FrameSetTipPlacement(buy, TIP_PLACEMENT, FRAME_TIP_ALIGN_DEFAULT, &tipOffset);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_SERVICE_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(TEXT_LEAVE), nullptr);
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLE, VN_SERVICE_CHILD_LIST, UiCtlViewProc, nullptr, nullptr);
        CtlViewSetPage(view, LIST_STYLE, CtlFrameListSelectProc, nullptr);
        FrameCreate(m_frameId, DETAIL_STYLE, VN_SERVICE_CHILD_DETAIL, VnGuildServiceRowProc, nullptr, nullptr);
        // Takes the lowest set bit and clears it, which gives the rows in ascending order. For an
        // offer of 0x16 the services are 1, 2 and 4, with rest going 0x16, 0x14, 0x10, 0; an empty
        // mask adds no row.
        for (uint32_t rest = m_offered; rest; rest &= rest - 1) {
            const uint32_t service = (uint32_t)__builtin_ctz(rest);
            const VnGuildServiceRowParam param = {service, Owned(service) ? 1u : 0u};
            CtlFrameListAddItem(List(), 0, service, VnGuildServiceRowProc, (void*)&param);
        }
        // Both need the children and rows above. With nothing selected yet they disable the button
        // and hide the detail row.
        RefreshBuy();
        RefreshDetail();
        for (uint32_t msg : {UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_TRANSACTION_DONE, UI_MSG_VENDOR_GOLD_CHANGED})
            FrameSubscribeMsg(m_frameId, msg);
    }

    // Brings the detail row in line with the selection. Service and owned state travel as two
    // messages, because SetService alone would keep the owned mark of the service shown before.
    void RefreshDetail() {
        const uint32_t service = Selection();
        const uint32_t detail = Child(VN_SERVICE_CHILD_DETAIL);
        FrameShow(detail, service != VN_SERVICE_NONE);
        if (service == VN_SERVICE_NONE) return;
        FrameSendMsg(detail, VN_SERVICE_ROW_MSG_SET_SERVICE, (void*)(uintptr_t)service, nullptr);
        FrameSendMsg(detail, VN_SERVICE_ROW_MSG_SET_OWNED, (void*)(uintptr_t)Owned(service), nullptr);
    }

    // Must run after each change of its inputs: selection, pending purchase, owned mask or gold.
    // An empty tip means there is nothing to explain, and the old one is then cleared so that it
    // can't outlive its reason.
    void RefreshBuy() {
        const uint32_t service = Selection();
        Array<char16_t> tip;
        const uint32_t buy = Child(VN_SERVICE_CHILD_BUY);
        FrameEnable(buy, VnGuildServiceCanBuy(service, m_pending != VN_SERVICE_NONE, Owned(service), IVnReads::ReadGold(),
                                              &tip));
        if (tip.Count()) FrameSetTip(buy, 0, UiTipProc, tip.Ptr(), StrBytes(tip.Ptr()));
        else FrameClearTip(buy);
    }

    void Buy() {
        // A refresh may be due (gold spent elsewhere): only what the button's rule allows goes out.
        const uint32_t service = Selection();
        if (!VnGuildServiceCanBuy(service, m_pending != VN_SERVICE_NONE, Owned(service), IVnReads::ReadGold(), nullptr)) {
            RefreshBuy();
            return;
        }
        // Set before the request goes out, so that a further click is refused until the result is
        // in. The refresh then disables the button.
        m_pending = service;
        RefreshBuy();
        IVnReads::SendBuyGuildService(service, VnGuildServiceCost(service));
    }

    // Works with the service that was paid for, not with the selection, which the player may have
    // moved while waiting.
    void OnBought() {
        const uint32_t service = m_bought;
        // Row stays 0 when the list has no frame for that code, and the message is then skipped.
        if (uint32_t row = 0; (FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)service, &row), row))
            FrameSendMsg(row, VN_SERVICE_ROW_MSG_SET_OWNED, (void*)1, nullptr);
        Array<char16_t> name;
        TextCodeToBuffer(&name, VnGuildServiceName(service));
        IVnReads::ShowChatLine(TextCodeFormat(TEXT_BOUGHT, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END));
        // Has to precede the two refreshes, since both ask Owned. Buying service 2 with a mask of
        // 0x3 gives 0x7.
        m_owned |= 1u << service;
        if (Selection() == service) RefreshDetail();
        RefreshBuy();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_SERVICE_CHILD_BUY && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            Buy();
        } else if (n.childCode == VN_SERVICE_CHILD_LEAVE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
        } else if (n.childCode == VN_SERVICE_CHILD_LIST && n.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && n.p1 &&
                   ((const FrameNotifyMsg*)n.p1)->notifyId == ROW_NOTIFY_ACTIVATE) {
            // A double click on a row buys only when the button would; Buy then checks the rule
            // again with the current gold.
            if (FrameIsEnabled(Child(VN_SERVICE_CHILD_BUY))) Buy();
        } else if (n.childCode == VN_SERVICE_CHILD_LIST && n.notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
            RefreshBuy();
            RefreshDetail();
        }
    }

    uint32_t m_frameId;
    uint32_t m_offered = 0, m_owned = 0;
    uint32_t m_pending = VN_SERVICE_NONE, m_bought = VN_SERVICE_NONE;
};

}  // namespace

uint32_t VnGuildServiceName(uint32_t service) { return service < GUILD_SERVICES ? SERVICE_TEXTS[service][0] : 0; }

uint32_t VnGuildServiceDescription(uint32_t service) {
    return service < GUILD_SERVICES ? SERVICE_TEXTS[service][1] : 0;
}

// The constant table gives two values for a service, of which the page uses the first; the second
// is read only because the call fills both.
uint32_t VnGuildServiceCost(uint32_t service) {
    uint32_t price = 0, second = 0;
    ConstGuildGetService(service, &price, &second);
    return price;
}

// The single rule for the button, its tip and Buy. The cases are tried in order: pending or no
// service refuses without a tip, owned refuses with one, and gold is compared last. A null tip
// asks for the answer alone.
bool VnGuildServiceCanBuy(uint32_t service, bool pending, bool owned, uint32_t gold, Array<char16_t>* tip) {
    if (tip) tip->SetCount(0);
    if (pending || service >= GUILD_SERVICES) return false;
    Array<char16_t> name;
    TextCodeToBuffer(&name, VnGuildServiceName(service));
    if (owned) {
        if (tip) TextCodeFormatToBuffer(tip, TEXT_TIP_OWNED, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END);
        return false;
    }
    // Having exactly the price is enough. With a price of 1000, say, and 400 gold, the tip names
    // the service and the missing 600; the subtraction can't wrap because gold >= cost has already
    // returned.
    const uint32_t cost = VnGuildServiceCost(service);
    if (gold >= cost) return true;
    if (tip)
        TextCodeFormatToBuffer(tip, TEXT_TIP_SHORT, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_CODED2,
                               IVnReads::ReadGoldText(cost - gold), TEXT_PARAM_END);
    return false;
}

// Load and unload concern the row class as a whole, so they're handled here and never reach a row
// object. All others go to the instance of the frame.
void VnGuildServiceRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!s_iconImageList, "!s_iconImageList");
            // Cells of 64 in a width and height of 256 make 4 x 4 = 16 places, of which 14 are
            // used.
            s_iconImageList = UiArtCreateImageList(0, 0, ICONS_ART, {64, 64}, {256, 256}, ICONS);
            return;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_iconImageList); return;
        default: CtlInstance<CVnGuildServiceRow>::Proc(hdr, p1, p2);
    }
}

void VnGuildAddServiceProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnGuildAddService>::Proc(hdr, p1, p2); }
