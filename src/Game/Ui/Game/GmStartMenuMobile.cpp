// The mobile HUD's menu button: the start menu's popup under a square button. A press opens
// or closes it, the start menu key toggles it (message 97), and a chosen item goes to the
// view as the bar's does. Its faces are the bar's, stretched over the square.
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmStartMenu.h"

namespace {

// This code is given to the anchor at creation and compared with childCode in the notify case, so
// both uses must keep the same value.
constexpr uint32_t MENU_CODE = 0;
constexpr float VALUE_SCALE = 0.65f;

struct MobileButton {
    GmStartMenuAnchor anchor;
};

// The image index is built from two states: active adds 2 and hot adds 1, so an active button
// under the mouse shows image 3 and an idle one image 0. Without loaded images nothing is added.
void Face(uint32_t frame, const FrameContentRequestMsg* request) {
    if (!GmStartMenuImages()) return;
    const bool active = CtlGetMsg87(frame) || CtlGetMsg88(frame);
    const bool hot = FrameHasMouseFocus(frame) || FrameHasKeyFocus(frame);
    FrameContentAddImage(frame, &request->rect, GmStartMenuImages(), (active ? 2 : 0) + (hot ? 1 : 0), request->layer,
                         request->outModel);
}

}  // namespace

void GmStartMenuMobileButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    MobileButton* button = hdr->param ? (MobileButton*)*hdr->param : nullptr;
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            button = new MobileButton;
            GmStartMenuAnchorInit(&button->anchor, frame, MENU_CODE);
            *hdr->param = (uintptr_t)button;
            // Each created button acquires the images once and releases them once in the destroy
            // case; the two calls must stay paired.
            GmStartMenuImagesAcquire();
            break;
        case FRAME_MSG_DESTROY:
            delete button;
            *hdr->param = 0;
            GmStartMenuImagesRelease();
            break;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Kind 0 is drawn here and kept from the default handler; other kinds go on to it.
            if (request && request->kind == 0) {
                Face(frame, request);
                return;
            }
            break;
        }
        case FRAME_MSG_MOUSE_DOWN:
            // The default handling runs first and could destroy the frame, which would free
            // `button`; FrameIsValid is therefore asked before the anchor is touched.
            FrameDefProc(hdr, p1, p2);
            if (button && p1 && FrameIsValid(frame)) GmStartMenuPress((const FrameMouseMsg*)p1, &button->anchor, nullptr, nullptr);
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (button && n && n->childCode == MENU_CODE) {
                GmStartMenuHandleNotify(n, &button->anchor);
                return;
            }
            break;
        }
        case GM_START_MENU_MOBILE_MSG_VALUE:
            if (p2) {
                GmStartMenuMobileValue* out = (GmStartMenuMobileValue*)p2;
                out->value = CtlGetMsg87(frame);
                out->scale = VALUE_SCALE;
            }
            return;
        case GM_START_MENU_MOBILE_MSG_TOGGLE:
            if (button) {
                // Starts false, so a toggle that writes nothing counts as not opened when the
                // state is passed on with message 86.
                bool opened = false;
                GmStartMenuToggle(&button->anchor, &opened, nullptr);
                CtlSendMsg86(frame, opened);
            }
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
