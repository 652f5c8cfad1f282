// The panel class that dims a panel while the mouse is elsewhere: its opacity rests at 0.7
// and rises to full while the mouse is over the panel or any frame inside it.
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlFadePanel.h"

namespace {

constexpr float FADE_REST = 0.7f;
constexpr float FADE_HOVER = 1.0f;
constexpr float FADE_SECONDS = 0.2f;

bool Inside(uint32_t panel, uint32_t frameId) { return FrameIsAncestor(panel, frameId) != 0; }

}  // namespace

void UiCtlFadePanelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameSetOpacity(hdr->frameId, FADE_REST);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_MOUSE_FOCUS_CHANGED);
            break;
        case FRAME_MSG_MOUSE_FOCUS_CHANGED: {
            // The message is a broadcast that the classes below may want too: it is passed on.
            const FrameMouseFocusMsg* m = (const FrameMouseFocusMsg*)p1;
            const bool now = Inside(hdr->frameId, m->newFocus);
            const bool before = Inside(hdr->frameId, m->oldFocus);
            if (now && !before) FrameFadeOpacity(hdr->frameId, FADE_REST, FADE_HOVER, FADE_SECONDS, 0);
            else if (before && !now) FrameFadeOpacity(hdr->frameId, FADE_HOVER, FADE_REST, FADE_SECONDS, 0);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
