/*
 * Joins two child frames, a game button and a multi-line text, into one control. Creation builds
 * both children and a one-row layout, which later answers measuring and arranges them at each
 * resize. Messages meant for the button are passed down in UiCtlCheckLabelProc before the instance
 * sees them, while the button's notifications come back through OnNotify and go up to the parent.
 * The child codes tie creation, layout, forwarding and notifications together.
 */
#include "Game/Ui/Controls/UiCtlCheckLabel.h"

#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

namespace {

// The button's notifications that the frame passes on as its own.
constexpr uint32_t UI_CHECK_LABEL_NOTIFY_FIRST = 7, UI_CHECK_LABEL_NOTIFY_LAST = 12;

class CCheckLabel : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const UiCtlCheckLabelCreate* record = p1 ? *(const UiCtlCheckLabelCreate* const*)p1 : nullptr;
        // Stands in for a missing record: no extra button style and no text, so the rest needs no
        // null checks.
        const UiCtlCheckLabelCreate none = {};
        if (!record) record = &none;
        const uint32_t frame = m_frameId;
        FrameCreate(frame, record->buttonStyle | UI_CTL_CHECK_LABEL_BUTTON_STYLE, UI_CTL_CHECK_LABEL_BUTTON,
                    UiCtlBtnProc, nullptr, nullptr);
        const uint32_t label = FrameCreate(frame, 0, UI_CTL_CHECK_LABEL_TEXT, CtlTextMlProc, nullptr, nullptr);
        FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
        CtlTextMlSetFlags(label, UI_CTL_CHECK_LABEL_TEXT_FLAGS);
        // The coded label wins when both are given; with neither, the text child stays without a
        // text.
        if (record->codedLabel) CtlTextMlSetCodedText(label, record->codedLabel);
        else if (record->plainLabel) CtlTextMlSetPlainText(label, record->plainLabel);
        m_layout.SetFrame(frame);
        m_layout.BeginRow(0, 1, 0);
        // The layout refers to the children by code, so these must be the codes they were created
        // with above.
        m_layout.AddFrame(UI_CTL_CHECK_LABEL_BUTTON, 0, 1, 1);
        m_layout.AddFrame(UI_CTL_CHECK_LABEL_TEXT, 0, 1, 1);
        m_layout.End();
        FrameRequestLayout(frame);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m || m->childCode != UI_CTL_CHECK_LABEL_BUTTON) return;
        // Only ids 7 to 12 from the button go up, under this frame's own id; notifications from
        // the text child are dropped above.
        if (m->notifyId < UI_CHECK_LABEL_NOTIFY_FIRST || m->notifyId > UI_CHECK_LABEL_NOTIFY_LAST) return;
        FrameNotifyParent(m_frameId, m->notifyId, m->p1, m->p2);
    }

    void OnSized(void* p1) override {
        m_layout.ArrangeSized((const FrameSizedMsg*)p1);
    }

    void Measure(const FrameMeasureMsg* m) const {
        m_layout.MeasureInto(m);
    }

private:
    Ui::CLayout m_layout;
};

}  // namespace

// The size is cleared first, so it stays {0, 0} when the text child does not exist.
void UiCtlCheckLabelGetTextSize(MathVec2* out, uint32_t frameId) {
    *out = {0.0f, 0.0f};
    FrameSendMsg(frameId, UI_CTL_CHECK_LABEL_MSG_GET_TEXT_SIZE, out, nullptr);
}

void UiCtlCheckLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    // Codes 85 to 96 end here even when the button is missing; 97 and 98 are the control's own.
    if (msgId >= UI_CTL_CHECK_LABEL_MSG_FIRST_BUTTON && msgId <= UI_CTL_CHECK_LABEL_MSG_LAST_BUTTON) {
        if (uint32_t button = FrameGetChild(hdr->frameId, UI_CTL_CHECK_LABEL_BUTTON))
            FrameSendMsg(button, msgId, p1, p2);
        return;
    }
    switch (msgId) {
        case UI_CTL_CHECK_LABEL_MSG_GET_TEXT_SIZE: {
            MathVec2* out = (MathVec2*)p1;
            const uint32_t label = FrameGetChild(hdr->frameId, UI_CTL_CHECK_LABEL_TEXT);
            const MathVec2 max = {0.0f, 0.0f};  // unbounded
            if (out && label) FrameGetDesiredSize(out, label, &max);
            return;
        }
        case UI_CTL_CHECK_LABEL_MSG_SET_COLOR:
            if (uint32_t label = FrameGetChild(hdr->frameId, UI_CTL_CHECK_LABEL_TEXT))
                CtlTextMlSetColor(label, (const uint32_t*)p1);
            return;
        case FRAME_MSG_ENABLE:
            if (uint32_t button = FrameGetChild(hdr->frameId, UI_CTL_CHECK_LABEL_BUTTON))
                FrameEnable(button, p1 != nullptr);
            // Goes on to the instance after the button is switched, unlike the control messages
            // above, which return.
            break;
        case FRAME_MSG_MEASURE:
            FrameDefProc(hdr, p1, p2);
            // The parameter word is empty while no instance exists; the default answer then
            // stands.
            if (hdr->param && *hdr->param)
                static_cast<CCheckLabel*>(UiCtlInstanceGet(hdr))->Measure((const FrameMeasureMsg*)p1);
            return;
        default: break;
    }
    UiCtlInstance<CCheckLabel>(hdr, p1, p2);
}
