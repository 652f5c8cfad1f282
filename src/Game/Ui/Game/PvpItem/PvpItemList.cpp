// A PvP item or upgrade list: which rows fit the page's selection, their order and the one
// selected entry.
#include "Game/Ui/Game/PvpItem/PvpItemList.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/Game/PvpItem/PvpItemInt.h"

namespace {

constexpr uint32_t UI_MSG_ATTRIBUTES_CHANGED = 0x10000030;
constexpr uint32_t VIEW_STYLE = 0x20000, HEADER_TEXT_STYLE = 8;
constexpr uint32_t NO_TEXT = 100298;
constexpr uint32_t ITEM_FLAG_PVP = 0x10, ITEM_FLAG_CUSTOMIZED = 0x10000000;
constexpr uint32_t HIDDEN_BIT = 0x1;
// Pages 0 to 2 are offered for any agent; later pages are filled only for the controlled one.
constexpr uint32_t LAST_HERO_PAGE = 2;
constexpr uint32_t TIMER_SCROLL = 1;
constexpr float SCROLL_DELAY = 0.25f;

// One list's state, allocated on create, reached through the frame's param and freed on destroy.
// The fields from the filter describe the entries now in the list, so they change only together
// with a refill.
struct ListRec {
    uint32_t agent;
    uint32_t group;
    uint32_t mask;
    uint32_t frameId;
    uint32_t itemType;
    uint32_t profession;
    // The selected entry's code, or -1 for none. Code 0 is a real entry, so tests for "none" must
    // be selected < 0, not !selected.
    int32_t selected;
    uint32_t kind;
    uint32_t slot;
};

ListRec* Get(const FrameMsgHdr* hdr) { return hdr->param ? (ListRec*)*hdr->param : nullptr; }

uint32_t Entries(const ListRec& l) { return CtlViewGetPage(FrameGetChild(l.frameId, PVP_ITEM_LIST_CHILD_VIEW)); }
uint32_t EntryFrame(const ListRec& l, uint32_t code) { return CtlFrameListGetItemFrameId(Entries(l), code); }
// The frame test comes first, so the shown flag is asked only for a code that has an entry.
bool Shown(const ListRec& l, uint32_t code) { return EntryFrame(l, code) && CtlFrameListIsItemShown(Entries(l), code); }

bool IsControlled(uint32_t agent) { return agent && agent == CharCliAgentGetControlled(); }

// Which unlock item types go with the selected item type.
bool UnlockFits(uint32_t t, uint32_t u) {
    // An unlock of exactly the selected type fits whatever the switch says. Otherwise the type's
    // case decides: type 22 takes unlock types 37, 40 and 41, while type 5 takes 37, 38 and 40.
    if (t == PVP_ITEM_TYPE_ANY || u == t) return true;
    switch (t) {
    case 2: case 5: case 15: case 27: case 32: case 35: case 36: return u == 37 || u == 38 || u == 40;
    case 4: case 7: case 13: case 16: case 19: return u == 0;
    case 12: case 24: case 39: return u == 39 || u == 40;
    case 22: case 26: return u == 37 || u == 40 || u == 41;
    default: return false;
    }
}

// The entry copies these fields into its own record when it is created and keeps no pointer to
// this local.
void Add(const ListRec& l, uint32_t code) {
    PvpItemEntryParams params = {l.agent, l.slot, code, l.kind};
    CtlFrameListAddItem(Entries(l), 0, code, PvpItemEntryProc, &params);
}

// Adds the table rows that pass every test for the list's kind. Both loops start at 1 because code
// 0 is the special entry, which SetFilter adds itself. Locked unlocks are not filtered out here;
// the entry greys itself and the sort puts it last.
void Fill(const ListRec& l) {
    if (l.kind == PVP_ITEM_LIST_ITEMS && !IsControlled(l.agent) && l.group > LAST_HERO_PAGE) return;
    if (l.kind == PVP_ITEM_LIST_ITEMS) {
        for (uint32_t i = 1; i < ITEM_PVP_ITEM_COUNT; ++i) {
            const ConstItemPvpItem* row = ConstItemPvpGetItem(i);
            // A row needs at least one bit in common with the list's mask, so a row whose own mask
            // is 0 is dropped even under PVP_ITEM_LIST_MASK_ALL.
            if (!row->iconFile || !(row->upgradeMask & l.mask)) continue;
            if (row->profession != ITEM_PVP_PROFESSION_ANY && row->profession != l.profession) continue;
            // Slot and page group must both match. The group a new list starts with,
            // PVP_ITEM_PAGES, has no types and so matches no row.
            if (ItemCliGetTypeEquipSlot(row->itemType) != l.slot || !PvpItemTypeInGroup(row->itemType, l.group))
                continue;
            Add(l, i);
        }
        return;
    }
    for (uint32_t i = 1; i < ITEM_PVP_UNLOCK_COUNT; ++i) {
        const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(i);
        if (!row->iconFile || (row->hidden & HIDDEN_BIT) || !(row->flags & l.mask)) continue;
        if (row->profession != ITEM_PVP_PROFESSION_ANY && row->profession != l.profession) continue;
        if (!UnlockFits(l.itemType, row->itemType)) continue;
        Add(l, i);
    }
}

void Select(ListRec& l, int32_t code, bool notify);

// The special item entry: the agent's item in the slot, unless it is a created PvP item or
// a hero's beyond the weapon pages.
void UpdateEquipped(ListRec& l) {
    // Entry 0 exists in an item list only after a filter has been applied, so equipment messages
    // that come earlier end here.
    if (l.kind != PVP_ITEM_LIST_ITEMS || !EntryFrame(l, 0)) return;
    FrameSendMsg(EntryFrame(l, 0), PVP_ITEM_ENTRY_MSG_REFRESH, nullptr, nullptr);
    const uint32_t inventory = PvpItemAgentInventory(l.agent);
    uint32_t state = 0;
    const uint32_t item = inventory && l.slot < PVP_ITEM_SLOT_NONE ? ItemCliInventoryGetEquipped(inventory, l.slot, &state) : 0;
    const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
    // Both flags must be set to hide the entry. With an empty slot, data is null and the entry
    // stays shown as the "none" choice.
    bool shown = !(data && (data->flags & ITEM_FLAG_PVP) && (data->flags & ITEM_FLAG_CUSTOMIZED));
    if (!IsControlled(l.agent) && l.group > LAST_HERO_PAGE) shown = false;
    CtlFrameListShowItem(Entries(l), 0, shown);
    // With nothing selected, entry 0 becomes the default and the parent is told. This is how an
    // item list gets its first selection after SetFilter has cleared the old one.
    if (shown && l.selected < 0) Select(l, 0, true);
}

// Moves the selection to code, or clears it when code is negative. The old entry is unmarked
// first, so at most one is marked. Asking for the code already selected does nothing and sends no
// notification.
void Select(ListRec& l, int32_t code, bool notify) {
    if (code == l.selected) return;
    if (l.selected >= 0)
        if (const uint32_t old = EntryFrame(l, (uint32_t)l.selected))
            FrameSendMsg(old, PVP_ITEM_ENTRY_MSG_SET_SELECTED, nullptr, nullptr);
    // Cleared before the new code is checked, so a search that finds no usable entry leaves the
    // list with no selection.
    l.selected = -1;
    if (code < 0) return;
    // A code that is missing, hidden or locked is refused. Only unlock entries are ever locked, so
    // for items the shown test decides.
    if (!Shown(l, (uint32_t)code) || [&] {
            PvpItemEntryState s = {};
            return PvpItemEntryGetState(EntryFrame(l, (uint32_t)code), &s) && s.locked;
        }()) {
        // The first shown entry that can be selected stands in.
        code = -1;
        // Walks the shown entries in list order, with itemCode serving both as the cursor and as
        // the result; a zero frame ends the walk. If locked unlock 12 is asked for and the first
        // unlocked entry is 7, then 7 is selected.
        uint32_t frame = 0, itemCode = 0;
        CtlFrameListGetShownItem(Entries(l), CTL_FRAME_LIST_FIRST, 0, &frame, &itemCode);
        while (frame) {
            PvpItemEntryState s = {};
            if (PvpItemEntryGetState(frame, &s) && !s.locked) {
                code = (int32_t)itemCode;
                break;
            }
            CtlFrameListGetShownItem(Entries(l), CTL_FRAME_LIST_AFTER, itemCode, &frame, &itemCode);
        }
        if (code < 0) return;
    }
    l.selected = code;
    FrameSendMsg(EntryFrame(l, (uint32_t)code), PVP_ITEM_ENTRY_MSG_SET_SELECTED, (void*)1, nullptr);
    if (notify) FrameNotifyParent(l.frameId, PVP_ITEM_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)code, nullptr);
}

