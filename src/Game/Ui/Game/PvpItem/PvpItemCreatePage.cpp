// A page of the PvP item creation window: the item list, up to three upgrade lists and the
// colour pick, filled from the agent's equipment description.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/AcctTemplate.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Ui/Game/GmCtlColorPick.h"
#include "Game/Ui/Game/PvpItem/PvpItemCreate.h"
#include "Game/Ui/Game/PvpItem/PvpItemInt.h"
#include "Game/Ui/Game/PvpItem/PvpItemList.h"

namespace {

constexpr uint32_t TEXT_PAGE = 50506, TEXT_STYLE = 0x100, COLOR_STYLE = 0x100;
constexpr uint32_t COLORS[] = {9, 2, 3, 4, 5, 6, 7, 8};
constexpr uint32_t COLOR_COUNT = sizeof(COLORS) / sizeof(COLORS[0]);
constexpr uint32_t ITEM_FLAG_PVP = 0x10, ITEM_FLAG_CUSTOMIZED = 0x10000000;
constexpr uint32_t PROFESSION_NO_COLORS_A = 6, PROFESSION_NO_COLORS_B = 9, ARMOR_PAGE_FIRST = 3, HELM_PAGE = 3;

struct UpgradeList {
    uint32_t child, mask;
};
constexpr UpgradeList UPGRADE_LISTS[ITEM_UPGRADE_SLOTS] = {
    {PVP_ITEM_PAGE_CHILD_UPGRADE1, 0x10000}, {PVP_ITEM_PAGE_CHILD_UPGRADE2, 0x100000}, {PVP_ITEM_PAGE_CHILD_UPGRADE3, 0x4000000}};

struct Page {
    uint32_t frameId;
    uint32_t agent;
    uint32_t page;
    bool settingColor = false;  // the picker's echo of the window's colour is not passed back
};

Page* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Page*)*hdr->param : nullptr; }
uint32_t Child(const Page& p, uint32_t code) { return FrameGetChild(p.frameId, code); }
bool IsControlled(uint32_t agent) { return agent && agent == CharCliAgentGetControlled(); }

void ShowColors(const Page& p) {
    const uint32_t profession = PvpItemAgentProfession(p.agent);
    bool shown = profession != PVP_ITEM_PROFESSION_NONE;
    if (p.page == HELM_PAGE && (profession == PROFESSION_NO_COLORS_A || profession == PROFESSION_NO_COLORS_B)) shown = false;
    if (p.page >= ARMOR_PAGE_FIRST && !IsControlled(p.agent)) shown = false;
    FrameShow(Child(p, PVP_ITEM_PAGE_CHILD_COLOR), shown);
}

int32_t Selected(uint32_t list) {
    int32_t selected = -1;
    FrameSendMsg(list, PVP_ITEM_LIST_MSG_GET_SELECTED, nullptr, &selected);
    return selected;
}

// The upgrade lists for an item type, each preselecting the first given unlock its mask
// allows, or its first entry; a list left empty is hidden.
void FillUpgrades(const Page& p, uint32_t itemType, const uint32_t* presets, uint32_t presetCount) {
    const uint32_t profession = PvpItemAgentProfession(p.agent);
    const uint32_t slot = ItemCliGetTypeEquipSlot(itemType);
    const PvpItemListFilter filter = {p.agent, p.page, itemType, profession, slot <= PVP_ITEM_SLOT_NONE ? slot : PVP_ITEM_SLOT_NONE};
    for (const UpgradeList& u : UPGRADE_LISTS) {
        const uint32_t list = Child(p, u.child);
        FrameShow(list, true);
        FrameSendMsg(list, PVP_ITEM_LIST_MSG_SET_FILTER, (void*)&filter, nullptr);
        bool chosen = false;
        for (uint32_t i = 0; i < presetCount && !chosen; ++i) {
            if (!(ConstItemPvpGetUnlock(presets[i])->flags & u.mask)) continue;
            FrameSendMsg(list, PVP_ITEM_LIST_MSG_SELECT, (void*)(uintptr_t)presets[i], nullptr);
            chosen = true;
        }
        if (!chosen && Selected(list) < 0) FrameSendMsg(list, PVP_ITEM_LIST_MSG_SELECT, nullptr, nullptr);
        uint32_t any = 0;
        FrameSendMsg(list, PVP_ITEM_LIST_MSG_HAS_ENTRIES, nullptr, &any);
        if (!any) FrameShow(list, false);
    }
    FrameInvalidateLayout(p.frameId);
}

uint32_t TypeOfSlot(uint32_t slot) {
    switch (slot) {
    case 2: return 7;
    case 3: return 19;
    case 4: return 16;
    case 5: return 4;
    case 6: return 13;
    default: return PVP_ITEM_TYPE_ANY;
    }
}

