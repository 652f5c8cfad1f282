// Until the tooltip's controls are built it keeps its record and shows what its base class
// shows.
#include "Game/Ui/Game/GmTipSkill.h"

#include "Base/Rtl/Err.h"

void GmTipSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    TipSkillMsgCreate* record = hdr->param ? (TipSkillMsgCreate*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const TipSkillMsgCreate* create = p1 ? *(const TipSkillMsgCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        ASSERT_TEXT(create->skillId, "m_skillId");
        *hdr->param = (uintptr_t) new TipSkillMsgCreate(*create);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete record;
        *hdr->param = 0;
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