void SetFilter(ListRec& l, const PvpItemListFilter& f) {
    // Both bounds are inclusive: a profession equal to CHAR_PROFESSIONS and the "none" slot pass,
    // and only higher values are fatal.
    ASSERT_TEXT(f.profession < CHAR_PROFESSIONS + 1, "msg.profession < CHAR_PROFESSIONS");
    ASSERT_TEXT(f.slot <= ITEM_CLI_EQUIP_SLOT_NONE, "msg.slot < ITEM_EQUIP_SLOTS");
    // An unchanged filter keeps the entries, selection and scroll position. An item list ignores a
    // change of itemType alone, since Fill reads that field only for unlocks.
    if (f.slot == l.slot && f.profession == l.profession && f.agent == l.agent &&
        (l.kind == PVP_ITEM_LIST_ITEMS || f.itemType == l.itemType) && f.group == l.group)
        return;
    l.agent = f.agent;
    l.group = f.group;
    l.itemType = f.itemType;
    l.profession = f.profession;
    l.slot = f.slot;
    const uint32_t header = FrameGetChild(l.frameId, PVP_ITEM_LIST_CHILD_HEADER);
    if (l.kind == PVP_ITEM_LIST_UNLOCKS) {
        const uint32_t typeText = GmApiItemTypeText(l.itemType, l.mask);
        // With the header hidden, Layout reserves no strip for it and the entries get the full
        // height.
        FrameShow(header, typeText != NO_TEXT);
        if (typeText != NO_TEXT)
            CtlTextSetCodedText(header, TextCodeFormat(PVP_ITEM_TEXT_UPGRADE, TEXT_PARAM_CODED1, TextCode(typeText),
                                                       TEXT_PARAM_END));
    } else {
        CtlTextSetCodedText(header, TextCode(PVP_ITEM_TEXT_ITEMS));
    }
    // Must come before the clear, while the old entry can still be unmarked. If selected kept its
    // old code, Select would return early for the same code in the new list and its new entry
    // would never be marked.
    Select(l, -1, false);
    FrameSendMsg(Entries(l), CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    // Added whatever Fill finds, so UpdateEquipped has an entry to show or hide.
    if (l.kind == PVP_ITEM_LIST_ITEMS) Add(l, 0);
    Fill(l);
    // Tested after Fill: an upgrade list gets the "no upgrade" entry only when no unlock fits.
    if (l.kind == PVP_ITEM_LIST_UNLOCKS && CtlFrameListIsEmpty(Entries(l))) Add(l, 0);
    CtlFrameListSort(Entries(l));
    // Runs after the sort because it may select, and Select's fallback goes by list order.
    UpdateEquipped(l);
    FrameInvalidateLayout(l.frameId);
    // The selected entry is scrolled into view once the new entries have their places.
    FrameKillTimer(l.frameId, TIMER_SCROLL);
    FrameSetTimer(l.frameId, TIMER_SCROLL, SCROLL_DELAY);
}

void ScrollToSelected(const ListRec& l) {
    // The timer fires later, when the selection may have been cleared or its entry removed.
    if (l.selected < 0 || !EntryFrame(l, (uint32_t)l.selected)) return;
    MathRect rect = {};
    CtlFrameListGetItemRect(Entries(l), (uint32_t)l.selected, &rect);
    CtlViewScrollToRect(FrameGetChild(l.frameId, PVP_ITEM_LIST_CHILD_VIEW), &rect);
}

// Visits hidden entries too. It does not sort, so a caller whose change can affect the sort keys
// must sort afterwards.
void RefreshEntries(const ListRec& l) {
    uint32_t frame = 0, code = 0;
    CtlFrameListGetItem(Entries(l), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    while (frame) {
        FrameSendMsg(frame, PVP_ITEM_ENTRY_MSG_REFRESH, nullptr, nullptr);
        CtlFrameListGetItem(Entries(l), CTL_FRAME_LIST_AFTER, code, &frame, &code);
    }
}

void Create(ListRec& l) {
    const uint32_t f = l.frameId;
    const uint32_t header = FrameCreate(f, 0, PVP_ITEM_LIST_CHILD_HEADER, CtlTextProc, nullptr, u"Header");
    FrameSetTextStyle(header, HEADER_TEXT_STYLE);
    const uint32_t view = FrameCreate(f, VIEW_STYLE, PVP_ITEM_LIST_CHILD_VIEW, UiCtlViewProc, nullptr, u"Entries");
    // The list becomes the view's page here; Entries, used on the next line, has nothing to return
    // before this.
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    CtlFrameListSetSortHandler(Entries(l), l.kind == PVP_ITEM_LIST_ITEMS ? PvpItemListSortItems : PvpItemListSortUnlocks);
    FrameSubscribeMsg(f, UI_MSG_ATTRIBUTES_CHANGED);
    FrameSubscribeMsg(f, UI_MSG_PVP_UNLOCKS_CHANGED);
    // Only an item list has an entry that depends on worn equipment.
    if (l.kind == PVP_ITEM_LIST_ITEMS)
        for (uint32_t msg : {UI_MSG_ITEM_EQUIPPED, UI_MSG_ITEM_REMOVED, UI_MSG_ITEM_UNEQUIPPED}) FrameSubscribeMsg(f, msg);
}

// The header takes a strip at the top, the entries the rest.
void Layout(const ListRec& l, const FrameSizedMsg* m) {
    if (!m || m->clientW <= 0 || m->clientH <= 0) return;
    MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
    const uint32_t header = FrameGetChild(l.frameId, PVP_ITEM_LIST_CHILD_HEADER);
    // The header is placed first because it consumes its height from margins, and the view then
    // fills what is left.
    if (FrameIsShown(header))
        FrameSetMargins(header, FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT, &margins, nullptr);
    FrameSetMargins(FrameGetChild(l.frameId, PVP_ITEM_LIST_CHILD_VIEW), FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM |
                    FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &margins, nullptr);
}

// The sort keys: a rank (lower first), then a number.
struct Key {
    uint32_t rank, order;
};
// Equal keys give false both ways, so neither entry is said to follow the other. {1, 4} goes after
// {0, 90}: order counts only within one rank.
bool After(Key a, Key b) { return a.rank != b.rank ? a.rank > b.rank : a.order > b.order; }

Key ItemKey(uint32_t frame) {
    PvpItemEntryState s = {};
    PvpItemEntryGetState(frame, &s);
    // The special entry comes first; a frame without a readable state leaves code 0 and sorts with
    // it.
    if (!s.code) return {0, 0};
    uint32_t attribute = 0, rank = 0;
    const bool has = ItemCliGetPvpItemAttribute(s.code, &attribute, &rank);
    // Items whose requirement the agent meets come first; those with an unmet one and those with
    // none share rank 2. Item 30 with a met requirement precedes item 5 without one: {1, 30}
    // against {2, 5}.
    return {has && !s.requirementUnmet ? 1u : 2u, s.code};
}

Key UnlockKey(uint32_t frame) {
    PvpItemEntryState s = {};
    PvpItemEntryGetState(frame, &s);
    if (!s.code) return {0, 0};
    // Unlocked rows come before locked ones, whatever their orderKey.
    return {s.locked ? 1u : 0u, ConstItemPvpGetUnlock(s.code)->orderKey};
}

}  // namespace

uint32_t PvpItemListSortItems(uint32_t entryA, uint32_t entryB) { return After(ItemKey(entryA), ItemKey(entryB)); }
uint32_t PvpItemListSortUnlocks(uint32_t entryA, uint32_t entryB) {
    return After(UnlockKey(entryA), UnlockKey(entryB));
}

void PvpItemListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    ListRec* l = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!l, "!*hdr.param");
        // On create p1 points to the parameter pointer, not to the parameters themselves.
        const PvpItemListParams* params = p1 ? *(const PvpItemListParams* const*)p1 : nullptr;
        ASSERT(params);
        // Starts with no page, slot or selection, and Create adds no entries; the list stays empty
        // until PVP_ITEM_LIST_MSG_SET_FILTER brings a differing filter.
        l = new ListRec{params->agent, PVP_ITEM_PAGES, params->upgradeMask, hdr->frameId, PVP_ITEM_TYPE_ANY,
                     PVP_ITEM_PROFESSION_NONE, -1, params->kind, PVP_ITEM_SLOT_NONE};
        *hdr->param = (uintptr_t)l;
        Create(*l);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete l;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!l || !n || n->childCode != PVP_ITEM_LIST_CHILD_VIEW || n->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !n->p1)
            break;
        // The notification is nested: the frame list passes on the entry's own message in p1, and
        // that message's p1 holds the entry code.
        const FrameNotifyMsg* entry = (const FrameNotifyMsg*)n->p1;
        if (entry->notifyId == PVP_ITEM_ENTRY_NOTIFY_PRESSED || entry->notifyId == PVP_ITEM_ENTRY_NOTIFY_PRESSED_ALT)
            Select(*l, (int32_t)(uintptr_t)entry->p1, true);
        return;
    }
    case FRAME_MSG_SIZED:
        if (l) Layout(*l, (const FrameSizedMsg*)p1);
        return;
    case FRAME_MSG_TIMER:
        if (l && p1 && ((const FrameTimerMsg*)p1)->timerId == TIMER_SCROLL) ScrollToSelected(*l);
        return;
    case PVP_ITEM_LIST_MSG_GET_SELECTED:
        if (l && p2) *(int32_t*)p2 = l->selected;
        return;
    case PVP_ITEM_LIST_MSG_HAS_ENTRIES:
        if (l && p2) *(uint32_t*)p2 = CtlFrameListIsEmpty(Entries(*l)) ? 0 : 1;
        return;
    case PVP_ITEM_LIST_MSG_SELECT:
        // The signed cast lets a caller pass -1 to clear the selection.
        if (l) Select(*l, (int32_t)(intptr_t)p1, false);
        return;
    case PVP_ITEM_LIST_MSG_SET_FILTER:
        if (l && p1) SetFilter(*l, *(const PvpItemListFilter*)p1);
        return;
    case PVP_ITEM_LIST_MSG_REFRESH:
        if (l) RefreshEntries(*l);
        return;
    case UI_MSG_ATTRIBUTES_CHANGED:
        if (!l || l->kind != PVP_ITEM_LIST_ITEMS) return;
        // Refresh before sorting: the sort keys read the requirement result stored in each entry.
        // Unlock lists skip this because their keys do not depend on attributes.
        RefreshEntries(*l);
        CtlFrameListSort(Entries(*l));
        return;
    case UI_MSG_PVP_UNLOCKS_CHANGED:
        if (!l) return;
        // Refreshing rereads the account's bits, and the sort then moves newly unlocked rows ahead
        // of the locked ones.
        RefreshEntries(*l);
        CtlFrameListSort(Entries(*l));
        return;
    case UI_MSG_ITEM_EQUIPPED:
    case UI_MSG_ITEM_REMOVED:
    case UI_MSG_ITEM_UNEQUIPPED:
        if (l) UpdateEquipped(*l);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
