// The gamepad cursor: its frame and art, the cursor users and the mode they switch on, the
// focus group whose overrides bind the buttons, this module's modal stack, and snaps of
// the cursor onto frames.

#include <algorithm>
#include <climits>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouseInternal.h"
#include "Engine/Frame/FramePadInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTreePart.h"
#include "Engine/Gr/GrMat.h"

namespace {

using namespace IFrame;

// The state shared by the gamepad files. Callers here change one of the things cursor mode rests
// on (art, users, takeover, pad activity, the toggle) and then call FrGamepadUpdateCursorMode,
// which enters or leaves the mode.
FrameGamepadState& s_pad = FrGamepadState();

constexpr uint32_t ART_TEX_OP = 13;  // blended by the image's alpha
constexpr uint32_t ART_TEXTURE_FLAGS = 48;
constexpr uint32_t OVERLAY_LAYER_FLAGS = 0x12;
constexpr uint32_t OVERLAY_MATERIAL_FLAGS = 0x20003E0;  // drawn over everything, unlit
constexpr uint32_t OVERLAY_SORT_ORDER = 11;
constexpr uint32_t SNAP_DELEGATES_MAX = 64;  // a delegate chain this long is a loop

// p1 carries the number itself, not an address, so a receiver must not dereference it.
void BroadcastCursor(uint32_t on) { FrameBroadcast(FRAME_MSG_GAMEPAD_CURSOR, (void*)(uintptr_t)on, nullptr); }

// The child that shows the hovered frame's cursor picture.
void OverlayProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The material is made at the first content build that has a texture and is reused until
    // DropOverlayMaterial clears it.
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && s_pad.overlayTexture) {
        if (!s_pad.overlayMaterial) {
            uint32_t op = ART_TEX_OP, layerFlags = OVERLAY_LAYER_FLAGS;
            s_pad.overlayMaterial = GrMaterialCreate(1, &s_pad.overlayTexture, &op, &layerFlags, nullptr, nullptr,
                                                     OVERLAY_MATERIAL_FLAGS, OVERLAY_SORT_ORDER);
        }
        MathRect rect = {0, 0, s_pad.overlaySize, s_pad.overlaySize};
        FrameContentAddMaterial(hdr->frameId, &rect, s_pad.overlayMaterial, {1, 1}, {0, 0}, 0, nullptr);
    }
    FrameDefProc(hdr, p1, p2);
}

// The cursor frame: the art at its size, the overlay child in its top-right corner.
void CursorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) {
        // Fractions of the size are cut off. 64 x 32 passes the test below; 32 x 64 fails because
        // it is taller than wide, and 48 x 48 because 48 is no power of two.
        Coord2u dims = {(uint32_t)s_pad.artDims.x, (uint32_t)s_pad.artDims.y};
        // Art whose sides the art textures cannot hold is not drawn (the cursor still works).
        if (MathIsPow2(dims.x) && MathIsPow2(dims.y) && dims.x >= dims.y) {
            MathRect rect = {0, 0, s_pad.artDims.x, s_pad.artDims.y};
            FrameContentAddArt(hdr->frameId, &rect, s_pad.artName.c_str(), dims, {0, 0}, dims, ART_TEX_OP,
                               ART_TEXTURE_FLAGS, 0, nullptr);
        }
    } else if (hdr->msgId == FRAME_MSG_SIZED && s_pad.overlayFrame) {
        MathVec2 size;
        FrameGetPlacement(hdr->frameId, nullptr, &size, nullptr, nullptr);
        // y grows upwards, so size minus overlay is the top-right corner: a 64 x 64 cursor with an
        // overlay of 24 puts it at {40, 40}.
        MathVec2 off = {size.x - s_pad.overlaySize, size.y - s_pad.overlaySize};
        MathVec2 overlay = {s_pad.overlaySize, s_pad.overlaySize};
        FrameSetRect(s_pad.overlayFrame, &off, &overlay);
    }
    FrameDefProc(hdr, p1, p2);
}

// Closes the material but leaves the texture remembered, so the next content build can make a new
// material from whatever texture is set then.
void DropOverlayMaterial() {
    if (s_pad.overlayMaterial) HandleClose(HandleOf(s_pad.overlayMaterial));
    s_pad.overlayMaterial = nullptr;
}

