// The crafter's page.
#include "Game/Ui/Game/Vendor/VnCraft.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnCraftItem.h"
#include "Game/Ui/Game/Vendor/VnCraftRules.h"
#include "Game/Ui/Game/Vendor/VnElementCache.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Game/Ui/UiError.h"

namespace {

// Runs the crafter's page as a frame procedure over one CVnCraft object kept in the frame's param
// slot. Selecting a list entry puts its item into the detail box, which works out whether it can
// be made and notifies the page, and that answer together with m_pending decides whether the craft
// button is enabled. A click makes Craft read item and quantity back from the detail box, gather
// the stacks and send one transaction, after which m_pending blocks further crafts until a result
// arrives. Bag and item messages update the element cache first and then reach the detail box and
// the entries through Tell.
constexpr uint32_t CRAFT_STYLE = 0x40002, EXIT_STYLE = 0x40000, LIST_VIEW_STYLE = 0x20000, LIST_STYLE = 0x18000;
constexpr uint32_t GOLD_STYLE = 0xC000, DETAIL_STYLE = 0x1001, HELP_STYLE = 0x40000, GOLD_LABEL_STYLE = 0x10000;
constexpr uint32_t TEXT_CRAFT = 972, TEXT_EXIT = 967, TEXT_HELP = 975, TEXT_GOLD = 1043, TEXT_TOO_MANY = 976;
constexpr uint32_t GOLD_LABEL_COLOR = 0xFFFFEAB8;

// Stands in when VnGetItemControls supplies no gold procedure, so the child frame still exists
// under its code.
void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

class CVnCraft {
public:
    CVnCraft(uint32_t frameId, const CharCliNoteCombat* offer) : m_frameId(frameId) {
        ASSERT_TEXT(offer && offer->kind == CHAR_TRANSACTION_CRAFT, "service.service == CHAR_TRANSACTION_CRAFT");
    }
    ~CVnCraft() { VnElementCacheDestroy(); }

    void Create(const CharCliNoteCombat* offer) {
        const uint32_t f = m_frameId;
        // The first two messages bring the answer to a sent craft, the other three report item
        // changes that can alter the material totals.
        for (uint32_t msg : {UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_TRANSACTION_DONE,
                             UI_MSG_VENDOR_BAG_ITEM_ADDED, UI_MSG_VENDOR_BAG_ITEM_REMOVED, UI_MSG_VENDOR_ITEM_CHANGED})
            FrameSubscribeMsg(f, msg);
        // The formula displays take their owned totals from this cache and count zero when it does
        // not exist, so it has to be made before the detail box and the entries.
        VnElementCacheCreate();
        const uint32_t craft =
            FrameCreate(f, CRAFT_STYLE, VN_CRAFT_CHILD_CRAFT, UiCtlBtnProc, (void*)TextCode(TEXT_CRAFT), u"BtnCraft");
        // Disabled to match m_craftable, which stays false until the detail box reports an item
        // that can be made.
        FrameEnable(craft, false);
        FrameCreate(f, EXIT_STYLE, VN_CRAFT_CHILD_EXIT, UiCtlBtnProc, (void*)TextCode(TEXT_EXIT), u"BtnExit");
        CtlViewFrameDesc page = {LIST_STYLE, CtlFrameListSelectProc, nullptr};
        const uint32_t view = FrameCreate(f, LIST_VIEW_STYLE, VN_CRAFT_CHILD_LIST, UiCtlViewProc, &page, u"ListItems");
        const FrameProc gold = VnGetItemControls().gold;
        FrameCreate(f, GOLD_STYLE, VN_CRAFT_CHILD_GOLD, gold ? gold : EmptyProc, nullptr, u"GoldInv");
        const uint32_t detail =
            FrameCreate(f, DETAIL_STYLE, VN_CRAFT_CHILD_DETAIL, VnCraftItemProc, nullptr, u"Detail");
        // Hidden until an entry is selected; OnNotify shows and hides it with the selection.
        FrameShow(detail, false);
        FrameCreate(f, HELP_STYLE, VN_CRAFT_CHILD_HELP, CtlTextProc, (void*)TextCode(TEXT_HELP), u"TxtHelp");
        const uint32_t label = FrameCreate(f, GOLD_LABEL_STYLE, VN_CRAFT_CHILD_GOLD_LABEL, CtlTextProc,
                                           (void*)TextCode(TEXT_GOLD), u"TxtGold");
        const uint32_t color = GOLD_LABEL_COLOR;
        FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        const uint32_t list = CtlViewGetPage(view);
        const uint32_t* goods = (const uint32_t*)offer->list;
        // The item id doubles as the entry's code in the list, so zeros and repeats are skipped:
        // offered ids 5, 0, 5, 7 give two entries, 5 and 7. A null list gives an empty page.
        for (uint32_t i = 0; goods && i < offer->words[1]; ++i)
            if (goods[i] && !CtlFrameListGetItemFrameId(list, goods[i]))
                CtlFrameListAddItem(list, 0, goods[i], VnCraftItemProc, (void*)&goods[i]);
        FrameApplyForm(f, u"VnCraft");
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        const uint32_t* words = (const uint32_t*)p1;
        switch (hdr->msgId) {
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_BAG_ITEM_ADDED:
                // Only slots below VN_BAG_SLOTS are counted. words[1] is the item and words[2] its
                // slot, and the entries are told only when the cache call returns true.
                if (words && words[2] < IVnReads::VN_BAG_SLOTS && VnElementCacheAdd(words[1])) Tell(words[1]);
                return;
            case UI_MSG_VENDOR_BAG_ITEM_REMOVED:
                if (words && words[2] < IVnReads::VN_BAG_SLOTS && VnElementCacheRemove(words[1])) Tell(words[1]);
                return;
            case UI_MSG_VENDOR_ITEM_CHANGED:
                // This message carries the item id in words[0] and no slot, unlike the two bag
                // messages.
                if (words && VnElementCacheUpdate(words[0])) Tell(words[0]);
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // Craft only ever sets m_pending, so this call, which gets its address, is the one
                // place where it can be cleared. UpdateCraft has to follow it, or the button would
                // keep its old state.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_CRAFT, &m_pending)) return;
                VnShowTransactionError(m_frameId, VN_CRAFT_CHILD_ERROR, p1);
                UpdateCraft();
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_CRAFT, &m_pending)) return;
                IVnReads::PlaySound(IVnReads::VN_SOUND_MADE);
                UpdateCraft();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t List() const { return CtlViewGetPage(Child(VN_CRAFT_CHILD_LIST)); }

