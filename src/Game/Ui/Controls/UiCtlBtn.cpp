/*
 * Skins the engine button with the game's art, check box, label, insets and metrics, and leaves
 * other behaviour to the base procedure. Content requests ask the frame for its checked and pushed
 * state by message, and small stateless functions turn that state into an art id, an image index
 * or insets. The check images are one list shared by the class's buttons, made at class load and
 * released at unload. Requests drawn here don't reach the base, while measuring runs the base
 * first and then adjusts its width.
 */
#include "Game/Ui/Controls/UiCtlBtn.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

// Archive file ids of the button art (32 x 32 nine-part), by column.
struct BtnArt {
    // The active art serves both the checked and the pushed state; the disabled art overrides
    // them.
    uint32_t active, normal, disabled;
};
constexpr BtnArt UI_BTN_ART_FLAT = {134708, 134709, 134707};
constexpr BtnArt UI_BTN_ART_PRIMARY = {195338, 134702, 134703};
constexpr BtnArt UI_BTN_ART_ALT = {382137, 382135, 134703};
constexpr BtnArt UI_BTN_ART_PLAIN = {134704, 134705, 134703};
constexpr uint32_t UI_BTN_ART_HOVER = 134700;   // 32 x 32, drawn additively over the button
constexpr uint32_t UI_BTN_ART_CHECKS = 134699;  // six 21 x 21 images of 128 x 32
constexpr Coord2u UI_BTN_ART_DIMS = {32, 32};

// The content call's drawing parameters of the art and of the glow.
constexpr uint32_t UI_BTN_ART_OP = 7, UI_BTN_ART_FLAGS = 0;
constexpr uint32_t UI_BTN_GLOW_OP = 14, UI_BTN_GLOW_FLAGS = 0x100000;

constexpr uint32_t UI_BTN_REQUEST_ART = 0;  // the frame's background request
constexpr uint32_t UI_BTN_REQUEST_BOX = 1;  // the engine button's check box request
constexpr uint32_t UI_BTN_TEXT_LAYER = 6;
constexpr uint32_t UI_BTN_TEXT_FLAG = 0x40;
constexpr uint32_t UI_BTN_TEXT_DIM = 0xffa0a0a0;
constexpr uint32_t UI_BTN_TEXT_BRIGHT = 0xffffffff;

HFrameImageList s_btnCheckImageList;

uint32_t Ask(uint32_t frameId, uint32_t msgId) {
    // Starting at zero makes a query that nobody answers read as false.
    uint32_t word = 0;
    FrameSendMsg(frameId, msgId, nullptr, &word);
    return word;
}

bool IsActive(uint32_t frameId) {
    return Ask(frameId, CTL_BTN_MSG_GET_CHECKED) || Ask(frameId, CTL_BTN_MSG_GET_PUSHED);
}

void DrawArt(const FrameMsgHdr* hdr, const FrameContentRequestMsg* request) {
    const uint32_t frameId = hdr->frameId;
    const bool active = IsActive(frameId);
    // The state queries are sent messages, so the frame is checked again before it is used.
    if (!FrameIsValid(frameId)) return;
    UiArtPath art(UiCtlBtnGetArt(hdr->classFlags, hdr->style, active, FrameIsEnabled(frameId)));
    FrameContentAddArtGrid(frameId, &request->rect, art.path, UI_BTN_ART_DIMS, UI_BTN_ART_OP, UI_BTN_ART_FLAGS,
                           request->layer, request->outModel);
    // The glow is a second grid over the same rect, added after the art it brightens; it passes no
    // outModel, which leaves the request's one to the art.
    if (FrameIsValid(frameId) && FrameHasMouseFocus(frameId)) {
        UiArtPath glow(UI_BTN_ART_HOVER);
        FrameContentAddArtGrid(frameId, &request->rect, glow.path, UI_BTN_ART_DIMS, UI_BTN_GLOW_OP, UI_BTN_GLOW_FLAGS,
                               request->layer, nullptr);
    }
}

void DrawCheck(uint32_t frameId, const FrameContentRequestMsg* request) {
    // Both states are asked for separately here, because the image depends on the pair and not on
    // either being set.
    const bool checked = Ask(frameId, CTL_BTN_MSG_GET_CHECKED), pushed = Ask(frameId, CTL_BTN_MSG_GET_PUSHED);
    if (!FrameIsValid(frameId) || !s_btnCheckImageList) return;
    FrameContentAddImage(frameId, &request->rect, s_btnCheckImageList,
                         UiCtlBtnGetCheckImage(checked, pushed, FrameIsEnabled(frameId)), request->layer,
                         request->outModel);
}

// The label: dimmed while disabled or while the blink dims it, white otherwise.
void DrawText(uint32_t frameId, const CtlBtnDrawTextMsg* msg) {
    const FrameTextLayoutRecord& r = msg->layout;
    const uint32_t color = (!FrameIsEnabled(frameId) || msg->hidden) ? UI_BTN_TEXT_DIM : UI_BTN_TEXT_BRIGHT;
    // Text, rect and style come from the layout in the message; the colour, one extra draw flag
    // and the layer are set here.
    FrameContentAddText(frameId, r.text, r.charCount, &r.rect, r.layoutFlags, r.style, r.drawFlags | UI_BTN_TEXT_FLAG,
                        color, nullptr, nullptr, UI_BTN_TEXT_LAYER);
}

}  // namespace