MathVec2 Centre(const MathRect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }

// Edges count as inside, so a point clamped onto the clip's border passes.
bool Inside(const MathRect& r, const MathVec2& p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

// Root point <-> a frame's client (or normalised) space.
MathVec2 ToClient(const Frame* frame, const MathVec2& p) {
    // A 3D frame gets -1..1 across its client rect: with x from 100 to 300, root x 250 becomes 150
    // / 200 * 2 - 1 = 0.5. A side without extent gives 0 instead of a division by zero.
    const MathRect& c = frame->rect.m_client;
    MathVec2 q = {p.x - c.x0, p.y - c.y0};
    if (!(frame->style & FRAME_STYLE_RENDER_3D)) return q;
    float w = c.x1 - c.x0, h = c.y1 - c.y0;
    return {w > 0 ? q.x / w * 2 - 1 : 0, h > 0 ? q.y / h * 2 - 1 : 0};
}

// The inverse of ToClient: with the client x from 100 to 300, a normalised 0.5 gives 1.5 / 2 * 200
// + 100 = 250.
MathVec2 FromClient(const Frame* frame, const MathVec2& q) {
    const MathRect& c = frame->rect.m_client;
    MathVec2 p = q;
    if (frame->style & FRAME_STYLE_RENDER_3D) p = {(q.x + 1) / 2 * (c.x1 - c.x0), (q.y + 1) / 2 * (c.y1 - c.y0)};
    return {p.x + c.x0, p.y + c.y0};
}

bool IsGroup(const Frame* frame) { return frame->gamepad.m_flags & FRAME_GAMEPAD_GROUP; }

// The group the cursor is in when it is on `frame`: the frame itself, else its nearest
// ancestor group; none past a modal frame.
uint32_t GroupOf(Frame* frame) {
    if (!frame) return 0;
    // The group test comes before the modal test, here and in the loop, so a modal frame that is
    // itself a group still counts.
    if (IsGroup(frame)) return frame->msg.m_id;
    if (frame->style & FRAME_STYLE_MODAL) return 0;
    for (Frame* f = FrameGetParentRecord(frame); f; f = FrameGetParentRecord(f)) {
        if (IsGroup(f)) return f->msg.m_id;
        if (f->style & FRAME_STYLE_MODAL) return 0;
    }
    return 0;
}

// The group among the frame's descendants whose corner {x0, y0} is nearest the screen's
// top-left corner, or null.
Frame* NearestGroupBelow(Frame* frame) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    Frame* best = nullptr;
    float bestDistance = 0;
    std::vector<Frame*> todo;
    // The walk goes on below a group it has found, so nested groups compete as well. The strict
    // comparison keeps the first one met on a tie.
    CFrameChildWalk top(frame, false);
    while (Frame* child = top.Next()) todo.push_back(child);
    while (!todo.empty()) {
        Frame* f = todo.back();
        todo.pop_back();
        if (IsGroup(f)) {
            // The top-left corner is {0, screen.y}. Squared distances are enough to compare: on a
            // screen 1000 high, a group with its corner at {30, 960} scores 900 + 1600 = 2500.
            float dx = f->rect.m_outer.x0, dy = f->rect.m_outer.y0 - screen.y;
            float d = dx * dx + dy * dy;
            if (!best || d < bestDistance) {
                best = f;
                bestDistance = d;
            }
        }
        CFrameChildWalk walk(f, false);
        while (Frame* child = walk.Next()) todo.push_back(child);
    }
    return best;
}

// The last pending cursor user takes the focus (a group itself, else its group nearest the
// top-left corner) and the cursor.
void ProcessPending() {
    if (s_pad.pendingUsers.empty()) return;
    uint32_t id = s_pad.pendingUsers.back();
    // Cleared before the focus and the snap, because the snap sends messages and a handler may
    // enable another frame; clearing afterwards would lose that request. Earlier entries are
    // dropped too, even when the last one's frame is gone.
    s_pad.pendingUsers.clear();
    Frame* frame = FrameFromIdOrNull(id);
    if (!frame) return;
    Frame* group = IsGroup(frame) ? frame : NearestGroupBelow(frame);
    // Without a group the focus is cleared and the cursor goes to the user's frame itself.
    FrGamepadSetFocus(group ? group->msg.m_id : 0);
    FrGamepadSnap(group ? group : frame);
}

