// The re-authentication panel: one button that opens the account confirmation box.
#include "Game/Ui/UiReauth.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/UiError.h"

namespace {

constexpr uint32_t REAUTH_BUTTON_STYLE = 0x644000;
constexpr uint32_t REAUTH_TEXT_STYLE = 0x24000;
constexpr uint32_t REAUTH_NOTIFY_CLOSED = 7;  // the button's click; the box closing

// One per panel, held through the frame's param slot from create to destroy. The handlers below
// work from the frame id and child codes alone.
struct Reauth {
    uint32_t frameId;
};

void Create(uint32_t frameId) {
    const uint32_t button =
        FrameCreate(frameId, REAUTH_BUTTON_STYLE, UI_REAUTH_CHILD_BUTTON, UiCtlBtnProc, nullptr, nullptr);
    CtlBtnSetText(button, TextCode(UI_REAUTH_TEXT_BUTTON));
    // The explanation is the string file's text, shown as it stands (a static text reads no
    // mark-up).
    const uint32_t text = FrameCreate(frameId, REAUTH_TEXT_STYLE, UI_REAUTH_CHILD_TEXT, CtlTextProc, nullptr, nullptr);
    CtlTextSetCodedText(text, TextCode(UI_REAUTH_TEXT_INFO));
}

// Places both children in fractions of the client area. With 400 x 200 the text goes to (50, 90)
// with size 300 x 100, and a button 100 wide goes to (150, 50). The button has 0.2 of the height,
// here 40, before it reaches the text.
void Arrange(uint32_t frameId, const FrameSizedMsg* m) {
    const float w = m->clientW, h = m->clientH;
    if (const uint32_t text = FrameGetChild(frameId, UI_REAUTH_CHILD_TEXT)) {
        const MathVec2 off = {0.125f * w, 0.45f * h}, size = {0.75f * w, 0.5f * h};
        FrameSetRect(text, &off, &size);
    }
    if (const uint32_t button = FrameGetChild(frameId, UI_REAUTH_CHILD_BUTTON)) {
        const MathVec2 max = {w, h};
        MathVec2 size = {};
        FrameGetDesiredSize(&size, button, &max);
        const MathVec2 off = {(w - size.x) * 0.5f, 0.25f * h};
        FrameSetRect(button, &off, &size);
    }
}

// The click and the box's closing come with the same notify id, so the child code tells them
// apart.
void Notify(uint32_t frameId, const FrameNotifyMsg* n) {
    if (n->notifyId != REAUTH_NOTIFY_CLOSED) return;
    if (n->childCode == UI_REAUTH_CHILD_BUTTON) {
        // One box at a time: the button waits disabled until the box closes.
        FrameEnable(n->frameId, false);
        // The box is made a child of the panel, not of the button, so its closing is notified here
        // and can enable the button again.
        UiErrorConfirmCreate(frameId, UI_REAUTH_CHILD_BOX);
    } else if (n->childCode == UI_REAUTH_CHILD_BOX) {
        // Here the notify comes from the box, so the button has to be looked up by its code.
        if (const uint32_t button = FrameGetChild(frameId, UI_REAUTH_CHILD_BUTTON)) FrameEnable(button, true);
    }
}

}  // namespace

// The slot must be empty at create and filled at destroy. Messages handled here still go on to
// FrameDefProc.
void UiReauthProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
            *hdr->param = (uintptr_t) new Reauth{hdr->frameId};
            Create(hdr->frameId);
            break;
        case FRAME_MSG_DESTROY:
            ASSERT_TEXT(hdr->param && *hdr->param, "obj");
            delete (Reauth*)*hdr->param;
            *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY: Notify(hdr->frameId, (const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_SIZED: Arrange(hdr->frameId, (const FrameSizedMsg*)p1); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
