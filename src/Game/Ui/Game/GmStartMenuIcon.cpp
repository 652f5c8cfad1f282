// A start menu item's icon button: the icon of a menu row, and the shortcut button the
// player dragged out of the menu. A shortcut runs its item when clicked (the base button's
// click notification), moves when dragged onto the view or another shortcut, and goes when
// dropped on the bar or when shortcuts are switched off.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmDragModel.h"
#include "Game/Ui/Game/GmStartMenu.h"

namespace {

// Each item's icon group in the icon sheet; a group is four images: normal, hot, pushed,
// pushed and hot.
constexpr uint32_t ITEM_ICONS[GM_START_MENU_ITEMS] = {2, 0, 3, 9, 8, 7, 17, 1, 6, 12, 14, 15, 11, 13, 13, 5, 10};
constexpr uint32_t ICON_ART = 143781;
constexpr uint32_t ICON_IMAGES = 72;
constexpr float ICON_SIDE = 24.0f;
constexpr uint32_t ICON_LAYER = 5;
// Eight units, squared to save a root. A move of 5 and 6 gives 61 and is still a click; 8 straight
// across gives 64 and starts the drag.
constexpr float DRAG_START_SQUARED = 64.0f;
// The grab point is the centre of the 24-unit square, so the dragged icon hangs centred on the
// pointer wherever the press fell.
constexpr MathVec2 DRAG_SIZE = {24.0f, 24.0f}, DRAG_GRAB = {12.0f, 12.0f};
constexpr uint32_t CURSOR_HAND = 134684, CURSOR_REFUSE = 8957, CURSOR_REFUSE_ART = 89820, CURSOR_ACCEPT = 9075;
constexpr float DRAG_MODEL_UV_SHRINK = 0.875f;
constexpr uint32_t DRAG_MODEL_COLOR = 0x80808080;
constexpr uint32_t TIP_RIGHT = 3, TIP_LEFT = 5, TIP_BELOW = 7;

HFrameImageList s_icons;
// Counts living icons, not class loads: the sheet is made with the first icon and freed with the
// last.
uint32_t s_instanceCount;

// One per icon frame, kept in the frame's parameter from create to destroy. The first three fields
// are fixed on create; the press point and `dragging` follow the mouse, and `highlighted` follows
// the highlight message.
struct Icon {
    uint32_t frameId;
    uint32_t item;
    // The item's group times four. Item 2 has group 3, so its images are 12 to 15.
    uint32_t firstImage;
    MathVec2 press = {0.0f, 0.0f};
    bool dragging = false;
    bool highlighted = false;
};

void Acquire() {
    if (s_instanceCount++ == 0) {
        ASSERT_TEXT(!s_icons, "!s_icons");
        s_icons = UiArtCreateImageList(0, 0, ICON_ART, {24, 24}, {256, 256}, ICON_IMAGES);
    }
}

void Release() {
    ASSERT_TEXT(s_icons, "s_icons");
    ASSERT_TEXT(s_instanceCount, "s_instanceCount");
    if (--s_instanceCount == 0) UiArtReleaseImageList(&s_icons);
}

void Build(const Icon& icon, const FrameContentBuildMsg* m) {
    const uint32_t frame = icon.frameId;
    // The highlight message gives the hot look to an icon that has neither the mouse nor the key
    // focus.
    const bool hot = FrameHasMouseFocus(frame) || FrameHasKeyFocus(frame) || icon.highlighted;
    const uint32_t state = hot ? 3 : 2;
    // Both states are worked out as if pushed, and the low bit alone gives the unpushed one. With
    // a first image of 12, a hot icon shows 13 when CtlGetMsg88 answers zero and 15 when it does
    // not.
    const uint32_t image = icon.firstImage + (CtlGetMsg88(frame) ? state : state & 1);
    // The art is cut for a 24-unit button; the frame keeps its own height and the image
    // stands 3 units proud of its top.
    const MathRect rect = {0.0f, 3.0f, m->clientW * 24.0f / 21.0f, m->clientH + 3.0f};
    FrameContentAddImage(frame, &rect, s_icons, image, ICON_LAYER, nullptr);
}

void Hover(const Icon& icon, uint32_t style, bool entered) {
    // The cursor changes only for a shortcut button. The parent hears of the hover for either kind
    // of icon.
    if (style & GM_START_MENU_ICON_SHORTCUT) {
        const FrameCursorHotspot hand = {7, 14}, arrow = {0, 0};
        FrameSetCursorFile(icon.frameId, UiArtPath(entered ? CURSOR_HAND : CURSOR_REFUSE).path, entered ? &hand : &arrow);
    }
    // The flag itself travels as the parameter: 1 on entering, null on leaving. It isn't a pointer
    // to be read.
    FrameNotifyParent(icon.frameId, GM_START_MENU_NOTIFY_RUN, (void*)(uintptr_t)entered, nullptr);
}

void MouseMove(Icon* icon, const FrameMouseMsg* m) {
    // The `dragging` test keeps one press from starting a second drag on each further move.
    if (!(m->buttonState & (1u << FRAME_BUTTON_LEFT)) || icon->dragging) return;
    const float dx = m->x - icon->press.x, dy = m->y - icon->press.y;
    if (dx * dx + dy * dy < DRAG_START_SQUARED) return;
    HGrModel model = GmStartMenuIconBuildModel(icon->firstImage, &DRAG_SIZE, &DRAG_GRAB);
    FrameCreateDragFrame(0, CtlDragModelProc, &model, &DRAG_SIZE, &DRAG_GRAB);
    // The builder hands its model to the caller, so this handle is closed once the drag frame has
    // been made. The model may be null without the icon sheet, and the drag goes on without it.
    if (model) HandleClose(HandleOf(model));
    // Set before the drag begins, so a mouse move arriving meanwhile does not start another.
    icon->dragging = true;
    // The drag kind is what targets test: the bar answers it with 9 and another shortcut icon with
    // 10, and DragEnd acts on that answer.
    FrameBeginDrag(icon->frameId, FRAME_BUTTON_LEFT, 0, GM_START_MENU_DRAG_BUTTON, &icon->item, sizeof(icon->item));
}

void DragEnd(Icon* icon, const FrameDragMsg* m) {
    // The cleanup comes before the message is checked, so even an end without one leaves no drag
    // frame or cursor behind.
    FrameDestroyDragFrame();
    FrameClearCursor(icon->frameId);
    icon->dragging = false;
    if (!m) return;
    const uint32_t frame = icon->frameId;
    if (m->result == (int32_t)GM_START_MENU_DRAG_BUTTON) {
        // The pointer holds the icon by its centre, while the parent wants its lower-left corner.
        // A release at (100, 60) gives (88, 48), which is then mapped into the parent.
        const MathVec2 drop = {m->x - DRAG_GRAB.x, m->y - DRAG_GRAB.y};
        MathVec2 point = {0.0f, 0.0f};
        FrameMapPoint(&point, frame, &drop, FrameGetParent(frame));
        // Must stay the last step: the parent may answer with GmStartMenuMoveButton, which
        // destroys this frame and deletes `icon`.
        FrameNotifyParent(frame, GM_START_MENU_NOTIFY_MOVE, &point, nullptr);
    } else if (m->result == (int32_t)GM_START_MENU_DRAG_ITEM) {
        // Coming from a shortcut button, this notification asks for its removal and carries no
        // payload. The parent may destroy the frame here too, so nothing follows.
        FrameNotifyParent(frame, GM_START_MENU_NOTIFY_CREATE_BUTTON, nullptr, nullptr);
    }
}

void DragFeedback(uint32_t frame, const FrameDragMsg* m) {
    if (!m) return;
    const FrameCursorHotspot hotspot = {0, 0};
    // Zero means that no target has taken the drag. Results other than 0, 9 and 10 leave the
    // cursor as it is.
    if (m->result == 0) {
        FrameSetCursorFile(frame, UiArtPath(CURSOR_REFUSE).path, &hotspot);
        FrameSetCursorArt(frame, UiArtPath(CURSOR_REFUSE_ART).path);
    } else if (m->result == (int32_t)GM_START_MENU_DRAG_ITEM || m->result == (int32_t)GM_START_MENU_DRAG_BUTTON) {
        FrameSetCursorFile(frame, UiArtPath(CURSOR_ACCEPT).path, &hotspot);
    }
}

// The tip opens towards the middle of the screen.
void PlaceTip(uint32_t frame, const FramePlacedMsg* m) {
    MathVec2 screen = {0.0f, 0.0f};
    FrameGetScreenSize(&screen);
    const uint32_t side = m->x <= screen.x / 2 ? TIP_RIGHT : TIP_LEFT;
    const bool low = m->y <= screen.y / 2;
    const MathVec2 offset = {0.0f, 0.0f};
    // The two placements trade places with the icon's height on the screen: at the lower left they
    // are 10 and 3, at the upper left 3 and 10, at the lower right 12 and 5.
    FrameSetTipPlacement(frame, low ? side + TIP_BELOW : side, low ? side : side + TIP_BELOW, &offset);
}

}  // namespace