void EnterCursorMode() {
    FrameShow(s_pad.cursorFrame, true);
    FrMouseHideCursor();
    FrMouseSetParked(true);
    FrMouseSetInputMode(FRAME_INPUT_GAMEPAD);
    // Set before the broadcast, so that receivers asking FrameGamepadIsCursorMode get the new
    // answer, and before ProcessPending, whose snap does nothing outside cursor mode.
    s_pad.cursorMode = true;
    BroadcastCursor(1);
    // Placing the stored point again clamps it to the present screen size, which may have changed
    // since the mode was last on.
    FrGamepadPlaceCursor(&s_pad.point);
    s_pad.moved = true;
    ProcessPending();
}

void LeaveCursorMode() {
    FrGamepadSetFocus(0);
    // A snap still waiting for layout is dropped, and the sticks and speed are zeroed below, so no
    // old motion carries over into the next time the mode is entered.
    s_pad.snapTarget = 0;
    s_pad.cursorMode = false;
    s_pad.moved = s_pad.held = false;
    s_pad.left = s_pad.right = {0, 0};
    s_pad.currentSpeed = 0;
    // The frame may be gone already: taking the art away destroys it first and leaves the mode
    // afterwards.
    if (s_pad.cursorFrame && FrameIsValid(s_pad.cursorFrame)) FrameShow(s_pad.cursorFrame, false);
    FrMouseSetInputMode(FRAME_INPUT_MOUSE);
    FrMouseSetParked(false);
    BroadcastCursor(0);
}

void DestroyCursorFrame() {
    uint32_t id = s_pad.cursorFrame;
    // Both ids are cleared before the destroy, so code that runs during it finds no cursor frame
    // to place or show.
    s_pad.cursorFrame = s_pad.overlayFrame = 0;
    if (id && FrameIsValid(id) && !FrameIsDestroying(id)) FrameDestroy(id);
    DropOverlayMaterial();
}

}  // namespace

// --- Cursor mode ---------------------------------------------------------------------------------

void IFrame::FrGamepadUpdateCursorMode() {
    // The toggle stands in for a cursor user and for nothing else: without art, an active pad or a
    // takeover from the mouse the mode stays off even when forced.
    bool want =
        s_pad.cursorFrame && s_pad.cursorWanted && s_pad.padActive && (!s_pad.users.empty() || s_pad.forcedCursor);
    // Calls that change nothing end here, so callers can re-evaluate after any change without
    // repeating the enter or leave work.
    if (want == s_pad.cursorMode) return;
    if (want) EnterCursorMode();
    else LeaveCursorMode();
}

bool FrameGamepadIsCursorMode() { return s_pad.cursorMode; }

void FrameGamepadToggleCursor() {
    if (!s_pad.support) return;
    s_pad.forcedCursor = !s_pad.forcedCursor;
    FrGamepadUpdateCursorMode();
}

void FrameGamepadEnable(uint32_t frameId) {
    // Looked up before the support test, so a bad id is fatal even while support is off.
    Frame* frame = FrameFromId(frameId);
    if (!s_pad.support) return;
    s_pad.cursorWanted = true;
    // Enabling is a flag, not a count: a second call adds no entry, and a single disable undoes
    // both.
    if (!frame->gamepad.m_enabled) {
        frame->gamepad.m_enabled = true;
        s_pad.users.push_back(frameId);
        s_pad.pendingUsers.push_back(frameId);
    }
    FrGamepadUpdateCursorMode();
    // Matters when the mode was already on. If the call above has just entered it, the pending
    // list is already empty; if the mode is still off, the request waits there until it is
    // entered.
    if (s_pad.cursorMode) ProcessPending();
}

void FrameGamepadDisable(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    if (!s_pad.support || !frame->gamepad.m_enabled) return;
    ASSERT_TEXT(!s_pad.users.empty(), "s_cursorUserCount > 0");
    frame->gamepad.m_enabled = false;
    // The user leaves the list before the mode is re-evaluated, so the last one to go turns the
    // mode off unless the cursor is forced.
    FrGamepadRemoveUser(frameId);
    FrGamepadUpdateCursorMode();
}

