// The world map's places: location tags kept for the places the player may see, the info
// dialog and travel they lead to, the player marker, the quest markers and the inset.
#include "Game/Ui/Game/Map/GmMapWorld.h"
#include "Game/Ui/Game/Map/GmMapWorldInternal.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/Map/GmMapCtlLocationTag.h"
#include "Game/Ui/Game/Map/GmMapInfo.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/Game/Map/GmMapView.h"
#include "Game/Ui/Game/Map/GmMapWindow.h"
#include "Game/Ui/Game/Map/GmMapWindowDraw.h"
#include "Game/Ui/Game/Map/GmMapWindowInternal.h"
#include "Game/Ui/Game/Map/GmMapWorldCore.h"

using namespace IGmMapDraw;

using namespace IGmMapWorld;

namespace {

constexpr uint32_t TEXT_CLOSE = 40, TEXT_BUTTON = 512, TEXT_INSET = 699, TEXT_HEADING = 688,
                   TEXT_HEADING_OBSERVING = 689;
constexpr uint32_t FILE_PLAYER = 23867, FILE_CURSOR_LOCAL = 52795, FILE_CURSOR_WHOLE = 52793, FILE_CURSOR_DRAG = 89821;
constexpr uint32_t TIMER_CLOSE = 0, TIMER_PRESS = 1;
constexpr float CLOSE_SECONDS = 0.5f, FADE_IN_SECONDS = 0.08f, FADE_OUT_SECONDS = 0.16f, FADE_FAST = 0.08f;
constexpr float REVEAL_REACH = 52.083332f;
constexpr float INFO_GAP = 28.0f, PLAYER_HALF = 16.0f;
constexpr uint32_t KIND_GUILD_HALL = 4, WORLD_OWN_HALL = 3;
constexpr uint32_t NOTIFY_CODES[] = {0x10000090, 0x100000CB, 0x100000CC, 0x100000DB, 0x100000CD,
                                     0x1000014E, 0x10000150, 0x10000151, 0x10000152, 0x10000153};
constexpr FrameGamepadOverride GAMEPAD_KEYS[] = {{8, 314}};

// Starts at the map's origin and is written only by PlayerPos, so until a first valid read that
// origin is what callers get.
MathVec2 s_lastPlayer = {0, 0};  // the last known position, shared by every world map

// Written as a negated test so that a rect with a NaN edge also counts as empty. The default {0,
// 0, 0, 0} is empty because 0 < 0 is false, which is how PlacePlayer tells that missionRect has
// not been set.
bool Empty(const GmMapRect& r) { return !(r.x0 < r.x1 && r.y0 < r.y1); }

}  // namespace

namespace IGmMapWorld {

void SetCursor(GmMapWorld* w, uint32_t file, uint32_t hot) {
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    const FrameCursorHotspot hotspot = {hot, hot};
    FrameSetCursorFile(w->frame, path, &hotspot);
}

// The cases are tried in order. An observer gets the origin, and a player off the world gets the
// current mission's own map coordinates; neither touches s_lastPlayer. Otherwise a valid agent
// position is converted through missionRect into s_lastPlayer, and when PlayerWorld fails the old
// value is returned unchanged.
MathVec2 PlayerPos(GmMapWorld* w) {
    if (IGmMap::ReadObserver()) return {0, 0};
    const uint32_t mission = IGmMap::ReadCurrentMissionId();
    if (w->offWorld && mission < MISSIONS) {
        const ConstMissionClientData* m = IGmMap::ReadMission(mission);
        return {(float)m->mapX, (float)m->mapY};
    }
    MathVec2 world;
    if (IGmMapWindow::PlayerWorld(&world)) GmMapWorldToMap(&s_lastPlayer, w->missionRect, world);
    return s_lastPlayer;
}

// Goes through the view rect, so the result holds only for the current view. Whatever is placed
// with it has to be placed again once the view moves.
MathVec2 Frame(GmMapWorld* w, const MathVec2& p) {
    return GmMapWorldMapToFrame(w->core, GmMapWorldGetViewRect(&w->core), p);
}

// --- Tags ---------------------------------------------------------------------------------

void PlaceTag(GmMapWorld* w, uint32_t tag) {
    ASSERT_TEXT(tag, "locationTagFrameId");
    // Starts at the out-of-range value, so a tag that leaves the answer unwritten is not moved.
    uint32_t mission = MISSIONS;
    FrameSendMsg(tag, GM_MAP_TAG_MSG_GET_MISSION, nullptr, &mission);
    if (mission >= MISSIONS) return;
    const MathVec2 at = Frame(w, GmMapWorldGetMissionPos(mission));
    MathVec2 size;
    const MathVec2 max = w->core.size;
    FrameGetDesiredSize(&size, tag, &max);
    // Centres the tag on its mission: at (100, 50) with a size of 40 by 20 the corner is (80, 40).
    const MathVec2 corner = {at.x - size.x * 0.5f, at.y - size.y * 0.5f};
    FrameSetRect(tag, &corner, &size);
}

// Finds tags by child code, the mission id plus GM_MAP_WORLD_CHILD_TAG_FIRST, so no separate list
// of tags has to be kept in step. Missions without a tag are passed over. Only missions listed for
// w->world are visited.
template <typename F>
void ForTags(GmMapWorld* w, F f) {
    uint32_t count = 0;
    const uint32_t* missions = IGmMap::ReadWorldMissions(w->world, &count);
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t tag = FrameGetChild(w->frame, missions[i] + GM_MAP_WORLD_CHILD_TAG_FIRST)) f(tag);
}

