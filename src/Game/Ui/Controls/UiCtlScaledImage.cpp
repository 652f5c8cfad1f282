/*
 * Takes over the content build of an image-list image when the low byte of the class flags holds a
 * scale mode. The proc asks the frame for its list and index, has UiCtlScaledImageRect turn the
 * client box and image size into a target, and adds the image there. Other messages, and mode 0,
 * go on to FrameDefProc.
 */
#include "Game/Ui/Controls/UiCtlScaledImage.h"

#include <algorithm>

#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"

namespace {

// The image-list image draws in content layer 5.
constexpr uint32_t IMAGE_LAYER = 5;

}  // namespace

MathRect UiCtlScaledImageRect(const MathRect& box, MathVec2 image, uint32_t mode) {
    const float w = box.x1 - box.x0, h = box.y1 - box.y0;
    // Must come before the divisions below, which need a non-zero image size.
    if (mode == UI_CTL_SCALED_IMAGE_STRETCH || image.x <= 0.0f || image.y <= 0.0f || w <= 0.0f || h <= 0.0f) return box;
    if (mode != UI_CTL_SCALED_IMAGE_FIT && mode != UI_CTL_SCALED_IMAGE_COVER) return box;
    const float sx = w / image.x, sy = h / image.y;
    // For a 32 x 16 image in a 64 x 64 box the ratios are 2 and 4. FIT takes 2 and gives 64 x 32,
    // starting at y 16; COVER takes 4 and gives 128 x 64, starting at x -32, past the box.
    const float s = mode == UI_CTL_SCALED_IMAGE_FIT ? std::min(sx, sy) : std::max(sx, sy);
    const float iw = image.x * s, ih = image.y * s;
    const float x = box.x0 + (w - iw) * 0.5f, y = box.y0 + (h - ih) * 0.5f;
    return {x, y, x + iw, y + ih};
}

void UiCtlScaledImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t mode = hdr->classFlags & 0xFF;
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && mode && p1) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (!(m->layers & 1u << IMAGE_LAYER)) return;
        CtlImageListImage image = {};
        FrameSendMsg(hdr->frameId, CTL_IMAGE_LIST_MSG_GET_IMAGE, nullptr, &image);
        if (!image.list) return;
        if (image.index != CTL_IMAGE_LIST_NONE) {
            MathVec2 dims = {};
            FrameImageListGetImageDims(&dims, image.list);
            const MathRect rect = UiCtlScaledImageRect(m->client, dims, mode);
            FrameContentAddImage(hdr->frameId, &rect, image.list, (uint32_t)image.index, IMAGE_LAYER, nullptr);
        }
        // The list handle that came with the answer is given back here, also when there was no
        // image to draw.
        HandleClose(HandleOf(image.list));
        return;
    }
    FrameDefProc(hdr, p1, p2);
}
