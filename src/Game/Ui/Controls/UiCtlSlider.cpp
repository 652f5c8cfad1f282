/*
 * Dresses the engine slider in the game's art: CtlSliderProc is taken as the base, requests for
 * the track and the thumb are answered here, and other messages go on to FrameDefProc. The art
 * follows the enabled state at the moment of drawing, so a change of that state has to invalidate
 * the frame.
 */
#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Frame/FrameContent.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

namespace {

constexpr uint32_t UI_SLIDER_TRACK[2] = {205451, 134729};  // disabled, enabled: 32 x 16 nine-part
constexpr uint32_t UI_SLIDER_THUMB[2] = {205452, 134730};  // disabled, enabled: 32 x 32 stretched

void Draw(uint32_t frameId, const FrameContentRequestMsg* request) {
    // Indexes both art pairs: 1 when enabled, which gives 134729 for the track and 134730 for the
    // thumb.
    const uint32_t enabled = FrameIsEnabled(frameId) ? 1 : 0;
    char16_t path[3];
    if (request->kind == CTL_SLIDER_REQUEST_TRACK) {
        MakeArchiveFilePath(UI_SLIDER_TRACK[enabled], path);
        FrameContentAddArtGrid(frameId, &request->rect, path, {32, 16}, 0, 0, request->layer, request->outModel);
    } else {
        MakeArchiveFilePath(UI_SLIDER_THUMB[enabled], path);
        FrameContentAddArt(frameId, &request->rect, path, {32, 32}, {0, 0}, {32, 32}, 0, 0, request->layer,
                           request->outModel);
    }
}

}  // namespace

void UiCtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlSliderProc; return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Draw takes any kind but the track for the thumb, so a further kind must be kept from
            // it here.
            if (request->kind == CTL_SLIDER_REQUEST_TRACK || request->kind == CTL_SLIDER_REQUEST_THUMB) {
                Draw(hdr->frameId, request);
                return;
            }
            break;
        }
        case CTL_SLIDER_MSG_METRICS: *(CtlSliderMetrics*)p1 = {16.0f, 32.0f, 32.0f}; return;
        // The art differs while disabled: redraw at once.
        case FRAME_MSG_ENABLE: FrameInvalidate(hdr->frameId); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
