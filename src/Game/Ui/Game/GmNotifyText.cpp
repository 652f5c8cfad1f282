#include "Game/Ui/Game/GmNotifyText.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/UiFrameQueue.h"

namespace {

constexpr uint32_t TEXT_STYLE = 0x24300;
constexpr uint32_t TEXT_FONT_STYLE = 8;
constexpr uint32_t TEXT_FLAGS = 8;
constexpr uint32_t TEXT_COLOR = 0xFFF0F0F0;
constexpr uint32_t PLACE_FILL = 0x60;
constexpr uint32_t MEASURE_FLAGS = 0x14;
constexpr float SECONDS_PER_CHAR = 0.075f;
constexpr float FADE_SECONDS = 1.0f;
constexpr float MIN_SECONDS = 4.0f;

class CNotifyText : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const GmNotifyTextRecord* record = p1 ? *(const GmNotifyTextRecord* const*)p1 : nullptr;
        ASSERT_TEXT(record, "msg.createParam");
        const uint32_t text =
            FrameCreate(m_frameId, TEXT_STYLE, GM_NOTIFY_TEXT_CHILD_TEXT, CtlTextProc, nullptr, nullptr);
        FrameSetTextStyle(text, TEXT_FONT_STYLE);
        FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)TEXT_FLAGS, nullptr);
        FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&TEXT_COLOR, nullptr);
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        FrameSetOpacity(m_frameId, 0.0f);
        if (record->codedText && record->codedText[0]) {
            CtlTextSetCodedText(text, record->codedText);
        } else {
            // Nothing to read: the floor alone (the view drops such texts before queuing).
            m_duration = MIN_SECONDS - 1.0f;
        }
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->childCode != GM_NOTIFY_TEXT_CHILD_TEXT || n->notifyId != CTL_TEXT_NOTIFY_RESOLVED) return;
        if (m_duration != 0.0f) return;
        Array<char16_t> decoded;
        CtlTextGetText(n->frameId, &decoded);
        const uint32_t chars = decoded.Count() ? StrLen(decoded.Ptr()) : 0;
        m_duration = chars * SECONDS_PER_CHAR + 1.0f;
        uint32_t active = 0;
        FrameNotifyParent(m_frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, nullptr, &active);
        if (active) Show();
    }
    void OnTimer(void* p1) override {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!t || t->timerId != GM_NOTIFY_TEXT_TIMER) return;
        FadeOut();
        FrameNotifyParent(m_frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN, nullptr, nullptr);
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        if (const uint32_t text = FrameGetChild(m_frameId, GM_NOTIFY_TEXT_CHILD_TEXT))
            FrameSetMargins(text, PLACE_FILL, &rect, nullptr);
    }
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        const uint32_t text = FrameGetChild(m_frameId, GM_NOTIFY_TEXT_CHILD_TEXT);
        if (!m || !m->result || !text) return;
        MathRect rect = {0.0f, -10000.0f, m->availW, m->availH};
        MathVec2 occupied = {};
        FrameMeasureMargins(text, MEASURE_FLAGS, &rect, &occupied, nullptr);
        m->result->x = std::max(m->result->x, occupied.x);
        m->result->y = std::max(m->result->y, occupied.y);
    }
    void Activated() {
        if (m_duration != 0.0f) Show();
    }
    void Leaving(uint32_t* hide) {
        if (hide) *hide = 0;
        FrameKillTimer(m_frameId, GM_NOTIFY_TEXT_TIMER);
        FadeOut();
    }

private:
    void Show() {
        FrameFadeOpacity(m_frameId, 0.0f, 1.0f, FADE_SECONDS, 0);
        m_duration = std::max(m_duration + 1.0f, MIN_SECONDS);
        FrameKillTimer(m_frameId, GM_NOTIFY_TEXT_TIMER);
        FrameSetTimer(m_frameId, GM_NOTIFY_TEXT_TIMER, m_duration);
    }
    void FadeOut() {
        FrameKillTimer(m_frameId, GM_NOTIFY_TEXT_TIMER);
        FrameFadeOpacity(m_frameId, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
    }

    float m_duration = 0.0f;
};

}  // namespace

void GmNotifyTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->param && *hdr->param) {
        CNotifyText* ctl = static_cast<CNotifyText*>(UiCtlInstanceGet(hdr));
        if (hdr->msgId == UI_FRAME_QUEUE_MSG_ACTIVATED) ctl->Activated();
        else if (hdr->msgId == UI_FRAME_QUEUE_MSG_LEAVING) ctl->Leaving((uint32_t*)p2);
    }
    UiCtlInstance<CNotifyText>(hdr, p1, p2);
}

uint32_t GmNotifyTextEnqueue(uint32_t queueFrame, const GmNotifyTextRecord* record) {
    if (!record || !record->codedText || !record->codedText[0]) {
        LogMsg(LOG_ERROR, u"GmNotifyText: a notify text without text; dropped");
        return 0;
    }
    if (!queueFrame) return 0;
    UiPlacementItem item = {0, 0, GmNotifyTextProc, (void*)record};
    uint32_t frame = 0;
    FrameSendMsg(queueFrame, UI_FRAME_QUEUE_MSG_ENQUEUE, &item, &frame);
    return frame;
}