// The mouse was used a while after the last gamepad input: it takes the pointer back.
void FrGamepadEndCursorMode() {
    if (!s_pad.support) return;
    // The users stay enabled, so FrGamepadTakeOver can bring the mode back without any frame
    // asking again.
    s_pad.cursorWanted = false;
    FrGamepadUpdateCursorMode();
}

// A gamepad input more than a moment after the last mouse use takes the pointer.
void FrGamepadTakeOver() {
    FrMouseHideCursor();
    s_pad.cursorWanted = true;
    FrGamepadUpdateCursorMode();
}

float FrGamepadGetCursorRadius() { return s_pad.radius; }

void FrGamepadShowFrameCursor(HGrTexture texture) {
    if (texture == s_pad.overlayTexture) return;
    // The old material was built from the old texture, so it goes first; the invalidation below
    // leads to a new one.
    DropOverlayMaterial();
    // Remembered even when there is no overlay frame; FrameGamepadSetCursorArt shows the overlay
    // at once if a texture is set.
    s_pad.overlayTexture = texture;
    if (!s_pad.overlayFrame || !FrameIsValid(s_pad.overlayFrame)) return;
    FrameShow(s_pad.overlayFrame, texture != nullptr);
    FrameInvalidate(s_pad.overlayFrame);
}

void FrameGamepadSetCursorArt(const char16_t* artFile, const MathVec2* artDims, const MathVec2* hotspot,
                              float overlaySize) {
    ASSERT_TEXT(overlaySize > 0, "overlaySize > 0");
    if (!s_pad.support) return;
    // Cursor mode is not left here, even if it is on: the new frame takes over below, or the
    // update at the end leaves the mode when no art was given.
    DestroyCursorFrame();
    s_pad.overlaySize = overlaySize;
    if (artFile) {
        s_pad.artName = artFile;
        s_pad.artDims = *artDims;
        // Half the shorter side: art of 64 x 32 gives a radius of 16.
        s_pad.radius = std::min(artDims->x, artDims->y) / 2;
        uint32_t id = FrameCreate(0, FRAME_STYLE_OVERLAY | FRAME_STYLE_HIDDEN, 0, CursorProc, nullptr, nullptr);
        ASSERT_TEXT(id, "overlayId");
        // Clearing every mouse flag keeps the cursor and its overlay out of hover searches, which
        // would otherwise find them right under the cursor point.
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
        FrameSetDepthLayer(id, INT32_MAX);
        s_pad.cursorFrame = id;
        uint32_t overlay = FrameCreate(id, FRAME_STYLE_HIDDEN, 0, OverlayProc, nullptr, nullptr);
        FrameSetMouseFlags(overlay, 0, 0xFFFFFFFFu);
        s_pad.overlayFrame = overlay;
        if (s_pad.overlayTexture) FrameShow(overlay, true);
        // The hotspot is measured down from the art's top, while frames are placed by their lower
        // corner. For 64 x 64 art with hotspot {10, 6} the offset is {-10, -58}, so a cursor at
        // {500, 400} puts the corner at {490, 342}.
        s_pad.hotspotOffset = {-hotspot->x, -(artDims->y - hotspot->y)};
        MathVec2 off = {s_pad.point.x + s_pad.hotspotOffset.x, s_pad.point.y + s_pad.hotspotOffset.y};
        FrameSetRect(id, &off, artDims);
        MathVec2 overlayOff = {artDims->x - overlaySize, artDims->y - overlaySize},
                 overlayDims = {overlaySize, overlaySize};
        FrameSetRect(overlay, &overlayOff, &overlayDims);
        // The new frame is created hidden, and when the mode is already on the update below sees
        // no change and would not show it.
        if (s_pad.cursorMode) FrameShow(id, true);
    } else {
        s_pad.artName.clear();
        s_pad.hotspotOffset = {0, 0};
    }
    FrGamepadUpdateCursorMode();
}

void FrameGamepadSetCursorPos(const MathVec2* point) {
    if (!s_pad.support) return;
    // Works outside cursor mode too; the point is kept and used when the mode is entered.
    FrGamepadPlaceCursor(point);
    s_pad.moved = true;
}

