// The compass frame: its state, the layout of its pieces, the per-frame update, the flag
// command mode (keys, buttons, the drag started from the compass) and the notifications.
#include "Game/Ui/Game/Compass/Compass.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Compass/CompassAIControl.h"
#include "Game/Ui/Game/Compass/CompassAIControlDraw.h"
#include "Game/Ui/Game/Compass/CompassCanvas.h"
#include "Game/Ui/Game/Compass/CompassDraw.h"
#include "Game/Ui/Game/Compass/CompassFlag.h"
#include "Game/Ui/Game/Compass/CompassInt.h"
#include "Game/Ui/Game/Compass/CompassMap.h"
#include "Game/Ui/Game/Compass/CompassMarker.h"
#include "Game/Ui/Game/Compass/CompassQuestEffect.h"
#include "Game/Ui/Game/Compass/CompassScene.h"
#include "Game/Ui/Game/Compass/CompassTarget.h"

using ICompass::Vec2;

namespace {

// The one timer this frame uses: CompassApply arms and kills it, and the timer message ignores
// other ids.
constexpr uint32_t FLAG_KEY_TIMER = 0;
constexpr float CENTRE_SMOOTH_SECONDS = 0.5f;
// Compared with a squared length, so no root is taken first: 0.001 means a look whose ground part
// is about 0.032 long. Anything shorter has no usable direction to normalise.
constexpr float FACING_MIN_SQ = 0.001f;
constexpr uint32_t UI_MSG_PREF_FLAG_CHANGED = 0x10000141;
constexpr uint32_t ART_REFUSE_CURSOR = 89820;
// 128 / 32 = 4 icons in a row and 64 / 32 = 2 rows give the 8 of FLAG_ICONS.
constexpr uint32_t ART_FLAG_ICONS = 256682;  // 8 icons of 32 x 32 in an art of 128 x 64
constexpr uint32_t FLAG_ICONS = 8;
// The art has 256 / 64 = 4 columns and 512 / 64 = 8 rows, so 32 cells for the 27 images.
constexpr uint32_t ART_FLAG_BUTTONS = 256681;  // 27 images of 64 x 64 in an art of 256 x 512
constexpr uint32_t IMAGE_TEX_OP = 7, IMAGE_LAYER_FLAGS = 18;  // modulate, blended by alpha
// Flag drag cursors by mode: the party's (and none), heroes 1 and 4..7, hero 2, hero 3.
constexpr uint32_t ART_FLAG_CURSORS[AI_COMMAND_FLAGS + 1] = {265536, 265538, 265540, 265542, 265538,
                                                             265538, 265538, 265538, 265536};

constexpr uint32_t UI_MSG_MAP_EXPLORED = 0x10000090;
constexpr uint32_t UI_MSG_MAP_MARKER_CHANGED = 0x10000091;

constexpr uint32_t UI_MSG_QUEST_ADDED = 0x1000014E;
constexpr uint32_t UI_MSG_QUESTS_CLEARED = 0x10000150;
constexpr uint32_t UI_MSG_QUEST_MARKER = 0x10000151;
constexpr uint32_t UI_MSG_QUEST_REMOVED = 0x10000152;
constexpr uint32_t UI_MSG_QUEST_ACTIVE = 0x10000153;
constexpr uint32_t UI_MSG_QUEST_CHANGED = 0x10000154;

// CompassCreate subscribes to these one by one, so a new notification needs an entry here as well
// as a case in CompassOnNotify. A code without a case of its own, such as the five party codes,
// falls to the default there and just redraws the frame.
constexpr uint32_t COMPASS_NOTIFY_CODES[] = {
    UI_MSG_MAP_EXPLORED, UI_MSG_MAP_MARKER_CHANGED,
    UI_MSG_QUEST_ADDED, UI_MSG_QUESTS_CLEARED, UI_MSG_QUEST_MARKER, UI_MSG_QUEST_REMOVED, UI_MSG_QUEST_ACTIVE,
    UI_MSG_QUEST_CHANGED,
    UI_MSG_COMPASS_DRAWING, UI_MSG_COMPASS_PING, UI_MSG_HERO_FLAG, UI_MSG_PARTY_FLAG, UI_MSG_PARTY_TARGET_CALLED,
    0x1000011B, 0x1000011C, 0x1000011E, 0x1000011F, 0x10000122,  // party henchmen, heroes, leader
    UI_MSG_PREF_FLAG_CHANGED,
};

// Shared by every compass frame and null until CompassSetCameraLook is called. While it is null
// CameraLook returns false and each compass keeps the facing it has.
CompassCameraLookProc s_cameraLook = nullptr;

// One per frame: CompassCreate allocates it and stores the pointer in the frame's param,
// CompassDestroy frees it. The pieces stay null until the first content build runs CompassLayout,
// while messages can arrive earlier, so handlers test a piece before they use it.
struct CompassState {
    CompassFlagState m_flag;
    // Unit length at all times: it starts as (0, 1) and CompassUpdate replaces it only with a
    // normalised look.
    Vec2 m_facing{0.0f, 1.0f};
    uint32_t m_frameId = 0;
    // The target is the focus position last read and the value is the centre the pieces are given.
    // The smoothing time matters only to an observer, since for a player the value is set to the
    // target.
    MathSmoothState2d m_centre{CENTRE_SMOOTH_SECONDS, {0, 0}, {0, 0}, {0, 0}};
    // False until the first full update, so that an observer's view starts on its agent and does
    // not glide in from (0, 0).
    bool m_centreKnown = false;
    ICompass::Rect m_rect{};
    // Null as long as no layout has found the buttons wanted, so null also means a compass without
    // buttons.
    CompassAIControl* m_aiControl = nullptr;
    CCompassCanvas* m_canvas = nullptr;
    CCompassMarker* m_markers = nullptr;
    CCompassMap* m_map = nullptr;
    CCompassTarget* m_targets = nullptr;
    CCompassDraw* m_draw = nullptr;
    CCompassScene* m_scene = nullptr;
    HFrameImageList m_flagIconImages = nullptr;
    HFrameImageList m_flagButtonImages = nullptr;
    uint32_t m_hoverMarker = 0;
};

// The param is 0 before CompassCreate and again after CompassDestroy; a message that needs the
// state at such a time fails the assert here and reads no stale pointer.
CompassState* CompassGet(const FrameMsgHdr* hdr) {
    CompassState* state = hdr->param ? (CompassState*)*hdr->param : nullptr;
    ASSERT_TEXT(state, "compass");
    return state;
}

// Pointer and drag handlers test their point with this before they use it, because a NaN or
// infinite coordinate would pass into hit tests, strokes and flag positions.
bool CompassFinite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// The direction that is up on the compass. A locked compass takes the fixed (0, 1), whatever the
// camera does; m_facing still follows the camera, which is why the targets and the scene are given
// both.
Vec2 CompassRotation(const CompassState* state) {
    return ICompass::ReadCompassLocked() ? Vec2{0.0f, 1.0f} : state->m_facing;
}

Vec2 CompassCentre(const CompassState* state) { return Vec2{state->m_centre.value.x, state->m_centre.value.y}; }

// Carries out what the flag state functions ask for; they change CompassFlagState and return the
// effects. The kill comes before the arm because both use the same timer id: the other way round,
// a restart would end with no timer running. placeAt and placeCommand are left to CompassDrop,
// which knows the point and the marker.
void CompassApply(CompassState* state, const CompassFlagEffects& fx) {
    if (fx.killTimer) FrameKillTimer(state->m_frameId, FLAG_KEY_TIMER);
    if (fx.armTimer) FrameSetTimer(state->m_frameId, FLAG_KEY_TIMER, COMPASS_FLAG_KEY_SECONDS);
    // "Remove nothing" has a value of its own, since COMPASS_FLAG_NONE is a real argument to this
    // call: COMPASS_MSG_CANCEL_FLAGS passes it.
    if (fx.remove != COMPASS_NO_REMOVE) CompassCanvasRemoveFlags(fx.remove);
    if (fx.redraw) FrameInvalidate(state->m_frameId);
    if (fx.cancelDrag) FrameCancelDrag();
}

// Without buttons the answer is a default hit, so callers need no test of their own. Whether any
// flag is placed is asked anew on each call, as flags come and go with the notifications.
CompassButtonHit CompassButtonsAt(const CompassState* state, float x, float y) {
    if (!state->m_aiControl) return CompassButtonHit{};
    return CompassAIControlHit(state->m_aiControl, x, y, CompassCanvasHasAnyFlag());
}

// --- Layout and the per-frame update ----------------------------------------------------------

bool CompassWantsButtons() {
    // Both conditions are needed: a game map, and then either at least one hero or followers to
    // lead.
    if (ICompass::ReadMapKind() != MISSION_MAP_GAME) return false;
    return ICompass::ReadHeroCount() > 0 || ICompass::ReadLeadsFollowers();
}

// Runs once a frame with the time passed, and with 0 at the end of each layout. The centre and the
// facing are settled first because every piece below is updated from them; moving a piece's update
// above them would show it one frame late.
void CompassUpdate(CompassState* state, float dt) {
    // The flag state only leaves a request to start the drag; it is served here, at the next
    // update. The request is cleared first so that one request starts one drag. This stands above
    // the map test, so it works even before the first layout.
    if (state->m_flag.beginDrag) {
        state->m_flag.beginDrag = false;
        // The flag goes down with the next press, which it takes: the click that places a
        // flag starts no drawing on the disc.
        FrameBeginDrag(state->m_frameId, FRAME_BUTTON_LEFT, FRAME_DRAG_END_ON_PRESS, 0, nullptr, 0);
        FrameInvalidate(state->m_frameId);
    }
    // CompassLayout makes the map and the canvas before it calls this function, so a map also
    // means a canvas. That is why the canvas is used below without a test.
    if (!state->m_map) return;
    Vec2 target;
    // When there is no focus position the old target stays, and the compass holds its place.
    if (ICompass::ReadFocusPosition(&target)) {
        state->m_centre.target = MathVec2{target.x, target.y};
    }
    // An observer's view glides between the agents it follows; a player's jumps with them.
    if (ICompass::ReadIsObserver() && state->m_centreKnown) {
        MathSmoothDamp2d(&state->m_centre, dt);
    } else {
        state->m_centre.value = state->m_centre.target;
    }
    state->m_centreKnown = true;
    Vec2 look;
    // A camera looking almost straight down has next to no ground direction, and dividing by its
    // length would blow up noise; the last facing is kept then. A look of (3, 4) has the squared
    // length 25, the inverse 0.2 and becomes the facing (0.6, 0.8).
    if (ICompass::CameraLook(&look) && look.x * look.x + look.y * look.y > FACING_MIN_SQ) {
        float inverse = 1.0f / std::sqrt(look.x * look.x + look.y * look.y);
        state->m_facing = Vec2{look.x * inverse, look.y * inverse};
    }
    // The canvas and the map each report whether the new centre or rotation calls for a redraw, so
    // the whole frame is invalidated only when one of them says so.
    if (CompassCanvasUpdate(state->m_canvas, CompassCentre(state), CompassRotation(state)))
        FrameInvalidate(state->m_frameId);
    if (CompassMapUpdate(state->m_map, CompassCentre(state), CompassRotation(state))) FrameInvalidate(state->m_frameId);
    if (state->m_targets) {
        // The goal's view is read after this update, so the glow is moved to where the goal is
        // shown in this frame and not in the last one.
        CompassTargetUpdate(state->m_targets, CompassCentre(state), CompassRotation(state), state->m_facing, dt);
        const CompassTargetGoalView goal = CompassTargetGetGoal(state->m_targets);
        if (goal.shown) CompassQuestEffectMove(state->m_frameId, goal.frame.x, goal.frame.y);
    }
    if (state->m_markers) CompassMarkerUpdate(state->m_markers, CompassCentre(state), CompassRotation(state));
}

// Runs on every content build. A piece is created the first time and only given the new rectangle
// afterwards, so what it holds, such as placed flags and strokes, outlives a resize.
void CompassLayout(CompassState* state, float width, float height) {
    state->m_rect = ICompass::RectForFrame(width, height);
    // The height of the compass rectangle serves as both width and height of the button area.
    float side = state->m_rect.y1 - state->m_rect.y0;
    if (CompassWantsButtons()) {
        if (!state->m_aiControl)
            state->m_aiControl = CompassAIControlCreate(side, side);
        else
            CompassAIControlResize(state->m_aiControl, side, side);
    }
    if (!state->m_markers)
        state->m_markers = CompassMarkerCreate(state->m_rect);
    else
        CompassMarkerSetRect(state->m_markers, state->m_rect);
    if (!state->m_map)
        state->m_map = CompassMapCreate(state->m_rect);
    else
        CompassMapSetRect(state->m_map, state->m_rect);
    if (!state->m_targets)
        state->m_targets = CompassTargetCreate(state->m_rect);
    else
        CompassTargetSetRect(state->m_targets, state->m_rect);
    if (!state->m_canvas)
        state->m_canvas = CompassCanvasCreate(state->m_frameId, state->m_rect);
    else
        CompassCanvasSetRect(state->m_canvas, state->m_rect);
    // The drawer and the scene keep no rectangle: they get the current one with each build, so
    // they are made once and never resized.
    if (!state->m_draw) state->m_draw = CompassDrawCreate(state->m_flagIconImages);
    if (!state->m_scene) state->m_scene = CompassSceneCreate();
    // No time passes here, but the pieces get their centre and rotation now, so the scene built
    // right after this layout does not show new pieces at their defaults.
    CompassUpdate(state, 0.0f);
}

// --- Pointer and drag -------------------------------------------------------------------------

void CompassDrop(CompassState* state, const FrameDragMsg* m) {
    // Returning before CompassFlagDrop leaves the flag state as it was.
    if (!CompassFinite(m->x, m->y)) return;
    CompassButtonHit hit = CompassButtonsAt(state, m->x, m->y);
    // 0 means that no marker lies under the point.
    uint32_t marker = state->m_markers ? CompassMarkerAtPoint(state->m_markers, Vec2{m->x, m->y}, nullptr) : 0;
    // The flag state decides from the button, the double click and the marker what the drop means.
    // Its effects are applied first, and only then is the flag put down.
    CompassFlagEffects fx = CompassFlagDrop(&state->m_flag, hit, m->doubleClick != 0, marker != 0);
    CompassApply(state, fx);
    ICompass::MarkerInfo info;
    // A flag dropped on a marker goes to the marker's own world position, not to the spot under
    // the pointer. If the marker can no longer be read, nothing is placed.
    if (fx.placeAt == COMPASS_PLACE_MARKER && ICompass::ReadMarker(marker, &info))
        CompassCanvasFlagAtWorld(fx.placeCommand, AvPosition{info.x, info.y, 0, 0});
    if (fx.placeAt == COMPASS_PLACE_POINT && state->m_canvas)
        CompassCanvasFlagAtPoint(state->m_canvas, fx.placeCommand, Vec2{m->x, m->y});
}

void CompassRelease(CompassState* state, const FrameMouseMsg* m) {
    if (!CompassFinite(m->x, m->y)) return;
    if (state->m_aiControl)
        CompassApply(state, CompassFlagRelease(&state->m_flag, CompassButtonsAt(state, m->x, m->y)));
    // The stroke is ended wherever the button comes up, over a flag button too; otherwise it would
    // go on growing with the next moves.
    if (state->m_canvas) CompassCanvasEndStroke(state->m_canvas, Vec2{m->x, m->y});
}

void CompassDragMove(CompassState* state, const FrameDragMsg* m) {
    char16_t path[3];
    // Mode 2 gives art 265540 and mode 5 gives 265538. A mode of AI_COMMAND_FLAGS or more has no
    // entry of its own and takes entry 8, the same art as mode 0, which also keeps the index
    // inside the table.
    MakeArchiveFilePath(ART_FLAG_CURSORS[state->m_flag.mode < AI_COMMAND_FLAGS ? state->m_flag.mode : 8], path);
    const FrameCursorHotspot hotspot{0, 0};
    FrameSetCursorFile(state->m_frameId, path, &hotspot);
    // The refusal art is set after the flag cursor and only when the message says that the place
    // under the pointer does not take the flag.
    if (m && !m->result) {
        MakeArchiveFilePath(ART_REFUSE_CURSOR, path);
        FrameSetCursorArt(state->m_frameId, path);
    }
}

// --- Messages from other windows and the clients ----------------------------------------------

void CompassOnControl(CompassState* state, uint32_t msgId, void* p1, void* p2) {
    switch (msgId) {
        case COMPASS_MSG_FLAG_AT_SCREEN_POINT: {
            const float* point = (const float*)p1;
            // Read before CompassFlagTake changes the state, because the sender is told whether a
            // flag was being placed when the message came.
            uint32_t placed = state->m_flag.mode != COMPASS_FLAG_NONE;
            if (placed) {
                const uint32_t command = CompassFlagTake(&state->m_flag);
                if (point) CompassCanvasFlagAtScreenPoint(command, point[0], point[1]);
            }
            if (p2) *(uint32_t*)p2 = placed;
            return;
        }
        case COMPASS_MSG_FLAG_AT_WORLD_POINT:
            // The position is tested before the flag is taken, so a message without one leaves the
            // flag in hand.
            if (state->m_flag.mode != COMPASS_FLAG_NONE && p1)
                CompassCanvasFlagAtWorld(CompassFlagTake(&state->m_flag), *(const AvPosition*)p1);
            return;
        case COMPASS_MSG_IS_FLAGGING:
            if (p2) *(uint32_t*)p2 = state->m_flag.mode != COMPASS_FLAG_NONE;
            return;
        case COMPASS_MSG_SET_PATH: {
            const CompassPathMsg* path = (const CompassPathMsg*)p1;
            if (!state->m_canvas || !path) return;
            std::vector<Vec2> points(path->count);
            // The points arrive as a flat run of x, y pairs: point 2 is made of floats 4 and 5, so
            // a path of 3 points reads 6 floats.
            for (uint32_t i = 0; i < path->count; ++i) points[i] = Vec2{path->points[2 * i], path->points[2 * i + 1]};
            CompassCanvasSetPath(state->m_canvas, path->count, points.data());
            return;
        }
        case COMPASS_MSG_SELECT_FLAG: {
            if (!state->m_aiControl) return;
            // The command is the value of p1 itself, not something it points to. It may be any
            // number, so both lookups below are guarded by the range test and an unknown command
            // counts as neither available nor placed.
            uint32_t c = (uint32_t)(uintptr_t)p1;
            bool available = c < AI_COMMAND_FLAGS && CompassAIControlIsAvailable(c);
            bool placed = c < AI_COMMAND_FLAGS && CompassCanvasHasFlag(c);
            CompassApply(state, CompassFlagKey(&state->m_flag, c, available, placed));
            return;
        }
        case COMPASS_MSG_CANCEL_FLAGS: {
            CompassCanvasRemoveFlags(COMPASS_FLAG_NONE);
            // The mode is cleared before the drag is cancelled, so whatever the cancel sets off
            // finds no flag in hand.
            state->m_flag.mode = COMPASS_FLAG_NONE;
            FrameInvalidate(state->m_frameId);
            FrameCancelDrag();
            return;
        }
        case COMPASS_MSG_GET_FLAG_MODE:
            if (p2) *(uint32_t*)p2 = state->m_flag.mode;
            return;
        case COMPASS_MSG_HAS_FLAG: {
            uint32_t c = (uint32_t)(uintptr_t)p1;
            if (p2) *(uint32_t*)p2 = c < AI_COMMAND_FLAGS && CompassCanvasHasFlag(c);
            return;
        }
        default: return;
    }
}

// Takes a world position, unlike CompassMarkerAtPoint, which is given a point in the frame. The
// canvas is told the answer together with each flag it shows.
bool CompassOnMarker(const CompassState* state, float x, float y) {
    return state->m_markers && CompassFinite(x, y) && CompassMarkerNearWorld(state->m_markers, Vec2{x, y}) != 0;
}

// Flag notifications carry positions the character client stored; the compass only maps them.
void CompassOnNotify(CompassState* state, uint32_t msgId, const void* p1) {
    switch (msgId) {
        case UI_MSG_COMPASS_DRAWING: {
            const CharCliNoteMinimap* note = (const CharCliNoteMinimap*)p1;
            // A note with more knots than the limit is dropped whole, not cut short.
            if (state->m_canvas && note && note->count <= CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT)
                CompassCanvasAddKnots(state->m_canvas, note->a, note->b, note->count, note->knots);
            return;
        }
        case UI_MSG_COMPASS_PING: {
            const uint32_t* words = (const uint32_t*)p1;
            // The cells are signed, so each word is turned into an int32_t before the float:
            // 0xFFFFFFFF has to mean cell -1, not 4294967295.
            if (state->m_canvas && words)
                CompassCanvasPingAt(state->m_canvas, (float)(int32_t)words[0] * COMPASS_CELL,
                                    (float)(int32_t)words[1] * COMPASS_CELL, words[2]);
            return;
        }
        case UI_MSG_MAP_EXPLORED:
            if (state->m_markers) CompassMarkerRecheck(state->m_markers);
            return;
        case UI_MSG_MAP_MARKER_CHANGED:
            if (state->m_markers) CompassMarkerChanged(state->m_markers, (uint32_t)(uintptr_t)p1);
            return;
        case UI_MSG_HERO_FLAG: {
            const CompassHeroFlagMsg* m = (const CompassHeroFlagMsg*)p1;
            if (state->m_canvas && m)
                CompassCanvasShowFlag(state->m_canvas, m->heroAgent, AvPosition{m->x, m->y, m->plane, 0},
                                      CompassOnMarker(state, m->x, m->y));
            FrameInvalidate(state->m_frameId);  // the buttons show which flags are placed
            return;
        }
        case UI_MSG_PARTY_FLAG: {
            const AvPosition* at = (const AvPosition*)p1;
            // Agent 0 stands for the party's own flag; a hero's flag is shown under the hero's
            // agent.
            if (state->m_canvas && at) CompassCanvasShowFlag(state->m_canvas, 0, *at, CompassOnMarker(state, at->x, at->y));
            FrameInvalidate(state->m_frameId);
            return;
        }
        case UI_MSG_PARTY_TARGET_CALLED: {
            const uint32_t* words = (const uint32_t*)p1;
            // A call whose target word is 0 names no agent and makes no ping.
            if (state->m_canvas && words && words[1]) CompassCanvasPingAgent(state->m_canvas, words[1]);
            return;
        }
        case UI_MSG_QUEST_ADDED:
        case UI_MSG_QUEST_MARKER:
        case UI_MSG_QUEST_ACTIVE:
        case UI_MSG_QUEST_CHANGED: {
            // {quest id, marker x, marker y, ...}
            const uint32_t* words = (const uint32_t*)p1;
            if (!state->m_targets || !words) return;
            uint32_t active = 0;
            float ax = 0, ay = 0;
            // While an active quest is known, news about other quests must not move the goal. If
            // none can be read, the quest in the message is accepted. The goal's position comes
            // from the message in either case.
            if (ICompass::ReadActiveQuest(&active, &ax, &ay) && active != words[0]) return;
            float x, y;
            // The words hold the bits of floats. A cast would convert the number instead:
            // 0x3F800000 has to come out as 1.0, not as 1065353216.0. Copying the bytes also keeps
            // to the aliasing rules.
            std::memcpy(&x, &words[1], sizeof x);
            std::memcpy(&y, &words[2], sizeof y);
            CompassTargetSetGoal(state->m_targets, words[0], x, y);
            // A goal that appears glows once where it is shown, with its sound.
            if (CompassTargetGetGoalQuest(state->m_targets) == 0xFFFFFFFF) {
                CompassQuestEffectStop(state->m_frameId);
            } else {
                CompassQuestEffectStart(state->m_frameId);
                ICompass::PlayGoalSound();
                // Works out the new goal's place at once, with no time passing, so that the glow
                // starts there and does not wait for the next frame.
                CompassTargetUpdate(state->m_targets, CompassCentre(state), CompassRotation(state), state->m_facing,
                                    0.0f);
                const CompassTargetGoalView goal = CompassTargetGetGoal(state->m_targets);
                if (goal.shown) CompassQuestEffectMove(state->m_frameId, goal.frame.x, goal.frame.y);
            }
            return;
        }
        case UI_MSG_QUESTS_CLEARED:
            if (state->m_targets) CompassTargetClearGoal(state->m_targets);
            CompassQuestEffectStop(state->m_frameId);
            return;
        case UI_MSG_QUEST_REMOVED: {
            const uint32_t* words = (const uint32_t*)p1;
            // Removing a quest other than the one shown leaves the goal and its glow alone.
            if (state->m_targets && words && CompassTargetGetGoalQuest(state->m_targets) == words[0]) {
                CompassTargetClearGoal(state->m_targets);
                CompassQuestEffectStop(state->m_frameId);
            }
            return;
        }
        // Without this case the code would reach the default below and redraw the frame.
        case UI_MSG_PREF_FLAG_CHANGED: return;
        default: FrameInvalidate(state->m_frameId); return;  // the party changed: buttons recheck
    }
}

// Makes only what needs no size: the state, the subscriptions and the two image lists. The pieces
// wait for the first content build, which brings the client size.
void CompassCreate(const FrameMsgHdr* hdr) {
    // A second create on the same frame would overwrite the pointer and lose the first state.
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    CompassState* state = new CompassState;
    state->m_frameId = hdr->frameId;
    *hdr->param = (uintptr_t)state;
    // This message drives CompassUpdate; without it the compass would stand still between builds
    // and a requested flag drag would not start.
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_PREPARE);
    for (uint32_t code : COMPASS_NOTIFY_CODES) FrameSubscribeMsg(hdr->frameId, code);
    FrameSetMouseFlags(hdr->frameId, 8, 0);
    char16_t path[3];
    MakeArchiveFilePath(ART_FLAG_ICONS, path);
    // Both lists modulate and blend by the art's alpha, so what is clear around a flag or a
    // button shows the compass beneath.
    state->m_flagIconImages =
        FrameImageListCreate(0, IMAGE_TEX_OP, IMAGE_LAYER_FLAGS, {32, 32}, {128, 64}, path, FLAG_ICONS);
    MakeArchiveFilePath(ART_FLAG_BUTTONS, path);
    state->m_flagButtonImages =
        FrameImageListCreate(0, IMAGE_TEX_OP, IMAGE_LAYER_FLAGS, {64, 64}, {256, 512}, path, COMPASS_BUTTON_IMAGES);
}

