#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameImageList.h"
#include "Game/Ui/UiRootInternal.h"

// The exit, restore and minimise buttons of a window without a frame of its own: engine
// buttons that draw one of six images of one art file, the pushed image while pressed.

namespace {

constexpr Coord2u UI_WINDOW_BUTTON_IMAGE = {21, 21};
constexpr Coord2u UI_WINDOW_BUTTON_ART_DIMS = {128, 32};
constexpr uint32_t UI_WINDOW_BUTTON_IMAGES = 6;

// Made when the class is first used and released when its last button goes.
HFrameImageList s_images;

// The pushed image of each button; the plain one is the image before it.
uint32_t UiWindowButtonImage(uint32_t style, bool pushed) {
    uint32_t image = 1;
    if (style & 0x1000000) image = 5;
    else if (style & 0x2000000) image = 3;
    return pushed ? image : image - 1;
}

void UiWindowButtonUpdate(uint32_t frameId, uint32_t style) {
    uint32_t pushed = 0;
    FrameSendMsg(frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_IMAGE_INDEX, (void*)(uintptr_t)UiWindowButtonImage(style, pushed != 0),
                 nullptr);
}

}  // namespace

void UiWindowButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD: {
            char16_t art[3];
            MakeArchiveFilePath(UI_WINDOW_BUTTON_ART, art);
            s_images = FrameImageListCreate(0, 0, 0, UI_WINDOW_BUTTON_IMAGE, UI_WINDOW_BUTTON_ART_DIMS, art,
                                            UI_WINDOW_BUTTON_IMAGES);
            break;
        }
        case FRAME_MSG_CLASS_UNLOAD:
            if (s_images) HandleClose(HandleOf(s_images));
            s_images = nullptr;
            break;
        case FRAME_MSG_CREATE:
            FrameDefProc(hdr, p1, p2);
            CtlBtnSetImage(hdr->frameId, s_images, UiWindowButtonImage(hdr->style, false));
            return;
        case FRAME_MSG_MOUSE_DOWN:
        case FRAME_MSG_MOUSE_UP:
        case FRAME_MSG_MOUSE_FOCUS:
            FrameDefProc(hdr, p1, p2);
            UiWindowButtonUpdate(hdr->frameId, hdr->style);
            return;
        // No insets: the image is the whole button.
        case FRAME_MSG_GET_INSETS: return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
