// The vendor's list of the player's own items: the groups by bag, the headers, the selection
// and its moving on when the selected item leaves or its bag is hidden.
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnBagSelect.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

constexpr uint32_t GOLD_STYLE = 0xC000, VIEW_STYLE = 0x20000, LABEL_STYLE = 0x10000, HEADER_STYLE = 0xA4000;
constexpr uint32_t TEXT_EQUIPPED = 1042, TEXT_EMPTY = 1041, TEXT_GOLD = 1043;
constexpr uint32_t GOLD_LABEL_COLOR = 0xFFFFEAB8;
constexpr uint32_t ITEM_TYPE_NEVER_LISTED = 6;
constexpr uint32_t BAG_NAME_FLAGS = 2;
// In the outer list the headers have codes 0 to 5 and the item lists codes 7 to 12, so a code
// tells which of the two it names. Bag slot 2 is group 3, with header 3 and item list 10.
constexpr uint32_t GROUP_CODE_FIRST = 7;
// Size of the buffer each bag's contents are read into, and the limit given to ReadBagContents.
constexpr uint32_t ITEMS_MAX = 128;

// The groups in list order: the equipped items, then bag slots 0 to 4.
constexpr uint32_t GROUPS = 6;
// Signed and negative because 0 is a real group, the equipped items.
constexpr int32_t NONE = -1;
uint32_t BagOf(uint32_t group) { return group ? group - 1 : IVnReads::VN_BAG_EQUIPPED; }
// Inverse of BagOf. A bag outside the listed ones gives a number of GROUPS or more (slot 5 gives
// 6), so callers check either the bag or the result.
uint32_t GroupOf(uint32_t bag) { return bag == IVnReads::VN_BAG_EQUIPPED ? 0 : bag + 1; }

void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// Keeps one outer frame list holding a header and an inner item list for each group, with every
// entry's code equal to its item id. Create fills the groups from the current inventory, and later
// item messages go through Add, Remove and Refilter, which refresh the group's header. Clicks,
// removals and hidden bags change the selection through Select, which updates the marks and tells
// the parent. Whether a group counts as shown is asked from the bag selector each time and not
// stored here.
class CVnPlayerInventory {
public:
    CVnPlayerInventory(uint32_t frameId, const VnPlayerInventoryParams* params) : m_frameId(frameId) {
        ASSERT_TEXT(params && params->entryProc, "params.entryProc");
        // The parameters are copied, but the filter keeps being called with the same user value,
        // so whatever that refers to has to outlive this list.
        m_params = *params;
    }