// An entry of the server's description the tables can take: its rows, count and unlocks in
// range. The description is the server's: anything else is logged and left out.
bool EntryUsable(const AccountTemplateEquipItem& e) {
    bool ok = e.pvpItemIndex < ITEM_PVP_ITEM_COUNT && e.unlockCount <= ITEM_UPGRADE_SLOTS;
    for (uint32_t i = 0; ok && i < e.unlockCount; ++i) ok = e.unlockId[i] && e.unlockId[i] < ITEM_PVP_UNLOCK_COUNT;
    if (!ok)
        LogMsg(LOG_ERROR, u"PvpItemCreate: equipment entry of slot %u names PvP item %u with %u unlocks past the tables; ignored",
               e.equipSlot, e.pvpItemIndex, e.unlockCount);
    return ok;
}

void Preselect(const Page& p) {
    const uint32_t profession = PvpItemAgentProfession(p.agent);
    if (profession == PVP_ITEM_PROFESSION_NONE) return;
    const uint32_t slot = PvpItemPageSlot(p.page);
    const uint32_t items = Child(p, PVP_ITEM_PAGE_CHILD_ITEMS);
    const PvpItemListFilter filter = {p.agent, p.page, PVP_ITEM_TYPE_ANY, profession, slot};
    FrameSendMsg(items, PVP_ITEM_LIST_MSG_SET_FILTER, (void*)&filter, nullptr);
    const uint32_t inventory = PvpItemAgentInventory(p.agent);
    AccountTemplateDataEquip described = {};
    const AccountTemplateEquipItem* found = nullptr;
    if (inventory && ItemCliIsEquipSpecValid(inventory) && ItemCliGetEquipSpec(inventory, &described)) {
        const uint32_t count = described.itemCount < ACCOUNT_TEMPLATE_ITEMS ? described.itemCount : ACCOUNT_TEMPLATE_ITEMS;
        for (uint32_t i = 0; i < count && !found; ++i) {
            const AccountTemplateEquipItem& e = described.items[i];
            if (e.equipSlot != slot || !EntryUsable(e)) continue;
            if (!e.pvpItemIndex || PvpItemTypeInGroup(ConstItemPvpGetItem(e.pvpItemIndex)->itemType, p.page)) found = &e;
        }
    }
    if (found) {
        const uint32_t type = found->pvpItemIndex ? ConstItemPvpGetItem(found->pvpItemIndex)->itemType : TypeOfSlot(slot);
        FillUpgrades(p, type, found->unlockId, found->unlockCount);
    }
    uint32_t code = found ? found->pvpItemIndex : 0;
    uint32_t state = 0;
    const uint32_t worn = inventory ? ItemCliInventoryGetEquipped(inventory, slot, &state) : 0;
    const ItemCliData* data = worn && ItemCliValidate(worn) ? ItemCliGetData(worn) : nullptr;
    if (data && (data->flags & ITEM_FLAG_PVP) && (data->flags & ITEM_FLAG_CUSTOMIZED)) code = 0;
    FrameSendMsg(items, PVP_ITEM_LIST_MSG_SELECT, (void*)(uintptr_t)code, nullptr);
}

void SetAgent(Page& p, uint32_t agent) {
    p.agent = agent;
    ShowColors(p);
}

void GetSelection(const Page& p, PvpItemCreateSelection* out) {
    *out = {};
    const int32_t item = Selected(Child(p, PVP_ITEM_PAGE_CHILD_ITEMS));
    out->pvpItem = item > 0 ? (uint32_t)item : 0;
    for (uint32_t i = 0; i < ITEM_UPGRADE_SLOTS; ++i) {
        const uint32_t list = Child(p, UPGRADE_LISTS[i].child);
        const int32_t unlock = FrameIsShown(list) ? Selected(list) : -1;
        out->unlock[i] = unlock > 0 ? (uint32_t)unlock : 0;
    }
    const uint32_t pick = Child(p, PVP_ITEM_PAGE_CHILD_COLOR);
    const int32_t color = FrameIsShown(pick) ? GmCtlColorPickGetSelected(pick) : -1;
    out->color = color >= 0 && (uint32_t)color < COLOR_COUNT ? COLORS[color] : 0;
}

void OnNotify(const Page& p, const FrameNotifyMsg& n) {
    if (n.childCode == PVP_ITEM_PAGE_CHILD_COLOR) {
        if (n.notifyId == GMCTL_COLOR_PICK_NOTIFY_PICKED && !p.settingColor)
            FrameNotifyParent(p.frameId, PVP_ITEM_PAGE_NOTIFY_COLOR, n.p1, nullptr);
        return;
    }
    if (n.notifyId != PVP_ITEM_LIST_NOTIFY_SELECTED) return;
    if (n.childCode == PVP_ITEM_PAGE_CHILD_ITEMS) {
        const uint32_t index = (uint32_t)(uintptr_t)n.p1;
        if (index && index < ITEM_PVP_ITEM_COUNT) FillUpgrades(p, ConstItemPvpGetItem(index)->itemType, nullptr, 0);
    }
    FrameNotifyParent(p.frameId, PVP_ITEM_PAGE_NOTIFY_LISTS, nullptr, nullptr);
}

