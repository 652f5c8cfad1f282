/*
 * Runs the world map frame: it owns the map view and a GmMapWorldCore, which holds the zoom state
 * and the scrolled position. Pointer, key and timer messages go to the core, whose answers are
 * action bits, and Apply carries these out on the view, the child frames, the cursor and the press
 * timer. Tick advances the smoothing and the zoom and updates the view, which is drawn when the
 * frame's 3-D scene is asked for. Create starts the core before the view is given its rectangles
 * and detail, because those values depend on it.
 */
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
#include "Engine/Frame/FrameFont.h"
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
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmInputGuide.h"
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
// The heading's tail: a joining word and the hint of how to move about the map.
constexpr uint32_t TEXT_HEADING_JOIN = 2, TEXT_HEADING_HINT = 698;
constexpr uint32_t HEADING_TEXT_STYLE = 8;
constexpr uint32_t INPUT_GUIDE_WORLD_MAP = 2;
constexpr uint32_t FILE_PLAYER = 23867, FILE_CURSOR_LOCAL = 52795, FILE_CURSOR_WHOLE = 52793, FILE_CURSOR_DRAG = 89821;
constexpr uint32_t TIMER_CLOSE = 0, TIMER_PRESS = 1;
constexpr float CLOSE_SECONDS = 0.5f, FADE_IN_SECONDS = 0.08f, FADE_OUT_SECONDS = 0.16f, FADE_FAST = 0.08f;
constexpr float REVEAL_REACH = 52.083332f;
constexpr float INFO_GAP = 28.0f, PLAYER_HALF = 16.0f;
constexpr uint32_t KIND_GUILD_HALL = 4, WORLD_OWN_HALL = 3;
// Create subscribes to these and Notify acts on them; a code has to appear in both places to have
// an effect.
constexpr uint32_t NOTIFY_CODES[] = {0x10000090, 0x100000CB, 0x100000CC, 0x100000DB, 0x100000CD,
                                     0x1000014E, 0x10000150, 0x10000151, 0x10000152, 0x10000153};
constexpr FrameGamepadOverride GAMEPAD_KEYS[] = {{8, 314}};

GmMapWorld* Get(const FrameMsgHdr* hdr) { return hdr->param ? (GmMapWorld*)*hdr->param : nullptr; }
// Lacking extent on one axis is enough to be empty, and so is the single point Create falls back
// to.
bool Empty(const GmMapRect& r) { return !(r.x0 < r.x1 && r.y0 < r.y1); }

// --- Carrying out the views' actions ------------------------------------------------------------

