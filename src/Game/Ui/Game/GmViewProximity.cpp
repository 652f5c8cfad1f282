#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmProximityInteraction.h"
#include "Game/Ui/Game/GmViewInternal.h"

// The gamepad's proximity list (child 102): it stands only while a gamepad drives a player's
// view outside a cinematic. While it stands the agent views' own picking leaves alone the
// kinds of agent the list offers, so that the stick's target and the list never compete.

namespace {

constexpr uint32_t GM_VIEW_CHILD_PROXIMITY = 102;
constexpr uint32_t GM_VIEW_PROXIMITY_TITLE = 79569;
// The select-mask bits the list takes over: an explorable map's, and everywhere else's.
constexpr uint32_t GM_VIEW_PROXIMITY_BITS_EXPLORABLE = 1777;
constexpr uint32_t GM_VIEW_PROXIMITY_BITS_OTHER = 1696;

// The bits taken from the select mask while the list stands (0 without a list), given back
// exactly when it goes, whatever map the view shows by then.
uint32_t s_selectBitsTaken;

bool Wanted() {
    const IGmView::Situation& s = IGmView::Get().situation;
    return s.gamepad && !s.observer && FrameIsGamepadActive() && !GmCamGetSwitch(GM_CAM_SWITCH_CINEMATIC);
}

void GiveBackSelectBits() {
    if (!s_selectBitsTaken) return;
    AvSelectSetFilter(s_selectBitsTaken, 0);
    s_selectBitsTaken = 0;
}

}  // namespace

void GmViewUpdateProximity(uint32_t view, bool applyForm) {
    const uint32_t list = FrameGetChild(view, GM_VIEW_CHILD_PROXIMITY);
    if (Wanted() == (list != 0)) return;
    if (list) {
        GmViewDestroyChildren(view, GM_VIEW_CHILD_PROXIMITY);
        GiveBackSelectBits();
        // The rows' agents leave the list's listeners from the last to the first.
        GmProximityFlush();
        return;
    }
    const bool mobile = IGmView::Get().situation.mobile;
    const uint32_t frame = FrameCreate(view, 0, GM_VIEW_CHILD_PROXIMITY, GmProximityListProc, nullptr,
                                       mobile ? nullptr : u"ProximityInteractions");
    FrameSetTitle(frame, TextCode(GM_VIEW_PROXIMITY_TITLE));
    // A list made while the world map covers the view waits under it like the HUD.
    if (IGmView::Get().hideReasons[GM_VIEW_CHILD_PROXIMITY]) FrameShow(frame, false);
    s_selectBitsTaken = MissionCliGetMap() == MISSION_MAP_GAME ? GM_VIEW_PROXIMITY_BITS_EXPLORABLE
                                                               : GM_VIEW_PROXIMITY_BITS_OTHER;
    AvSelectSetFilter(0, s_selectBitsTaken);
    if (applyForm) FrameApplyForm(view, u"GmView");
}

void IGmView::ProximityForget() {
    GiveBackSelectBits();
    GmProximityFlush();
}
