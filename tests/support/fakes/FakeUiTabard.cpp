// The tabard frame for tests of windows that show a guild's cape without drawing it: a frame
// of no class of its own whose cape message goes to the call log as "Tabard(first cape word)".
#include <string>

#include "Game/Ui/UiTabard.h"
#include "support/CallLog.h"
#include "support/fakes/FakeUiTabard.h"

uint32_t g_fakeUiTabardLastColor = 0;

void UiTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_TABARD_MSG_SET_CAPE && p1) {
        const UiTabardCape* cape = (const UiTabardCape*)p1;
        g_fakeUiTabardLastColor = cape->teamColor;
        CallLogAdd("Tabard(" + (cape->cape ? std::to_string(cape->cape[0]) : std::string("none")) + ")");
        return;
    }
    FrameDefProc(hdr, p1, p2);
}