    void Create() {
        const uint32_t f = m_frameId;
        // The bag selector is created first because Checked asks it for each group's state in the
        // loop below.
        FrameCreate(f, m_params.bagSelectStyle, VN_INVENTORY_CHILD_BAGS, VnBagSelectProc, nullptr, u"BagSelect");
        const FrameProc gold = VnGetItemControls().gold;
        FrameCreate(f, GOLD_STYLE, VN_INVENTORY_CHILD_GOLD, gold ? gold : EmptyProc, nullptr, u"GoldInv");
        // The view hosts the outer frame list as its page, and Outer fetches that page whenever a
        // group or header is needed.
        CtlViewFrameDesc page = {0, CtlFrameListProc, nullptr};
        FrameCreate(f, VIEW_STYLE, VN_INVENTORY_CHILD_LIST, UiCtlViewProc, &page, u"ListItems");
        const uint32_t label = FrameCreate(f, LABEL_STYLE, VN_INVENTORY_CHILD_GOLD_LABEL, CtlTextProc,
                                           (void*)TextCode(TEXT_GOLD), u"TxtGold");
        const uint32_t color = GOLD_LABEL_COLOR;
        FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        const uint32_t list = Outer();
        for (uint32_t g = 0; g < GROUPS; ++g) {
            CtlFrameListAddItem(list, HEADER_STYLE, g, CtlTextProc, nullptr);
            CtlFrameListAddItem(list, 0, GROUP_CODE_FIRST + g, CtlFrameListProc, nullptr);
            Show(g, Checked(g));
            // Sets the empty text at once, because a group that receives no items gets no refresh
            // from Add.
            RefreshHeader(g);
        }
        // A zero id is an empty equipment slot. Add may already select an item here, so the parent
        // can receive selection and added notifications while this frame is still being created.
        for (uint32_t slot = 0; slot < IVnReads::VN_EQUIP_SLOTS; ++slot)
            if (const uint32_t id = IVnReads::ReadEquippedItem(slot)) Add(0, id);
        uint32_t ids[ITEMS_MAX];
        for (uint32_t bag = 0; bag < IVnReads::VN_BAG_SLOTS; ++bag) {
            const uint32_t count = IVnReads::ReadBagContents(bag, ITEMS_MAX, ids);
            for (uint32_t i = 0; i < count; ++i) Add(GroupOf(bag), ids[i]);
        }
        for (uint32_t msg : {UI_MSG_VENDOR_BAG_ITEM_ADDED, UI_MSG_VENDOR_ITEM_EQUIPPED, UI_MSG_VENDOR_BAG_ITEM_REMOVED,
                             UI_MSG_VENDOR_ITEM_UNEQUIPPED, UI_MSG_VENDOR_ITEM_CHANGED})
            FrameSubscribeMsg(f, msg);
        FrameApplyForm(f, u"VnPlayerInventory");
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        const uint32_t* words = (const uint32_t*)p1;
        switch (hdr->msgId) {
            case VN_INVENTORY_MSG_GET_FRAME:
                ASSERT_TEXT(p2, "itemFrame");
                *(uint32_t*)p2 = EntryOf((uint32_t)(uintptr_t)p1);
                return;
            case VN_INVENTORY_MSG_IS_SHOWN: {
                ASSERT_TEXT(p2, "itemIsShown");
                const uint32_t id = (uint32_t)(uintptr_t)p1;
                *(uint32_t*)p2 = EntryOf(id) && CtlFrameListIsItemShown(Group(GroupOf(IVnReads::ReadItemBag(id))), id);
                return;
            }
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_BAG_ITEM_ADDED:
                // The words are the inventory owner, the item and the bag slot. Bags beyond the
                // listed slots have no group here, so their items are skipped.
                if (Own(words) && words[2] < IVnReads::VN_BAG_SLOTS) Add(GroupOf(words[2]), words[1]);
                return;
            case UI_MSG_VENDOR_ITEM_EQUIPPED:
                if (Own(words)) Add(0, words[1]);
                return;
            case UI_MSG_VENDOR_BAG_ITEM_REMOVED:
                if (Own(words) && words[2] < IVnReads::VN_BAG_SLOTS) Remove(GroupOf(words[2]), words[1]);
                return;
            case UI_MSG_VENDOR_ITEM_UNEQUIPPED:
                if (Own(words)) Remove(0, words[1]);
                return;
            case UI_MSG_VENDOR_ITEM_CHANGED:
                if (words) Refilter(words[0]);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Outer() const { return CtlViewGetPage(FrameGetChild(m_frameId, VN_INVENTORY_CHILD_LIST)); }
    uint32_t Group(uint32_t g) const { return CtlFrameListGetItemFrameId(Outer(), GROUP_CODE_FIRST + g); }
    uint32_t Header(uint32_t g) const { return CtlFrameListGetItemFrameId(Outer(), g); }
    bool Checked(uint32_t g) const {
        return VnBagSelectIsSelected(FrameGetChild(m_frameId, VN_INVENTORY_CHILD_BAGS), BagOf(g));
    }
    bool Own(const uint32_t* words) const { return words && words[0] == IVnReads::ReadInventoryOwner(); }
    // The filter returns true for an item to hide. Without a filter nothing is hidden.
    bool Hidden(uint32_t id) const { return m_params.filter && m_params.filter(id, m_params.user); }

    uint32_t EntryOf(uint32_t id) const {
        // Id 0 ends the loop at once, so callers can pass m_item without checking that something
        // is selected.
        for (uint32_t g = 0; id && g < GROUPS; ++g)
            if (const uint32_t entry = CtlFrameListGetItemFrameId(Group(g), id)) return entry;
        return 0;
    }

    void Show(uint32_t g, bool show) {
        FrameShow(Header(g), show);
        FrameShow(Group(g), show);
    }

    // Despite the name, relation decides which shown entry is found: first, last, or the one
    // before or after sibling. The returned code is the item id, and 0 means there is none.
    uint32_t FirstShown(uint32_t g, uint32_t relation, uint32_t sibling) const {
        uint32_t frame = 0, code = 0;
        CtlFrameListGetShownItem(Group(g), relation, sibling, &frame, &code);
        return frame ? code : 0;
    }

    void RefreshHeader(uint32_t g) {
        Array<char16_t> name;
        if (!g) {
            TextCodeToBuffer(&name, TEXT_EQUIPPED);
        } else if (const uint32_t bag = IVnReads::ReadBagItem(BagOf(g))) {
            // The name is copied because TextCodeFormat may build another text from it below.
            VnCopyCodedText(&name, IVnReads::ReadItemPlainName(bag, BAG_NAME_FLAGS));
        } else {
            return;  // a slot without a bag keeps its text
        }
        const uint32_t header = Header(g);
        // Only shown entries count, so a bag whose items are all filtered out gets the empty text
        // as well.
        if (FirstShown(g, CTL_FRAME_LIST_FIRST, 0)) CtlTextSetCodedText(header, name.Ptr());
        else CtlTextSetCodedText(header, TextCodeFormat(TEXT_EMPTY, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END));
    }

    void Select(int32_t g, uint32_t id) {
        // Selecting the current item again does nothing and sends no notification. Id 0 always
        // passes, so clearing notifies the parent even when nothing was selected.
        if (id && id == m_item) return;
        // The old entry is looked up through m_item, so this has to happen before m_item is
        // overwritten. An entry that is already gone is skipped.
        if (const uint32_t old = EntryOf(m_item)) FrameSendMsg(old, VN_ITEM_MSG_DESELECT, nullptr, nullptr);
        m_item = id;
        m_group = id ? g : NONE;
        if (id) {
            FrameSendMsg(EntryOf(id), VN_ITEM_MSG_SELECT, nullptr, nullptr);
            // The parent gets a pointer to the selected id, or null when the selection is cleared.
            FrameNotifyParent(m_frameId, VN_INVENTORY_NOTIFY_SELECTED, &m_item, nullptr);
        } else {
            FrameNotifyParent(m_frameId, VN_INVENTORY_NOTIFY_SELECTED, nullptr, nullptr);
        }
    }

    // Forward from the selection through the later shown bags, then backward through the
    // earlier ones; nothing found selects nothing.
    void MoveOn() {
        // With no selection there is no place to continue from, so the first shown item of the
        // first checked group is taken.
        if (m_group == NONE) {
            for (uint32_t g = 0; g < GROUPS; ++g)
                if (const uint32_t id = Checked(g) ? FirstShown(g, CTL_FRAME_LIST_FIRST, 0) : 0)
                    return Select((int32_t)g, id);
            return Select(NONE, 0);
        }
        const uint32_t from = (uint32_t)m_group;
        // From group 2 the search takes later items in group 2, then groups 3, 4 and 5, then
        // earlier items in group 2, and then goes back through the other groups.
        if (const uint32_t id = Checked(from) ? FirstShown(from, CTL_FRAME_LIST_AFTER, m_item) : 0)
            return Select((int32_t)from, id);
        for (uint32_t g = from + 1; g < GROUPS; ++g)
            if (const uint32_t id = Checked(g) ? FirstShown(g, CTL_FRAME_LIST_FIRST, 0) : 0)
                return Select((int32_t)g, id);
        if (const uint32_t id = Checked(from) ? FirstShown(from, CTL_FRAME_LIST_BEFORE, m_item) : 0)
            return Select((int32_t)from, id);
        for (uint32_t step = 1; step < GROUPS; ++step) {
            // Adding GROUPS before the subtraction keeps the unsigned value from wrapping. From
            // group 2 the order is 1, 0, 5, 4, 3. The last three were already searched going
            // forward, so in effect 1 and 0 decide, each giving its last shown item.
            const uint32_t g = (from + GROUPS - step) % GROUPS;
            if (const uint32_t id = Checked(g) ? FirstShown(g, CTL_FRAME_LIST_LAST, 0) : 0)
                return Select((int32_t)g, id);
        }
        Select(NONE, 0);
    }

    void Add(uint32_t g, uint32_t id) {
        if (!id || IVnReads::ReadItemType(id) == ITEM_TYPE_NEVER_LISTED) return;
        const uint32_t group = Group(g);
        // An id is the entry's code within its group, so an item reported again replaces its entry
        // instead of appearing twice.
        if (CtlFrameListGetItemFrameId(group, id))
            FrameSendMsg(group, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)id, nullptr);
        CtlFrameListAddItem(group, 0, id, m_params.entryProc, (void*)&id);
        const bool hidden = Hidden(id);
        // Hidden entries stay in the list so that Refilter can show them later. Hiding comes
        // before RefreshHeader, which counts only shown entries.
        if (hidden) CtlFrameListShowItem(group, id, false);
        RefreshHeader(g);
        if (m_item == id) {
            FrameSendMsg(EntryOf(id), VN_ITEM_MSG_SELECT, nullptr, nullptr);  // the new entry shows it
        } else if (!m_item && !hidden && Checked(g)) {
            Select((int32_t)g, id);
        }
        FrameNotifyParent(m_frameId, VN_INVENTORY_NOTIFY_ADDED, (void*)(uintptr_t)id, nullptr);
    }

    void Remove(uint32_t g, uint32_t id) {
        const uint32_t group = Group(g);
        if (!id || !CtlFrameListGetItemFrameId(group, id)) return;
        // MoveOn searches relative to the selected entry, so it has to run while that entry is
        // still in the list.
        if (id == m_item) MoveOn();
        if (id == m_item) Select(NONE, 0);  // nothing else to move to
        FrameSendMsg(group, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)id, nullptr);
        // Refreshed after the removal, so that losing the last shown item switches the header to
        // its empty text.
        RefreshHeader(g);
    }