// The frame system stops: the cursor frame goes, and what a run of the interface left
// (activity, focus, sticks, held buttons) is forgotten; the settings, the tables and the
// support stay for the next start.
void FrGamepadStop() {
    if (!s_pad.support) return;
    MathVec2 zero = {0, 0};
    // Without a cursor frame the mode cannot stay on, so this also leaves it, with its broadcast,
    // before the rest is reset. The 1.0 satisfies the size assertion; the zero vectors are not
    // read when the file is null.
    FrameGamepadSetCursorArt(nullptr, &zero, &zero, 1.0f);
    s_pad.active = s_pad.padActive = s_pad.cursorWanted = s_pad.forcedCursor = false;
    s_pad.activeIndex = -1;
    FrGamepadUpdateCursorMode();
    FrMouseShowCursor();
    // Cursor users and modal frames leave with their frames (the tree still stands here).
    s_pad.pendingUsers.clear();
    s_pad.focus = s_pad.snapTarget = 0;
    s_pad.point = s_pad.left = s_pad.right = {0, 0};
    s_pad.flick = FrameGamepadFlick();
    s_pad.pending.clear();
    for (uint32_t& key : s_pad.buttonKey) key = 0;
    // The stack is reset to its initial single entry, not emptied.
    s_pad.modifierStack.assign(1, FRAME_GAMEPAD_MODIFIER_NONE);
    s_pad.anyInput = s_pad.clickPaired = false;
    s_pad.overlayTexture = nullptr;
}

void IFrame::FrGamepadPlaceCursor(const MathVec2* point) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    // The point is stored even without a cursor frame. On a 1920 x 1080 screen {2000, -5} becomes
    // {1920, 0}. The moved flag is left to the callers, who set it when the pointer has to follow.
    s_pad.point = {std::clamp(point->x, 0.0f, screen.x), std::clamp(point->y, 0.0f, screen.y)};
    if (!s_pad.cursorFrame || !FrameIsValid(s_pad.cursorFrame)) return;
    MathVec2 off = {s_pad.point.x + s_pad.hotspotOffset.x, s_pad.point.y + s_pad.hotspotOffset.y};
    FrameSetRect(s_pad.cursorFrame, &off, &s_pad.artDims);
}

MathRect IFrame::FrGamepadCursorRect() {
    MathVec2 corner = {s_pad.point.x + s_pad.hotspotOffset.x, s_pad.point.y + s_pad.hotspotOffset.y};
    return {corner.x, corner.y, corner.x + s_pad.artDims.x, corner.y + s_pad.artDims.y};
}

Frame* IFrame::FrGamepadPointerFrame() {
    FrameDragState& drag = FrameDragGetState();
    // During a drag the target is returned even when it is null; the mouse focus is no fallback
    // then.
    if (drag.source) return drag.target;
    return FrameMouseGetState().focus;
}

Frame* IFrame::FrGamepadTopModal() {
    if (s_pad.modalStack.empty()) return nullptr;
    // If the top entry's frame is gone the result is null; entries below it are not tried.
    return FrameFromIdOrNull(s_pad.modalStack.back().frameId);
}

// --- Focus groups --------------------------------------------------------------------------------

// Every tick in cursor mode the focus follows the cursor.
void FrGamepadFollowFocus() {
    int32_t element = 0;
    Frame* near = FrameFindNearPoint(&s_pad.point, GAMEPAD_FOCUS_RADIUS, FRAME_MOUSE_HOVER, &element);
    // With no hoverable frame within the radius the group is 0, so moving onto empty space clears
    // the focus and its overrides. The comparison below avoids setting the same focus again on
    // each tick.
    uint32_t group = GroupOf(near);
    if (group != s_pad.focus) FrGamepadSetFocus(group);
}

// --- Snaps ---------------------------------------------------------------------------------------

