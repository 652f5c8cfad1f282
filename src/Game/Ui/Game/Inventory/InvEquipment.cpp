// The equipment pane: its children, the shown agent's slots and the cape.
#include "Game/Ui/Game/Inventory/InvEquipment.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmAgentDoll.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Game/Inventory/InvVisibilityStatus.h"
#include "Game/Ui/Game/Item/GmItem.h"
#include "Game/Ui/Game/Templates/TemplatesStorageMenu.h"

namespace {

// Shows what one agent wears and keeps the slots in step with the item and guild clients.
// ShowAgent picks the agent and resolves its inventory, and UpdateSlot then reads each slot's item
// from there. Pane holds the agent, the inventory and the item last shown in each slot; bus
// messages use that record to find the slots to refresh. A drop does not alter a slot here: it is
// broadcast as a request to use the item, and the slot follows once a change is reported. Create
// has to make the slot frames before UpdateSlot can address them.
constexpr char16_t FORM[] = u"Inventory-Equipment";
// Indexed by equipment slot number, in the same order as INV_EQUIP_EMPTY_ART.
constexpr const char16_t* SLOT_NAMES[INV_EQUIP_SLOTS] = {u"PrimaryHand", u"SecondaryHand", u"ChestArmor",
                                                          u"LegArmor",    u"Helm",          u"Boots",
                                                          u"Gloves",      u"Costume1",      u"Costume2"};
constexpr const char16_t* TOGGLE_NAMES[INV_VISIBILITY_TOGGLES] = {u"VisCape", u"VisHelm", u"VisCostume1", u"VisCostume2"};
constexpr uint32_t BUTTON_STYLE = UI_CTL_BTN_STYLE_ART;
constexpr uint32_t GOLD_STYLE = GOLD_STYLE_CARRIED | GOLD_STYLE_ALIGN_LEFT;
constexpr uint32_t TEXT_EQUIP_SETS = 1160, TEXT_PVP_ITEM = 50515, TEXT_TEMPLATES_TIP = 54245;
constexpr uint32_t TEXT_CAPE_TIP = 804, TEXT_NO_CAPE_TIP = 805;
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ALIGN = 5;
constexpr uint32_t TEMPLATE_TYPE_EQUIP = 1;
constexpr uint32_t TEMPLATES_STYLE_PVE = 1;
constexpr uint32_t MAP_OUTPOST = 0;
// The agent doll's message that shows an agent (the doll's least body lets it pass).
// What each child's depth layer is: the background under the doll, the slots over it and the
// buttons and gold on top.
constexpr int32_t LAYER_BACKGROUND = 0, LAYER_DOLL = 1, LAYER_SLOT = 2, LAYER_BUTTON = 3, LAYER_EQUIP_SETS = 4,
                  LAYER_GOLD = 5;
// The children only the player's own character has: costumes, cape, toggles, gold and the
// equipment sets belong to the character, not to its heroes.
constexpr uint32_t OWN_ONLY[] = {INV_EQUIP_CHILD_EQUIP_SETS,       INV_EQUIP_CHILD_GOLD,
                                 INV_EQUIP_CHILD_CAPE,             INV_EQUIP_CHILD_FIRST_TOGGLE,
                                 INV_EQUIP_CHILD_FIRST_TOGGLE + 1, INV_EQUIP_CHILD_FIRST_SLOT + 7,
                                 INV_EQUIP_CHILD_FIRST_SLOT + 8,   INV_EQUIP_CHILD_FIRST_TOGGLE + 2,
                                 INV_EQUIP_CHILD_FIRST_TOGGLE + 3};

// Heap record of the pane, kept in the frame's param. An inventoryId of 0 makes the slots show as
// empty; items holds what each slot was last told to show.
struct Pane {
    uint32_t frameId;
    uint32_t agentId;
    uint32_t inventoryId;
    uint32_t items[INV_EQUIP_SLOTS];
};

Pane* GetPane(const FrameMsgHdr* hdr) { return hdr->param ? (Pane*)*hdr->param : nullptr; }

// The tooltip takes its data by byte size, so the coded string is measured with its terminator:
// five units give (5 + 1) * 2 = 12 bytes.
void SetTipText(uint32_t frame, uint32_t text) {
    const char16_t* coded = TextCode(text);
    uint32_t length = 0;
    while (coded[length]) ++length;
    FrameSetTip(frame, 0, UiTipProc, coded, (length + 1) * sizeof(char16_t));
    FrameSetTipPlacement(frame, TIP_PLACEMENT, TIP_ALIGN, nullptr);
}

// Brings one slot frame into line with the inventory: item, flags and art, in that order. It can
// be repeated at will, as it derives everything from the current state.
void UpdateSlot(Pane& pane, uint32_t equipSlot) {
    ASSERT_TEXT(equipSlot < INV_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
    const uint32_t slot = FrameGetChild(pane.frameId, INV_EQUIP_CHILD_FIRST_SLOT + equipSlot);
    ASSERT_TEXT(slot, "slotFrame");
    uint32_t state = 0;
    const uint32_t item = pane.inventoryId ? ItemCliInventoryGetEquipped(pane.inventoryId, equipSlot, &state) : 0;
    // Remembered for UpdateItem, which finds the slot an item has left by it, and for OnNotify,
    // which ignores a drop of the item already there.
    pane.items[equipSlot] = item;
    FrameSendMsg(slot, INV_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)item, nullptr);
    uint32_t flags = 0;
    // The state is read only when there is an item; an empty slot also leaves it at 0 and must not
    // be marked unusable.
    if (item && state == 0) flags |= INV_SLOT_UNUSABLE;
    // Slots 0 and 1 are the two hands.
    if (equipSlot <= 1) flags |= INV_SLOT_TIP_BESIDE;
    // The armour test takes a bit mask, so slot 4 is passed as 1 << 4 = 0x10. The lock applies to
    // an agent found among the heroes, whose armour then stays in place.
    if (GmItemIsArmorSlotMask(1u << equipSlot) && pane.agentId && CharCliHeroFind(pane.agentId))
        flags |= INV_SLOT_LOCKED;
    FrameSendMsg(slot, INV_SLOT_MSG_SET_FLAGS, (void*)(uintptr_t)flags, nullptr);
    // An empty slot has its own art kind, such as 1 for slot 2, while filled slots share one.
    const uint32_t art = item ? INV_EQUIP_ART_FILLED : INV_EQUIP_EMPTY_ART[equipSlot];
    FrameSendMsg(slot, INV_SLOT_MSG_SET_ART, (void*)(uintptr_t)art, nullptr);
}

void UpdateItem(Pane& pane, uint32_t item) {
    if (!pane.inventoryId || !item) return;
    for (uint32_t slot = 0; slot < INV_EQUIP_SLOTS; ++slot) {
        uint32_t state = 0;
        // The remembered item finds the slot the item was in, the inventory the slot it is in now.
        // For a weapon moved from slot 0 to slot 1, slot 0 matches by the first test and slot 1 by
        // the second, so the loop runs on after a match.
        if (pane.items[slot] == item || ItemCliInventoryGetEquipped(pane.inventoryId, slot, &state) == item)
            UpdateSlot(pane, slot);
    }
}

// Sets the cape's art, tooltip and toggle from the rank of the player's own guild: rank 19 shows
// the art without a cape, rank 20 the cape.
void UpdateCape(const Pane& pane) {
    const bool cape = GuildCliGetGuildRank(GuildCliGetOwnGuildId()) >= INV_EQUIP_CAPE_RANK;
    const uint32_t slot = FrameGetChild(pane.frameId, INV_EQUIP_CHILD_CAPE);
    FrameSendMsg(slot, INV_SLOT_MSG_SET_ART, (void*)(uintptr_t)(cape ? INV_EQUIP_ART_CAPE : INV_EQUIP_ART_NO_CAPE), nullptr);
    SetTipText(slot, cape ? TEXT_CAPE_TIP : TEXT_NO_CAPE_TIP);
    // A hero never shows the toggle, whatever the rank.
    const bool own = !pane.agentId || pane.agentId == CharCliAgentGetControlled();
    FrameShow(FrameGetChild(pane.frameId, INV_EQUIP_CHILD_FIRST_TOGGLE), cape && own);
}

// Switches the pane to another agent. Naming the agent already shown returns at once, so this does
// not serve as a refresh.
void ShowAgent(Pane& pane, uint32_t agent) {
    if (agent == pane.agentId) return;
    pane.agentId = agent;
    // Resolved before the slots are updated, since UpdateSlot reads the items through it.
    pane.inventoryId = agent ? GmItemGetAgentInventory(agent) : 0;
    const bool own = agent == CharCliAgentGetControlled();
    // The gold is not among the children on the mobile HUD.
    for (uint32_t child : OWN_ONLY) FrameShowOptional(FrameGetChild(pane.frameId, child), own);
    // Each slot is refreshed, as the items, the unusable mark and the hero's armour lock all
    // depend on the agent.
    for (uint32_t slot = 0; slot < INV_EQUIP_SLOTS; ++slot) UpdateSlot(pane, slot);
    // Comes after the loop over OWN_ONLY, which shows the cape toggle whatever the rank; this
    // hides it again when the rank is too low.
    if (own) UpdateCape(pane);
    FrameSendMsg(FrameGetChild(pane.frameId, INV_EQUIP_CHILD_DOLL), AGENT_DOLL_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    FrameSendMsg(FrameGetChild(pane.frameId, INV_EQUIP_CHILD_TEMPLATES), TEMPLATES_STORAGE_MSG_SET_AGENT,
                 (void*)(uintptr_t)agent, nullptr);
}

// Creates a child and gives it its depth layer, which decides what is drawn over what where
// children overlap.
uint32_t Child(const Pane& pane, uint32_t code, int32_t layer, FrameProc proc, void* param, const char16_t* name,
               uint32_t style = 0) {
    const uint32_t child = FrameCreate(pane.frameId, style, code, proc, param, name);
    FrameSetDepthLayer(child, layer);
    return child;
}

void Create(Pane& pane) {
    Child(pane, INV_EQUIP_CHILD_BACKGROUND, LAYER_BACKGROUND, CtlImgProc, nullptr, u"Background");
    Child(pane, INV_EQUIP_CHILD_EQUIP_SETS, LAYER_EQUIP_SETS, UiCtlBtnProc, (void*)TextCode(TEXT_EQUIP_SETS),
          u"ConfigEquipSets", BUTTON_STYLE);
    Child(pane, INV_EQUIP_CHILD_DOLL, LAYER_DOLL, GmAgentDollProc, nullptr, u"Doll");
    for (uint32_t slot = 0; slot < INV_EQUIP_SLOTS; ++slot) {
        const uint32_t frame =
            Child(pane, INV_EQUIP_CHILD_FIRST_SLOT + slot, LAYER_SLOT, InvSlotProc, nullptr, SLOT_NAMES[slot]);
        // Each slot accepts its own equipment position only, given as a bit: slot 3 gets 1 << 3 =
        // 8.
        FrameSendMsg(frame, INV_SLOT_MSG_SET_MASK, (void*)(uintptr_t)(1u << slot), nullptr);
        // No inventory is known at creation, so this puts the slots into their empty look until
        // ShowAgent names an agent.
        UpdateSlot(pane, slot);
    }
    // The mobile HUD's inventory window shows the carried gold itself.
    if (!GmViewIsMobileHud()) {
        const uint32_t gold = Child(pane, INV_EQUIP_CHILD_GOLD, LAYER_GOLD, GmGoldProc, nullptr, u"Gold", GOLD_STYLE);
        FramePushClass(gold, UiCtlFrameArtProc, 0);
    }
    // The cape uses the slot control for its look alone: it gets no mask, and its code 15 lies
    // outside the slot range that OnNotify takes drops from.
    Child(pane, INV_EQUIP_CHILD_CAPE, LAYER_SLOT, InvSlotProc, nullptr, u"Cape");
    for (uint32_t toggle = 0; toggle < INV_VISIBILITY_TOGGLES; ++toggle)
        Child(pane, INV_EQUIP_CHILD_FIRST_TOGGLE + toggle, LAYER_BUTTON, InvVisibilityStatusProc,
              (void*)(uintptr_t)toggle, TOGGLE_NAMES[toggle]);
    const bool pvp = CharCliIsPvpCharacter() != 0;
    const uint32_t templates = Child(pane, INV_EQUIP_CHILD_TEMPLATES, LAYER_BUTTON, TemplatesStorageMenuProc, nullptr,
                                     u"SaveLoad", pvp ? 0 : TEMPLATES_STYLE_PVE);
    FrameSendMsg(templates, TEMPLATES_STORAGE_MSG_SET_TYPE, (void*)(uintptr_t)TEMPLATE_TYPE_EQUIP, nullptr);
    SetTipText(templates, TEXT_TEMPLATES_TIP);
    // The button is made only for a PvP character on an outpost map, and this is decided once,
    // when the pane is created.
    if (pvp && MissionCliGetMap() == MAP_OUTPOST)
        Child(pane, INV_EQUIP_CHILD_PVP_ITEM, LAYER_BUTTON, UiCtlBtnProc, (void*)TextCode(TEXT_PVP_ITEM), u"PvpItem",
              BUTTON_STYLE);
    // Applied after the children are created, so that the optional gold and PvP button are there
    // to be placed too.
    FrameApplyForm(pane.frameId, FORM);
    // Needs both the cape slot and the first toggle, so it comes after their creation.
    UpdateCape(pane);
}

// Slot codes 3 to 11 carry drops, the remaining codes button clicks. The slot branch returns in
// every case, so a slot's notice is not taken for a click.
void OnNotify(Pane& pane, const FrameNotifyMsg& n) {
    if (n.childCode >= INV_EQUIP_CHILD_FIRST_SLOT && n.childCode < INV_EQUIP_CHILD_FIRST_SLOT + INV_EQUIP_SLOTS) {
        const uint32_t item = (uint32_t)(uintptr_t)n.p1;
        // A request needs both an item and an agent to wear it; without an agent shown the drop is
        // ignored.
        if (n.notifyId != INV_SLOT_NOTIFY_EQUIP || !item || !pane.agentId) return;
        if (item == pane.items[n.childCode - INV_EQUIP_CHILD_FIRST_SLOT]) return;
        // The order of the words is item, then agent.
        uint32_t use[2] = {item, pane.agentId};
        FrameBroadcastMsg(UI_MSG_INV_USE_ITEM, use, nullptr);
        return;
    }
    if (n.notifyId != CTL_BTN_NOTIFY_CLICK) return;
    if (n.childCode == INV_EQUIP_CHILD_EQUIP_SETS)
        FrameNotifyParent(pane.frameId, INV_EQUIP_NOTIFY_EQUIP_SETS, nullptr, nullptr);
    else if (n.childCode == INV_EQUIP_CHILD_PVP_ITEM)
        FrameNotifyParent(pane.frameId, INV_EQUIP_NOTIFY_PVP_ITEM, nullptr, nullptr);
}

// The bus notifications the pane follows.
void OnBusMsg(Pane& pane, uint32_t msgId, void* p1, void* p2) {
    const uint32_t* w = (const uint32_t*)p1;
    switch (msgId) {
    case UI_MSG_INV_GET_AGENT:
        // The sender passes the place for the answer in p2, so a null here is a caller's error.
        ASSERT_TEXT(p2, "selectedAgentId");
        // Until the roster names an agent the preset (the controlled character) stands, so
        // that an item used in that time is not used by nobody.
        if (pane.agentId) *(uint32_t*)p2 = pane.agentId;
        return;
    case GUILD_MSG_OWN_GUILD_SET:
    case GUILD_MSG_RESET: UpdateCape(pane); return;
    case GUILD_MSG_RANK_VALUE:
        // The message carries the guild in its first word; rank changes of other guilds do not
        // touch the cape.
        if (w && w[0] == GuildCliGetOwnGuildId()) UpdateCape(pane);
        return;
    case UI_MSG_ITEM_CHANGED:
        if (w) UpdateItem(pane, w[0]);
        return;
    case UI_MSG_ITEM_EQUIPPED:
    case UI_MSG_ITEM_UNEQUIPPED:
        // The equip messages carry the item in their second word, unlike the change message above,
        // which has it in the first.
        if (w) UpdateItem(pane, w[1]);
        return;
    default: return;
    }
}

// Serves both for subscribing at creation and for routing in the default case, so a new message
// needs an entry here and a case in OnBusMsg.
constexpr uint32_t BUS_MSGS[] = {UI_MSG_INV_GET_AGENT, GUILD_MSG_OWN_GUILD_SET, GUILD_MSG_RESET, GUILD_MSG_RANK_VALUE,
                                 UI_MSG_ITEM_CHANGED,  UI_MSG_ITEM_EQUIPPED,    UI_MSG_ITEM_UNEQUIPPED};

}  // namespace

void InvEquipmentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Pane* pane = GetPane(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!pane, "!*hdr.param");
        pane = new Pane{hdr->frameId, 0, 0, {}};
        *hdr->param = (uintptr_t)pane;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        // Subscribed with the pane record already stored, so that a message arriving during Create
        // finds it.
        for (uint32_t msg : BUS_MSGS) FrameSubscribeMsg(hdr->frameId, msg);
        Create(*pane);
        return;
    case FRAME_MSG_DESTROY:
        delete pane;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY:
        if (pane && p1) {
            OnNotify(*pane, *(const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case FRAME_MSG_SIZED:
        // The mobile HUD scales the pane: its form places the children again at the new size.
        if (GmViewIsMobileHud()) FrameApplyForm(hdr->frameId, FORM);
        break;
    case INV_EQUIP_MSG_SHOW_AGENT:
        ASSERT_TEXT(pane, "ptr");
        // The agent id travels in the pointer itself, so p1 is not dereferenced.
        ShowAgent(*pane, (uint32_t)(uintptr_t)p1);
        return;
    default:
        if (pane) {
            for (uint32_t msg : BUS_MSGS)
                if (msg == hdr->msgId) {
                    OnBusMsg(*pane, hdr->msgId, p1, p2);
                    return;
                }
        }
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