// Both settings depend on the core alone, so they are worked out once for all tags. UpdateTags
// gives the same two to tags it creates; a change in the core reaches existing tags only through
// here.
void SetTagStyles(GmMapWorld* w) {
    const bool whole = GmMapWorldTagsWhole(w->core), enabled = GmMapWorldTagsEnabled(w->core);
    ForTags(w, [&](uint32_t tag) {
        FrameSendMsg(tag, GM_MAP_TAG_MSG_SET_STATE, (void*)(uintptr_t)whole, nullptr);
        FrameEnable(tag, enabled);
    });
}

void PlaceTags(GmMapWorld* w) {
    ForTags(w, [&](uint32_t tag) { PlaceTag(w, tag); });
}

void FadeTags(GmMapWorld* w, float from, float to, float seconds) {
    ForTags(w, [&](uint32_t tag) { FrameFadeOpacity(tag, from, to, seconds, 0); });
}

// Brings the set of tags in line with what may be shown now: tags that no longer qualify are
// destroyed, missing ones are created, and the rest are left untouched. It neither moves nor
// restyles a kept tag, which is the work of PlaceTags and SetTagStyles.
void UpdateTags(GmMapWorld* w, bool cull) {
    // Without a size there is no view to cull against or to place tags in, so the current tags
    // stay as they are.
    if (w->core.size.x <= 0.0f || w->core.size.y <= 0.0f) return;
    const MathRect rect = GmMapWorldCullRect(&w->core);
    Array<uint32_t> ports{8};
    // A world id outside the table falls back to world 0 for the port list, while the mission list
    // below still uses w->world.
    GmMapGetPortList(w->world < WORLDS ? w->world : 0, &ports);
    // The third value is true only in the WORLD_OWN_HALL world, for a character that is not PvP
    // and has no ports. The last one points at the local rect, so the context must not outlive
    // this call; null turns culling off.
    const GmMapWorldTagContext context = {ports.Count(), IGmMapWindow::HallMission(),
                                          w->world == WORLD_OWN_HALL && !IGmMap::ReadPvpCharacter() && !ports.Count(),
                                          cull ? &rect : nullptr};
    const bool whole = GmMapWorldTagsWhole(w->core), enabled = GmMapWorldTagsEnabled(w->core);
    uint32_t count = 0;
    const uint32_t* missions = IGmMap::ReadWorldMissions(w->world, &count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t mission = missions[i];
        const uint32_t code = mission + GM_MAP_WORLD_CHILD_TAG_FIRST;
        uint32_t tag = FrameGetChild(w->frame, code);
        // This test comes before the check for an existing tag, so that a tag whose place has
        // dropped out is removed and not merely skipped.
        if (!GmMapWorldShowsTag(mission, context)) {
            if (tag) FrameDestroy(tag);
            continue;
        }
        if (tag) continue;
        tag = FrameCreate(w->frame, 0x100, code, GmMapCtlLocationTagProc, &mission, nullptr);
        FrameSetDepthLayer(tag, 0);
        FrameSendMsg(tag, GM_MAP_TAG_MSG_SET_STATE, (void*)(uintptr_t)whole, nullptr);
        FrameEnable(tag, enabled);
        // A new tag needs its position here, since nothing later in this pass places it.
        PlaceTag(w, tag);
    }
}