void IFrame::FrGamepadSnap(Frame* frame) {
    if (!s_pad.cursorMode || !frame) return;
    if (!frame->state.Test(FRAME_STATE_LAID_OUT)) {
        // Before layout the rect cannot give a point to snap to. There is one waiting slot: a
        // later request replaces it, and a snap that goes ahead clears it.
        s_pad.snapTarget = frame->msg.m_id;
        return;
    }
    s_pad.snapTarget = 0;
    Frame* asked = frame;
    // This centre remains the target if the chain below uses up its 64 steps without a final
    // answer.
    MathVec2 point = Centre(frame->rect.m_outer);
    for (uint32_t step = 0; step < SNAP_DELEGATES_MAX; ++step) {
        // The id is taken before sending because the handler may destroy the frame; FrMouseAlive
        // then checks it against the pointer before anything is read from it.
        uint32_t askedId = asked->msg.m_id;
        // The frame is told where the cursor is now, not where it is going, so it can answer with
        // a point that suits the approach.
        MathVec2 client = ToClient(asked, s_pad.point);
        FrameGamepadSnapMsg answer = {0, FRAME_GAMEPAD_SNAP_NO_POINT, FRAME_GAMEPAD_SNAP_NO_POINT, 0, 0, 0};
        FrameSendRecord(asked, FRAME_MSG_GAMEPAD_SNAP, &client, &answer);
        if (!FrMouseAlive(askedId, asked)) return;
        if (answer.cancel) return;
        Frame* delegate = answer.delegate ? FrameFromIdOrNull(answer.delegate) : nullptr;
        // A delegate is followed if it is another live frame below the asked one, so each step
        // goes deeper. Any other delegate is ignored and this answer counts as final.
        if (delegate && delegate != asked && FrameIsAncestor(askedId, answer.delegate)) {
            asked = delegate;
            continue;
        }
        // One changed coordinate is enough to use the answer, so a handler should set both: a y
        // left at 100000 would be taken as a real position.
        if (answer.x != FRAME_GAMEPAD_SNAP_NO_POINT || answer.y != FRAME_GAMEPAD_SNAP_NO_POINT)
            point = FromClient(asked, {answer.x, answer.y});
        else point = Centre(asked->rect.m_outer);
        break;
    }
    MathRect clip;
    FrameGetParentClip(&clip, asked);
    // The target can be cut off by its parents, such as an item scrolled out of view. Ancestors
    // are asked from the nearest up, and the first to set the answer flag decides.
    if (!Inside(clip, point)) {
        bool answered = false;
        for (Frame* up = FrameGetParentRecord(asked); up && !answered; up = FrameGetParentRecord(up)) {
            uint32_t upId = up->msg.m_id;
            MathVec2 client = ToClient(up, point);
            FrameGamepadSnapMsg answer = {0, FRAME_GAMEPAD_SNAP_NO_POINT, FRAME_GAMEPAD_SNAP_NO_POINT, 0, 0, 0};
            FrameSendRecord(up, FRAME_MSG_GAMEPAD_SNAP, &client, &answer);
            if (!FrMouseAlive(upId, up)) return;
            if (!(answer.flags & FRAME_GAMEPAD_SNAP_ANSWER)) continue;
            Frame* delegate = answer.delegate ? FrameFromIdOrNull(answer.delegate) : nullptr;
            // The answer's x and y are not used here: the target is the centre of the named
            // delegate or of the ancestor itself, read after the message so that a layout changed
            // by the handler counts.
            point = Centre((delegate ? delegate : up)->rect.m_outer);
            answered = true;
        }
        // With no ancestor answering, the point goes to the nearest visible spot: for a clip with
        // y from 100 to 400, a y of 460 becomes 400.
        if (!answered) point = {std::clamp(point.x, clip.x0, clip.x1), std::clamp(point.y, clip.y0, clip.y1)};
    }
    FrGamepadPlaceCursor(&point);
    s_pad.moved = true;
}

bool IFrame::FrGamepadAutoSnap(Frame* frame, bool force) {
    if (!s_pad.cursorMode || !frame) return false;
    // Forcing skips the flag, visibility, size and mouse tests, but not the need for cursor mode.
    if (!force) {
        if (!(frame->gamepad.m_flags & FRAME_GAMEPAD_AUTO_SNAP)) return false;
        if (!FrameIsVisible(frame->msg.m_id)) return false;
        const MathRect& r = frame->rect.m_outer;
        // An inverted rect has to go before the area test: two negative sides would multiply to a
        // positive area.
        if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) return false;
        // With the default limit of 10000, a frame of 120 x 80 (9600) is snapped onto and one of
        // 120 x 90 (10800) is not.
        if ((r.x1 - r.x0) * (r.y1 - r.y0) > s_pad.autoSnapArea) return false;
        if (!(frame->mouse.m_flags & (FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER))) return false;
    }
    FrGamepadSnap(frame);
    // True means the snap was tried; the frame may still have cancelled it, or it may be waiting
    // for layout.
    return true;
}