void Apply(GmMapWorld* w, uint32_t actions) {
    // Several bits may be set at once and are handled from top to bottom. A kill comes after a
    // start and wins over it, and the placing under GM_MAP_WORLD_DO_PANNED runs last, when the
    // children have been shown, hidden or destroyed.
    if (actions & GM_MAP_WORLD_DO_PRESS_TIMER) FrameSetTimer(w->frame, TIMER_PRESS, GM_MAP_WORLD_PRESS_SECONDS);
    if (actions & GM_MAP_WORLD_DO_KILL_TIMER) FrameKillTimer(w->frame, TIMER_PRESS);
    if (actions & GM_MAP_WORLD_DO_DRAG) {
        if (const uint32_t info = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INFO)) FrameDestroy(info);
        SetCursor(w, FILE_CURSOR_DRAG, 6);
    }
    if (actions & GM_MAP_WORLD_DO_ZOOM_IN) {
        const MathRect& r = GmMapWorldGetViewRect(&w->core);
        (void)r;
        // The visible area is set at once to where the zoom will end, one map pixel to a frame
        // pixel: centre (1000, 800) and size 600 by 400 give (700, 600, 1300, 1000).
        // GM_MAP_WORLD_DO_PANNED does not set it while the zoom runs.
        const MathVec2 c = w->core.smooth.value, h = {w->core.size.x * 0.5f, w->core.size.y * 0.5f};
        GmMapViewSetVisibleRect(w->view, {c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y});
        FadeTags(w, 1, 0, FADE_OUT_SECONDS);
    }
    if (actions & GM_MAP_WORLD_DO_ZOOM_OUT) {
        if (const uint32_t inset = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET)) FrameShow(inset, false);
        if (const uint32_t button = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET_BUTTON)) FrameShow(button, false);
        UpdateTags(w, false);
        FadeTags(w, 1, 0, FADE_FAST);
        if (const uint32_t marker = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_PLAYER))
            FrameFadeOpacity(marker, 1, 0, FADE_FAST, 0);
        if (const uint32_t info = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INFO)) {
            FrameFadeOpacity(info, 1, 0, FADE_FAST, 1);
            // Disabled so that it takes no more input while it fades out.
            FrameEnable(info, false);
        }
    }
    if (actions & GM_MAP_WORLD_DO_FADE_IN) {
        // The core may already have moved on, so a finished zoom in shows up as
        // GM_MAP_WORLD_LOCAL. The player marker comes back just in this direction; after zooming
        // out it stays faded.
        const bool zoomingIn = w->core.state == GM_MAP_WORLD_ZOOM_IN || w->core.state == GM_MAP_WORLD_LOCAL;
        FadeTags(w, 0, 1, zoomingIn ? FADE_IN_SECONDS : FADE_OUT_SECONDS);
        if (zoomingIn)
            if (const uint32_t marker = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_PLAYER))
                FrameFadeOpacity(marker, 0, 1, FADE_IN_SECONDS, 0);
    }
    if (actions & GM_MAP_WORLD_DO_LOCAL) {
        if (w->core.large) SetCursor(w, FILE_CURSOR_LOCAL, 11);
        else FrameClearCursor(w->frame);
        if (const uint32_t inset = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET)) FrameShow(inset, true);
        if (const uint32_t button = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET_BUTTON)) FrameShow(button, true);
        UpdateTags(w, true);
    }
    if (actions & GM_MAP_WORLD_DO_WHOLE) SetCursor(w, FILE_CURSOR_WHOLE, 11);
    if (actions & GM_MAP_WORLD_DO_STYLES) SetTagStyles(w);
    if (actions & GM_MAP_WORLD_DO_TOGGLE_INSET) ToggleInset(w);
    if (actions & GM_MAP_WORLD_DO_PANNED) {
        const MathRect r = GmMapWorldGetViewRect(&w->core);
        // Outside these two states the visible area keeps the value it last got, while the view
        // rectangle set below follows the zoom.
        if (w->core.state == GM_MAP_WORLD_DRAG || w->core.state == GM_MAP_WORLD_LOCAL) {
            GmMapViewSetVisibleRect(w->view, r);
            UpdateTags(w, true);
        }
        GmMapViewSetDetail(w->view, w->core.blend);
        // Markers shrink with a view narrower than the frame and are not enlarged beyond 1: in an
        // 800 wide frame a view 400 wide gives 0.5, one 1600 wide gives 1.
        GmMapViewSetMarkerScale(w->view, std::min(1.0f, (r.x1 - r.x0) / w->core.size.x));
        GmMapViewSetViewRect(w->view, r);
        // These frames are placed from the core's position and do not move by themselves, so they
        // are placed again after the view.
        PlaceTags(w);
        PlacePlayer(w);
        PlaceInset(w);
    }
}

// --- Frame messages -----------------------------------------------------------------------------

uint32_t MakeButton(uint32_t frame, uint32_t code, uint32_t style, uint32_t text) {
    const uint32_t button = FrameCreate(frame, style, code, UiCtlBtnProc, (void*)TextCode(text), nullptr);
    FrameSetDepthLayer(button, 2);
    return button;
}

void MakeHeading(GmMapWorld* w, uint32_t heading, uint32_t name) {
    const uint32_t child = FrameCreate(w->frame, 0x4100, GM_MAP_WORLD_CHILD_HEADING, CtlTextProc, nullptr, nullptr);
    FramePushClass(child, UiCtlTipProc, 0);
    FrameSetDepthLayer(child, 2);
    FrameSetTextStyle(child, HEADING_TEXT_STYLE);
    Array<char16_t> text{64};
    if (name) {
        Array<char16_t> coded{32};
        // coded has to live until the format call has read it; the name goes in as a coded
        // parameter, so it is decoded together with the heading around it.
        TextCodeToBuffer(&coded, name);
        TextCodeFormatToBuffer(&text, heading, TEXT_PARAM_CODED1, coded.Ptr(), TEXT_PARAM_END);
    } else {
        TextCodeToBuffer(&text, heading);
    }
    TextAppend(&text, TEXT_HEADING_JOIN);
    TextAppend(&text, TEXT_HEADING_HINT);
    CtlTextSetCodedText(child, text.Ptr());
}

