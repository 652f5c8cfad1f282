/*
 * Draws shared decorations: a panel background with insets, an arrow image button, a badge mark
 * and a banner strip. The first three are frame procedures that answer a few messages and leave
 * the rest to FrameDefProc, while the banner is a plain call that adds art to a given frame. Arrow
 * buttons share one image list, made at class load and released at class unload, and pick their
 * image again after each state change they handle.
 */
#include "Game/Ui/Controls/UiPanel.h"

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

constexpr uint32_t CONTENT_PART = 0x1;
constexpr uint32_t ART_TEX_OP = 7;
constexpr float PANEL_INSETS[4] = {8.0f, 14.0f, 16.0f, 10.0f};  // x0, y0, x1, y1 sides

constexpr uint32_t ARROW_ART = 151338;
constexpr Coord2u ARROW_IMAGE = {32, 16};
constexpr Coord2u ARROW_ART_DIMS = {64, 32};
constexpr uint32_t ARROW_IMAGES = 3;
constexpr uint32_t ARROW_PLAIN = 0, ARROW_LIT = 1, ARROW_DISABLED = 2;
HFrameImageList s_arrowImages;  // while the class is loaded

constexpr uint32_t BADGE_ART = 192402;
constexpr Coord2u BADGE_DIMS = {16, 16};
constexpr uint32_t BADGE_LAYER = 4;

constexpr uint32_t BANNER_ART = 164426;
constexpr Coord2u BANNER_DIMS = {256, 64};
constexpr uint32_t BANNER_FLAGS = 18;

// Reads the state back from the button itself, so the base must have handled the triggering
// message before this runs. Checked, pushed or under the mouse all count as lit.
void ArrowUpdate(uint32_t frameId) {
    uint32_t checked = 0, pushed = 0;
    FrameSendMsg(frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    FrameSendMsg(frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
    const bool lit = checked || pushed || FrameGetMouseFocus() == frameId;
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_IMAGE_INDEX,
                 (void*)(uintptr_t)UiArrowButtonImage(FrameIsEnabled(frameId) != 0, lit), nullptr);
}

}  // namespace

void UiPanelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // A build names the parts being rebuilt; the art is added only when its own part is
            // among them.
            if (m && (m->layers & CONTENT_PART)) {
                UiArtPath art(UI_PANEL_ART);
                FrameContentAddArtGrid(hdr->frameId, &m->client, art.path, {128, 128}, ART_TEX_OP, 0, 0, nullptr);
            }
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            // The base is not asked, so these are the final insets. They take 24 off each
            // dimension: a 200 x 100 panel leaves 176 x 76 for its content.
            if (insets)
                for (uint32_t i = 0; i < 4; ++i) insets[i] = PANEL_INSETS[i];
            return;
        }
        // The panel writes no hit result and keeps the message from the base.
        case FRAME_MSG_HIT_TEST: return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Disabled wins over lit, so a checked button that is disabled still shows the disabled image.
uint32_t UiArrowButtonImage(bool enabled, bool lit) { return !enabled ? ARROW_DISABLED : lit ? ARROW_LIT : ARROW_PLAIN; }

void UiArrowButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            s_arrowImages = UiArtCreateImageList(0, 0, ARROW_ART, ARROW_IMAGE, ARROW_ART_DIMS, ARROW_IMAGES);
            break;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_arrowImages); break;
        case FRAME_MSG_CREATE:
            // The base creates the button first, since the image calls below send messages to it.
            FrameDefProc(hdr, p1, p2);
            CtlBtnSetImage(hdr->frameId, s_arrowImages, ARROW_PLAIN);
            ArrowUpdate(hdr->frameId);
            return;
        case FRAME_MSG_ENABLE:
        case FRAME_MSG_MOUSE_DOWN:
        case FRAME_MSG_MOUSE_UP:
        case FRAME_MSG_MOUSE_FOCUS:
            // Base first: it updates the pushed and enabled state that ArrowUpdate then reads.
            FrameDefProc(hdr, p1, p2);
            ArrowUpdate(hdr->frameId);
            return;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The size is always one image, 32 x 16, whatever space is offered.
            if (m && m->result) *m->result = {(float)ARROW_IMAGE.x, (float)ARROW_IMAGE.y};
            return;
        }
        case FRAME_MSG_GET_INSETS: return;  // the image is the whole button
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiBadgeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m && (m->layers & CONTENT_PART)) {
            const MathRect& r = m->client;
            // A 16 x 16 square, the art's own size, just left of the client area and rising 4
            // above its top. With x0 = 0 and y1 = 20 it covers x -16 to 0 and y 8 to 24.
            const MathRect mark = {r.x0 - 16.0f, r.y1 - 12.0f, r.x0, r.y1 + 4.0f};
            UiArtPath art(BADGE_ART);
            FrameContentAddArt(hdr->frameId, &mark, art.path, BADGE_DIMS, {0, 0}, BADGE_DIMS, ART_TEX_OP, 0,
                               BADGE_LAYER, nullptr);
        }
    }
    // The base still gets the build message, so the badge is added to its content and does not
    // replace it.
    FrameDefProc(hdr, p1, p2);
}

// The whole 256 x 64 art is fitted to the given width and the fixed banner height, starting at the
// frame's origin; the caller picks the layer.
void UiArtAddBanner(uint32_t frameId, float width, uint32_t layer) {
    UiArtPath art(BANNER_ART);
    const MathRect rect = {0.0f, 0.0f, width, UI_BANNER_HEIGHT};
    FrameContentAddArt(frameId, &rect, art.path, BANNER_DIMS, {0, 0}, BANNER_DIMS, ART_TEX_OP, BANNER_FLAGS, layer,
                       nullptr);
}