// --- Player marker, inset, quest markers ----------------------------------------------------

void PlacePlayer(GmMapWorld* w) {
    const MathVec2 p = PlayerPos(w);
    // The view is told the position before the early return, so it stays current even when there
    // is no marker to draw.
    GmMapViewSetPlayerPos(w->view, p);
    const uint32_t marker = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_PLAYER);
    if (!marker || Empty(w->missionRect)) return;
    // The direction starts as (0, 1), the same one used below for a zero-length vector, which
    // would otherwise divide by zero.
    MathVec2 unused, d{0, 1};
    IGmMapWindow::CameraView(&unused, &d);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const float ux = length > 0.0f ? d.x / length : 0.0f, uy = length > 0.0f ? d.y / length : 1.0f;
    const MathVec2 at = Frame(w, p);
    const MathVec2 corner = {at.x - PLAYER_HALF, at.y - PLAYER_HALF};
    FrameSetPos(marker, &corner);
    // A turn by the unit direction (ux, uy) about the centre of a unit square. The last column
    // keeps (0.5, 0.5) in place: in the first row 0.5uy + 0.5ux + 0.5(1 - uy - ux) is 0.5.
    // Direction (0, 1) gives the identity, and (1, 0) sends (x, y) to (y, 1 - x).
    const CtlImgMatrix turn = {0,
                               {{uy, ux, 0, (1 - uy - ux) * 0.5f}, {-ux, uy, 0, (1 - uy + ux) * 0.5f}, {0, 0, 1, 0}}};
    const CtlImgMatrices matrices = {1, &turn};
    FrameSendMsg(marker, CTL_IMG_MSG_SET_MATRICES, (void*)&matrices, nullptr);
}

// The result is in map coordinates, built from the current mission's map position, its extent
// divided by the units per pixel, and the core's bounds. Callers pass it through Frame to get
// pixels.
MathRect InsetRect(GmMapWorld* w) {
    const ConstMissionClientData* m = IGmMap::ReadMission(IGmMap::ReadCurrentMissionId());
    MathRect map;
    IGmMap::ReadMapRect(&map);
    return GmMapWorldInsetRect(
        {(float)m->mapX, (float)m->mapY},
        {(map.x1 - map.x0) / GM_MAP_WORLD_UNITS_PER_PIXEL, (map.y1 - map.y0) / GM_MAP_WORLD_UNITS_PER_PIXEL},
        w->core.bounds);
}

// Does nothing while the inset is closed, so callers need not check first. It has to run again
// after a view change, because the anchor and the rect are both sent in frame pixels.
void PlaceInset(GmMapWorld* w) {
    const uint32_t inset = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET);
    if (!inset) return;
    const ConstMissionClientData* m = IGmMap::ReadMission(IGmMap::ReadCurrentMissionId());
    MathVec2 anchor = Frame(w, {(float)m->mapX, (float)m->mapY});
    FrameSendMsg(inset, GM_MAP_WINDOW_MSG_ANCHOR, &anchor, nullptr);
    const MathRect r = InsetRect(w);
    // The y ends are swapped on purpose: the map's y1 has to land at the smaller frame y for the
    // height q.y - p.y to come out positive. Using (x0, y0) for p would turn the height negative.
    const MathVec2 p = Frame(w, {r.x0, r.y1}), q = Frame(w, {r.x1, r.y0});
    const MathVec2 size = {q.x - p.x, q.y - p.y};
    FrameSetRect(inset, &p, &size);
    FrameInvalidate(inset);
}

// Swaps the player marker for the inset, records the preference, and brings the inset into view if
// its centre lies outside.
void OpenInset(GmMapWorld* w) {
    if (const uint32_t marker = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_PLAYER)) FrameShow(marker, false);
    const uint32_t inset = FrameCreate(w->frame, 0x1300, GM_MAP_WORLD_CHILD_INSET, GmMapWindowProc, nullptr, nullptr);
    FramePushClass(inset, UiCtlDlgProc, 7);
    FrameSetDepthLayer(inset, 1);
    // PlaceInset looks the inset up by its child code, so it can only follow the creation.
    PlaceInset(w);
    IGmMapWindow::SetInsetPreferred(true);
    const MathRect r = InsetRect(w);
    const MathVec2 c = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
    const MathRect& view = GmMapWorldGetViewRect(&w->core);
    // The upper edges are exclusive: with a view from 0 to 100, a centre at x = 100 counts as
    // outside and the map is recentred. The next test skips that when the core's value is already
    // this centre.
    const bool inside = view.x0 <= c.x && c.x < view.x1 && view.y0 <= c.y && c.y < view.y1;
    if (!inside && (c.x != w->core.smooth.value.x || c.y != w->core.smooth.value.y))
        GmMapWorldSetCentre(&w->core, c, false);
}

