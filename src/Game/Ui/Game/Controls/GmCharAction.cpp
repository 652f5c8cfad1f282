#include "Game/Ui/Game/Controls/GmCharAction.h"

#include "Base/Rtl/Err.h"

namespace {

constexpr uint32_t ACTIONS = 6;

}  // namespace

void GmCharActionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const GmCharActionParam* param = p1 ? *(const GmCharActionParam* const*)p1 : nullptr;
            ASSERT_TEXT(param, "msg.createParam");
            ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
            *hdr->param = (uintptr_t) new GmCharActionParam(*param);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (hdr->param && *hdr->param) {
                delete (GmCharActionParam*)*hdr->param;
                *hdr->param = 0;
            }
            break;
        case GM_CHAR_ACTION_MSG_CHOOSE: {
            const uint32_t action = (uint32_t)(uintptr_t)p1;
            const GmCharActionParam* param = hdr->param ? (const GmCharActionParam*)*hdr->param : nullptr;
            if (param && action < ACTIONS && (param->actionMask & (1u << action)))
                FrameNotifyParent(hdr->frameId, GM_CHAR_ACTION_NOTIFY_CHOSEN, (void*)(uintptr_t)action, nullptr);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
