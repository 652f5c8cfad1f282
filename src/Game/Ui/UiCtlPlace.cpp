// The placement handle: an overlay that follows its window and moves and sizes it.
#include "Game/Ui/UiCtlPlace.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiAnchor.h"

namespace {

constexpr uint32_t PLACE_ADDED_STYLE = 0x20;     // an overlay above its window
constexpr uint32_t PLACE_NO_CENTRE_STYLE = 0x800;  // a window style: never anchored centred
constexpr uint32_t PLACE_COLOR_FOCUS = 0xFFFFFF00;
constexpr uint32_t PLACE_COLOR_HOVER = 0xFFFFFFFF;
constexpr uint32_t PLACE_COLOR_IDLE = 0xFFC8C8C8;
constexpr uint32_t PLACE_HOTKEY_LAYOUT = 64;
constexpr uint32_t PLACE_OUTLINE_LAYER = 0, PLACE_HOTKEY_LAYER = 3;

// One per overlay. Follow copies the window's place to the handle, Drag copies the handle's place
// to the window, and the first two state fields below keep these directions from feeding each
// other.
struct Handle {
    // True exactly while the handle is subscribed to the tick; Drag ignores placements during that
    // time.
    bool m_waitingForClientPosition = false;
    // The window is kept by its child code, not its frame id, and looked up again for each use.
    uint32_t targetChildCode = 0;
    // The hit code of the pressed element, 0 when nothing is held.
    uint32_t grabbed = 0;
    uint32_t frameId = 0;
    uint32_t windowPref = 0;
    // The preference as it was when the handle was created; Press writes it back as the player's
    // own.
    PrWindow created = {};
};

Handle* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Handle*)*hdr->param : nullptr; }

// The window is a sibling of the handle under the same parent. Callers take 0 to mean that it is
// gone or not there yet.
uint32_t Window(const Handle* h) {
    const uint32_t parent = FrameGetParent(h->frameId);
    return FrameGetChild(parent, h->targetChildCode);
}

// Upwards is positive, so y1 is the top edge: 4 to 7 are the corners from top left clockwise, 8 to
// 10 the middles of the top, right and bottom edges, and the default, grip 11, the middle of the
// left.
MathVec2 GripPoint(const MathRect* r, uint32_t grip) {
    const float mx = (r->x0 + r->x1) * 0.5f, my = (r->y0 + r->y1) * 0.5f;
    switch (grip) {
        case 4: return {r->x0, r->y1};
        case 5: return {r->x1, r->y1};
        case 6: return {r->x1, r->y0};
        case 7: return {r->x0, r->y0};
        case 8: return {mx, r->y1};
        case 9: return {r->x1, my};
        case 10: return {mx, r->y0};
        default: return {r->x0, my};
    }
}

// The square is centred on the grip's point, so part of it reaches outside the rectangle.
MathRect GripRect(const MathRect* r, uint32_t grip) {
    const MathVec2 p = GripPoint(r, grip);
    const float half = UI_CTL_PLACE_GRIP_SIZE * 0.5f;
    return {p.x - half, p.y - half, p.x + half, p.y + half};
}

uint32_t Anchors(uint32_t window, MathVec2 offset, MathVec2 size, MathVec2 parent) {
    return UiChooseAnchor(&offset, &size, &parent, FrameTestStyles(window, PLACE_NO_CENTRE_STYLE) != 0);
}

void StartWaiting(Handle* h) {
    // The flag guards the subscription, so repeated calls, such as each failed retry of Follow,
    // subscribe only once.
    if (h->m_waitingForClientPosition) return;
    h->m_waitingForClientPosition = true;
    FrameSubscribeMsg(h->frameId, FRAME_MSG_TICK);
}

void StopWaiting(Handle* h) {
    if (!h->m_waitingForClientPosition) return;
    h->m_waitingForClientPosition = false;
    FrameUnsubscribeMsg(h->frameId, FRAME_MSG_TICK);
}