HGrModel GmStartMenuIconBuildModel(uint32_t firstImage, const MathVec2* size, const MathVec2* grabOffset) {
    // No sheet, no model. It is loaded only while some icon exists, so callers must be ready for
    // null.
    if (!s_icons) return nullptr;
    MathVec2 texDims = {0.0f, 0.0f}, texPos = {0.0f, 0.0f};
    HGrMaterial material = GmDragModelMaterial(s_icons, firstImage, &texDims, &texPos);
    if (!material) return nullptr;
    // The cell's middle seven eighths: the art's rim stays behind.
    const float inset = (1.0f - DRAG_MODEL_UV_SHRINK) / 2;
    // A sixteenth of the cell is cut from each side. A cell 0.1 wide in the texture gives a width
    // of 0.0875, starting 0.00625 in.
    const MathVec2 uvSize = {texDims.x * DRAG_MODEL_UV_SHRINK, texDims.y * DRAG_MODEL_UV_SHRINK};
    const MathVec2 uvOrigin = {texPos.x + texDims.x * inset, texPos.y + texDims.y * inset};
    HGrGeoset geoset = UiArtBuildFrameGeometry(*size, 1, &uvSize, &uvOrigin);
    HGrModel model = geoset ? GrModelCreate(1, &geoset, &material, nullptr, nullptr) : nullptr;
    // Both handles are closed whether or not the model was made, so a failure on the way leaks
    // neither.
    if (geoset) HandleClose(HandleOf(geoset));
    HandleClose(HandleOf(material));
    if (!model) return nullptr;
    GrModelSetColor(model, &DRAG_MODEL_COLOR);
    // The quad lies from the origin: the grab point goes under the pointer.
    const MathVec3 shift = {-grabOffset->x, -grabOffset->y, 0.0f};
    // The model takes its placement from the world transform, so the shift is built on a pushed
    // copy and popped afterwards, leaving the caller's transform unchanged. A grab offset of (12,
    // 12) moves a 24-unit quad to span -12 to 12.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &shift);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return model;
}

