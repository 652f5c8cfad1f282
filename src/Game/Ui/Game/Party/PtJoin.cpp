#include "Game/Ui/Game/Party/PtJoin.h"

#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_JOIN_BUTTON_STYLE = 0x40300;
constexpr uint32_t PT_JOIN_VIEW_STYLE = 0x20200;
constexpr uint32_t TEXT_ACCEPT = 1219, TEXT_DECLINE = 1220;
constexpr uint32_t NOTE_LEADER = 0x10000122;
constexpr uint32_t PT_BUTTON_NOTIFY_CLICK = 7;

// The invitation the roster has selected; 0 for none.
uint32_t SelectedParty(uint32_t frame) {
    PtSelection selection = {};
    FrameSendMsg(FrameGetChild(frame, PT_JOIN_VIEW), PT_ROSTER_MSG_SELECTION, nullptr, &selection);
    if (!selection.valid) return 0;
    ASSERT(selection.memberType == MEMBER_TYPE_INVITE_IN);
    ASSERT_TEXT(selection.id, "selection.partyId");
    return selection.id;
}

void Refresh(uint32_t frame) {
    const bool leader = PartyCliIsLeader();
    const bool selected = leader && SelectedParty(frame) != 0;
    for (uint32_t code : {PT_JOIN_ACCEPT, PT_JOIN_DECLINE}) {
        const uint32_t button = FrameGetChild(frame, code);
        FrameShow(button, leader);
        FrameEnable(button, selected);
    }
}

void Answer(uint32_t frame, bool accept) {
    const uint32_t partyId = SelectedParty(frame);
    if (!partyId) return;
    if (accept) PartyCliAcceptInvite(partyId);
    else PartyCliDeclineInvite(partyId);
    FrameEnable(FrameGetChild(frame, PT_JOIN_ACCEPT), false);
    FrameEnable(FrameGetChild(frame, PT_JOIN_DECLINE), false);
}

}  // namespace

void PtJoinProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            for (uint32_t code : {PT_JOIN_ACCEPT, PT_JOIN_DECLINE}) {
                const uint32_t button =
                    FrameCreate(frame, PT_JOIN_BUTTON_STYLE, code, UiCtlBtnProc,
                                (void*)TextCode(code == PT_JOIN_ACCEPT ? TEXT_ACCEPT : TEXT_DECLINE), nullptr);
                FrameSubclass(button, UiCtlBtnProc, 1, 0);
                FrameEnable(button, false);
            }
            uint32_t ownParty = 0;
            CtlViewFrameDesc page = {PT_ROSTER_STYLE_INCOMING_INVITES_ONLY, PtRosterProc, &ownParty};
            FrameCreate(frame, PT_JOIN_VIEW_STYLE, PT_JOIN_VIEW, UiCtlViewProc, &page, nullptr);
            FrameSubscribeMsg(frame, NOTE_LEADER);
            Refresh(frame);
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->childCode == PT_JOIN_ACCEPT || note->childCode == PT_JOIN_DECLINE) {
                if (note->notifyId == PT_BUTTON_NOTIFY_CLICK) Answer(frame, note->childCode == PT_JOIN_ACCEPT);
                return;
            }
            if (note->childCode == PT_JOIN_VIEW) {
                if (note->notifyId == PT_ROSTER_NOTIFY_SELECTION) Refresh(frame);
                else if (note->notifyId == PT_ROSTER_NOTIFY_NONEMPTY)
                    FrameNotifyParent(frame, PT_JOIN_NOTIFY_HAS_INVITES, note->p1, nullptr);
                return;
            }
            break;
        }
        case NOTE_LEADER: Refresh(frame); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
