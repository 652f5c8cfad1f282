// The countdown confirmation. Its timer's id is the number of seconds left, so each tick
// re-arms the timer under the next smaller id; the text is rebuilt from the creator's text
// on every tick.
#include "Game/Ui/Dialog/DlgTimeout.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Dialog/DlgOptGr.h"

namespace {

// The class data: a copy of the creator's coded text.
struct TimeoutRecord {
    Array<char16_t> text;
};

TimeoutRecord* Record(const FrameMsgHdr* hdr) { return hdr->param ? (TimeoutRecord*)*hdr->param : nullptr; }

void OnTimer(const FrameMsgHdr* hdr, const FrameTimerMsg* timer) {
    TimeoutRecord* record = Record(hdr);
    if (!record || !timer) return;
    const uint32_t frame = hdr->frameId;
    uint32_t elapsed = timer->elapsed > 0.0f ? (uint32_t)(timer->elapsed + 0.5f) : 0;
    if (elapsed > timer->timerId) elapsed = timer->timerId;
    const uint32_t left = timer->timerId - elapsed;
    FrameSendMsg(frame, DLG_MSG_SET_TEXT,
                 (void*)TextCodeFormat(DLG_TIMEOUT_TEXT_COUNT, TEXT_PARAM_CODED1, record->text.Ptr(), TEXT_PARAM_NUM1,
                                       left, TEXT_PARAM_END),
                 nullptr);
    if (left) {
        FrameSetTimer(frame, left, 1.0f);
        return;
    }
    // Running out answers revert; the parent may end the box itself while it reverts.
    FrameNotifyParent(frame, DLG_OPT_GR_NOTIFY_REVERT, nullptr, nullptr);
    if (FrameIsValid(frame)) FrameDestroy(frame);
}

}  // namespace

void DlgTimeoutProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->style |= DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO;
            *msg->baseProc = UiCtlMsgBoxProc;
            break;
        }
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            TimeoutRecord* record = new TimeoutRecord();
            const char16_t* text = p1 ? *(const char16_t* const*)p1 : nullptr;
            const uint32_t n = text ? StrLen(text) : 0;
            char16_t* copy = record->text.AddRaw(n + 1);
            for (uint32_t i = 0; i < n; ++i) copy[i] = text[i];
            copy[n] = TERM_FINAL;
            *hdr->param = (uintptr_t)record;
            break;
        }
        case FRAME_MSG_TIMER: OnTimer(hdr, (const FrameTimerMsg*)p1); return;
        case FRAME_MSG_DESTROY: {
            FrameDefProc(hdr, p1, p2);
            TimeoutRecord* record = Record(hdr);
            ASSERT_TEXT(record, "prop");
            delete record;
            *hdr->param = 0;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