// Reverses OpenInset, except that the view stays where it was moved. The inset branch of OnChild
// restores the marker and the preference in the same way but does not destroy the frame itself.
void CloseInset(GmMapWorld* w) {
    if (const uint32_t inset = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET)) FrameDestroy(inset);
    if (const uint32_t marker = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_PLAYER)) FrameShow(marker, true);
    IGmMapWindow::SetInsetPreferred(false);
}

void ToggleInset(GmMapWorld* w) {
    if (FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET)) CloseInset(w);
    else OpenInset(w);
}

// Infinity stands for "no position" throughout. For a quest in another mission, a is the converted
// point and b that mission's marker; for the current mission, or for MISSIONS, a stays infinite
// and b is the converted point. So with the player in mission 30, a quest in 55 sets both and a
// quest in 30 only b.
void SetQuestMarkers(GmMapWorld* w, uint32_t quest, uint32_t mission, const MathVec2& m) {
    MathVec2 a = {INFINITY, INFINITY}, b = {INFINITY, INFINITY};
    MathVec2 converted = {INFINITY, INFINITY};
    // An infinite m.x is not converted, so the point stays infinite and is passed on as absent.
    if (!std::isinf(m.x)) GmMapWorldToMap(&converted, w->missionRect, m);
    if (mission != MISSIONS && mission != IGmMap::ReadCurrentMissionId()) {
        a = converted;
        GmMapGetMissionMarkerPos(&b, w->missionRect, mission);
    } else {
        b = converted;
    }
    GmMapViewSetMarkers(w->view, quest, a, b);
    w->questShown = quest;
    // Runs without culling, so tags beyond the margin around the view are created too.
    UpdateTags(w, false);
}

// --- Travel -----------------------------------------------------------------------------------

void Travel(GmMapWorld* w, uint32_t mission, int32_t territory, uint32_t language, int32_t district) {
    // Choosing a target that cannot be travelled to returns at once, so the timer at the end is
    // not started for it.
    switch (GmMapWorldTravelKindOf(mission)) {
        case GM_MAP_WORLD_TRAVEL_NONE: return;
        case GM_MAP_WORLD_TRAVEL_GUILD:
            FrameBroadcastMsg(GM_MAP_WORLD_MSG_TRAVEL_GUILD, (void*)IGmMapWindow::OwnGuild(), nullptr);
            break;
        case GM_MAP_WORLD_TRAVEL_MISSION: {
            // The order is mission, territory, language, district, the same one OnChild reads from
            // the travel dialog.
            uint32_t record[4] = {mission, (uint32_t)territory, language, (uint32_t)district};
            FrameBroadcastMsg(GM_MAP_WORLD_MSG_TRAVEL, record, nullptr);
            break;
        }
    }
    FrameSetTimer(w->frame, TIMER_CLOSE, CLOSE_SECONDS);
}

void OpenInfo(GmMapWorld* w, uint32_t tag) {
    uint32_t mission = MISSIONS;
    FrameSendMsg(tag, GM_MAP_TAG_MSG_GET_MISSION, nullptr, &mission);
    // Covers both a tag that gave no mission and a place the player cannot travel to; an info
    // dialog already open is then left alone.
    if (mission >= MISSIONS || !(GmMapGetTravelFlags(mission) & GM_MAP_TRAVEL)) return;
    // The dialog has one fixed child code, so the old one goes before the next is created.
    if (const uint32_t old = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INFO)) FrameDestroy(old);
    const MathVec2 at = Frame(w, GmMapWorldGetMissionPos(mission));
    GmMapInfoParam param = {mission, at.x, at.y};
    const uint32_t info = FrameCreate(w->frame, 0, GM_MAP_WORLD_CHILD_INFO, GmMapInfoProc, &param, nullptr);
    FrameSetDepthLayer(info, 3);
    MathVec2 size;
    const MathVec2 max = w->core.size;
    FrameGetDesiredSize(&size, info, &max);
    // Opens the dialog towards the larger side of the frame. In a frame 800 wide a place at x =
    // 100 puts the left edge at 128, and one at x = 700 with a dialog 200 wide puts it at 700 -
    // 200 - 28 = 472.
    const MathVec2 corner = {at.x < w->core.size.x * 0.5f ? at.x + INFO_GAP : at.x - size.x - INFO_GAP,
                             at.y < w->core.size.y * 0.5f ? at.y + INFO_GAP : at.y - size.y - INFO_GAP};
    FrameSetRect(info, &corner, &size);
}

