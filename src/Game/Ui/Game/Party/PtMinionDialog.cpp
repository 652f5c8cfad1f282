// The minion roster as the game view's floating dialog.
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Party/PtMinion.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_MINIONS_VIEW = 0;
constexpr uint32_t PT_MINIONS_VIEW_STYLE = 0x20380;
constexpr uint32_t PT_MINIONS_NOTIFY_CLOSE = 7;
constexpr float PT_MINIONS_MIN_WIDTH = 200.0f, PT_MINIONS_MIN_HEIGHT = 50.0f;

void Resize(uint32_t frame) { PtResizeWindow(frame, PT_MINIONS_MIN_WIDTH, PT_MINIONS_MIN_HEIGHT); }

}  // namespace

void PartyMinions(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        // The parent decides about closing; p2 is passed along so that it can answer the query
        // directly.
        case FRAME_MSG_CLOSE_QUERY: FrameNotifyParent(frame, PT_MINIONS_NOTIFY_CLOSE, nullptr, p2); return;
        case FRAME_MSG_CREATE: {
            // Zero stands for the own party. The roster's constructor copies the value, so a local
            // is enough.
            uint32_t ownParty = 0;
            CtlViewFrameDesc page = {0, PtMinionRosterProc, &ownParty};
            FrameCreate(frame, PT_MINIONS_VIEW_STYLE, PT_MINIONS_VIEW, UiCtlViewProc, &page, nullptr);
            PtSubscribeRosterNotifications(frame);
            Resize(frame);
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->childCode == PT_MINIONS_VIEW && note->notifyId == CTL_VIEW_NOTIFY_CHANGED) {
                // Asking also clears the roster's flag, so a change already answered does not
                // resize the window again. Starting from 0 means no resize when nobody writes an
                // answer.
                uint32_t changed = 0;
                FrameSendMsg(note->frameId, PT_ROSTER_MSG_CHANGED, nullptr, &changed);
                if (changed) Resize(frame);
                return;
            }
            break;
        }
        case FRAME_MSG_MEASURE: PtMeasureBody(frame, p1); return;
        default:
            // These notifications resize the window without asking the roster first, and they
            // don't reach the default handling.
            if (PtIsRosterNotification(hdr->msgId)) {
                Resize(frame);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
