/*
 * Answers the announce key from its knob and hands each action button message unchanged to the
 * default frame procedure.
 */
#include "support/fakes/FakeGmAgentStatusChildren.h"

#include "Engine/Frame/Frame.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmCoreAction.h"

FakeGmAgentStatusChildrenKnobs g_fakeGmAgentStatusChildren;

bool GmChatIsAnnounceKeyHeld() { return g_fakeGmAgentStatusChildren.announceKeyHeld; }

void GmCoreActionProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
