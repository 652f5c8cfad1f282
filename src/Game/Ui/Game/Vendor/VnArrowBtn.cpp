// The arrow button's art: a class pushed on a game button that draws one of the arrow images in
// place of the button's skin.
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

// 128 x 64 art of ten 21 x 21 arrows, in pairs: released, then pushed.
constexpr uint32_t ART_ARROWS = 111776, ARROW_IMAGES = 10;

HFrameImageList s_arrows = nullptr;

bool Pushed(uint32_t frameId) {
    uint32_t pushed = 0;
    FrameSendMsg(frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
    return pushed != 0;
}

}  // namespace

uint32_t VnArrowBtnImage(uint32_t flags, bool pushed) {
    uint32_t image = 3;
    if (flags & VN_ARROW_LEFT_LARGE) image = 1;
    else if (flags & VN_ARROW_RIGHT) image = 5;
    else if (flags & VN_ARROW_RIGHT_LARGE) image = 7;
    else if (flags & VN_ARROW_ZOOM) image = 9;
    return pushed ? image : image - 1;
}

void VnArrowBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!s_arrows, "!sm_imageList");
            s_arrows = UiArtCreateImageList(0, 7, ART_ARROWS, {21, 21}, {128, 64}, ARROW_IMAGES);
            return;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_arrows); return;
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
            return;
        }
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            if (request->kind != 0 || !s_arrows) break;
            FrameContentAddImage(hdr->frameId, &request->rect, s_arrows,
                                 VnArrowBtnImage(hdr->classFlags, Pushed(hdr->frameId)), request->layer,
                                 request->outModel);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
