#include <cstdint>
#include <iterator>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FramePad.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Item/GmItem.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmWalk.h"

// What other windows ask the view (the answer through p2) and the preferences the view
// follows while it stands: the flag preferences of its clicks and names, the HUD windows'
// places, the vendor's bag choices, an item used on an agent.

namespace {

enum : uint32_t {
    UI_MSG_BAG_ADDED = 0x100000e3,
    UI_MSG_PREF_FLAG_CHANGED = 0x10000141,
    UI_MSG_PREF_WINDOW_CHANGED = 0x10000143,
    UI_MSG_QUERY_HUD_CUSTOMIZE = 0x1000016e,
    UI_MSG_QUERY_ACTIONS_SUPPRESSED = 0x100001a0,
    UI_MSG_ITEM_USE_ON_AGENT = 0x100001a2,
};
constexpr uint32_t GM_VIEW_QUERY_CODES[] = {UI_MSG_BAG_ADDED, UI_MSG_PREF_FLAG_CHANGED, UI_MSG_PREF_WINDOW_CHANGED,
                                            UI_MSG_QUERY_HUD_CUSTOMIZE, UI_MSG_QUERY_ACTIONS_SUPPRESSED,
                                            UI_MSG_ITEM_USE_ON_AGENT};

// Held by the key that suppresses actions.
constexpr uint32_t GM_VIEW_FLAG_ACTIONS_HELD = 0x10000;

// A flag preference the view follows: while it is on the flag bits are set (or, inverted,
// cleared).
struct FlagPref {
    uint32_t pref;
    uint32_t bits;
    bool inverted;
};
constexpr FlagPref FLAG_PREFS[] = {
    {21, GM_VIEW_FLAG_NO_SINGLE_CLICK, true},
    {23, GM_VIEW_FLAG_NO_CLICK_TO_MOVE, true},
    {89, GM_VIEW_FLAG_NAMES_A, false},
    {90, GM_VIEW_FLAG_NAMES_B, false},
};
// The flag preferences the agent views' display switches follow; the dynamic targeting only in
// an explorable map.
struct DisplayPref {
    uint32_t pref;
    EAvDisplaySwitch which;
};
constexpr DisplayPref DISPLAY_PREFS[] = {
    {17, AV_DISPLAY_SWITCH_PREF_17},
    {57, AV_DISPLAY_SWITCH_PREF_57},
    {58, AV_DISPLAY_SWITCH_PREF_58},
    {102, AV_DISPLAY_SWITCH_DYNAMIC_TARGETING},
};
constexpr uint32_t PREF_FLAG_DOUBLE_TAP = 66;
constexpr uint32_t PREF_FLAG_ALL_NAMES = 59;

// The flag preference that keeps the vendor's choice of each bag slot; other slots have none.
constexpr uint32_t BAG_SLOT_FLAGS[] = {61, 62, 63, 64, 79};

void FlagChanged(const PrNotify* change) {
    IGmView::State& s = IGmView::Get();
    for (const FlagPref& flag : FLAG_PREFS) {
        if (flag.pref != change->pref) continue;
        if ((change->value != 0) != flag.inverted) s.flags |= flag.bits;
        else s.flags &= ~flag.bits;
        return;
    }
    for (const DisplayPref& display : DISPLAY_PREFS)
        if (display.pref == change->pref) IGmView::ApplyDisplaySwitches(FrameIsGamepadActive() != 0);
    if (change->pref == PREF_FLAG_DOUBLE_TAP) GmWalkSetDoubleTap(change->value != 0);
    if (change->pref == PREF_FLAG_ALL_NAMES) IGmView::ApplyNameMask();
}

// {pref, the window record}: the HUD window placed by that preference takes its place again.
void WindowChanged(uint32_t view, const PrNotify* change) {
    GmViewCustomizeInfo info;
    GmViewGetCustomizeInfo(view, &info);
    for (uint32_t i = 0; i < info.count; ++i)
        if (info.windowPrefs[i] == change->pref) GmViewApplyCustomize(view, i);
}

// {owner, bag slot, bag item}
void BagAdded(const uint32_t* bag) {
    if (bag[1] < std::size(BAG_SLOT_FLAGS)) PrSetFlag(BAG_SLOT_FLAGS[bag[1]], 1);
}

// {item, agent}: an item dropped on an agent; either may be gone by the time the view hears
// of it (the item used up, the agent left), and then nothing is used.
void ItemUseOnAgent(const uint32_t* use) {
    if (!use[0] || !use[1]) {
        LogMsg(LOG_ERROR, u"GmView: item %u on agent %u: no item or no agent; dropped", use[0], use[1]);
        return;
    }
    GmItemUseOn(use[0], use[1]);
}

// The query codes answer through p2; a caller that gives no place for the answer gets none.
bool HasAnswer(uint32_t code, const void* p2) {
    if (p2) return true;
    LogMsg(LOG_ERROR, u"GmView: query 0x%x without a place for its answer; dropped", code);
    return false;
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void* p2) {
    switch (msgId) {
        case UI_MSG_QUERY_ACTIONS_SUPPRESSED:
            if (HasAnswer(msgId, p2)) *(uint32_t*)p2 = (IGmView::Get().flags & GM_VIEW_FLAG_ACTIONS_HELD) ? 1 : 0;
            return true;
        case UI_MSG_QUERY_HUD_CUSTOMIZE:
            if (HasAnswer(msgId, p2)) GmViewGetCustomizeInfo(view, (GmViewCustomizeInfo*)p2);
            return true;
        case UI_MSG_PREF_FLAG_CHANGED:
            if (IGmView::HasRecord(msgId, p1)) FlagChanged((const PrNotify*)p1);
            return true;
        case UI_MSG_PREF_WINDOW_CHANGED:
            if (IGmView::HasRecord(msgId, p1)) WindowChanged(view, (const PrNotify*)p1);
            return true;
        case UI_MSG_ITEM_USE_ON_AGENT:
            if (IGmView::HasRecord(msgId, p1)) ItemUseOnAgent((const uint32_t*)p1);
            return true;
        case UI_MSG_BAG_ADDED:
            if (IGmView::HasRecord(msgId, p1)) BagAdded((const uint32_t*)p1);
            return true;
        default: return false;
    }
}

}  // namespace

void IGmView::ApplyDisplaySwitches(bool gamepad) {
    const bool explorable = MissionCliGetMap() == MISSION_MAP_GAME;
    for (const DisplayPref& display : DISPLAY_PREFS) {
        const bool on = PrGetFlag(display.pref) != 0;
        AvSetDisplaySwitch(display.which, display.which == AV_DISPLAY_SWITCH_DYNAMIC_TARGETING ? on && explorable : on);
    }
    AvSetDisplaySwitch(AV_DISPLAY_SWITCH_GAMEPAD, gamepad);
}

const IGmView::DispatchFamily IGmView::DISPATCH_QUERIES = {GM_VIEW_QUERY_CODES, std::size(GM_VIEW_QUERY_CODES),
                                                           Handle};
