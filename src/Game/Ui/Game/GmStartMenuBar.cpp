// The start menu's bar on the HUD: a toggle button that opens the menu. A press opens it; the
// player may keep the button down, move over a row and release there to choose it, or click
// again on a row. A row dragged out of the menu and dropped on the view becomes a shortcut
// button; a shortcut dropped back on the bar goes.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Game/GmStartMenu.h"

namespace {

// The menu is the bar's child 0, and whether that child exists is how this code tells an open menu
// from a closed one. There is no separate open flag to keep in step.
constexpr uint32_t MENU_CODE = 0;
constexpr uint32_t BAR_STYLE = CTL_BTN_STYLE_TOGGLE | CTL_BTN_STYLE_CLICK_ON_PRESS | UI_CTL_BTN_STYLE_ART;
constexpr uint32_t LABEL_TEXT = 842;
constexpr MathVec2 BAR_SIZE = {84.0f, 21.0f};
// How far the pointer must travel from the press before a held button counts as moving over the
// rows. A move of 3 across and 2 up gives 9 + 4 = 13, under 16, and is still a click; 4 straight
// across gives 16 and starts it.
constexpr float HOVER_START = 4.0f;
constexpr uint32_t KEY_START_MENU = 303;
constexpr float GLYPH_SIDE = 17.0f, GLYPH_SIDE_GAP = 4.0f, GLYPH_EDGE_GAP = 2.0f;
constexpr uint32_t GLYPH_LAYER = 9;
constexpr uint32_t LABEL_STYLE = 7, LABEL_FLAGS = 64, LABEL_COLOR = 0xFFF0F0F0;
constexpr float LABEL_MARGIN = 9.0f, LABEL_ROOM = 22.0f;

// One per bar frame: made on create, kept in the frame's parameter, deleted on destroy. Press
// records the point and clears `dragging`, Move sets it once the pointer has gone far enough, and
// Release chooses a row if it is set.
struct Bar {
    GmStartMenuAnchor anchor;
    MathVec2 press = {0.0f, 0.0f};
    bool dragging = false;
    bool onLeft = true;       // on the left half of the screen
    bool plainPress = false;  // the press came from the mouse itself
};

// Looked up at each use rather than kept, since a toggle, a chosen row or a drop can destroy the
// menu between two messages. Zero when the menu is closed.
uint32_t Menu(const Bar& bar) { return FrameGetChild(bar.anchor.button, MENU_CODE); }

// While the button is held, the mouse messages reach the bar in the bar's coordinates, but the
// menu looks for rows in its own, so the point is mapped first. Nothing is sent when the menu is
// closed.
void ToMenu(const Bar& bar, uint32_t msg, const FrameMouseMsg* m) {
    const uint32_t menu = Menu(bar);
    if (!menu) return;
    const MathVec2 at = {m->x, m->y};
    MathVec2 inMenu = {0.0f, 0.0f};
    FrameMapPoint(&inMenu, bar.anchor.button, &at, menu);
    FrameSendMsg(menu, msg, &inMenu, nullptr);
}

void Face(const FrameMsgHdr* hdr, const Bar& bar, const FrameContentRequestMsg* request) {
    const uint32_t frame = hdr->frameId;
    if (!GmStartMenuImages()) return;
    // Picks one of the four faces: 2 for active plus 1 for hot, so an active bar under the mouse
    // shows image 3.
    const bool active = CtlGetMsg87(frame) || CtlGetMsg88(frame);
    const bool hot = FrameHasMouseFocus(frame) || FrameHasKeyFocus(frame);
    const float h = request->rect.y1 - request->rect.y0;
    // The art is 128 x 27 for a bar 21 high, so it stands 3 units proud above and below. At h = 21
    // this gives w = 128 and proud = 3. That is wider than the 84-unit bar: the art lines up with
    // the bar's outer edge and runs on towards the middle of the screen.
    const float w = h * 128.0f / 21.0f, proud = h * 3.0f / 21.0f;
    MathRect rect = {request->rect.x0, request->rect.y0 - proud, request->rect.x0 + w, request->rect.y1 + proud};
    if (!bar.onLeft) rect = {request->rect.x1 - w, rect.y0, request->rect.x1, rect.y1};
    FrameContentAddImage(frame, &rect, GmStartMenuImages(), (active ? 2 : 0) + (hot ? 1 : 0), request->layer,
                         request->outModel);
}

void Glyph(uint32_t frame, const Bar& bar, const FrameContentBuildMsg* m) {
    // This is decided when the content is built, so the bar must be invalidated when the gamepad
    // state changes; the subscription made on create sees to that.
    if (!FrameIsGamepadActive()) return;
    HFrameImageList list = nullptr;
    uint32_t index = 0;
    if (!UiInputGetKeyGlyph(KEY_START_MENU, &list, &index, nullptr, nullptr, nullptr) || !list) return;
    // On an 84-unit bar the glyph spans 4 to 21 on the left half of the screen and 63 to 80 on the
    // right half, so it stays at the outer end.
    const float x0 = bar.onLeft ? GLYPH_SIDE_GAP : m->clientW - GLYPH_SIDE_GAP - GLYPH_SIDE;
    const float y0 = bar.onLeft ? GLYPH_EDGE_GAP : m->clientH - GLYPH_EDGE_GAP - GLYPH_SIDE;
    const MathRect rect = {x0, y0, x0 + GLYPH_SIDE, y0 + GLYPH_SIDE};
    FrameContentAddImage(frame, &rect, list, index, GLYPH_LAYER, nullptr);
}

void Label(uint32_t frame, const Bar& bar, const CtlBtnDrawTextMsg* msg) {
    if (msg->hidden) return;
    const FrameTextLayoutRecord& r = msg->layout;
    MathVec2 extent = {0.0f, 0.0f};
    FrameMeasureText(&extent, frame, r.text, r.charCount, &r.rect, r.layoutFlags, LABEL_STYLE, LABEL_FLAGS, nullptr);
    const MathRect& box = r.rect;
    // Space kept free at the outer end, at most 22 units, which clears a glyph ending at 21. In a
    // box from 0 to 84, a text 40 wide leaves 84 - 9 - 40 = 35, capped to 22, and the label spans
    // 22 to 75. A text 60 wide leaves 15, so the label gives up the glyph's room before it gives
    // up its own width.
    const float room = std::min(box.x1 - LABEL_MARGIN - extent.x, LABEL_ROOM);
    // A copy of the button's own record, so the text, its length and its layout flags carry over;
    // the rectangle, style, draw flags and colour are replaced.
    FrameTextLayoutRecord label = r;
    label.rect = bar.onLeft ? MathRect{box.x0 + room, box.y0, box.x1 - LABEL_MARGIN, box.y1}
                            : MathRect{box.x0 + LABEL_MARGIN, box.y0, box.x1 - room, box.y1};
    label.style = LABEL_STYLE;
    label.drawFlags = LABEL_FLAGS;
    label.color = LABEL_COLOR;
    FrameContentAddText(frame, &label);
}

void Press(Bar* bar, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT) return;
    bool opened = false;
    GmStartMenuPress(m, &bar->anchor, &opened, nullptr);
    // Set only by a press that opened the menu. A press that closed it leaves the flag alone, and
    // the next opening sets it again.
    if (opened) bar->plainPress = !(m->source & FRAME_POINTER_GAMEPAD);
    bar->press = {m->x, m->y};
    bar->dragging = false;
}

