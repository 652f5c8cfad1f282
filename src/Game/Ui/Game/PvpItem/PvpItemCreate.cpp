// The PvP item creation window: the roster, the eight pages, the equip box and Create.
#include "Game/Ui/Game/PvpItem/PvpItemCreate.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/GmPosseRoster.h"
#include "Game/Ui/Game/PvpItem/PvpItemInt.h"

namespace {

constexpr uint32_t ROSTER_STYLE = 0x300, PAGES_STYLE = 0x100, CREATE_STYLE = 0x40100, CHECK_STYLE = 0x10100,
                   TEXT_STYLE = 0x100;
constexpr uint32_t CONFIRM_STYLE = 0x254030, MESSAGE_STYLE = 0x288030;
constexpr uint32_t TEXT_CREATE = 50505, TEXT_EQUIP = 50504, TEXT_NO = 26, TEXT_OK = 23;
constexpr uint32_t PAGE_TITLES[PVP_ITEM_PAGES] = {54107, 54108, 50509, 54109, 54110, 54111, 54112, 54113};
constexpr uint32_t ITEM_FLAG_PVP = 0x10, ITEM_FLAG_CUSTOMIZED = 0x10000000;
constexpr uint32_t WEAPON_SLOTS[] = {0, 1};

struct Window {
    uint32_t frameId;
    bool unlocksArrived;
    uint32_t agent;  // the roster's choice
};

Window* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Window*)*hdr->param : nullptr; }
uint32_t Child(const Window& w, uint32_t code) { return FrameGetChild(w.frameId, code); }

uint32_t Agent(const Window& w) { return w.agent; }

uint32_t RosterAgent(const Window& w) {
    uint32_t agent = 0;
    if (const uint32_t roster = Child(w, PVP_ITEM_CREATE_CHILD_ROSTER))
        FrameSendMsg(roster, GM_POSSE_ROSTER_MSG_GET_SELECTED, nullptr, &agent);
    return agent ? agent : CharCliAgentGetControlled();
}

uint32_t Pages(const Window& w) { return Child(w, PVP_ITEM_CREATE_CHILD_PAGES); }
uint32_t PageFrame(const Window& w, uint32_t page) { return CtlPageGetPageFrame(Pages(w), (int32_t)page); }
void SendPage(const Window& w, uint32_t page, uint32_t msg, void* p1, void* p2) {
    if (const uint32_t frame = PageFrame(w, page)) FrameSendMsg(frame, msg, p1, p2);
}
uint32_t ShownPage(const Window& w) {
    const int32_t page = CtlPageGetSelected(Pages(w));
    return page >= 0 && (uint32_t)page < PVP_ITEM_PAGES ? (uint32_t)page : 0;
}

PvpItemCreateSelection Selection(const Window& w) {
    PvpItemCreateSelection s = {};
    SendPage(w, ShownPage(w), PVP_ITEM_PAGE_MSG_GET_SELECTION, nullptr, &s);
    return s;
}

bool SpecReady(const Window& w) {
    const uint32_t inventory = PvpItemAgentInventory(Agent(w));
    return inventory && ItemCliIsEquipSpecValid(inventory);
}

void UpdateCreate(const Window& w) {
    FrameEnable(Child(w, PVP_ITEM_CREATE_CHILD_CREATE), w.unlocksArrived && SpecReady(w));
}

bool CheckShown(const Window& w) {
    return Agent(w) == CharCliAgentGetControlled() && Selection(w).pvpItem != 0;
}

void UpdateEquipBox(const Window& w) {
    const bool check = CheckShown(w);
    FrameShow(Child(w, PVP_ITEM_CREATE_CHILD_EQUIP), check);
    FrameShow(Child(w, PVP_ITEM_CREATE_CHILD_HERO_TEXT), !check);
    FrameEnable(Child(w, PVP_ITEM_CREATE_CHILD_EQUIP), Agent(w) == CharCliAgentGetControlled());
    FrameInvalidateLayout(w.frameId);
}