// Covers the window with the handle; waits (retrying every frame) while it has no size yet.
void Follow(Handle* h) {
    const uint32_t window = Window(h);
    MathVec2 offset = {}, size = {}, parent = {};
    if (window) FrameGetPlacement(window, &offset, &size, &parent, nullptr);
    // Only a window with both sides 0 counts as not laid out; one side is enough to follow it.
    if (!window || (size.x == 0 && size.y == 0)) {
        StartWaiting(h);
        return;
    }
    FrameSetRectAnchored(h->frameId, &offset, &size, Anchors(window, offset, size, parent));
    // Waiting ends after the placement, so a placed message sent during a waiting handle's
    // placement is still ignored by Drag.
    StopWaiting(h);
}

void Store(const Handle* h) {
    const uint32_t window = Window(h);
    if (!window) return;
    // Reads the position back from the window, not the handle, so it must run after the window has
    // been placed.
    FramePosition position;
    FrameGetPosition(window, &position);
    PrWindow record;
    PrWindowFromFrame(h->windowPref, &position, &record);
    PrSetWindow(h->windowPref, &record);
}

// Places frameId at offset with size, anchored to the nearer edges of the window's parent.
void PlaceAnchored(uint32_t frameId, uint32_t window, MathVec2 offset, MathVec2 size) {
    MathVec2 parent = {};
    // The parent's size comes from the window even when the handle is placed; as siblings they
    // share one coordinate space.
    FrameGetPlacement(window, nullptr, nullptr, &parent, nullptr);
    FrameSetRectAnchored(frameId, &offset, &size, Anchors(window, offset, size, parent));
}

void MoveByKey(Handle* h, uint32_t key) {
    const uint32_t window = Window(h);
    if (!window) return;
    // One screen pixel in frame units.
    const float unit = FrameGetPixelUnit();
    const MathVec2 pixel = {unit, unit};
    MathVec2 offset = {}, size = {};
    FrameGetPlacement(window, &offset, &size, nullptr, nullptr);
    switch (key) {
        // Up adds to y because the offset is measured from the bottom.
        case UI_CTL_PLACE_KEY_UP: offset.y += pixel.y; break;
        case UI_CTL_PLACE_KEY_LEFT: offset.x -= pixel.x; break;
        case UI_CTL_PLACE_KEY_RIGHT: offset.x += pixel.x; break;
        // Down is the case left over, since the caller lets only the keys from up to down through.
        default: offset.y -= pixel.y; break;
    }
    // Both get the same rectangle directly, because Drag does not carry the window along when
    // nothing is grabbed.
    PlaceAnchored(window, window, offset, size);
    PlaceAnchored(h->frameId, window, offset, size);
    Store(h);
}

// The handle was placed: while the player drags it by a grip or the body, the window follows.
// Placements of the handle's own (following the window) leave the window alone.
void Drag(Handle* h, const FramePlacedMsg* m) {
    if (h->m_waitingForClientPosition || !h->grabbed) return;
    const uint32_t window = Window(h);
    if (!window) return;
    const MathVec2 size = {m->outerW, m->outerH};
    MathVec2 wanted = {};
    // The window may refuse the dragged size, for example because of a minimum. A side it answers
    // with 0 takes the dragged size.
    FrameGetDesiredSize(&wanted, window, &size);
    if (wanted.x == 0) wanted.x = size.x;
    if (wanted.y == 0) wanted.y = size.y;
    const MathVec2 offset = UiCtlPlaceDragOffset(h->grabbed, {m->x, m->y}, size, wanted);
    // The window gets the size it wanted while the handle keeps the dragged one; the two may
    // differ until the end of the drag, when Follow fits the handle to the window again.
    PlaceAnchored(window, window, offset, wanted);
    FrameInvalidate(h->frameId);
}