void CompassDestroy(const FrameMsgHdr* hdr) {
    CompassState* state = CompassGet(hdr);
    if (state->m_canvas) CompassCanvasFree(state->m_canvas);
    if (state->m_aiControl) CompassAIControlFree(state->m_aiControl);
    if (state->m_markers) CompassMarkerFree(state->m_markers);
    if (state->m_map) CompassMapFree(state->m_map);
    if (state->m_targets) CompassTargetFree(state->m_targets);
    // Freed before the icon list is closed below, because the drawer was created with that list.
    if (state->m_draw) CompassDrawFree(state->m_draw);
    if (state->m_scene) CompassSceneFree(state->m_scene);
    if (state->m_flagIconImages) HandleClose(HandleOf(state->m_flagIconImages));
    if (state->m_flagButtonImages) HandleClose(HandleOf(state->m_flagButtonImages));
    // The param is cleared right after, so that a late message fails the assert in CompassGet and
    // does not use freed memory.
    delete state;
    *hdr->param = 0;
}

}  // namespace

namespace ICompass {

// With no camera procedure set, out is left untouched, so callers may read it only after a true
// result.
bool CameraLook(Vec2* out) { return s_cameraLook && s_cameraLook(&out->x, &out->y); }

}  // namespace ICompass

// Takes effect for all compass frames at their next update; null switches the camera off again,
// and the last facing stays.
void CompassSetCameraLook(CompassCameraLookProc proc) { s_cameraLook = proc; }