// Fixed children are matched by code first and each returns from its own case; what is left is
// tested against the block of tag codes.
void OnChild(GmMapWorld* w, const FrameNotifyMsg& n) {
    switch (n.childCode) {
        case GM_MAP_WORLD_CHILD_CLOSE:
            if (n.notifyId == 7) FrameNotifyParent(w->frame, GM_MAP_WORLD_NOTIFY_CLOSE, nullptr, nullptr);
            return;
        case GM_MAP_WORLD_CHILD_BUTTON:
            if (n.notifyId == 7) FrameBroadcastMsg(GM_MAP_WORLD_MSG_TRAVEL_OTHER, nullptr, nullptr);
            return;
        case GM_MAP_WORLD_CHILD_INSET_BUTTON:
            if (n.notifyId == 7) ToggleInset(w);
            return;
        case GM_MAP_WORLD_CHILD_TRAVEL_DIALOG: {
            if (n.notifyId != 12) return;
            // Filled with MISSIONS so that the assertion below catches a dialog that did not write
            // its answer.
            uint32_t record[4] = {MISSIONS, 0, 0, 0};
            FrameSendMsg(n.frameId, 95, nullptr, record);
            ASSERT_TEXT(record[0] != MISSIONS, "MISSIONS != dialogMission.mission");
            Travel(w, record[0], (int32_t)record[1], record[2], (int32_t)record[3]);
            return;
        }
        case GM_MAP_WORLD_CHILD_INFO: {
            if (n.notifyId != GM_MAP_INFO_NOTIFY_TRAVEL) return;
            GmMapTravelDestination d = {};
            // The destination is copied out before the dialog is destroyed, as the frame is what
            // answers this message.
            FrameSendMsg(n.frameId, GM_MAP_INFO_MSG_GET_DESTINATION, nullptr, &d);
            Travel(w, GmMapWorldTravelTarget(d.mission), d.territory, d.language, d.district);
            FrameDestroy(n.frameId);
            return;
        }
        case GM_MAP_WORLD_CHILD_INSET:
            if (n.notifyId != 1) return;
            if (const uint32_t marker = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_PLAYER)) FrameShow(marker, true);
            IGmMapWindow::SetInsetPreferred(false);
            return;
        default: break;
    }
    // Tags own MISSIONS consecutive codes from GM_MAP_WORLD_CHILD_TAG_FIRST. Any other child is
    // ignored here.
    if (n.childCode < GM_MAP_WORLD_CHILD_TAG_FIRST || n.childCode >= GM_MAP_WORLD_CHILD_TAG_FIRST + MISSIONS) return;
    if (n.notifyId == GM_MAP_TAG_NOTIFY_CLICK) {
        OpenInfo(w, n.frameId);
    } else if (n.notifyId == GM_MAP_TAG_NOTIFY_DOUBLE_CLICK) {
        // A double click travels without the info dialog, so the mission and travel flag are
        // checked again here as OpenInfo does. The preferred territory and language stand in for
        // the dialog's choice, with district 0.
        uint32_t mission = MISSIONS;
        FrameSendMsg(n.frameId, GM_MAP_TAG_MSG_GET_MISSION, nullptr, &mission);
        if (mission >= MISSIONS || !(GmMapGetTravelFlags(mission) & GM_MAP_TRAVEL)) return;
        int32_t territory;
        uint32_t language;
        IGmMap::ReadPreferredDistrict(mission, &territory, &language);
        Travel(w, GmMapWorldTravelTarget(mission), territory, language, 0);
    }
}

}  // namespace IGmMapWorld
