// The PvP item unlock page: the type buttons, the server's upgrades grouped by profession, the
// selection's price and the unlock's round trip; and the upgrade's entry.
#include "Game/Ui/Game/Vendor/VnUnlockItem.h"

#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnRewardPoints.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

// --- The entry -------------------------------------------------------------------------------

constexpr uint32_t TAG_STYLE = 0x88000, TEXT_TAG = 1076, NAME_COLOR = 0xFFF0F0F0;
constexpr uint32_t TIP_DETAIL = 95;
// Name flag bit 0 names the unlock's price, which an unlocked upgrade has not.
constexpr uint32_t NAME_FLAG_PRICE = 1;

// An upgrade's entry, used for the rows and for the page's detail view. It adds a tag and its own
// forms to the common vendor item. Whether the upgrade is unlocked is not stored: a price of 0
// means it is, and each use reads the price afresh.
class CVnUnlockItemEntry : public CVnItem {
public:
    using CVnItem::CVnItem;

    // The base's creation runs first, since the name child is looked up right after it. Without an
    // item id, or with id 0, the entry still gets a form at once, the plain one, so that an empty
    // detail view is laid out.
    void Create(const uint32_t* itemId) {
        CVnItem::Create(nullptr, nullptr);
        const uint32_t color = NAME_COLOR;
        FrameSendMsg(FrameGetChild(m_frameId, VN_ITEM_CHILD_NAME), CTL_TEXTML_MSG_SET_COLOR, (void*)&color, nullptr);
        FrameShow(FrameCreate(m_frameId, TAG_STYLE, VN_UNLOCK_ITEM_ENTRY_CHILD_TAG, CtlTextProc,
                              (void*)TextCode(TEXT_TAG), u"TxtTag"),
                  false);
        if (itemId && *itemId) SetItem(*itemId);
        else ApplyForm();
    }

    // Takes the base's flags and clears only bit 0 when there is no price: flags of 5 become 4,
    // and the others stay as the base chose.
    void GetShowFlags(uint32_t* flags) override {
        CVnItem::GetShowFlags(flags);
        if (!IVnReads::ReadUnlockPrice(m_itemId)) *flags &= ~NAME_FLAG_PRICE;
    }

    // The tag and the form depend on the item's unlock state, so they are redone only on a reset;
    // other refreshes go straight to the base.
    void Refresh(bool reset) override {
        if (reset) {
            FrameShow(FrameGetChild(m_frameId, VN_UNLOCK_ITEM_ENTRY_CHILD_TAG), Unlocked());
            ApplyForm();
        }
        CVnItem::Refresh(reset);
    }

    void InstallTooltip() override {
        const FrameProc tip = VnGetItemControls().tip;
        // The tooltip procedure is supplied from outside; without one the entry has no tip.
        if (!tip) return;
        const VnItemTipParams params = {m_itemId, TIP_DETAIL, 0};
        FrameSetTip(m_frameId, 0, tip, &params, sizeof(params));
    }

private:
    // The test for an item id keeps an empty entry, which has no price to read, from counting as
    // unlocked.
    bool Unlocked() const { return m_itemId && !IVnReads::ReadUnlockPrice(m_itemId); }

    // Chooses one of four forms from two conditions: unlocked or not, and detail view or list row.
    void ApplyForm() {
        if (Unlocked())
            FrameApplyForm(m_frameId, IsDetail() ? u"VnUnlockItem-Item-Unlocked-Detail" : u"VnUnlockItem-Item-Unlocked");
        else
            FrameApplyForm(m_frameId, IsDetail() ? u"VnUnlockItem-Item-Detail" : u"VnUnlockItem-Item");
    }
};

// --- The page --------------------------------------------------------------------------------

