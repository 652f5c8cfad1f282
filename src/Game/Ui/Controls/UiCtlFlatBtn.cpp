/*
 * Builds three small buttons on top of the game button, each a procedure that answers a few
 * messages itself and hands the rest down through FrameDefProc. The flat and expand buttons store
 * no pressed or checked state here: while drawing they ask their own frame for it by message. The
 * expand button draws from one image list that exists from its class load to its class unload. The
 * plus button changes only its creation flags, label and measured width.
 */
#include "Game/Ui/Controls/UiCtlFlatBtn.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

namespace {

// The "+" button is the flat game button, 16 wider than its label needs.
constexpr float PLUS_EXTRA_WIDTH = 16.0f;

constexpr uint32_t FLAT_ART_PUSHED = 134698, FLAT_ART_HOVER = 134696;  // 32 x 32 nine-part
constexpr uint32_t FLAT_ART_ON = 157942;                                // 64 x 64, the square at {32, 0}
constexpr uint32_t FLAT_LAYER_ON = 4;
constexpr float FLAT_INSET = 10.0f, FLAT_PUSH_SHIFT = 2.0f;
constexpr uint32_t EXPAND_ART = 193142;  // four 16 x 16 images of 32 x 32
constexpr uint32_t EXPAND_ADDED_STYLE = 0x30000;
constexpr uint32_t REQUEST_BACK = 0, REQUEST_BOX = 1;

// Shared by all expand buttons: filled at class load and released at class unload, with asserts
// that the two alternate.
HFrameImageList s_imageList = nullptr;

// Sends a query to the frame and reads the answer as a flag; value starts at 0, so a query nobody
// answers counts as false.
bool Ask(uint32_t frameId, uint32_t msgId) {
    uint32_t value = 0;
    FrameSendMsg(frameId, msgId, nullptr, &value);
    return value != 0;
}

// Expects one of the two kinds its caller lets through: whatever is not the back is treated as the
// box.
void DrawFlat(uint32_t frameId, const FrameContentRequestMsg* request) {
    if (request->kind == REQUEST_BACK) {
        const bool pushed = Ask(frameId, CTL_BTN_MSG_GET_PUSHED);
        // At rest there is no back at all; when the button is both pressed and hovered, the
        // pressed art wins.
        if (!pushed && !FrameHasMouseFocus(frameId)) return;
        UiArtPath art(pushed ? FLAT_ART_PUSHED : FLAT_ART_HOVER);
        FrameContentAddArtGrid(frameId, &request->rect, art.path, {32, 32}, 7, 0, request->layer, request->outModel);
    } else if (Ask(frameId, CTL_BTN_MSG_GET_CHECKED)) {
        // The checked art goes on its own fixed layer, not on the layer the request names.
        UiArtPath art(FLAT_ART_ON);
        FrameContentAddArt(frameId, &request->rect, art.path, {64, 64}, {32, 0}, {32, 32}, 7, 0, FLAT_LAYER_ON,
                           request->outModel);
    }
}

}  // namespace

// The result is 0 to 3, an index into the four images of the list: on and hovered gives 2 + 1 = 3,
// on alone gives 2.
uint32_t UiCtlBtnExpandGetImage(bool on, bool hovered) { return (on ? 2u : 0u) + (hovered ? 1u : 0u); }

void UiCtlFlatBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlBtnProc; return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            if (request->kind != REQUEST_BACK && request->kind != REQUEST_BOX) break;
            // The request ends here even when DrawFlat adds nothing; passing it on would let the
            // game button answer for a resting or unchecked flat button.
            DrawFlat(hdr->frameId, request);
            return;
        }
        case FRAME_MSG_GET_INSETS: {
            // Pressed, the label moves down and right.
            const float shift = Ask(hdr->frameId, CTL_BTN_MSG_GET_PUSHED) ? FLAT_PUSH_SHIFT : 0.0f;
            float* insets = (float*)p2;  // {left, bottom, right, top}
            // The shift added to one inset is taken from its opposite, so each pair still sums to
            // 20 and the label's area keeps its size: 10, 10, 10, 10 at rest and 12, 12, 8, 8
            // while pressed.
            insets[0] = FLAT_INSET + shift;
            insets[1] = FLAT_INSET + shift;
            insets[2] = FLAT_INSET - shift;
            insets[3] = FLAT_INSET - shift;
            return;
        }
        case CTL_BTN_MSG_GET_METRICS:
            ASSERT_TEXT(p2, "metrics");
            *(CtlBtnMetrics*)p2 = {32.0f, 32.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlBtnExpandProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            // The added style is or-ed in, so the style bits the creator passed are kept.
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->baseProc = UiCtlBtnProc;
            *m->style |= EXPAND_ADDED_STYLE;
            return;
        }
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!s_imageList, "!s_imageList");
            // The count of 4 must cover the highest index UiCtlBtnExpandGetImage returns, which is
            // 3.
            s_imageList = UiArtCreateImageList(0, 7, EXPAND_ART, {16, 16}, {32, 32}, 4);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            ASSERT_TEXT(s_imageList, "s_imageList");
            UiArtReleaseImageList(&s_imageList);
            break;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Only the back is replaced by the expand image; other kinds still reach the game
            // button.
            if (request->kind != REQUEST_BACK) break;
            const uint32_t image =
                UiCtlBtnExpandGetImage(Ask(hdr->frameId, CTL_BTN_MSG_GET_CHECKED), FrameHasMouseFocus(hdr->frameId));
            FrameContentAddImage(hdr->frameId, &request->rect, s_imageList, image, request->layer, request->outModel);
            return;
        }
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlPlusBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->baseProc = UiCtlBtnProc;
            *m->baseFlags |= UI_CTL_BTN_FLAT;
            *m->style |= UI_CTL_BTN_STYLE_ART;
            return;
        }
        case FRAME_MSG_CREATE:
            // The base handles its creation first, so the label is set on a button that is already
            // set up.
            FrameDefProc(hdr, p1, p2);
            CtlBtnSetLiteralText(hdr->frameId, u"+");
            return;
        case FRAME_MSG_MEASURE: {
            FrameDefProc(hdr, p1, p2);
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The base has measured by now, so this widens its answer: a width of 20 becomes 36.
            // The result pointer may be null, and then there is nothing to widen.
            if (m->result) m->result->x += PLUS_EXTRA_WIDTH;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
