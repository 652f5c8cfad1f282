// Bullets and the image that fits its frame, both over the engine image-list image.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlStat.h"

namespace {

constexpr uint32_t BULLET_ART = 108147;  // 32 x 16: two 13 x 13 images
constexpr uint32_t FIT_LAYER = 5;

// One list serves all bullets: class load creates it, unload releases it, and the image calls in
// UiCtlBulletProc use it in between.
HFrameImageList s_bulletImageList = nullptr;

void DrawFitted(uint32_t frameId, uint32_t mode, const FrameContentBuildMsg* m) {
    if (!(m->layers & (1u << FIT_LAYER))) return;
    HFrameImageList list = nullptr;
    uint32_t index = CTL_IMAGE_LIST_NONE;
    // The list handle obtained here is closed at the end of the function, even when the index
    // names no image, so no early return may come in between once it is set.
    CtlImageListGetImage(frameId, &list, &index);
    if (!list) return;
    if (index != CTL_IMAGE_LIST_NONE) {
        MathVec2 dims = {0, 0};
        FrameImageListGetImageDims(&dims, list);
        const MathRect rect = UiCtlFitImageRect(mode, dims, &m->client);
        FrameContentAddImage(frameId, &rect, list, index, FIT_LAYER, nullptr);
    }
    HandleClose(HandleOf(list));
}

}  // namespace

// Scales about the centre and keeps the proportions. GROW takes the larger ratio, so the image
// covers the client area and may pass its edges: 32 x 16 in 64 x 64 gives ratios 2 and 4, scale 4,
// 128 x 64 and x0 32 left of the client. SHRINK takes the smaller ratio, so the image fits inside:
// 128 x 64 there becomes 64 x 32. Other modes only centre it.
MathRect UiCtlFitImageRect(uint32_t mode, MathVec2 image, const MathRect* client) {
    const float w = client->x1 - client->x0, h = client->y1 - client->y0;
    float scale = 1.0f;
    // An image without a size would divide by zero; it keeps scale 1.
    if (image.x > 0.0f && image.y > 0.0f) {
        const float rx = w / image.x, ry = h / image.y;
        if (mode == UI_CTL_FIT_GROW) scale = std::max(1.0f, std::max(rx, ry));
        else if (mode == UI_CTL_FIT_SHRINK) scale = std::min(1.0f, std::min(rx, ry));
    }
    const float sw = image.x * scale, sh = image.y * scale;
    const float x0 = client->x0 + (w - sw) * 0.5f, y0 = client->y0 + (h - sh) * 0.5f;
    return {x0, y0, x0 + sw, y0 + sh};
}

void UiCtlBulletProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlImageListProc; return;
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!s_bulletImageList, "!s_bulletImageList");
            s_bulletImageList = UiArtCreateImageList(0, 7, BULLET_ART, {13, 13}, {32, 16}, 2);
            break;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_bulletImageList); break;
        case FRAME_MSG_CREATED: CtlImageListSetImage(hdr->frameId, (uintptr_t)s_bulletImageList, 0); break;
        case UI_CTL_BULLET_MSG_SET_STATE:
            // Any non-null p1 selects image 0, null selects image 1; p1 is never read through.
            CtlImageListSetImage(hdr->frameId, (uintptr_t)s_bulletImageList, p1 ? 0 : 1);
            return;
        // Only the right inset is written; the other three stay as the caller set them.
        case FRAME_MSG_GET_INSETS: ((float*)p2)[2] = 2.0f; return;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m->result) *m->result = {10.0f, 10.0f};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlFitImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t mode = hdr->classFlags & 0xFF;
    // Other modes leave drawing and measuring to the class below.
    if (mode != UI_CTL_FIT_NONE && mode <= UI_CTL_FIT_SHRINK) {
        switch (hdr->msgId) {
            case FRAME_MSG_CONTENT_BUILD: DrawFitted(hdr->frameId, mode, (const FrameContentBuildMsg*)p1); return;
            case FRAME_MSG_MEASURE: {
                const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
                // Asks for all the space on offer, since the image is fitted to whatever the frame
                // gets.
                if (m->result) *m->result = {m->availW, m->availH};
                return;
            }
            default: break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}