    void Refilter(uint32_t id) {
        const uint32_t g = GroupOf(IVnReads::ReadItemBag(id));
        const uint32_t group = Group(g);
        if (!CtlFrameListGetItemFrameId(group, id)) return;
        // The filter is asked again because the changed data may alter its answer. The entry
        // itself is kept, and only its visibility changes.
        CtlFrameListShowItem(group, id, !Hidden(id));
        RefreshHeader(g);
    }

    void OnBags(uint32_t bag, bool show) {
        const uint32_t g = GroupOf(bag);
        // The bag number comes from a notification, and one without a group here is ignored.
        if (g >= GROUPS) return;
        Show(g, show);
        if (show) {
            RefreshHeader(g);
            // Showing a bag selects something only when nothing was selected. An existing
            // selection stays where it is.
            if (!m_item) MoveOn();
        } else if (m_group == (int32_t)g) {
            MoveOn();
        }
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_INVENTORY_CHILD_BAGS) {
            if (n.notifyId == VN_BAG_SELECT_NOTIFY_SHOW || n.notifyId == VN_BAG_SELECT_NOTIFY_HIDE)
                OnBags((uint32_t)(uintptr_t)n.p1, n.notifyId == VN_BAG_SELECT_NOTIFY_SHOW);
            return;
        }
        if (n.childCode != VN_INVENTORY_CHILD_LIST || n.notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !n.p1) return;
        // The outer list passes on a group's notification, which carries its entry's.
        const FrameNotifyMsg* group = (const FrameNotifyMsg*)n.p1;
        // Headers are items of the outer list too, but their codes are below GROUP_CODE_FIRST, so
        // their notifications end here.
        if (group->childCode < GROUP_CODE_FIRST || group->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !group->p1) return;
        const FrameNotifyMsg* entry = (const FrameNotifyMsg*)group->p1;
        // At this level childCode is the item id. The group comes from the level above: code 9
        // there is group 2, which is bag slot 1.
        if (entry->notifyId == VN_ITEM_NOTIFY_CLICK)
            Select((int32_t)(group->childCode - GROUP_CODE_FIRST), entry->childCode);
        else if (entry->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICK)
            FrameNotifyParent(m_frameId, VN_INVENTORY_NOTIFY_ACTIVATE, (void*)(uintptr_t)entry->childCode, nullptr);
    }

    uint32_t m_frameId;
    VnPlayerInventoryParams m_params{};
    // Select sets this together with m_item, so it is NONE exactly when m_item is 0. MoveOn relies
    // on that to choose its starting point.
    int32_t m_group = NONE;  // the selected item's group
    uint32_t m_item = 0;
};

}  // namespace

uint32_t VnPlayerInventoryGetFrame(uint32_t frameId, uint32_t itemId) {
    // Stays 0 when the item has no entry or the frame does not answer.
    uint32_t frame = 0;
    FrameSendMsg(frameId, VN_INVENTORY_MSG_GET_FRAME, (void*)(uintptr_t)itemId, &frame);
    return frame;
}

void VnPlayerInventoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnPlayerInventory* list = hdr->param ? (CVnPlayerInventory*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!list, "!*hdr.param");
            // p1 is the address of the create parameter. The constructor asserts that the
            // parameters and their entry procedure are present, since Add creates every entry with
            // it.
            list = new CVnPlayerInventory(hdr->frameId, p1 ? *(const VnPlayerInventoryParams* const*)p1 : nullptr);
            *hdr->param = (uintptr_t)list;
            // Create runs after the pointer is stored, because adding items sends messages and the
            // list has to be reachable from its frame by then.
            list->Create();
            break;
        case FRAME_MSG_DESTROY:
            delete list;
            // Clearing the slot sends later messages to the default handling instead of the
            // deleted list.
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (list) {
                list->Msg(hdr, p1, p2);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
