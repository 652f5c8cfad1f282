/*
 * Keeps a ShyText for each frame in its class word, made on create and deleted on destroy. The
 * mouse focus broadcast and the watch message each store one input and then call Update, which
 * works out whether the mouse is over the watched sibling and starts a fade when that answer has
 * changed.
 */
#include "Game/Ui/Controls/UiCtlTextShy.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"

namespace {

constexpr float SHY_FADE_OUT = 0.2f, SHY_FADE_IN = 0.6f;

struct ShyText {
    explicit ShyText(uint32_t id) : frameId(id) {}
    uint32_t frameId;
    int32_t watched = -1;
    uint32_t mouseFocus = 0;  // the frame under the mouse, as last broadcast
    bool over = false;

    // The sibling is looked up by its child code each time, so no frame id is kept that could go
    // stale when that child is replaced.
    bool Over() const {
        const uint32_t parent = FrameGetParent(frameId);
        if (!parent || watched < 0 || !mouseFocus) return false;
        const uint32_t sibling = FrameGetChild(parent, (uint32_t)watched);
        return sibling && FrameIsAncestor(sibling, mouseFocus);
    }

    void Update() {
        const bool now = Over();
        // Without this, each move of the mouse between frames inside the sibling would start the
        // fade again.
        if (now == over) return;
        over = now;
        if (over) FrameFadeOpacity(frameId, 1.0f, UI_CTL_TEXT_SHY_OPACITY, SHY_FADE_OUT, 0);
        else FrameFadeOpacity(frameId, UI_CTL_TEXT_SHY_OPACITY, 1.0f, SHY_FADE_IN, 0);
    }
};

}  // namespace

void UiCtlTextShyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    ShyText* shy = hdr->param && *hdr->param ? (ShyText*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlTextProc; return;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            *hdr->param = (uintptr_t) new ShyText(hdr->frameId);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_MOUSE_FOCUS_CHANGED);
            break;
        case FRAME_MSG_DESTROY:
            delete shy;
            *hdr->param = 0;
            break;
        case FRAME_MSG_MOUSE_FOCUS_CHANGED:
            if (shy && p1) {
                shy->mouseFocus = ((const FrameMouseFocusMsg*)p1)->newFocus;
                shy->Update();
            }
            break;
        case UI_CTL_TEXT_SHY_MSG_WATCH:
            if (shy) {
                // The code itself travels in p1. Changing it to -1 while the text is faded makes
                // Over false, so Update fades it back in.
                shy->watched = (int32_t)(intptr_t)p1;
                shy->Update();
            }
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
