/*
 * Skins the engine drop list and its popup through two procedures that answer a few messages and
 * pass the rest to FrameDefProc. The drop list names CtlDropListProc as its base and hands out
 * UiCtlDropItemProc in the popup configuration, which is how the popup comes by the item art and
 * the list skin. No state is kept here: box art, hover glow and text colour are worked out from
 * the frame's current state while drawing, so a change of enable state or mouse focus has to
 * invalidate the frame.
 */
#include "Game/Ui/Controls/UiCtlDropList.h"

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

namespace {

constexpr uint32_t UI_DROP_ART_CLOSED = 134713, UI_DROP_ART_OPEN = 134715, UI_DROP_ART_DISABLED = 300838;
constexpr Coord2u UI_DROP_ART_DIMS = {128, 32};
constexpr uint32_t UI_DROP_ART_HOVER = 134700;  // 32 x 32
constexpr float UI_DROP_HOVER_INSET = 3.0f;
constexpr uint32_t UI_DROP_ITEM_ART = 134714;  // 32 x 32
constexpr Coord2u UI_DROP_SQUARE_DIMS = {32, 32};
constexpr uint32_t UI_DROP_ART_OP = 7, UI_DROP_ART_FLAGS = 0;

// {left, bottom, right, top}: the list button takes the right side.
constexpr float UI_DROP_INSETS[4] = {14, 9, 36, 11};
constexpr float UI_DROP_ITEM_INSETS[4] = {4, 4, 4, 2};
// The popup sits 4 in from the box's left, 4 narrower, 5 off the box above or below it.
constexpr CtlDropListPopupConfig UI_DROP_POPUP = {UiCtlDropItemProc, 4.0f, -4.0f, 5.0f, -5.0f};

constexpr uint32_t UI_DROP_TEXT_LAYER = 6;
constexpr uint32_t UI_DROP_TEXT_LAYOUT = 0x4 | 0x10;  // centred on the line, one line
constexpr uint32_t UI_DROP_TEXT = 0xffffffff, UI_DROP_TEXT_DISABLED = 0xffa0a0a0;

void SetInsets(float* insets, const float (&values)[4]) {
    for (int i = 0; i < 4; ++i) insets[i] = values[i];
}

// Takes the presence of the CTL_LIST child as the open state, so there is no separate flag to keep
// in step. The box art fills request->outModel; the glow is an extra on the same layer and passes
// null there.
void DrawBox(uint32_t frameId, const FrameContentRequestMsg* request) {
    const bool open = FrameGetChild(frameId, CTL_LIST) != 0;
    UiArtPath art(UiCtlDropListGetArt(open, FrameIsEnabled(frameId)));
    FrameContentAddArtGrid(frameId, &request->rect, art.path, UI_DROP_ART_DIMS, UI_DROP_ART_OP, UI_DROP_ART_FLAGS,
                           request->layer, request->outModel);
    if (!FrameHasMouseFocus(frameId)) return;
    const float in = UI_DROP_HOVER_INSET;
    const MathRect& r = request->rect;
    const MathRect glowRect = {r.x0 + in, r.y0 + in, r.x1 - in, r.y1 - in};
    // A box too small for the inset gives an empty or inverted glow rectangle and gets no glow. A
    // 128 x 32 box at the origin gives 3, 3 to 125, 29; a box 6 wide gives x0 = x1 = 3 and stops
    // here.
    if (!(glowRect.x0 < glowRect.x1 && glowRect.y0 < glowRect.y1)) return;
    UiArtPath glow(UI_DROP_ART_HOVER);
    FrameContentAddArtGrid(frameId, &glowRect, glow.path, UI_DROP_SQUARE_DIMS, UI_DROP_ART_OP, UI_DROP_ART_FLAGS,
                           request->layer, nullptr);
}

void DrawText(uint32_t frameId, const FrameTextLayoutRecord* r) {
    const uint32_t color = FrameIsEnabled(frameId) ? UI_DROP_TEXT : UI_DROP_TEXT_DISABLED;
    FrameContentAddText(frameId, r->text, r->charCount, &r->rect, r->layoutFlags | UI_DROP_TEXT_LAYOUT, r->style,
                        r->drawFlags, color, r->params, r->models, UI_DROP_TEXT_LAYER);
}

// The gamepad cursor rests on the list button.
void SnapToButton(uint32_t frameId, FrameGamepadSnapMsg* answer) {
    MathVec2 offset, size, parentSize;
    uint32_t anchor;
    FrameGetPlacement(frameId, &offset, &size, &parentSize, &anchor);
    // Steps back from the right edge by 85% of the right inset, 36 * 0.85 = 30.6, so a frame 200
    // wide gives x = 169.4.
    answer->x = size.x - UI_DROP_INSETS[2] * 0.85f;
    // Half of the height left between the bottom and top insets: a frame 32 high gives (32 - 9 -
    // 11) / 2 = 6.
    answer->y = (size.y - UI_DROP_INSETS[1] - UI_DROP_INSETS[3]) / 2;
}

}  // namespace

uint32_t UiCtlDropListGetArt(bool open, bool enabled) {
    if (open) return UI_DROP_ART_OPEN;
    return enabled ? UI_DROP_ART_CLOSED : UI_DROP_ART_DISABLED;
}

void UiCtlDropListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDropListProc; return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Any other kind of content goes on to the base class.
            if (request->kind != 0) break;
            DrawBox(hdr->frameId, request);
            return;
        }
        // Breaks instead of returning, so that FrameDefProc still gets the message after the
        // redraw is asked for.
        case FRAME_MSG_ENABLE:
        case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(hdr->frameId); break;
        case FRAME_MSG_GAMEPAD_SNAP: SnapToButton(hdr->frameId, (FrameGamepadSnapMsg*)p2); return;
        case FRAME_MSG_GET_INSETS: SetInsets((float*)p2, UI_DROP_INSETS); return;
        case CTL_DROP_LIST_MSG_POPUP_CONFIG: *(CtlDropListPopupConfig*)p2 = UI_DROP_POPUP; return;
        case CTL_DROP_LIST_MSG_DRAW_TEXT: DrawText(hdr->frameId, (const FrameTextLayoutRecord*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlDropItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // With the list skin as base, what this procedure leaves unanswered is still handled by
        // the skin; the art and the insets are what differ.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlListSkinProc; return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            if (request->kind != 0) break;
            UiArtPath art(UI_DROP_ITEM_ART);
            FrameContentAddArtGrid(hdr->frameId, &request->rect, art.path, UI_DROP_SQUARE_DIMS, UI_DROP_ART_OP,
                                   UI_DROP_ART_FLAGS, request->layer, request->outModel);
            return;
        }
        case FRAME_MSG_GET_INSETS: SetInsets((float*)p2, UI_DROP_ITEM_INSETS); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
