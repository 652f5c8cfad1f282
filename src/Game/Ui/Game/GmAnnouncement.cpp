#include "Game/Ui/Game/GmAnnouncement.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

namespace {

constexpr uint32_t VIEW_STYLE = 0x20080;

void Create(uint32_t frameId, const char16_t* text) {
    const uint32_t view = FrameCreate(frameId, VIEW_STYLE, GM_ANNOUNCEMENT_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
    CtlViewSetPage(view, 0, CtlTextMlProc, nullptr);
    // The game's operators write the announcements with markup (emphasis, lists), and the
    // control reads it as such: image tags name no file here, only images handed over by index.
    if (const uint32_t page = CtlViewGetPage(view)) CtlTextMlSetText(page, text);
}

}  // namespace

void GmAnnouncementProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; return;
        case FRAME_MSG_CREATE: {
            const char16_t* text = p1 ? *(const char16_t* const*)p1 : nullptr;
            ASSERT_TEXT(text, "msg.createParam");
            Create(hdr->frameId, text);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