// Asks the icon by message, so the caller needs only its frame id and not its place in the sheet.
// The model starts as null and stays so if the frame does not answer.
HGrModel GmStartMenuIconGetDragModel(uint32_t iconFrame, const MathVec2* size, const MathVec2* grabOffset) {
    GmStartMenuDragModelMsg msg = {*size, *grabOffset, nullptr};
    FrameSendMsg(iconFrame, GM_START_MENU_ICON_MSG_DRAG_MODEL, &msg, nullptr);
    return msg.model;
}

void GmStartMenuIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Icon* icon = hdr->param ? (Icon*)*hdr->param : nullptr;
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        // Stopped here, so the base button neither supplies its own content nor sets its insets;
        // the icon is drawn in the content build alone.
        case FRAME_MSG_CONTENT_REQUEST:
        case FRAME_MSG_GET_INSETS: return;
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->style |= UI_CTL_BTN_STYLE_ART;
            *m->baseProc = UiCtlBtnProc;
            *m->baseCreateParam = nullptr;
            return;
        }
        case FRAME_MSG_CONTENT_BUILD:
            if (icon && s_icons) Build(*icon, (const FrameContentBuildMsg*)p1);
            return;
        case FRAME_MSG_CREATE: {
            // A missing create parameter becomes the "none" item, which the assertion below
            // catches before it is used as an index into ITEM_ICONS.
            const uint32_t item = p1 ? (uint32_t) * (const uintptr_t*)p1 : GM_START_MENU_ITEMS;
            ASSERT_TEXT(item < GM_START_MENU_ITEMS, "m_item < START_MENU_ITEMS");
            icon = new Icon{frame, item, ITEM_ICONS[item] * 4};
            *hdr->param = (uintptr_t)icon;
            FrameSetMouseFlags(frame, 8, 0);
            // Paired with the Release on destroy, which is why that one runs only when an Icon was
            // made.
            Acquire();
            FrameInvalidate(frame);
            if (!(hdr->style & GM_START_MENU_ICON_NO_TIP)) {
                const char16_t* text = GmStartMenuItemGetText(item);
                uint32_t chars = 0;
                while (text[chars]) ++chars;
                // The size is in bytes and includes the terminator: a label of 5 characters passes
                // (5 + 1) * 2 = 12.
                FrameSetTip(frame, 0, UiTipProc, text, (chars + 1) * sizeof(char16_t));
            }
            FrameSubscribeMsg(frame, UI_MSG_PREF_FLAG_CHANGED);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (icon) {
                Release();
                delete icon;
                *hdr->param = 0;
            }
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (icon && m && m->button == FRAME_BUTTON_LEFT) {
                // The start for the distance in MouseMove. The message still goes on to the base
                // button, which makes the click.
                icon->press = {m->x, m->y};
                icon->dragging = false;
            }
            break;
        }
        case FRAME_MSG_MOUSE_FOCUS:
            if (icon) Hover(*icon, hdr->style, p1 != nullptr);
            break;
        case FRAME_MSG_DRAG_END:
            if (icon) DragEnd(icon, (const FrameDragMsg*)p1);
            return;
        case FRAME_MSG_DRAG_MOVE: DragFeedback(frame, (const FrameDragMsg*)p1); return;
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            // A shortcut dropped on another icon counts as dropped on the view at that point: it
            // moves there, and the icon underneath does not change.
            if (m && m->value == GM_START_MENU_DRAG_BUTTON && m->resultOut) *m->resultOut = GM_START_MENU_DRAG_BUTTON;
            return;
        }
        case FRAME_MSG_MOUSE_MOVE:
            if (icon && p1) MouseMove(icon, (const FrameMouseMsg*)p1);
            break;
        case FRAME_MSG_PLACED:
            if (p1) PlaceTip(frame, (const FramePlacedMsg*)p1);
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m && m->result) *m->result = {ICON_SIDE, ICON_SIDE};
            return;
        }
        case GM_START_MENU_ICON_MSG_DRAG_MODEL: {
            GmStartMenuDragModelMsg* m = (GmStartMenuDragModelMsg*)p1;
            if (icon && m) m->model = GmStartMenuIconBuildModel(icon->firstImage, &m->size, &m->grabOffset);
            return;
        }
        case GM_START_MENU_ICON_MSG_HIGHLIGHT:
            // The parameter is a flag, and any non-null value turns the highlight on. The redraw
            // is needed because Build reads the flag.
            if (icon) icon->highlighted = p1 != nullptr;
            FrameInvalidate(frame);
            return;
        case UI_MSG_PREF_FLAG_CHANGED: {
            const PrNotify* note = (const PrNotify*)p1;
            // Reacts only to shortcuts being switched off, and sends the same request as a drop on
            // the bar. Switching them on does nothing here.
            if (note && note->pref == GM_START_MENU_PREF_SHORTCUTS && !note->value)
                FrameNotifyParent(frame, GM_START_MENU_NOTIFY_CREATE_BUTTON, nullptr, nullptr);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