uint32_t UiCtlBtnGetArt(uint32_t classFlags, uint32_t style, bool active, bool enabled) {
    // The flat class flag beats both style bits, and PRIMARY beats ALT: an enabled, inactive
    // PRIMARY button without the flat flag gets 134702.
    const BtnArt& art = (classFlags & UI_CTL_BTN_FLAT)            ? UI_BTN_ART_FLAT
                        : (style & UI_CTL_BTN_STYLE_PRIMARY) != 0 ? UI_BTN_ART_PRIMARY
                        : (style & UI_CTL_BTN_STYLE_ALT) != 0     ? UI_BTN_ART_ALT
                                                                  : UI_BTN_ART_PLAIN;
    if (!enabled) return art.disabled;
    return active ? art.active : art.normal;
}

// Writes four floats, so insets must have room for them. Active turns {10, 11, 10, 9} into {11,
// 10, 9, 10} and the flat {6, 5, 8, 6} into {6, 4, 8, 7}; entries 0 and 2 keep their sum, as do 1
// and 3.
void UiCtlBtnGetInsets(uint32_t classFlags, bool active, float* insets) {
    const bool flat = classFlags & UI_CTL_BTN_FLAT;
    const float rest[4] = {10, 11, 10, 9}, restFlat[4] = {6, 5, 8, 6};
    // Pressed, the label sinks with the art.
    const float press[4] = {1, -1, -1, 1}, pressFlat[4] = {0, -1, 0, 1};
    for (int i = 0; i < 4; ++i)
        insets[i] = (flat ? restFlat[i] : rest[i]) + (active ? (flat ? pressFlat[i] : press[i]) : 0.0f);
}

uint32_t UiCtlBtnGetCheckImage(bool checked, bool pushed, bool enabled) {
    // There is no pushed image for a disabled box, so pushed is ignored here.
    if (!enabled) return checked ? UI_CTL_BTN_CHECK_ON_DISABLED : UI_CTL_BTN_CHECK_OFF_DISABLED;
    if (checked) return pushed ? UI_CTL_BTN_CHECK_ON_PUSHED : UI_CTL_BTN_CHECK_ON;
    return pushed ? UI_CTL_BTN_CHECK_OFF_PUSHED : UI_CTL_BTN_CHECK_OFF;
}

void UiCtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; return;
        case FRAME_MSG_CLASS_LOAD:
            // Load and unload must alternate: the slot has to be empty here, and the release
            // clears it for the next load.
            ASSERT_TEXT(!s_btnCheckImageList, "!s_btnCheckImageList");
            s_btnCheckImageList =
                UiArtCreateImageList(0, 0, UI_BTN_ART_CHECKS, {21, 21}, {128, 32}, UI_CTL_BTN_CHECK_IMAGES);
            break;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_btnCheckImageList); break;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // A background request without the ART style falls through to the base; the box
            // request is handled whatever the style.
            if (request->kind == UI_BTN_REQUEST_ART && (hdr->style & UI_CTL_BTN_STYLE_ART)) {
                DrawArt(hdr, request);
                return;
            }
            if (request->kind == UI_BTN_REQUEST_BOX) {
                DrawCheck(hdr->frameId, request);
                return;
            }
            break;
        }
        case FRAME_MSG_GET_INSETS:
            // Only the art has insets; a plain button keeps none, not even its base's.
            if (hdr->style & UI_CTL_BTN_STYLE_ART)
                UiCtlBtnGetInsets(hdr->classFlags, IsActive(hdr->frameId), (float*)p2);
            return;
        case FRAME_MSG_MEASURE: {
            FrameDefProc(hdr, p1, p2);
            const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1;
            if (!msg->result) return;
            // The width is raised to a minimum and not cut: 80 becomes 100, while 140 stays. With
            // both flags set, the 100 minimum applies.
            if (hdr->classFlags & UI_CTL_BTN_WIDE_100) msg->result->x = std::max(msg->result->x, 100.0f);
            else if (hdr->classFlags & UI_CTL_BTN_WIDE_120) msg->result->x = std::max(msg->result->x, 120.0f);
            return;
        }
        case CTL_BTN_MSG_DRAW_TEXT: DrawText(hdr->frameId, (const CtlBtnDrawTextMsg*)p1); return;
        case CTL_BTN_MSG_GET_METRICS: {
            CtlBtnMetrics* m = (CtlBtnMetrics*)p2;
            *m = {18.0f, 18.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            // The whole record has been written, so the base isn't asked for its own metrics.
            return;
        }
        default: break;
    }
    // Class load and unload get here too, since their cases break instead of returning.
    FrameDefProc(hdr, p1, p2);
}