void Create(const FrameMsgHdr* hdr, const uint32_t* world) {
    GmMapWorld* w = new GmMapWorld;
    *hdr->param = (uintptr_t)w;
    w->frame = hdr->frameId;
    w->world = world && *world < WORLDS ? *world : 0;
    w->view = GmMapViewCreate(w->world, GM_MAP_VIEW_CLOUDS);
    uint32_t b[4];
    IGmMap::ReadWorldBounds(w->world, b);
    FrameSetHideable(w->frame, false);
    const bool observing = IGmMap::ReadObserver();
    const uint32_t mission = IGmMap::ReadCurrentMissionId();
    bool trail = false;
    uint32_t name = 0, heading = TEXT_HEADING_OBSERVING;
    if (!observing && mission < MISSIONS) {
        const ConstMissionClientData* m = IGmMap::ReadMission(mission);
        GmMapGetMissionRect(&w->missionRect, mission);
        // Four zeros mean the mission has no rectangle. Its map point then serves as one of zero
        // size, which still gives the test below a position, while Empty counts it as empty and
        // the player marker is hidden.
        if (!w->missionRect.x0 && !w->missionRect.y0 && !w->missionRect.x1 && !w->missionRect.y1)
            w->missionRect = {m->mapX, m->mapY, m->mapX, m->mapY};
        trail = GmMapShowsTrail(IGmMap::ReadMapType(), IGmMap::ReadCurrentMissionFlags());
        name = m->nameText;
        heading = TEXT_HEADING;
        // Map y grows downwards, so this holds when the mission lies wholly below the world's
        // lower edge: a world ending at 2000 and a rectangle starting at 2100.
        w->offWorld = b[3] < w->missionRect.y0;
        // A map point of (0, 0) is no place, so such a mission gets no inset button even when it
        // is off the world.
        w->insetButton = w->offWorld && (m->mapX || m->mapY);
    }
    const MathVec2 p = PlayerPos(w);
    // A coordinate of nearly 0 on either axis is taken as no position, so (0, 350) does not count
    // as known.
    const bool known = std::fabs(p.x) >= 0.0001f && std::fabs(p.y) >= 0.0001f;
    GmMapWorldCoreStart(&w->core, {b[0], b[1], b[2], b[3]}, w->core.size, known, p);
    GmMapViewSetDetail(w->view, w->core.blend);
    const MathRect& r = GmMapWorldGetViewRect(&w->core);
    GmMapViewSetMarkerScale(w->view, std::min(1.0f, (r.x1 - r.x0) / w->core.size.x));
    if (w->core.state == GM_MAP_WORLD_WHOLE) SetCursor(w, FILE_CURSOR_WHOLE, 11);
    else if (w->core.large) SetCursor(w, FILE_CURSOR_LOCAL, 11);
    GmMapViewSetMapRect(w->view, w->missionRect.x0, w->missionRect.y0, w->missionRect.x1, w->missionRect.y1);
    GmMapViewShowTrail(w->view, trail);
    uint32_t quest;
    MathVec2 marker;
    // MISSIONS, one past the last id, says that no mission is known for the quest's marker.
    if (IGmMapWindow::ActiveQuest(&quest, &marker)) SetQuestMarkers(w, quest, MISSIONS, marker);

    HGrTexture texture = FileTexture(FILE_PLAYER, 0x10);
    HGrMaterial material = Material(texture, 7, 2450);
    const CtlImgImage image = {material, {1.0f, 1.0f}, {0, 0}, {32.0f, 32.0f}};
    const uint32_t player = FrameCreate(w->frame, 0, GM_MAP_WORLD_CHILD_PLAYER, CtlImgProc, nullptr, nullptr);
    FrameSetDepthLayer(player, 1);
    // The control gets a pointer to a local image, so it must be done with that when the call
    // returns; the material and texture handles are closed after it.
    FrameSendMsg(player, CTL_IMG_MSG_SET_IMAGE, (void*)&image, nullptr);
    const MathVec2 size = {32, 32};
    FrameSetSize(player, &size);
    FrameShow(player, !Empty(w->missionRect));
    Close(&material);
    Close(&texture);
    MakeHeading(w, heading, name);
    MakeButton(w->frame, GM_MAP_WORLD_CHILD_CLOSE, 0x42100, TEXT_CLOSE);
    if (IGmMapWindow::MissionKind() == KIND_GUILD_HALL)
        MakeButton(w->frame, GM_MAP_WORLD_CHILD_BUTTON, 0x40100, TEXT_BUTTON);
    if (w->core.large) {
        // The gamepad's buttons for the whole world and its zoom, beside the map.
        const uint32_t guide = FrameCreate(w->frame, 0, GM_MAP_WORLD_CHILD_GUIDE, GmInputGuideProc,
                                           (void*)(uintptr_t)INPUT_GUIDE_WORLD_MAP, nullptr);
        FrameSetDepthLayer(guide, 3);
    }
    if (IGmMapWindow::GameMaster()) FrameRegisterKey(w->frame, 84, 41);
    if (w->core.large) FrameRegisterKey(w->frame, 314, 0);
    for (uint32_t code : NOTIFY_CODES) FrameSubscribeMsg(w->frame, code);
    FrameSubscribeMsg(w->frame, FRAME_MSG_TICK);
    if (w->insetButton) {
        // Key and button come together: the key handler tells the core whether the button exists.
        // The remembered inset opens just for missions that have the button.
        FrameRegisterKey(w->frame, 182, 4);
        MakeButton(w->frame, GM_MAP_WORLD_CHILD_INSET_BUTTON, 0x40100, TEXT_INSET);
        if (IGmMapWindow::InsetPreferred()) OpenInset(w);
    }
    FrameSetGamepadFlags(w->frame, 8, 0);
    FrameSetGamepadBindings(w->frame, 1, GAMEPAD_KEYS);
}