void Press(Handle* h, const FrameNonclientStateMsg* m) {
    // Only a change of the pressed element is a press; hover changes come the same way.
    if (m->clickElement == h->grabbed) return;
    // A release arrives as element 0 and takes no focus.
    if (m->clickElement) FrameSetKeyFocus(h->frameId);
    PrWindow current;
    PrGetWindow(h->windowPref, &current);
    if (m->clickElement == UI_CTL_PLACE_HIT_BODY && (current.flags & PREF_WINDOW_DEFAULT)) {
        // Taking hold of a window still at its default place marks that place as the
        // player's own, so the window stays there when the defaults change.
        const bool visible = PrIsWindowVisible(h->windowPref);
        // The record from creation replaces the current one, and its visibility may be out of
        // date. That is why the present visibility is read before the write and set again after
        // it.
        PrWindow own = h->created;
        own.flags &= ~PREF_WINDOW_DEFAULT;
        PrSetWindow(h->windowPref, &own);
        PrSetWindowVisible(h->windowPref, visible);
    }
    h->grabbed = m->clickElement;
    FrameInvalidate(h->frameId);
}

void Build(const FrameMsgHdr* hdr, const Handle* h, const FrameContentBuildMsg* m) {
    const MathRect r = m->client;
    const bool focus = FrameHasKeyFocus(hdr->frameId);
    // Each part is added only when its own layer is being built: bit 0 for the outline and grips,
    // bit 3 for the hotkey text.
    if (m->layers & (1u << PLACE_OUTLINE_LAYER)) {
        const uint32_t color =
            focus ? PLACE_COLOR_FOCUS : FrameGetMouseFocus() == hdr->frameId ? PLACE_COLOR_HOVER : PLACE_COLOR_IDLE;
        FrameContentAddPattern(hdr->frameId, &r, color, 0xFFFFFFFF, PLACE_OUTLINE_LAYER, nullptr);
        // The grips are drawn only with the key focus, but the hit test finds them without it too.
        if (focus) {
            for (uint32_t grip = UI_CTL_PLACE_HIT_FIRST_GRIP; grip <= UI_CTL_PLACE_HIT_LAST_GRIP; ++grip) {
                const MathRect g = GripRect(&r, grip);
                FrameContentAddPattern(hdr->frameId, &g, color, 0xFFFFFFFF, PLACE_OUTLINE_LAYER, nullptr);
            }
        }
    }
    if (m->layers & (1u << PLACE_HOTKEY_LAYER)) {
        const MathRect inner = {r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1};
        const uint32_t window = Window(h);
        const char16_t* text = window ? FrameGetHotkeyText(window) : nullptr;
        if (text && text[0])
            FrameContentAddText(hdr->frameId, text, -1, &inner, PLACE_HOTKEY_LAYOUT, 0, 0, PLACE_COLOR_FOCUS, nullptr,
                                nullptr, PLACE_HOTKEY_LAYER);
    }
}

}  // namespace

// Grips come before the body because they overlap it. Ranges include the low edge and exclude the
// high one, so in a rectangle 100 wide and 50 high the point (100, 50) is outside the body yet
// hits grip 5, which is centred there.
uint32_t UiCtlPlaceHitTest(const MathRect* rect, MathVec2 point) {
    for (uint32_t grip = UI_CTL_PLACE_HIT_FIRST_GRIP; grip <= UI_CTL_PLACE_HIT_LAST_GRIP; ++grip) {
        const MathRect g = GripRect(rect, grip);
        if (point.x >= g.x0 && point.x < g.x1 && point.y >= g.y0 && point.y < g.y1) return grip;
    }
    if (point.x >= rect->x0 && point.x < rect->x1 && point.y >= rect->y0 && point.y < rect->y1)
        return UI_CTL_PLACE_HIT_BODY;
    return 0;
}

