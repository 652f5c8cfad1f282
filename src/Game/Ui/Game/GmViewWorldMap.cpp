// The world map over the game view (child 145): its frame procedure is the map module's,
// handed over at the program's start. It fades in over 0.3 s, and once in, the HUD goes;
// hiding it brings the HUD back and fades it out, after which it is destroyed.
#include "Game/Ui/Game/GmViewWorldMap.h"

#include <cstdint>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"

namespace {

// The child code given to the overlay, which is also how every call here finds it again through
// FrameGetChild.
constexpr uint32_t CHILD_WORLD_MAP = 145;
constexpr uint32_t WORLD_MAP_STYLE = 0xA0;
constexpr uint32_t TIMER_WORLD_MAP = 1;
constexpr float FADE_SECONDS = 0.3f;
constexpr uint32_t MSG_SHOWN = 85, NOTIFY_CLOSE = 7;

// OPENING lasts from the show until the timer ticks, and FULL from there until the hide. HIDDEN
// starts as the fade-out begins, so the overlay frame can still exist in that state.
enum : uint32_t { OPENING = 0, HIDDEN = 1, FULL = 2 };

FrameProc s_proc = nullptr;
uint32_t s_state = HIDDEN;

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case FRAME_MSG_TIMER:
            if (!p1 || ((const FrameTimerMsg*)p1)->timerId != TIMER_WORLD_MAP) return false;
            FrameKillTimer(view, TIMER_WORLD_MAP);
            // A tick that finds the map hidden again, or its overlay gone, must not take the HUD
            // away.
            if (s_state != OPENING || !FrameGetChild(view, CHILD_WORLD_MAP)) return true;
            s_state = FULL;
            IGmView::Get().flags |= GM_VIEW_FLAG_WORLD_MAP_FULL;
            GmViewShowAllControls(view, GM_VIEW_SHOW_WORLD_MAP, false);
            return true;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (!n || n->childCode != CHILD_WORLD_MAP || n->notifyId != NOTIFY_CLOSE) return false;
            GmViewWorldMapHide(view);
            return true;
        }
        default: return false;
    }
}

}  // namespace

void GmViewSetWorldMapProc(FrameProc proc) { s_proc = proc; }

// Both halves are needed: the child still exists while it fades out, and the state can outlast an
// overlay that was destroyed by other means.
bool GmViewWorldMapShown(uint32_t view) { return FrameGetChild(view, CHILD_WORLD_MAP) && s_state != HIDDEN; }

void GmViewWorldMapShow(uint32_t view) {
    uint32_t overlay = FrameGetChild(view, CHILD_WORLD_MAP);
    if (overlay && s_state != HIDDEN) return;
    // An overlay found here is one still fading out; it is shown again instead of a second one
    // being created.
    if (!overlay) {
        if (!s_proc) {
            LogMsg(LOG_ERROR, u"GmView: no world map procedure was handed over; the world map stays closed");
            return;
        }
        const uint32_t mission = MissionCliGetMissionId();
        // A mission id outside the table gives world 0. The procedure gets a pointer to this
        // local, so it must read the id during creation.
        uint32_t world = mission < MISSIONS ? ConstMissionGetClientData(mission)->region : 0;
        overlay = FrameCreate(view, WORLD_MAP_STYLE, CHILD_WORLD_MAP, s_proc, &world, nullptr);
    }
    s_state = OPENING;
    FrameFadeOpacity(overlay, 0.0f, 1.0f, FADE_SECONDS, 0);
    // The timer runs as long as the fade, so the HUD goes when the map covers it.
    FrameSetTimer(view, TIMER_WORLD_MAP, FADE_SECONDS);
    FrameSendMsg(overlay, MSG_SHOWN, (void*)(uintptr_t)1, nullptr);
}

bool GmViewWorldMapHide(uint32_t view) {
    const uint32_t overlay = FrameGetChild(view, CHILD_WORLD_MAP);
    IGmView::State& s = IGmView::Get();
    if (!overlay || s_state == HIDDEN) {
        // A full-screen flag left without its overlay still gives the HUD back.
        if (!(s.flags & GM_VIEW_FLAG_WORLD_MAP_FULL)) return false;
        s.flags &= ~GM_VIEW_FLAG_WORLD_MAP_FULL;
        GmViewShowAllControls(view, GM_VIEW_SHOW_WORLD_MAP, true);
        return true;
    }
    // Without this, a tick from an abandoned opening could reach a later one: hidden at 0.1 s and
    // shown again at 0.2 s, the map would count as full at 0.3 s, a third of the way into its new
    // fade.
    if (s_state == OPENING) FrameKillTimer(view, TIMER_WORLD_MAP);
    // During the opening the HUD has not been taken yet, so there is nothing to give back.
    if (s_state == FULL || (s.flags & GM_VIEW_FLAG_WORLD_MAP_FULL)) {
        s.flags &= ~GM_VIEW_FLAG_WORLD_MAP_FULL;
        GmViewShowAllControls(view, GM_VIEW_SHOW_WORLD_MAP, true);
    }
    FrameSendMsg(overlay, MSG_SHOWN, nullptr, nullptr);
    s_state = HIDDEN;
    FrameFadeOpacity(overlay, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
    return true;
}

const IGmView::DispatchFamily IGmView::DISPATCH_WORLD_MAP = {nullptr, 0, Handle};