void Destroy(const FrameMsgHdr* hdr) {
    GmMapWorld* w = Get(hdr);
    if (!w) return;
    GmMapViewDestroy(w->view);
    delete w;
    *hdr->param = 0;
}

void Tick(GmMapWorld* w, float seconds) {
    GmMapWorldCore& c = w->core;
    // Compared before the step, because the step changes value. Once value equals target this line
    // no longer drops the cached view, and a map at rest leaves the view and tags alone.
    if (c.smooth.value.x != c.smooth.target.x || c.smooth.value.y != c.smooth.target.y) c.viewValid = false;
    MathSmoothDamp2d(&c.smooth, seconds);
    if (!c.viewValid) {
        const MathRect r = GmMapWorldGetViewRect(&c);
        GmMapViewSetVisibleRect(w->view, r);
        GmMapViewSetViewRect(w->view, r);
        UpdateTags(w, true);
        PlaceTags(w);
    }
    if (c.state == GM_MAP_WORLD_LOCAL) {
        // Placed in each tick, as the player can walk while the map stands still. In the other
        // states the step's actions can bring the placing with them.
        PlacePlayer(w);
        PlaceInset(w);
    } else {
        Apply(w, GmMapWorldStep(&c, seconds));
    }
    GmMapViewUpdate(w->view, seconds);
    // The clamp is needed because the view treats anything outside 0..1 as a fatal error.
    GmMapViewSetTransparency(w->view, std::clamp(FrameGetOpacity(w->frame), 0.0f, 1.0f));
}