// Keeps the edge opposite the grip still when the window takes another size than the dragged one.
// With offset (10, 10), size (100, 50) and wanted (80, 60), grip 4 gives (30, 10): the right edge
// stays at 110 and the bottom at 10. Grips without a say in a direction, and the body, keep the
// left and the top, here (10, 0) with the top at 60.
MathVec2 UiCtlPlaceDragOffset(uint32_t grip, MathVec2 offset, MathVec2 size, MathVec2 wanted) {
    MathVec2 out = offset;
    if (grip == 4 || grip == 7 || grip == 11) out.x = offset.x + size.x - wanted.x;
    if (!(grip == 4 || grip == 5 || grip == 8)) out.y = offset.y + size.y - wanted.y;
    return out;
}

void UiCtlPlaceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Handle* h = Get(hdr);
    // The first switch handles the messages that make or end the handle, where h may be null; the
    // second one depends on h being there.
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= PLACE_ADDED_STYLE; break;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            // p1 -> the creation parameter, which points at the handle's parameter record.
            const UiCtlPlaceParam* param = p1 ? *(const UiCtlPlaceParam* const*)p1 : nullptr;
            ASSERT_TEXT(param, "createParam");
            h = new Handle();
            *hdr->param = (uintptr_t)h;
            h->frameId = hdr->frameId;
            h->targetChildCode = param->targetChildCode;
            h->windowPref = param->windowPref;
            PrGetWindow(h->windowPref, &h->created);
            // Usually the first placement; if the window is missing or has no size yet, this
            // starts the wait instead.
            Follow(h);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_PLACE_DESTROY);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_PLACE_SHOW);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_PREF_WINDOW_CHANGED);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete h;
            *hdr->param = 0;
            // Nulled so that the rest of the destroy message goes to the default handling and the
            // second switch is skipped.
            h = nullptr;
            break;
        default: break;
    }
    if (!h) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
        // Destroying the frame frees h, so nothing may use it afterwards and the case returns at
        // once.
        case UI_MSG_PLACE_DESTROY: FrameDestroy(hdr->frameId); return;
        case UI_MSG_PLACE_SHOW: FrameShow(hdr->frameId, p1 != nullptr); return;
        case UI_MSG_PREF_WINDOW_CHANGED:
            // The handle does not follow here, where the window may not have taken its new place
            // yet, but on the next tick.
            if (p1 && ((const PrNotify*)p1)->pref == h->windowPref && !h->m_waitingForClientPosition)
                StartWaiting(h);
            return;
        case FRAME_MSG_HIT_TEST: {
            const FrameHitTestMsg* m = (const FrameHitTestMsg*)p1;
            const MathRect rect = {0, 0, m->w, m->h};
            // Code 0 means that nothing was hit and leaves the answer to the default handling.
            if (uint32_t code = UiCtlPlaceHitTest(&rect, {m->x, m->y})) {
                *m->result = (int32_t)code;
                return;
            }
            break;
        }
        case FRAME_MSG_KEY_DOWN: {
            const uint32_t key = ((const FrameKeyMsg*)p1)->key;
            if (key >= UI_CTL_PLACE_KEY_UP && key <= UI_CTL_PLACE_KEY_DOWN) {
                MoveByKey(h, key);
                return;
            }
            break;
        }
        case FRAME_MSG_KEY_FOCUS: FrameInvalidate(hdr->frameId); break;
        case FRAME_MSG_NONCLIENT_STATE:
            if (p1) Press(h, (const FrameNonclientStateMsg*)p1);
            break;
        case FRAME_MSG_PLACED: Drag(h, (const FramePlacedMsg*)p1); break;
        case FRAME_MSG_MOVE_END:
        case FRAME_MSG_SIZE_END:
            // Follow first brings the handle back onto the window's final rectangle, then the
            // window's position is saved.
            Follow(h);
            Store(h);
            break;
        case FRAME_MSG_TICK:
            // The tick is subscribed only while waiting, so one without the flag means that the
            // two have come apart.
            ASSERT_TEXT(h->m_waitingForClientPosition, "m_waitingForClientPosition");
            Follow(h);
            return;
        case FRAME_MSG_CONTENT_BUILD: Build(hdr, h, (const FrameContentBuildMsg*)p1); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