constexpr uint32_t BUTTON_STYLE = 0x40100, DETAIL_STYLE = 0x1100, VIEW_STYLE = 0x20100, GROUPS_STYLE = 0x18000;
constexpr uint32_t POINTS_STYLE = 0x2100, PRICE_STYLE = 0x1100, HELP_STYLE = 0x100;
constexpr uint32_t TYPE_STYLE = 0x80000, TYPE_STYLE_FIRST = 0x180000;
constexpr uint32_t TEXT_UNLOCK = 1072, TEXT_LEAVE = 967, TEXT_HELP = 1073;
// The top byte marks the choice as a type and the mask keeps the type out of it: type 26 (0x1A) is
// sent as 0x0F00001A.
constexpr uint32_t CHOICE_TYPE = 0x0F000000, CHOICE_TYPE_MASK = 0xFFFFFF;
// The professions' groups: 0 to 10; profession 11 (none) joins group 0.
constexpr uint32_t PROFESSION_NONE = 11;

// The page. A type button sends a dialogue choice, the server's list comes back to Fill, and Fill
// sorts the upgrades into group frames inside a list. The groups notify the page of a selection,
// which Show turns into price and detail. The only state kept here is the open request: the
// selected item is asked from the list, and whether it can be paid from the price child.
class CVnUnlockItem {
public:
    CVnUnlockItem(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnServiceRecord* record = (const VnServiceRecord*)createParam;
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_UNLOCK_ITEM,
                    "CHAR_TRANSACTION_UNLOCK_ITEM == createParam.service");
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_CHAR_STAT_CHANGED:
                // The stat number travels in the pointer value. Only the button is refreshed, by
                // asking the price child again whether the points suffice.
                if ((uint32_t)(uintptr_t)p1 == IVnReads::VN_STAT_UNLOCK_POINTS) RefreshUnlock();
                return;
            case UI_MSG_VENDOR_UNLOCK_ITEMS:
                if (const CharCliNoteList* note = (const CharCliNoteList*)p1; note && note->a == CHAR_TRANSACTION_UNLOCK_ITEM)
                    Fill(note->count, (const uint32_t*)note->rows);
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // The call clears m_pending itself, so the refresh that follows can enable the
                // button again. A result of another kind, or one not waited for, changes nothing.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_UNLOCK_ITEM, &m_pending)) return;
                RefreshUnlock();
                VnShowTransactionError(m_frameId, VN_UNLOCK_ITEM_CHILD_ERROR, p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_UNLOCK_ITEM, &m_pending)) return;
                RefreshUnlock();
                IVnReads::PlaySound(IVnReads::VN_SOUND_DONE);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The group list is the frame inside the scrolling view, so messages for it must not go to the
    // view child.
    uint32_t Groups() const { return CtlViewGetPage(Child(VN_UNLOCK_ITEM_CHILD_LIST)); }

    // Creates the children by name, then applies the form that places them, and subscribes last.
    // The detail and the price start hidden, as nothing is selected yet.
    void Create() {
        const uint32_t f = m_frameId;
        FrameCreate(f, BUTTON_STYLE, VN_UNLOCK_ITEM_CHILD_UNLOCK, UiCtlBtnProc, (void*)TextCode(TEXT_UNLOCK), u"BtnUnlock");
        FrameCreate(f, BUTTON_STYLE, VN_UNLOCK_ITEM_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(TEXT_LEAVE), u"BtnLeave");
        FrameShow(FrameCreate(f, DETAIL_STYLE, VN_UNLOCK_ITEM_CHILD_DETAIL, VnUnlockItemEntryProc, nullptr, u"Detail"),
                  false);
        CtlViewFrameDesc groups = {GROUPS_STYLE, CtlFrameListSelectProc, nullptr};
        FrameCreate(f, VIEW_STYLE, VN_UNLOCK_ITEM_CHILD_LIST, UiCtlViewProc, &groups, u"ListItems");
        FrameCreate(f, POINTS_STYLE, VN_UNLOCK_ITEM_CHILD_POINTS, VnRewardPointsProc, nullptr, u"Points");
        FrameShow(FrameCreate(f, PRICE_STYLE, VN_UNLOCK_ITEM_CHILD_PRICE, VnRewardPointsProc, nullptr, u"Price"), false);
        FrameCreate(f, HELP_STYLE, VN_UNLOCK_ITEM_CHILD_HELP, CtlTextMlProc, (void*)TextCode(TEXT_HELP), u"TxtHelp");
        // Counts down: the decrement in the condition makes the body see the last type first and
        // the first type last, and the loop ends without stepping below the range. So
        // TYPE_STYLE_FIRST goes to the button created first, which is the last type's.
        for (uint32_t code = VN_UNLOCK_ITEM_CHILD_TYPE_LAST + 1; code-- > VN_UNLOCK_ITEM_CHILD_TYPE_FIRST;) {
            const uint32_t style = code == VN_UNLOCK_ITEM_CHILD_TYPE_LAST ? TYPE_STYLE_FIRST : TYPE_STYLE;
            char16_t name[] = u"BtnType00";  // the form's names, by the types' order
            const uint32_t index = code - VN_UNLOCK_ITEM_CHILD_TYPE_FIRST;
            // Writes the number over the two zeros, at positions 7 and 8, without a leading zero:
            // index 3 gives BtnType3, index 12 gives BtnType12. This holds for indices up to 19.
            name[7] = index < 10 ? u'0' + index : u'1';
            name[8] = index < 10 ? u'\0' : u'0' + (index - 10);
            const uint32_t button = FrameCreate(f, style, code, VnUnlockItemTypeProc, nullptr, name);
            FrameSendMsg(button, VN_UNLOCK_ITEM_TYPE_MSG_SET,
                         (void*)(uintptr_t)VN_UNLOCK_ITEM_TYPES[code - VN_UNLOCK_ITEM_CHILD_TYPE_FIRST], nullptr);
        }
        // Needs the first type's button, which the loop above creates last.
        FrameSendMsg(Child(VN_UNLOCK_ITEM_CHILD_TYPE_FIRST), CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
        FrameApplyForm(f, u"VnUnlockItem");
        RefreshUnlock();
        for (uint32_t msg : {UI_MSG_CHAR_STAT_CHANGED, UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_UNLOCK_ITEMS,
                             UI_MSG_VENDOR_TRANSACTION_DONE, UI_MSG_VENDOR_ITEM_REPLACED})
            FrameSubscribeMsg(f, msg);
    }

    // The ids come from the server: an item that is no upgrade, one for a type the prices do not
    // know, or one of a profession past the table is logged and left out.
    void Fill(uint32_t count, const uint32_t* ids) {
        // The list replaces what was shown, so the old groups go first; a null or zero-length list
        // leaves the page empty.
        FrameSendMsg(Groups(), CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
        for (uint32_t i = 0; ids && i < count; ++i) {
            const uint32_t id = ids[i];
            if (IVnReads::ReadItemType(id) != VN_ITEM_TYPE_COMPONENT) {
                LogMsgA(LOG_ERROR, "VnUnlockItem: item %u of type %u is no upgrade; left out", id,
                        IVnReads::ReadItemType(id));
                continue;
            }
            uint32_t code = 0, param = 0, kind = 0;
            // An upgrade with a target item type goes to group 0 without a header. One without a
            // target is grouped by profession: 5 goes to group 5 with its header, 11 to group 0.
            if (const uint32_t target = IVnReads::ReadUpgradeTarget(id)) {
                if (!VnUnlockItemKind(target, &kind)) {
                    LogMsgA(LOG_ERROR, "VnUnlockItem: upgrade %u of item type %u; left out", id, target);
                    continue;
                }
                param = VN_UNLOCK_ITEM_GROUP_NO_HEADER;
            } else {
                const uint32_t profession = IVnReads::ReadItemProfession(id);
                if (profession > PROFESSION_NONE) {
                    LogMsgA(LOG_ERROR, "VnUnlockItem: upgrade %u of profession %u; left out", id, profession);
                    continue;
                }
                code = param = profession == PROFESSION_NONE ? 0 : profession;
            }
            uint32_t group = CtlFrameListGetItemFrameId(Groups(), code);
            // The group is made when its first upgrade arrives, and the parameter counts only
            // then: later upgrades join group 0 with whatever header its first one gave it.
            if (!group) group = CtlFrameListAddItem(Groups(), 0, code, VnUnlockItemGroupProc, (void*)(uintptr_t)param);
            ASSERT_TEXT(group, "itemListFrameId");
            FrameSendMsg(group, VN_UNLOCK_ITEM_GROUP_MSG_ADD, (void*)&id, nullptr);
        }
        // The groups were cleared and rebuilt, so the button is judged against the list's present
        // selection.
        RefreshUnlock();
    }

    // Asks in two steps: the list names the selected group, then that group names its item. A gap
    // at either step gives 0, which callers take as no selection.
    uint32_t Selected() const {
        CtlFrameListSelection selection = {};
        FrameSendMsg(Groups(), CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
        if (!selection.hasSelection) return 0;
        uint32_t item = 0;
        if (const uint32_t group = CtlFrameListGetItemFrameId(Groups(), selection.selectedCode))
            FrameSendMsg(group, VN_UNLOCK_ITEM_GROUP_MSG_GET_SELECTED, nullptr, &item);
        return item;
    }

    // Fills the price before the detail and refreshes the button last, because CanUnlock asks the
    // price child, which must already hold this item's kind and cost.
    void Show(uint32_t item) {
        const uint32_t price = Child(VN_UNLOCK_ITEM_CHILD_PRICE);
        const uint32_t cost = IVnReads::ReadUnlockPrice(item);
        uint32_t kind = REWARD_POINTS_KIND_NONE;
        // The kind is worked out only for a component that has a price; an unlocked one keeps
        // REWARD_POINTS_KIND_NONE and its price line is hidden below.
        if (cost && IVnReads::ReadItemType(item) == VN_ITEM_TYPE_COMPONENT &&
            !VnUnlockItemKind(IVnReads::ReadUpgradeTarget(item), &kind))
            kind = REWARD_POINTS_KIND_NONE;
        FrameSendMsg(price, REWARD_POINTS_MSG_SET_KIND, (void*)(uintptr_t)kind, nullptr);
        if (cost) FrameSendMsg(price, REWARD_POINTS_MSG_SET_PRICE, (void*)(uintptr_t)cost, nullptr);
        FrameShow(price, cost != 0);
        const uint32_t detail = Child(VN_UNLOCK_ITEM_CHILD_DETAIL);
        FrameSendMsg(detail, VN_ITEM_MSG_SET_ITEM, (void*)&item, nullptr);
        FrameShow(detail, true);
        FrameRequestLayout(m_frameId);
        RefreshUnlock();
    }

    // Resets the price's kind as well as hiding it, so the child does not keep the last upgrade's
    // kind for the next question about points.
    void ClearShown() {
        const uint32_t price = Child(VN_UNLOCK_ITEM_CHILD_PRICE);
        FrameSendMsg(price, REWARD_POINTS_MSG_SET_KIND, (void*)(uintptr_t)REWARD_POINTS_KIND_NONE, nullptr);
        FrameShow(price, false);
        const uint32_t detail = Child(VN_UNLOCK_ITEM_CHILD_DETAIL);
        FrameSendMsg(detail, VN_ITEM_MSG_CLEAR, nullptr, nullptr);
        FrameShow(detail, false);
        RefreshUnlock();
    }

    // Goes from the page's own flag to the selection and its price, and asks the price child last.
    // The answer starts at 0, so if nothing writes it the upgrade counts as not payable.
    bool CanUnlock() const {
        if (m_pending) return false;
        const uint32_t item = Selected();
        if (!item || !IVnReads::ReadUnlockPrice(item)) return false;
        uint32_t payable = 0;
        FrameSendMsg(Child(VN_UNLOCK_ITEM_CHILD_PRICE), REWARD_POINTS_MSG_CAN_AFFORD, nullptr, &payable);
        return payable != 0;
    }

    void RefreshUnlock() { FrameEnable(Child(VN_UNLOCK_ITEM_CHILD_UNLOCK), CanUnlock()); }

    // Checks again at the moment of use, as points or selection may have changed since the button
    // was enabled. The request names one item, and the button stays disabled until a result is
    // taken.
    void Unlock() {
        if (!CanUnlock()) return;
        const uint32_t item = Selected();
        IVnReads::SendTransaction(CHAR_TRANSACTION_UNLOCK_ITEM, 0, 0, nullptr, 0, 1, &item);
        m_pending = true;
        RefreshUnlock();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        // The type buttons share one range of child codes, so they are handled before the switch,
        // and the offset in the range is the index into the type table.
        if (n.childCode >= VN_UNLOCK_ITEM_CHILD_TYPE_FIRST && n.childCode <= VN_UNLOCK_ITEM_CHILD_TYPE_LAST) {
            if (n.notifyId != CTL_BTN_NOTIFY_CHECKED) return;
            const uint32_t type = VN_UNLOCK_ITEM_TYPES[n.childCode - VN_UNLOCK_ITEM_CHILD_TYPE_FIRST];
            // The old type's groups and the shown upgrade go at once, so nothing of the old type
            // can be unlocked while the new list is on its way. Fill brings the new one.
            FrameSendMsg(Groups(), CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
            ClearShown();
            IVnReads::SendDialogChoice((type & CHOICE_TYPE_MASK) | CHOICE_TYPE);
            return;
        }
        switch (n.childCode) {
            case VN_UNLOCK_ITEM_CHILD_UNLOCK:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Unlock();
                return;
            case VN_UNLOCK_ITEM_CHILD_LEAVE:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK) FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            case VN_UNLOCK_ITEM_CHILD_LIST: {
                if (n.notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !n.p1) return;
                // The list wraps the group's notification in its own; the inner one tells what
                // happened and carries the item id in its p1 value.
                const FrameNotifyMsg& inner = *(const FrameNotifyMsg*)n.p1;
                // Activation presses the unlock button by message instead of calling Unlock, so it
                // takes the same way as a click of the player's.
                if (inner.notifyId == VN_UNLOCK_ITEM_GROUP_NOTIFY_ACTIVATE)
                    FrameSendMsg(Child(VN_UNLOCK_ITEM_CHILD_UNLOCK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
                else if (inner.notifyId == VN_UNLOCK_ITEM_GROUP_NOTIFY_CLEARED)
                    ClearShown();
                else if (inner.notifyId == VN_UNLOCK_ITEM_GROUP_NOTIFY_SELECTED)
                    Show((uint32_t)(uintptr_t)inner.p1);
                return;
            }
            default: return;
        }
    }

    uint32_t m_frameId;
    // Set when a request is sent and cleared by VnTakeResult; while it is set no second request
    // can go out.
    bool m_pending = false;
};

}  // namespace

// Always writes the kind, also when it returns false: 0 gives 0, 27 gives 1, and 3 gives
// REWARD_POINTS_KIND_NONE with false. Fill leaves an upgrade out on false, while Show only drops
// the kind.
bool VnUnlockItemKind(uint32_t targetType, uint32_t* kind) {
    switch (targetType) {
        case 0: *kind = 0; return true;
        case 2: case 5: case 12: case 15: case 22: case 24: case 26: case 27: case 32:
        case 35: case 36: case 37: case 38: case 39: case 40: case 41: *kind = 1; return true;
        default: *kind = REWARD_POINTS_KIND_NONE; return false;
    }
}

// Handles creation itself so that the frame gets this class and not the common item; the messages
// after that go to VnItemProc, and the overrides do the rest.
void VnUnlockItemEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnUnlockItemEntry* item = (CVnUnlockItemEntry*)VnItemGet(hdr);
    if (hdr->msgId == FRAME_MSG_CREATE && !item) {
        item = new CVnUnlockItemEntry(hdr->frameId, hdr->style);
        // Attached before Create runs, because Create adds children and applies a form, and
        // messages from that may already look for the item.
        VnItemAttach(hdr, item);
        // At creation p1 points to the create parameter, itself a pointer to the item id. The
        // page's detail view passes null there and Create accepts it.
        item->Create(p1 ? *(const uint32_t* const*)p1 : nullptr);
        FrameDefProc(hdr, p1, p2);
        return;
    }
    VnItemProc(hdr, p1, p2);
}

void VnUnlockItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnUnlockItem>::Proc(hdr, p1, p2); }