void Sized(GmMapWorld* w, float width, float height) {
    if (width <= 0.0f || height <= 0.0f) return;
    GmMapWorldCore& c = w->core;
    if (c.size.x != width || c.size.y != height) {
        c.size = {width, height};
        c.viewValid = false;
        // Clamped after the new size is stored, since the limits of the scroll depend on it.
        GmMapWorldClampView(&c, true);
    }
    const MathRect r = GmMapWorldGetViewRect(&c);
    GmMapViewSetViewRect(w->view, r);
    GmMapViewSetMarkerScale(w->view, std::min(1.0f, (r.x1 - r.x0) / width));
    const bool local = c.state == GM_MAP_WORLD_DRAG || c.state == GM_MAP_WORLD_LOCAL;
    if (local) GmMapViewSetVisibleRect(w->view, r);
    UpdateTags(w, local);
    PlaceTags(w);
    // The buttons along the top right, the heading centred above the map.
    float x = width - 4.0f, rowHeight = 0.0f;
    for (uint32_t code : {GM_MAP_WORLD_CHILD_CLOSE, GM_MAP_WORLD_CHILD_BUTTON}) {
        const uint32_t button = FrameGetChild(w->frame, code);
        if (!button) continue;
        MathVec2 size;
        const MathVec2 max = {width, height};
        FrameGetDesiredSize(&size, button, &max);
        size.x = std::max(size.x, 120.0f);
        x -= size.x;
        const MathVec2 at = {x, height - size.y};
        FrameSetRect(button, &at, &size);
        rowHeight = std::max(rowHeight, size.y);
    }
    if (const uint32_t heading = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_HEADING)) {
        MathVec2 size;
        const MathVec2 max = {width, height};
        FrameGetDesiredSize(&size, heading, &max);
        const float left = (width - size.x) * 0.5f;
        // The heading drops below the button row if it would run into it. With the row starting at
        // 676 in an 800 wide frame, a heading 500 wide ends at 650 and stays on top; one 600 wide
        // ends at 700 and moves down by rowHeight.
        const MathVec2 at = {left, height - size.y - (left + size.x > x ? rowHeight : 0.0f)};
        FrameSetRect(heading, &at, &size);
    }
    if (const uint32_t guide = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_GUIDE)) {
        const MathVec2 at = {10.0f, (height - 300.0f) / 2.0f}, size = {250.0f, 300.0f};
        FrameSetRect(guide, &at, &size);
    }
    if (const uint32_t button = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET_BUTTON)) {
        MathVec2 size;
        const MathVec2 max = {width, height};
        FrameGetDesiredSize(&size, button, &max);
        size.x = std::max(size.x, 120.0f);
        const MathVec2 at = {4.0f, height - 4.0f - size.y};
        FrameSetRect(button, &at, &size);
    }
    PlacePlayer(w);
    PlaceInset(w);
}

// The world map draws its view as the frame's 3-D scene, so the pointer comes normalised
// (-1..1) and becomes the frame pixels the views work in.
MathVec2 ToFrame(const GmMapWorld* w, const FrameMouseMsg& m) {
    return {(m.x + 1.0f) * 0.5f * w->core.size.x, (m.y + 1.0f) * 0.5f * w->core.size.y};
}

void Notify(GmMapWorld* w, uint32_t msg, const void* p1) {
    switch (msg) {
        case 0x10000090: {
            const MathVec2 p = PlayerPos(w);
            GmMapViewRevealArea(w->view,
                                {p.x - REVEAL_REACH, p.y - REVEAL_REACH, p.x + REVEAL_REACH, p.y + REVEAL_REACH});
            return;
        }
        case 0x100000CD: GmMapViewRebuildFrontier(w->view); return;
        case 0x100000CB:
        case 0x100000CC:
        case 0x100000DB: UpdateTags(w, false); return;
        case 0x1000014E:
        case 0x10000151:
        case 0x10000153: {
            if (!p1) return;
            const CharCliNoteChallenge* note = (const CharCliNoteChallenge*)p1;
            uint32_t active;
            MathVec2 unused;
            // Shown when no quest is active or when the message is about the active one, so news
            // of another quest does not replace its markers.
            if (!IGmMapWindow::ActiveQuest(&active, &unused) || active == note->id)
                SetQuestMarkers(w, note->id, note->mission, {note->x, note->y});
            return;
        }
        case 0x10000150: GmMapViewClearMarkers(w->view); return;
        case 0x10000152:
            if (p1 && *(const uint32_t*)p1 == w->questShown) GmMapViewClearMarkers(w->view);
            return;
        default: return;
    }
}

}  // namespace