void SelectWeaponPage(const Window& w) {
    const uint32_t inventory = PvpItemAgentInventory(Agent(w));
    uint32_t page = 3;
    for (uint32_t slot : WEAPON_SLOTS) {
        uint32_t state = 0;
        const uint32_t item = inventory ? ItemCliInventoryGetEquipped(inventory, slot, &state) : 0;
        const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
        if (!data) continue;
        for (uint32_t group = 0; group < 3; ++group)
            if (PvpItemTypeInGroup(data->type, group)) page = group;
        break;
    }
    FrameSendMsg(Pages(w), CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
}

void RefreshPages(const Window& w) {
    for (uint32_t page = 0; page < PVP_ITEM_PAGES; ++page)
        SendPage(w, page, PVP_ITEM_PAGE_MSG_PRESELECT, nullptr, nullptr);
}

void RequestSpec(uint32_t agent) {
    if (const uint32_t inventory = PvpItemAgentInventory(agent)) ItemCliRequestEquipSpec(inventory);
}

bool Checked(uint32_t box) {
    uint32_t checked = 0;
    FrameSendMsg(box, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked != 0;
}

void Ask(const Window& w, uint32_t child, uint32_t style, uint32_t text, uint32_t yes, uint32_t no) {
    const uint32_t box = FrameCreate(w.frameId, style, child, UiCtlMsgBoxProc, (void*)TextCode(text), nullptr);
    FramePushClass(box, UiCtlDlgProc, 0);
    if (no) {
        FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(yes), nullptr);
        FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(no), nullptr);
    } else {
        FrameSendMsg(box, DLG_MSG_SET_OK_TEXT, (void*)TextCode(yes), nullptr);
    }
}

void Send(const Window& w, bool forced) {
    const PvpItemCreateSelection s = Selection(w);
    const uint32_t page = ShownPage(w);
    const uint32_t inventory = PvpItemAgentInventory(Agent(w));
    if (!inventory || !s.pvpItem) return;
    const uint32_t box = Child(w, PVP_ITEM_CREATE_CHILD_EQUIP);
    const bool equip = !FrameIsShown(box) || Checked(box);
    const uint32_t slot = equip ? PvpItemPageSlot(page) : PVP_ITEM_SLOT_NONE;
    uint32_t unlocks[ITEM_UPGRADE_SLOTS];
    uint32_t count = 0;
    for (uint32_t unlock : s.unlock)
        if (unlock) unlocks[count++] = unlock;
    if (!forced && equip) {
        uint32_t state = 0;
        const uint32_t worn = ItemCliInventoryGetEquipped(inventory, slot, &state);
        const ItemCliData* data = worn && ItemCliValidate(worn) ? ItemCliGetData(worn) : nullptr;
        if (data && !(data->flags & ITEM_FLAG_CUSTOMIZED)) {
            Ask(w, PVP_ITEM_CREATE_CHILD_CONFIRM, CONFIRM_STYLE, PVP_ITEM_TEXT_REPLACE, TEXT_CREATE, TEXT_NO);
            return;
        }
        if (data && (data->flags & ITEM_FLAG_PVP) && count) {
            Ask(w, PVP_ITEM_CREATE_CHILD_MESSAGE, MESSAGE_STYLE, PVP_ITEM_TEXT_NO_UPGRADES, TEXT_OK, 0);
            return;
        }
    }
    ItemCliCreatePvpItem(inventory, s.pvpItem, count, unlocks, s.color, slot,
                         equip ? PVP_ITEM_EQUIP_VALUE : PVP_ITEM_NO_EQUIP_VALUE);
    FrameEnable(Child(w, PVP_ITEM_CREATE_CHILD_CREATE), false);
}

