#include <cstdint>
#include <iterator>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/UiIcon.h"

// What the item client's and the character client's notices ask of the view beyond the
// per-item windows: the icons built afresh, the first equipment shown in mission region 1,
// the salvage finished, the upgrade window fed and opened, and the deck builder opened when
// the character's stat 9 reaches 2. Item ids here come from the client modules; the view reads
// items only through the item client's getters, which answer null for one it does not hold.

namespace {

enum : uint32_t {
    UI_MSG_CHAR_STAT_CHANGED = 0x10000066,   // value: the stat
    UI_MSG_ITEM_ICON_CHANGED = 0x100000f1,   // {owner, item, bag slot, slot}: it left a bag
    UI_MSG_FIRST_EQUIPMENT = 0x100000f6,     // {item}
    UI_MSG_ITEM_ICON_ADDED = 0x100000f9,     // {item}: destroyed by the server
    UI_MSG_SALVAGE_DONE = 0x10000100,
    UI_MSG_SALVAGE_DONE_2 = 0x10000101,
    UI_MSG_BAG_CHANGED = 0x10000106,         // {item}: the item changed
    UI_MSG_BAG_CHANGED_2 = 0x10000107,       // {item}: its files arrived
    UI_MSG_UPGRADE_TARGET = 0x10000108,      // {-, the server's item, ...}
    UI_MSG_UPGRADE_OPEN = 0x10000109,
    UI_MSG_UPGRADE_SELECT = 0x100001a7,      // {-, level, target item, applied item}
};
constexpr uint32_t GM_VIEW_ITEM_CODES[] = {
    UI_MSG_CHAR_STAT_CHANGED, UI_MSG_ITEM_ICON_CHANGED, UI_MSG_FIRST_EQUIPMENT, UI_MSG_ITEM_ICON_ADDED,
    UI_MSG_SALVAGE_DONE,      UI_MSG_SALVAGE_DONE_2,    UI_MSG_BAG_CHANGED,     UI_MSG_BAG_CHANGED_2,
    UI_MSG_UPGRADE_TARGET,    UI_MSG_UPGRADE_OPEN,      UI_MSG_UPGRADE_SELECT,
};

// The deck builder opens when the character's stat 9 becomes 2, except in the missions that
// set flag 0x40000 and in mission 212.
constexpr uint32_t CHAR_STAT_MILESTONES = 9, MILESTONES_DECK_BUILDER = 2;
constexpr uint32_t MISSION_FLAG_NO_DECK_BUILDER = 0x40000, MISSION_NO_DECK_BUILDER = 212;
constexpr uint32_t GM_VIEW_DLG_DECK_BUILDER = 10;

// The first equipment handed out in mission region 1 opens the inventory on bag 0, once (flag
// preference 48 stays set until then); items of kinds 6 and 0x14 do not. Elsewhere the
// preference is only cleared.
constexpr uint32_t PREF_FLAG_FIRST_EQUIPMENT = 48;
constexpr uint32_t MISSION_REGION_FIRST_EQUIPMENT = 1;
constexpr uint32_t ITEM_KINDS_NOT_SHOWN[] = {6, 0x14};
constexpr uint32_t INV_MSG_OPEN_BAG = 87;

// The upgrade window's record: {target item, level, applied item, the server's item}, from
// the inventory's apply request (0x100001a7) and the item client's upgrade notice (0x10000108).
enum : uint32_t { UPGRADE_TARGET, UPGRADE_LEVEL, UPGRADE_APPLIED, UPGRADE_RESULT };

const uint32_t* Words(uint32_t code, const void* p1) {
    return IGmView::HasRecord(code, p1) ? (const uint32_t*)p1 : nullptr;
}

void StatChanged(uint32_t view, uint32_t stat) {
    if ((MissionCliGetMissionFlags() & MISSION_FLAG_NO_DECK_BUILDER) || MissionCliGetMissionId() == MISSION_NO_DECK_BUILDER)
        return;
    if (stat == CHAR_STAT_MILESTONES && CharCliStatGet(CHAR_STAT_MILESTONES) == MILESTONES_DECK_BUILDER)
        GmViewDialogOpen(view, GM_VIEW_DLG_DECK_BUILDER, true, nullptr);
}

void FirstEquipment(uint32_t view, uint32_t item) {
    if (!PrGetFlag(PREF_FLAG_FIRST_EQUIPMENT)) return;
    if (MissionCliGetMissionRegion() != MISSION_REGION_FIRST_EQUIPMENT) {
        PrSetFlag(PREF_FLAG_FIRST_EQUIPMENT, 0);
        return;
    }
    const ItemCliData* data = ItemCliGetData(item);
    if (!data) {
        LogMsg(LOG_ERROR, u"GmView: first equipment %u is not an item the client holds; dropped", item);
        return;
    }
    for (uint32_t kind : ITEM_KINDS_NOT_SHOWN)
        if (data->type == kind) return;
    if (const uint32_t inventory = GmViewDialogOpen(view, GM_VIEW_DLG_INVENTORY, true, nullptr))
        FrameSendMsg(inventory, INV_MSG_OPEN_BAG, nullptr, nullptr);
    PrSetFlag(PREF_FLAG_FIRST_EQUIPMENT, 0);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    uint32_t* upgrade = IGmView::Get().upgrade;
    switch (msgId) {
        case UI_MSG_CHAR_STAT_CHANGED: StatChanged(view, (uint32_t)(uintptr_t)p1); return true;
        case UI_MSG_ITEM_ICON_CHANGED:
            if (const uint32_t* w = Words(msgId, p1)) UiIconRefresh(w[1]);
            return true;
        case UI_MSG_ITEM_ICON_ADDED:
            if (const uint32_t* w = Words(msgId, p1)) UiIconRefresh(w[0]);
            return true;
        case UI_MSG_BAG_CHANGED:
        case UI_MSG_BAG_CHANGED_2:
            if (const uint32_t* w = Words(msgId, p1)) UiBagRefresh(w[0]);
            return true;
        case UI_MSG_FIRST_EQUIPMENT:
            if (const uint32_t* w = Words(msgId, p1)) FirstEquipment(view, w[0]);
            return true;
        // The item client's salvage finish request is its message 0x79, the view's own.
        case UI_MSG_SALVAGE_DONE:
        case UI_MSG_SALVAGE_DONE_2: ItemCliSendRequest79(); return true;
        case UI_MSG_UPGRADE_TARGET:
            if (const uint32_t* w = Words(msgId, p1)) upgrade[UPGRADE_RESULT] = w[1];
            return true;
        case UI_MSG_UPGRADE_SELECT:
            if (const uint32_t* w = Words(msgId, p1)) {
                upgrade[UPGRADE_LEVEL] = w[1];
                upgrade[UPGRADE_TARGET] = w[2];
                upgrade[UPGRADE_APPLIED] = w[3];
            }
            return true;
        case UI_MSG_UPGRADE_OPEN: GmViewDialogOpen(view, GM_VIEW_DLG_INV_UPGRADE, true, upgrade); return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_ITEMS = {GM_VIEW_ITEM_CODES, std::size(GM_VIEW_ITEM_CODES), Handle};