// The text on top; the rest in half-size cells: the item list, then the shown upgrade lists,
// the colour pick in a strip of its own.
void Layout(const Page& p, const FrameSizedMsg* m) {
    if (!m || m->clientW <= 0 || m->clientH <= 0) return;
    MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
    FrameSetMargins(Child(p, PVP_ITEM_PAGE_CHILD_TEXT), FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT,
                    &margins, nullptr);
    const float w = (margins.x1 - margins.x0) / 2, h = (margins.y1 - margins.y0) / 2;
    struct Cell {
        float x, y;
    };
    const Cell cells[4] = {{margins.x0, margins.y0 + h}, {margins.x0 + w, margins.y0 + h},
                           {margins.x0, margins.y0}, {margins.x0 + w, margins.y0}};
    uint32_t next = 0;
    const uint32_t pick = Child(p, PVP_ITEM_PAGE_CHILD_COLOR);
    float strip = 0.0f;
    if (FrameIsShown(pick)) {
        strip = h / 10;
        const MathVec2 at = {cells[2].x, cells[2].y + h - strip}, size = {w, strip};
        FrameSetRect(pick, &at, &size);
    }
    const uint32_t order[] = {PVP_ITEM_PAGE_CHILD_ITEMS, PVP_ITEM_PAGE_CHILD_UPGRADE1, PVP_ITEM_PAGE_CHILD_UPGRADE2,
                              PVP_ITEM_PAGE_CHILD_UPGRADE3};
    for (uint32_t code : order) {
        const uint32_t child = Child(p, code);
        if (!FrameIsShown(child) || next >= 4) continue;
        const Cell& c = cells[next];
        const float cut = next == 2 ? strip : 0.0f;
        const MathVec2 at = {c.x, c.y}, size = {w, h - cut};
        FrameSetRect(child, &at, &size);
        ++next;
    }
}

void Create(Page& p) {
    const uint32_t f = p.frameId;
    FrameCreate(f, TEXT_STYLE, PVP_ITEM_PAGE_CHILD_TEXT, CtlTextProc, (void*)TextCode(TEXT_PAGE), nullptr);
    const PvpItemListParams items = {p.agent, PVP_ITEM_LIST_MASK_ALL, PVP_ITEM_LIST_ITEMS};
    const uint32_t list = FrameCreate(f, 0, PVP_ITEM_PAGE_CHILD_ITEMS, PvpItemListProc, (void*)&items, nullptr);
    FrameSetDepthLayer(list, 1);
    for (const UpgradeList& u : UPGRADE_LISTS) {
        const PvpItemListParams upgrades = {p.agent, u.mask, PVP_ITEM_LIST_UNLOCKS};
        FrameCreate(f, 0, u.child, PvpItemListProc, (void*)&upgrades, nullptr);
    }
    const GmCtlColorPickParams colors = {COLORS, 0, 0, COLOR_COUNT, 1, 0};
    FrameCreate(f, COLOR_STYLE, PVP_ITEM_PAGE_CHILD_COLOR, GmCtlColorPickProc, (void*)&colors, nullptr);
    ShowColors(p);
}

}  // namespace

void PvpItemCreatePageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Page* p = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!p, "!*hdr.param");
        const PvpItemCreatePageParams* params = p1 ? *(const PvpItemCreatePageParams* const*)p1 : nullptr;
        ASSERT(params && params->page < PVP_ITEM_PAGES);
        p = new Page{hdr->frameId, params->agent, params->page};
        *hdr->param = (uintptr_t)p;
        Create(*p);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete p;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED:
        if (p) Layout(*p, (const FrameSizedMsg*)p1);
        return;
    case FRAME_MSG_NOTIFY:
        if (p && p1) {
            OnNotify(*p, *(const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case PVP_ITEM_PAGE_MSG_PRESELECT:
        if (p) Preselect(*p);
        return;
    case PVP_ITEM_PAGE_MSG_GET_SELECTION:
        if (p && p2) GetSelection(*p, (PvpItemCreateSelection*)p2);
        return;
    case PVP_ITEM_PAGE_MSG_SET_AGENT:
        if (p) SetAgent(*p, (uint32_t)(uintptr_t)p1);
        return;
    case PVP_ITEM_PAGE_MSG_SET_COLOR:
        if (p) {
            p->settingColor = true;
            FrameSendMsg(Child(*p, PVP_ITEM_PAGE_CHILD_COLOR), GMCTL_COLOR_PICK_MSG_SELECT, p1, nullptr);
            p->settingColor = false;
        }
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
