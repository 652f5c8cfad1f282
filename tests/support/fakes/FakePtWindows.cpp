/*
 * Replaces the party windows' frame procedures with ones that share a single handler. It records
 * what each frame hears in one global struct, then passes the message on to the default procedure,
 * so the frames still behave as plain frames.
 */
#include "support/fakes/FakePtWindows.h"

#include <new>

#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTypes.h"
#include "Game/Ui/Game/Party/PtBattleGuide.h"
#include "Game/Ui/Game/Party/PtFrame.h"
#include "Game/Ui/Game/Party/PtMinion.h"
#include "Game/Ui/Game/Party/PtObserved.h"
#include "Game/Ui/Game/Party/PtSearch.h"

FakePtWindowsKnobs g_fakePtWindows;

// Destroys and rebuilds the struct in place. The empty parentheses matter: they zero performed,
// which has no initializer of its own.
void FakePtWindowsReset() {
    g_fakePtWindows.~FakePtWindowsKnobs();
    new (&g_fakePtWindows) FakePtWindowsKnobs();
}

namespace {

void Note(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // A perform message without an action leaves the last recorded one standing.
    if (hdr->msgId == PT_FRAME_MSG_PERFORM && p1) {
        const PtPartyAction* a = (const PtPartyAction*)p1;
        g_fakePtWindows.performed[0] = a->kind;
        g_fakePtWindows.performed[1] = a->memberType;
        g_fakePtWindows.performed[2] = a->id;
    }
    // Messages below FRAME_MSG_EX are not noted. p1 is kept as a plain number, since what it
    // pointed at may be gone when the test looks.
    if (hdr->msgId >= FRAME_MSG_EX)
        g_fakePtWindows.heard.push_back({FrameGetChildCode(hdr->frameId), hdr->msgId, (uintptr_t)p1});
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void PtFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) { Note(hdr, p1, p2); }
void PtFrameMobileProc(const FrameMsgHdr* hdr, void* p1, void* p2) { Note(hdr, p1, p2); }
void PtRedirectProc(const FrameMsgHdr* hdr, void* p1, void* p2) { Note(hdr, p1, p2); }
void PtObservedPartiesHudProc(const FrameMsgHdr* hdr, void* p1, void* p2) { Note(hdr, p1, p2); }
void PartyMinions(const FrameMsgHdr* hdr, void* p1, void* p2) { Note(hdr, p1, p2); }
void PartySearch(const FrameMsgHdr* hdr, void* p1, void* p2) { Note(hdr, p1, p2); }
void PartyBattle(const FrameMsgHdr* hdr, void* p1, void* p2) { Note(hdr, p1, p2); }
