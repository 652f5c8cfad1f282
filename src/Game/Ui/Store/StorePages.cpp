// The store frame's small children: the logo, the top bar and the warning line.
#include "Game/Ui/Store/StorePages.h"

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// A static text of the given text id (the engine text as base).
void StaticTextClass(const FrameMsgHdr* hdr, void* p1, void* p2, uint32_t textId) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        const FrameClassCreateMsg* m = (const FrameClassCreateMsg*)p1;
        *m->baseProc = CtlTextProc;
        *m->baseCreateParam = (void*)TextCode(textId);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void StoreLogoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MOUSE_DOWN) {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m && !m->modifiers) {
            FrameNotifyParent(hdr->frameId, STORE_LOGO_NOTIFY_CLICK, nullptr, nullptr);
            StorePlayClick();
            return;
        }
    }
    StaticTextClass(hdr, p1, p2, STORE_TEXT_LOGO);
}

void StoreWarningProc(const FrameMsgHdr* hdr, void* p1, void* p2) { StaticTextClass(hdr, p1, p2, STORE_TEXT_WARNING); }

void StoreTopBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

