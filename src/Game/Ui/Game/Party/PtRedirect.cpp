// The popup about a pending party redirect: only the leader may accept it.
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/Party/PtFrame.h"

namespace {

constexpr uint32_t PT_REDIRECT_BUTTON = 0, PT_REDIRECT_TEXT = 1;
constexpr uint32_t PT_REDIRECT_BUTTON_STYLE = 0x40000;
constexpr uint32_t TEXT_REDIRECT_ACCEPT = 1226;
constexpr uint32_t TEXT_REDIRECT_LEADER = 1224, TEXT_REDIRECT_MEMBER = 1225;
constexpr uint32_t NOTE_LEADER_CHANGED = 0x10000122;
constexpr uint32_t PT_REDIRECT_NOTIFY_CLICK = 7;

// Asks the party client anew who leads. The leader gets the button and the leader's text, another
// member only the member's text. It runs at creation and on each change of leader, so the button
// comes and goes with the lead.
void Refresh(uint32_t frame) {
    const uint32_t redirBtn = FrameGetChild(frame, PT_REDIRECT_BUTTON);
    // Refresh may run only once the button exists, which is why the creation case calls it last.
    ASSERT(redirBtn);
    const bool leader = PartyCliIsLeader();
    FrameShow(redirBtn, leader);
    CtlTextSetCodedText(FrameGetChild(frame, PT_REDIRECT_TEXT),
                        TextCode(leader ? TEXT_REDIRECT_LEADER : TEXT_REDIRECT_MEMBER));
    FrameShow(frame, true);
}

}  // namespace

void PtRedirectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameCreate(frame, PT_REDIRECT_BUTTON_STYLE, PT_REDIRECT_BUTTON, UiCtlBtnProc,
                        (void*)TextCode(TEXT_REDIRECT_ACCEPT), u"BtnRedirect");
            // The leader's text is only a start value; Refresh sets the fitting one before
            // creation ends.
            FrameCreate(frame, 0, PT_REDIRECT_TEXT, CtlTextProc, (void*)TextCode(TEXT_REDIRECT_LEADER), u"TxtRedirect");
            FrameApplyForm(frame, u"PtRedirect");
            FrameSubscribeMsg(frame, NOTE_LEADER_CHANGED);
            Refresh(frame);
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            // Child and notice must both match; other notices, including the button's own of
            // another kind, go on to FrameDefProc.
            if (note->childCode == PT_REDIRECT_BUTTON && note->notifyId == PT_REDIRECT_NOTIFY_CLICK) {
                PartyCliAcceptRedirect();
                return;
            }
            break;
        }
        case NOTE_LEADER_CHANGED: Refresh(frame); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
