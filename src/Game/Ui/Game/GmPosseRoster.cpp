#include "Game/Ui/Game/GmPosseRoster.h"

#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"

void GmPosseRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == GM_POSSE_ROSTER_MSG_INIT) {
        if (const uint32_t agent = CharCliAgentGetControlled())
            FrameNotifyParent(hdr->frameId, GM_POSSE_ROSTER_NOTIFY_CHOSEN, (void*)(uintptr_t)agent, nullptr);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}