void GmMapWorldProc(const FrameMsgHdr* hdr, void* p1, void*) {
    // The view is drawn when the frame system asks for the frame's 3-D scene, which only
    // frames of that style are asked for.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        if (p1) *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D;
        return;
    }
    // The creation parameter points to a pointer to the world number; either may be null, and
    // Create then takes world 0.
    if (hdr->msgId == FRAME_MSG_CREATE) return Create(hdr, p1 ? *(const uint32_t* const*)p1 : nullptr);
    GmMapWorld* w = Get(hdr);
    if (!w) return;
    switch (hdr->msgId) {
        case FRAME_MSG_DESTROY: Destroy(hdr); return;
        case FRAME_MSG_TICK:
            if (p1) Tick(w, ((const FrameTickMsg*)p1)->smoothed);
            return;
        case GM_MAP_WORLD_MSG_SHOWN:
            // The second argument sets flags and the third clears them, so a hidden map gives up
            // the same pointer and gamepad input it takes when shown.
            if (p1) {
                FrameSetMouseFlags(w->frame, 0x75, 0);
                FrameSetGamepadFlags(w->frame, 8, 0);
            } else {
                FrameSetMouseFlags(w->frame, 0, 0x75);
                FrameSetGamepadFlags(w->frame, 0, 8);
            }
            return;
        case FRAME_MSG_SIZED:
            if (p1) Sized(w, ((const FrameSizedMsg*)p1)->clientW, ((const FrameSizedMsg*)p1)->clientH);
            return;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m && m->result) *m->result = {m->availW, m->availH};
            return;
        }
        case FRAME_MSG_RENDER_3D:
            GmMapViewDraw(w->view);
            GmMapViewDrawMarker(w->view);
            return;
        case FRAME_MSG_MOUSE_DOWN:
            if (p1) {
                const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
                Apply(w, GmMapWorldPress(&w->core, m->button, ToFrame(w, *m), FrameIsGamepadActive() != 0));
            }
            return;
        case FRAME_MSG_MOUSE_MOVE:
            if (p1)
                Apply(w, GmMapWorldMove(&w->core, ToFrame(w, *(const FrameMouseMsg*)p1),
                                        ((const FrameMouseMsg*)p1)->buttonState));
            return;
        case FRAME_MSG_MOUSE_UP:
            if (p1) Apply(w, GmMapWorldRelease(&w->core, ((const FrameMouseMsg*)p1)->buttonState));
            return;
        case FRAME_MSG_MOUSE_WHEEL:
        case FRAME_MSG_MOUSE_HWHEEL: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (!m || !(m->modifiers & 2) || w->core.state != GM_MAP_WORLD_LOCAL) return;
            const MathVec2 d = hdr->msgId == FRAME_MSG_MOUSE_WHEEL ? MathVec2{0, m->delta} : MathVec2{-m->delta, 0};
            Apply(w, GmMapWorldPan(&w->core, d));
            return;
        }
        case FRAME_MSG_TIMER: {
            const FrameTimerMsg* m = (const FrameTimerMsg*)p1;
            if (!m) return;
            if (m->timerId == TIMER_CLOSE) {
                if (const uint32_t close = FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_CLOSE)) CtlSendMsg85(close);
            } else if (m->timerId == TIMER_PRESS) {
                // Stopped before the core answers: the timer acts once, and if Apply sets it
                // again, that new one is not killed.
                FrameKillTimer(w->frame, TIMER_PRESS);
                Apply(w, GmMapWorldPressTimer(&w->core));
            }
            return;
        }
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyMsg* k = (const FrameKeyMsg*)p1;
            if (!k) return;
            // The key was registered for game masters at creation; the right is asked for again
            // here, along with both modifiers. Other presses of the key go on to the core.
            if (k->key == 84 && (k->modifiers & 6) == 6 && IGmMapWindow::GameMaster() && !IGmMap::ReadObserver()) {
                const MathRect& r = GmMapWorldGetViewRect(&w->core);
                const MathVec2 m = GmMapWorldFrameToMap(w->core, r, w->core.lastMouse);
                MathRect map;
                IGmMap::ReadMapRect(&map);
                // World y grows upwards and map y downwards, so x is counted from map.x0 and y
                // back from map.y1: a point 10 pixels right of the mission rectangle's corner and
                // 5 below it lies 10 * GM_MAP_WORLD_UNITS_PER_PIXEL past map.x0 and 5 *
                // GM_MAP_WORLD_UNITS_PER_PIXEL short of map.y1.
                IGmMapWindow::SendJump({(m.x - (float)w->missionRect.x0) * GM_MAP_WORLD_UNITS_PER_PIXEL + map.x0,
                                        map.y1 - (m.y - (float)w->missionRect.y0) * GM_MAP_WORLD_UNITS_PER_PIXEL});
                return;
            }
            // The core is told whether the inset button exists, and a toggle comes back as
            // GM_MAP_WORLD_DO_TOGGLE_INSET.
            Apply(w, GmMapWorldKey(&w->core, k->key, FrameGetChild(w->frame, GM_MAP_WORLD_CHILD_INSET_BUTTON) != 0));
            return;
        }
        case FRAME_MSG_NOTIFY:
            if (p1) OnChild(w, *(const FrameNotifyMsg*)p1);
            return;
        default:
            // Whatever the switch has not named from 0x10000000 up is taken as a broadcast; Notify
            // ignores codes it does not know.
            if (hdr->msgId >= 0x10000000) Notify(w, hdr->msgId, p1);
            return;
    }
}