void Move(Bar* bar, const FrameMouseMsg* m) {
    // A press that closed the menu also records its point, so the menu has to be checked here as
    // well as the button.
    if (!(m->buttonState & (1u << FRAME_BUTTON_LEFT)) || !Menu(*bar)) return;
    const float dx = m->x - bar->press.x, dy = m->y - bar->press.y;
    // The distance counts only until the move has started. After that, coming back close to the
    // press point still updates the hovered row.
    if (!bar->dragging && dx * dx + dy * dy < HOVER_START * HOVER_START) return;
    ToMenu(*bar, GM_START_MENU_MSG_HOVER_AT, m);
    bar->dragging = true;
}

void Release(Bar* bar, const FrameMouseMsg* m) {
    // A plain click never sets `dragging`, so its release leaves the menu open for a second click
    // on a row.
    if (!m || m->button != FRAME_BUTTON_LEFT || !bar->dragging) return;
    // After a press the gamepad cursor made, its first release only ends the press.
    if (!bar->plainPress) {
        // `dragging` stays set, so the next left release that reaches the bar without a new press
        // is passed on to the menu as a choice.
        bar->plainPress = true;
        return;
    }
    ToMenu(*bar, GM_START_MENU_MSG_CHOOSE_AT, m);
}

void MenuNotify(Bar* bar, const FrameNotifyMsg* n) {
    if (n->childCode != MENU_CODE) return;
    // The drop is the one notification the bar treats in its own way; the others follow the rules
    // shared by all buttons that own a start menu.
    if (n->notifyId != GM_START_MENU_NOTIFY_DROP) {
        GmStartMenuHandleNotify(n, &bar->anchor);
        return;
    }
    const GmStartMenuDrop* drop = (const GmStartMenuDrop*)n->p1;
    if (!drop) return;
    // Copied out of `bar` because the parent's handler may destroy this frame, which deletes
    // `bar`. The validity test below must come before `bar` is used again.
    const uint32_t button = bar->anchor.button;
    GmStartMenuDrop out = {drop->item, {0.0f, 0.0f}};
    // The shortcut button becomes a child of the bar's parent, so the point goes from the bar's
    // coordinates to the parent's.
    FrameMapPoint(&out.point, button, &drop->point, FrameGetParent(button));
    FrameNotifyParent(button, GM_START_MENU_NOTIFY_CREATE_BUTTON, &out, nullptr);
    if (FrameIsValid(button))
        if (uint32_t menu = Menu(*bar)) FrameDestroy(menu);
}