    // Craft is enabled for a craftable selection while no craft is awaited.
    void UpdateCraft() { FrameEnable(Child(VN_CRAFT_CHILD_CRAFT), m_craftable && !m_pending); }

    // The material's element changed: the detail box and every entry work out their costs again.
    void Tell(uint32_t itemId) {
        uint32_t element = 0;
        // An item without a material element affects no formula, so nothing is sent.
        if (!IVnReads::ReadMaterialElement(itemId, &element)) return;
        FrameSendMsg(Child(VN_CRAFT_CHILD_DETAIL), VN_CRAFT_ITEM_MSG_ELEMENT, (void*)(uintptr_t)element, nullptr);
        const uint32_t list = List();
        uint32_t entry = 0, code = 0;
        // The walk uses the last entry's code as its cursor. With entries 5 and 7 in that order,
        // FIRST gives 5, AFTER 5 gives 7, and AFTER 7 finds nothing. entry is zeroed before each
        // step so that a call that finds nothing ends the loop.
        CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &entry, &code);
        while (entry) {
            FrameSendMsg(entry, VN_CRAFT_ITEM_MSG_ELEMENT, (void*)(uintptr_t)element, nullptr);
            const uint32_t at = code;
            entry = 0;
            CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, at, &entry, &code);
        }
    }

    // Sends one craft of the detail box's item. The pending and craftable checks are repeated here
    // rather than left to the button's enabled state, and each early return leaves m_pending
    // untouched, so the player can try again.
    void Craft() {
        const uint32_t detail = Child(VN_CRAFT_CHILD_DETAIL);
        const uint32_t itemId = VnItemGetItemId(detail);
        if (!itemId || m_pending || !m_craftable) return;
        const uint32_t quantity = VnItemGetQuantity(detail);
        uint32_t formula = 0, m = 0;
        // Success from VnCraftReadFormula means the formula index is in range, which the
        // dereference below relies on.
        if (!quantity || !VnCraftReadFormula(itemId, &formula, &m)) return;
        const ConstItemFormula& f = *ConstItemGetFormula(formula);
        // The product is taken in 64 bits because 100,000 crafts at 50,000 gold cost
        // 5,000,000,000, which would wrap to 705,032,704 in 32 bits and could pass the check
        // below.
        const uint64_t gold = (uint64_t)quantity * f.gold;
        if (gold > IVnReads::ReadGold()) {
            UpdateCraft();
            return;
        }
        uint32_t ids[VN_CRAFT_STACKS_MAX];
        uint32_t count = 0;
        // Gathering fails when the materials do not fit into ids. An error box still open is
        // destroyed first, since the new one takes the same child code.
        if (!VnCraftGather(f, m, quantity, ids, &count)) {
            // One transaction carries at most 16 stacks.
            if (const uint32_t old = Child(VN_CRAFT_CHILD_ERROR)) FrameDestroy(old);
            UiErrorBoxCreate(m_frameId, VN_CRAFT_CHILD_ERROR, TextCode(TEXT_TOO_MANY), false, false);
            return;
        }
        // The item and its quantity go as lists of length one, hence the count of 1 and the two
        // addresses.
        IVnReads::SendTransaction(CHAR_TRANSACTION_CRAFT, (uint32_t)gold, count, ids, 0, 1, &itemId, nullptr,
                                  &quantity);
        m_pending = true;
        UpdateCraft();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        switch (n.childCode) {
            case VN_CRAFT_CHILD_CRAFT:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Craft();
                return;
            case VN_CRAFT_CHILD_EXIT:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            case VN_CRAFT_CHILD_LIST:
                if (n.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                    const FrameNotifyMsg* item = (const FrameNotifyMsg*)n.p1;
                    // The list wraps an entry's own notification in n.p1. A double click is passed
                    // on to the craft button as a click message.
                    if (item && item->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICK)
                        FrameSendMsg(Child(VN_CRAFT_CHILD_CRAFT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
                } else if (n.notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) {
                    const uint32_t detail = Child(VN_CRAFT_CHILD_DETAIL);
                    FrameSendMsg(detail, VN_ITEM_MSG_CLEAR, nullptr, nullptr);
                    FrameShow(detail, false);
                    // Clearing the detail box resets its own flag without notifying, so the page
                    // has to drop its copy here.
                    m_craftable = false;
                    UpdateCraft();
                } else if (n.notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
                    uint32_t itemId = 0;
                    // n.p1 holds the entry's code, and the entry itself is asked for the item.
                    // m_craftable is not set here; it follows from the detail box's notification.
                    FrameSendMsg(CtlFrameListGetItemFrameId(List(), (uint32_t)(uintptr_t)n.p1), VN_ITEM_MSG_GET_INFO,
                                 nullptr, &itemId);
                    const uint32_t detail = Child(VN_CRAFT_CHILD_DETAIL);
                    FrameSendMsg(detail, VN_ITEM_MSG_SET_ITEM, &itemId, nullptr);
                    FrameShow(detail, true);
                }
                return;
            case VN_CRAFT_CHILD_DETAIL:
                if (n.notifyId == VN_CRAFT_ITEM_NOTIFY_CRAFTABLE) {
                    // The flag travels as a pointer value: null means the item cannot be made.
                    m_craftable = n.p1 != nullptr;
                    UpdateCraft();
                }
                return;
            default: return;
        }
    }

    uint32_t m_frameId;
    bool m_pending = false;    // a craft was sent and its result is awaited
    bool m_craftable = false;  // the detail box's item
};

}  // namespace

// Owns the page object from create to destroy. Once the page exists, Msg handles the other
// messages and calls FrameDefProc itself where needed, hence the return without a second call.
void VnCraftProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnCraft* page = hdr->param ? (CVnCraft*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!page, "!*hdr.param");
            const CharCliNoteCombat* offer = p1 ? *(const CharCliNoteCombat* const*)p1 : nullptr;
            page = new CVnCraft(hdr->frameId, offer);
            *hdr->param = (uintptr_t)page;
            // The pointer is stored before this call, so a message that reaches the frame while
            // its children are being built already finds the page.
            page->Create(offer);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete page;  // and its hold on the element cache
            // Cleared so that a later message finds no page and falls through to FrameDefProc
            // instead of using the deleted object.
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (page) {
                page->Msg(hdr, p1, p2);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