// A command outside the range is a programming error and asserts; a valid one whose hero is gone
// is an ordinary case.
uint32_t CompassIntGetHeroAgent(uint32_t commandFlag) {
    ASSERT_TEXT(commandFlag < AI_COMMAND_FLAGS, "commandFlag < AI_COMMAND_FLAGS");
    // 0 once the server has taken that hero away: callers send nothing then.
    return ICompass::ReadHeroAgent(commandFlag);
}

// A case that returns has dealt with the message; one that breaks lets it go on to FrameDefProc,
// as destroying does after the state is freed.
void CompassProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: CompassCreate(hdr); return;
        case FRAME_MSG_DESTROY: CompassDestroy(hdr); break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!m) return;
            CompassState* state = CompassGet(hdr);
            // Must come first: it creates missing pieces and brings the rectangle, centre and
            // rotation up to date, and the scene input below copies those values.
            CompassLayout(state, m->clientW, m->clientH);
            const CompassSceneInput scene = {state->m_rect,      CompassCentre(state),  CompassRotation(state),
                                             state->m_facing,    state->m_map,          state->m_targets,
                                             state->m_markers,   state->m_aiControl != nullptr,
                                             state->m_rect.y1 - state->m_rect.y0, ICompass::ReadIsObserver()};
            CompassSceneBuild(state->m_scene, hdr->frameId, m->layers, scene);
            CompassDrawCanvas(state->m_draw, hdr->frameId, m->layers, state->m_canvas, state->m_rect);
            if (state->m_aiControl)
                CompassAIControlDraw(state->m_aiControl, hdr->frameId, m->layers, state->m_flagButtonImages,
                                     state->m_flag.mode, state->m_rect.y1 - state->m_rect.y0);
            return;
        }
        case FRAME_MSG_HIT_TEST_CLIENT: {
            const FrameHitTestMsg* m = (const FrameHitTestMsg*)p1;
            CompassState* state = CompassGet(hdr);
            if (!m || !m->result) break;
            // The frame is a rectangle but the compass is not: a point that is on no button area,
            // marker or disc answers 0, so the corners do not count as the compass.
            bool hit = (state->m_aiControl && CompassAIControlClaims(state->m_aiControl, m->x, m->y)) ||
                       (state->m_markers && CompassMarkerAtPoint(state->m_markers, Vec2{m->x, m->y}, nullptr)) ||
                       ICompass::InsideDisc(state->m_rect, Vec2{m->x, m->y});
            *m->result = hit ? 1 : 0;
            return;
        }
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            CompassState* state = CompassGet(hdr);
            if (!m || m->button != FRAME_BUTTON_LEFT || !CompassFinite(m->x, m->y) || !state->m_canvas) return;
            // The buttons and the area they claim come before the disc, so that a press there does
            // not also start a drawing.
            if (CompassButtonsAt(state, m->x, m->y).button != COMPASS_FLAG_NONE) return;
            if (state->m_aiControl && CompassAIControlClaims(state->m_aiControl, m->x, m->y)) return;
            if (ICompass::InsideDisc(state->m_rect, Vec2{m->x, m->y}))
                CompassCanvasStartStroke(state->m_canvas, Vec2{m->x, m->y});
            return;
        }
        case FRAME_MSG_MOUSE_FOCUS: {
            // p1 is 0 once the pointer has left the compass.
            CompassState* state = CompassGet(hdr);
            if (!p1 && state->m_aiControl && CompassAIControlLeave(state->m_aiControl)) FrameInvalidate(hdr->frameId);
            break;
        }
        case FRAME_MSG_DRAG_END: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            CompassState* state = CompassGet(hdr);
            // Only a drag with the value 0 is treated as a flag drag; others go on to the default
            // handling.
            if (!m || m->value != 0) break;
            FrameClearCursor(hdr->frameId);
            state->m_hoverMarker = 0;
            if (state->m_markers) CompassMarkerSetHighlight(state->m_markers, 0);
            CompassApply(state, CompassFlagDragEnd(&state->m_flag, m->result != 0));
            return;
        }
        case FRAME_MSG_DRAG_MOVE: CompassDragMove(CompassGet(hdr), (const FrameDragMsg*)p1); return;
        case FRAME_MSG_DRAG_TARGET: {
            // p1 is 0 once the drag has left the compass: no marker is under it any more.
            CompassState* state = CompassGet(hdr);
            if (!p1) {
                state->m_hoverMarker = 0;
                if (state->m_markers) CompassMarkerSetHighlight(state->m_markers, 0);
            }
            break;
        }
        case FRAME_MSG_DROP:
            if (p1) CompassDrop(CompassGet(hdr), (const FrameDragMsg*)p1);
            return;
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            CompassState* state = CompassGet(hdr);
            if (!m || m->value != 0) break;
            if (m->resultOut) *m->resultOut = 1;
            if (state->m_markers && CompassFinite(m->x, m->y)) {
                uint32_t marker = CompassMarkerAtPoint(state->m_markers, Vec2{m->x, m->y}, nullptr);
                CompassMarkerSetHighlight(state->m_markers, marker);
                state->m_hoverMarker = marker;
            }
            if (state->m_aiControl && CompassFinite(m->x, m->y) &&
                CompassAIControlHover(state->m_aiControl, m->x, m->y, CompassCanvasHasAnyFlag()))
                FrameInvalidate(hdr->frameId);
            return;
        }
        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            CompassState* state = CompassGet(hdr);
            if (!m || !CompassFinite(m->x, m->y)) break;
            // Redraws only when the hover call reports a change, not on every move of the mouse.
            if (state->m_aiControl && CompassAIControlHover(state->m_aiControl, m->x, m->y, CompassCanvasHasAnyFlag()))
                FrameInvalidate(hdr->frameId);
            // Passed on for every move, since no record of a running stroke is kept here; that is
            // the canvas's to know.
            if (state->m_canvas) CompassCanvasExtendStroke(state->m_canvas, Vec2{m->x, m->y});
            return;
        }
        case FRAME_MSG_MOUSE_UP:
            if (p1) CompassRelease(CompassGet(hdr), (const FrameMouseMsg*)p1);
            return;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m || !m->result) break;
            Vec2 size = ICompass::Measure(m->availW, m->availH);
            *m->result = MathVec2{size.x, size.y};
            return;
        }
        case FRAME_MSG_TIMER: {
            const FrameTimerMsg* m = (const FrameTimerMsg*)p1;
            if (!m || m->timerId != FLAG_KEY_TIMER) break;
            CompassState* state = CompassGet(hdr);
            // The key's waiting time has run out. The flag state decides what follows, and its
            // effects take the same way as those of a key press.
            CompassApply(state, CompassFlagKeyTimer(&state->m_flag));
            return;
        }
        case FRAME_MSG_PREPARE: {
            const float* elapsed = (const float*)p1;
            CompassState* state = CompassGet(hdr);
            CompassUpdate(state, elapsed ? *elapsed : 0.0f);
            // Pings pulse, knots fade and flags move with the centre: their layers every frame.
            if (state->m_canvas && CompassCanvasIsBusy(state->m_canvas))
                FrameInvalidateFlags(hdr->frameId, COMPASS_CANVAS_LAYERS);
            // The dots, the goal and the markers move and the rose and the ground turn with the
            // camera: the compass's own layers every frame.
            if (state->m_scene) FrameInvalidateFlags(hdr->frameId, COMPASS_LIVING_LAYERS | 1u << COMPASS_LAYER_ROSE);
            return;
        }
        default:
            // Relies on the control messages being numbered without gaps from the first to the
            // last named here: a new one outside this range would not reach CompassOnControl.
            if (hdr->msgId >= COMPASS_MSG_FLAG_AT_SCREEN_POINT && hdr->msgId <= COMPASS_MSG_HAS_FLAG) {
                CompassOnControl(CompassGet(hdr), hdr->msgId, p1, p2);
                return;
            }
            // The notifications subscribed to in CompassCreate lie from this number upwards; lower
            // ids that have no case are the frame system's and get the default handling.
            if (hdr->msgId >= 0x10000000) {
                CompassOnNotify(CompassGet(hdr), hdr->msgId, p1);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