void Placed(uint32_t frame, Bar* bar, const FramePlacedMsg* m) {
    MathVec2 screen = {0.0f, 0.0f};
    FrameGetScreenSize(&screen);
    const bool onLeft = m->x < screen.x / 2;
    // The side affects only how the bar is drawn, so a move within the same half needs no redraw.
    // On a screen 800 wide, x = 399 is left and x = 400 is right.
    if (onLeft == bar->onLeft) return;
    bar->onLeft = onLeft;
    FrameInvalidate(frame);
}

}  // namespace

// A case that returns without calling FrameDefProc replaces the base button's handling, and one
// that breaks falls through to it at the end. Content build, mouse down and mouse up call it first
// and then add their own work.
void GmStartMenuBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Bar* bar = hdr->param ? (Bar*)*hdr->param : nullptr;
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->style |= BAR_STYLE;
            *m->baseProc = UiCtlBtnProc;
            *m->baseCreateParam = (void*)TextCode(LABEL_TEXT);
            return;
        }
        // The faces are held once per class load, not once per bar.
        case FRAME_MSG_CLASS_LOAD: GmStartMenuImagesAcquire(); break;
        case FRAME_MSG_CLASS_UNLOAD: GmStartMenuImagesRelease(); break;
        case FRAME_MSG_CREATE:
            bar = new Bar;
            GmStartMenuAnchorInit(&bar->anchor, frame, MENU_CODE);
            *hdr->param = (uintptr_t)bar;
            FrameSetMouseFlags(frame, 8, 0);
            FrameSubscribeMsg(frame, FRAME_MSG_GAMEPAD_STATE);
            break;
        case FRAME_MSG_DESTROY:
            delete bar;
            *hdr->param = 0;
            break;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Kind 0 is drawn here in place of the base button's own content; other kinds go on to
            // the base.
            if (bar && request && request->kind == 0) {
                Face(hdr, *bar, request);
                return;
            }
            break;
        }
        case FRAME_MSG_CONTENT_BUILD:
            FrameDefProc(hdr, p1, p2);
            if (bar) Glyph(frame, *bar, (const FrameContentBuildMsg*)p1);
            return;
        case FRAME_MSG_GET_INSETS:
            ASSERT_TEXT(p2, "clientBorder");
            *(MathRect*)p2 = {0.0f, 0.0f, 0.0f, 0.0f};
            return;
        case FRAME_MSG_MOUSE_DOWN:
            FrameDefProc(hdr, p1, p2);
            // The base handling has already run and may have destroyed the frame. In that case
            // `bar` is deleted although the local pointer is not null, so the frame is tested as
            // well.
            if (bar && FrameIsValid(frame)) Press(bar, (const FrameMouseMsg*)p1);
            return;
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            // Answers a dragged shortcut with 9, which its icon takes as "remove me". An item
            // dragged out of the menu has another drag kind and gets no answer here.
            if (m && m->value == GM_START_MENU_DRAG_BUTTON && m->resultOut) *m->resultOut = GM_START_MENU_DRAG_ITEM;
            return;
        }
        case FRAME_MSG_MOUSE_MOVE:
            if (bar && p1) Move(bar, (const FrameMouseMsg*)p1);
            break;
        case FRAME_MSG_MOUSE_UP:
            FrameDefProc(hdr, p1, p2);
            if (bar && FrameIsValid(frame)) Release(bar, (const FrameMouseMsg*)p1);
            return;
        case FRAME_MSG_NOTIFY:
            if (bar && p1) MenuNotify(bar, (const FrameNotifyMsg*)p1);
            return;
        case FRAME_MSG_PLACED:
            if (bar && p1) Placed(frame, bar, (const FramePlacedMsg*)p1);
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m && m->result) *m->result = BAR_SIZE;
            return;
        }
        case FRAME_MSG_GAMEPAD_STATE: FrameInvalidate(frame); break;
        case CTL_BTN_MSG_DRAW_TEXT:
            if (bar && p1) Label(frame, *bar, (const CtlBtnDrawTextMsg*)p1);
            return;
        case GM_START_MENU_BAR_MSG_TOGGLE:
            if (bar) {
                // GmStartMenuToggle writes true on opening and nothing on closing, so the false
                // set here is what CtlSendMsg86 gets when the menu closed.
                bool opened = false;
                GmStartMenuToggle(&bar->anchor, &opened, nullptr);
                // No mouse press opened this menu, so there is no first release to swallow.
                if (opened) bar->plainPress = true;
                CtlSendMsg86(frame, opened);
            }
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