void AgentChosen(Window& w, uint32_t agent) {
    w.agent = agent;
    RequestSpec(agent);
    for (uint32_t page = 0; page < PVP_ITEM_PAGES; ++page)
        SendPage(w, page, PVP_ITEM_PAGE_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    SelectWeaponPage(w);
    UpdateEquipBox(w);
    UpdateCreate(w);
}

void UnlocksReady(Window& w) {
    w.unlocksArrived = true;
    if (!SpecReady(w)) return;
    RefreshPages(w);
    UpdateCreate(w);
}

void Create(Window& w) {
    if (!CharCliIsPvpCharacter()) return;
    const uint32_t f = w.frameId;
    const uint32_t roster = FrameCreate(f, ROSTER_STYLE, PVP_ITEM_CREATE_CHILD_ROSTER, GmPosseRosterProc, nullptr, u"Roster");
    FrameSetDepthLayer(roster, 1);
    w.agent = RosterAgent(w);
    const uint32_t agent = w.agent;
    RequestSpec(agent);
    // The engine's page control in the game's look.
    const uint32_t pages = FrameCreate(f, PAGES_STYLE, PVP_ITEM_CREATE_CHILD_PAGES, CtlPageProc, nullptr, u"Pages");
    FramePushClass(pages, UiCtlPagesProc, 0);
    for (uint32_t page = 0; page < PVP_ITEM_PAGES; ++page) {
        PvpItemCreatePageParams params = {agent, page};
        const CtlPageItem item = {TextCode(PAGE_TITLES[page]), 0, (int32_t)page, PvpItemCreatePageProc, &params};
        CtlPageAddPage(pages, &item);
    }
    const uint32_t create =
        FrameCreate(f, CREATE_STYLE, PVP_ITEM_CREATE_CHILD_CREATE, UiCtlBtnProc, (void*)TextCode(TEXT_CREATE), u"Create");
    FrameEnable(create, false);
    const uint32_t box = FrameCreate(f, CHECK_STYLE, PVP_ITEM_CREATE_CHILD_EQUIP, UiCtlBtnProc, (void*)TextCode(TEXT_EQUIP), u"Equip");
    FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
    FrameEnable(box, agent == CharCliAgentGetControlled());
    const uint32_t hero = FrameCreate(f, TEXT_STYLE, PVP_ITEM_CREATE_CHILD_HERO_TEXT, CtlTextProc,
                                      (void*)TextCode(PVP_ITEM_TEXT_HERO), u"HeroText");
    FrameShow(hero, false);
    FrameSubscribeMsg(f, UI_MSG_PVP_UNLOCKS_READY);
    FrameSubscribeMsg(f, UI_MSG_EQUIP_SPEC_READY);
    if (AcctCliPvpUnlocksReady()) UnlocksReady(w);
    SelectWeaponPage(w);
    UpdateEquipBox(w);
}

void OnNotify(Window& w, const FrameNotifyMsg& n) {
    switch (n.childCode) {
    case PVP_ITEM_CREATE_CHILD_ROSTER:
        // The roster names its first agent while it is made, before the pages stand.
        if (n.notifyId == GM_POSSE_ROSTER_NOTIFY_CHOSEN && Pages(w)) AgentChosen(w, (uint32_t)(uintptr_t)n.p1);
        return;
    case PVP_ITEM_CREATE_CHILD_PAGES: {
        if (n.notifyId != CTL_PAGE_NOTIFY_PAGE || !n.p1) {
            if (n.notifyId == CTL_PAGE_NOTIFY_SELECTED) UpdateEquipBox(w);
            return;
        }
        const CtlPageNotifyMsg* m = (const CtlPageNotifyMsg*)n.p1;
        if (m->notifyId == PVP_ITEM_PAGE_NOTIFY_COLOR) {
            // One colour for every page.
            for (uint32_t page = 0; page < PVP_ITEM_PAGES; ++page)
                if ((int32_t)page != m->pageCode) SendPage(w, page, PVP_ITEM_PAGE_MSG_SET_COLOR, m->p1, nullptr);
        } else if (m->notifyId == PVP_ITEM_PAGE_NOTIFY_LISTS) {
            UpdateEquipBox(w);
            UpdateCreate(w);
        }
        return;
    }
    case PVP_ITEM_CREATE_CHILD_CREATE:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Send(w, false);
        return;
    case PVP_ITEM_CREATE_CHILD_CONFIRM:
        if (n.notifyId == DLG_MSG_NOTIFY_YES) Send(w, true);
        return;
    case PVP_ITEM_CREATE_CHILD_MESSAGE:
        if (n.notifyId == DLG_MSG_NOTIFY_OK) UpdateCreate(w);
        return;
    default: return;
    }
}

void Layout(const Window& w, const FrameSizedMsg* m) {
    if (!m || m->clientW <= 0 || m->clientH <= 0 || !Child(w, PVP_ITEM_CREATE_CHILD_PAGES)) return;
    MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
    FrameSetMargins(Child(w, PVP_ITEM_CREATE_CHILD_ROSTER), FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT,
                    &margins, nullptr);
    MathRect foot = margins;
    const uint32_t check = Child(w, PVP_ITEM_CREATE_CHILD_EQUIP);
    FrameSetMargins(FrameIsShown(check) ? check : Child(w, PVP_ITEM_CREATE_CHILD_HERO_TEXT),
                    FRAME_PLACE_BOTTOM | FRAME_PLACE_LEFT, &foot, nullptr);
    FrameSetMargins(Child(w, PVP_ITEM_CREATE_CHILD_CREATE), FRAME_PLACE_BOTTOM | FRAME_PLACE_RIGHT | FRAME_PLACE_CONSUME_HEIGHT,
                    &margins, nullptr);
    FrameSetMargins(Child(w, PVP_ITEM_CREATE_CHILD_PAGES), FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &margins, nullptr);
}

}  // namespace

void PvpItemCreate(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Window* w = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!w, "!*hdr.param");
        w = new Window{hdr->frameId, false, 0};
        *hdr->param = (uintptr_t)w;
        Create(*w);
        break;
    case FRAME_MSG_DESTROY:
        delete w;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED:
        if (w) Layout(*w, (const FrameSizedMsg*)p1);
        return;
    case FRAME_MSG_NOTIFY:
        if (w && p1) {
            OnNotify(*w, *(const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case UI_MSG_PVP_UNLOCKS_READY:
        if (w && Pages(*w)) UnlocksReady(*w);
        return;
    case UI_MSG_EQUIP_SPEC_READY:
        if (!w || !w->unlocksArrived || !Pages(*w)) return;
        RefreshPages(*w);
        UpdateCreate(*w);
        UpdateEquipBox(*w);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
