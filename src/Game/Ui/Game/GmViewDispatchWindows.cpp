#include <cstdint>
#include <iterator>

#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmLabel.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/UiDistrict.h"

// The notifications that open, toggle or close a floating dialog by its row, the district
// control's number, the UI root's question, and the map-arrival label held back until the
// guild's data arrives.

namespace {

enum : uint32_t {
    UI_MSG_OPEN_AUTO_TOURNAMENT = 0x10000041,
    UI_MSG_OPEN_ROOT_QUESTION = 0x10000045,
    UI_MSG_SALVAGE_END = 0x100000fe,
    UI_MSG_UPGRADE_CLOSE = 0x1000010a,
    UI_MSG_PARTY_SEARCH_CLOSE = 0x1000012a,  // {locked}: the party's membership is locked
    UI_MSG_AUTO_TOURNAMENT_TOGGLE = 0x1000016f,
    UI_MSG_AUTO_TOURNAMENT_SHOW = 0x1000018c,
    UI_MSG_DECK_BUILDER_TOGGLE = 0x10000192,
    UI_MSG_HELP_GUIDE_OPEN = 0x1000019b,
    UI_MSG_DISTRICT_CHANGED = 0x100000c5,  // the district number itself
    UI_MSG_GUILD_CHANGED = 0x100000cb,
    UI_MSG_GUILD_DATA = 0x100000cc,
};
constexpr uint32_t GM_VIEW_WINDOW_CODES[] = {
    UI_MSG_OPEN_AUTO_TOURNAMENT, UI_MSG_OPEN_ROOT_QUESTION,     UI_MSG_SALVAGE_END,          UI_MSG_UPGRADE_CLOSE,
    UI_MSG_PARTY_SEARCH_CLOSE,   UI_MSG_AUTO_TOURNAMENT_TOGGLE, UI_MSG_AUTO_TOURNAMENT_SHOW, UI_MSG_DECK_BUILDER_TOGGLE,
    UI_MSG_HELP_GUIDE_OPEN,      UI_MSG_DISTRICT_CHANGED,       UI_MSG_GUILD_CHANGED,        UI_MSG_GUILD_DATA,
};

// The UI root's question box asks when this arrives with 1.
constexpr uint32_t UI_MSG_ROOT_QUESTION = 0x10000183;
constexpr uint32_t GM_VIEW_DLG_AUTO_TOURN = 9, GM_VIEW_DLG_DECK_BUILDER = 10, GM_VIEW_DLG_HELP_GUIDE = 16, GM_VIEW_DLG_INV_UPGRADE = 22, GM_VIEW_DLG_PARTY_SEARCH = 30;
constexpr uint32_t GM_VIEW_DLG_MSG_SET = 85;
constexpr uint32_t GM_VIEW_CHILD_DISTRICT = 78;

uint32_t Value(const void* p1) { return (uint32_t)(uintptr_t)p1; }

// The held-back arrival label shows once the guild's data is in (unless the HUD waits for a
// cinematic's end, which shows it then).
void GuildKnown(uint32_t view) {
    uint32_t& flags = IGmView::Get().flags;
    if (!(flags & GM_VIEW_FLAG_LABEL_DEFERRED)) return;
    flags &= ~GM_VIEW_FLAG_LABEL_DEFERRED;
    if (!(flags & GM_VIEW_FLAG_HIDDEN_START)) GmLabelShowMap(view);
}

void DistrictChanged(uint32_t view, uint32_t district) {
    const uint32_t control = FrameGetChild(view, GM_VIEW_CHILD_DISTRICT);
    if (!control) return;
    UiDistrict record = {MissionCliGetMissionId(), (int32_t)NetGameClientGetTerritory(),
                         (int32_t)MissionCliGetDistrictRegion(), district};
    FrameSendMsg(control, UI_CTL_DISTRICT_MSG_SET, &record, nullptr);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_OPEN_AUTO_TOURNAMENT: GmViewDialogOpen(view, GM_VIEW_DLG_AUTO_TOURN, true, nullptr); return true;
        case UI_MSG_AUTO_TOURNAMENT_TOGGLE: GmViewDialogToggle(view, GM_VIEW_DLG_AUTO_TOURN, nullptr); return true;
        case UI_MSG_AUTO_TOURNAMENT_SHOW:
            if (const uint32_t dialog = GmViewDialogOpen(view, GM_VIEW_DLG_AUTO_TOURN, true, nullptr))
                FrameSendMsg(dialog, GM_VIEW_DLG_MSG_SET, p1, nullptr);
            return true;
        case UI_MSG_DECK_BUILDER_TOGGLE: {
            // The skill bar names the agent whose deck to build.
            GmDeckBuilderCreate create = {Value(p1), 0};
            GmViewDialogToggle(view, GM_VIEW_DLG_DECK_BUILDER, &create);
            return true;
        }
        case UI_MSG_HELP_GUIDE_OPEN: GmViewDialogOpen(view, GM_VIEW_DLG_HELP_GUIDE, true, nullptr); return true;
        case UI_MSG_SALVAGE_END: GmViewDialogOpen(view, GM_VIEW_DLG_SALVAGE, false, nullptr); return true;
        case UI_MSG_UPGRADE_CLOSE: GmViewDialogOpen(view, GM_VIEW_DLG_INV_UPGRADE, false, nullptr); return true;
        case UI_MSG_PARTY_SEARCH_CLOSE:
            // Closing through the row also hides its window preference.
            if (IGmView::HasRecord(msgId, p1) && *(const uint32_t*)p1)
                GmViewDialogOpen(view, GM_VIEW_DLG_PARTY_SEARCH, false, nullptr);
            return true;
        case UI_MSG_OPEN_ROOT_QUESTION:
            FrameBroadcastMsg(UI_MSG_ROOT_QUESTION, (void*)(uintptr_t)1, nullptr);
            return true;
        case UI_MSG_DISTRICT_CHANGED: DistrictChanged(view, Value(p1)); return true;
        case UI_MSG_GUILD_CHANGED:
        case UI_MSG_GUILD_DATA: GuildKnown(view); return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_WINDOWS = {GM_VIEW_WINDOW_CODES, std::size(GM_VIEW_WINDOW_CODES),
                                                           Handle};
