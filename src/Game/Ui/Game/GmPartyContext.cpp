/*
 * Builds a dialog of one text above two buttons and turns a click into either a notification to
 * the parent or a close. OnCreate copies the values and makes the children, OnMeasure reports the
 * size the dialog would like, and OnSized places the children in the size it got. Both size
 * handlers start from the height the text needs at a given width, so a change to the arrangement
 * has to be made in both.
 */
#include "Game/Ui/Game/GmPartyContext.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/GmMeasure.h"

// The question fills the top of the dialog at the width it is given; the buttons share one
// row under it, a font line lower, "Cancel" at the right and "Accept" beside it.

namespace {

constexpr uint32_t HEADER_STYLE = 0x4300, ACCEPT_STYLE = 0xC40000, CANCEL_STYLE = 0x442000;
constexpr uint32_t HEADER_COLOR = 0xFFF0F0F0;
// This differs from PLACE_ACCEPT in consuming width: "Cancel" takes its share off the common
// rectangle, which is what puts "Accept" beside it and not on top of it.
constexpr uint32_t PLACE_CANCEL = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_RIGHT | FRAME_PLACE_CENTER;
constexpr uint32_t PLACE_ACCEPT = FRAME_PLACE_RIGHT | FRAME_PLACE_CENTER;
constexpr float BUTTON_MIN_WIDTH = 100.0f;

class CGmPartyContext : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // Copied at creation, so the caller's options need not outlive it; the accept notification
    // passes a pointer to this array.
    uint32_t m_values[GM_PARTY_CONTEXT_VALUES] = {};
};

void CGmPartyContext::OnCreate(void* p1, uint32_t) {
    // p1 holds the address of the create parameter, which is itself a pointer, hence the second
    // dereference.
    const GmPartyContextOptions* options = p1 ? *(const GmPartyContextOptions* const*)p1 : nullptr;
    ASSERT_TEXT(options, "msg.createParam");
    ASSERT_TEXT(options->headerText, "contextOptions.headerText");
    for (uint32_t i = 0; i < GM_PARTY_CONTEXT_VALUES; ++i) m_values[i] = options->values[i];
    const uint32_t header = FrameCreate(m_frameId, HEADER_STYLE, GM_PARTY_CONTEXT_CHILD_HEADER, CtlTextMlProc,
                                        (void*)options->headerText, nullptr);
    CtlTextMlSetColor(header, &HEADER_COLOR);
    FrameCreate(m_frameId, ACCEPT_STYLE, GM_PARTY_CONTEXT_CHILD_ACCEPT, UiCtlBtnProc, (void*)options->acceptText,
                u"Accept");
    FrameCreate(m_frameId, CANCEL_STYLE, GM_PARTY_CONTEXT_CHILD_CANCEL, UiCtlBtnProc, (void*)options->cancelText,
                u"Cancel");
}

void CGmPartyContext::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m || m->notifyId != CTL_BTN_NOTIFY_CLICK) return;
    // Accepting does not close the dialog here, and cancelling sends no notification of its own.
    if (m->childCode == GM_PARTY_CONTEXT_CHILD_ACCEPT)
        FrameNotifyParent(m_frameId, GM_PARTY_CONTEXT_NOTIFY_ACCEPT, m_values, nullptr);
    else if (m->childCode == GM_PARTY_CONTEXT_CHILD_CANCEL) FrameClose(m_frameId);
}

void CGmPartyContext::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    const float w = m->clientW, h = m->clientH;
    // Heights count up from the bottom edge. In a client area of 300 by 120 with a text 40 high
    // and a font line of 16, the text sits at y = 80 and the buttons get the strip from 0 to 64.
    const float headerH = GmDesiredSize(Child(GM_PARTY_CONTEXT_CHILD_HEADER), w).y;
    const MathVec2 at = {0.0f, h - headerH}, size = {w, headerH};
    FrameSetRect(Child(GM_PARTY_CONTEXT_CHILD_HEADER), &at, &size);
    const float buttonsTop = h - headerH - FrameGetFontHeight(m_frameId);
    // With no room left under the text the buttons keep whatever placement they had.
    if (buttonsTop <= 0.0f) return;
    MathRect rect = {0.0f, 0.0f, w, buttonsTop};
    FrameMarginsParams width = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0, 0, 0, 0, 0};
    // "Cancel" has to be placed first, because both calls share rect and the second works with
    // what the first leaves of it.
    FrameSetMargins(Child(GM_PARTY_CONTEXT_CHILD_CANCEL), PLACE_CANCEL, &rect, &width);
    FrameSetMargins(Child(GM_PARTY_CONTEXT_CHILD_ACCEPT), PLACE_ACCEPT, &rect, &width);
}

void CGmPartyContext::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m || !m->result) return;
    // Measured at the fixed dialog width, while OnSized uses the actual one; at another width the
    // text may wrap to a different height.
    const float header = GmDesiredSize(Child(GM_PARTY_CONTEXT_CHILD_HEADER), GM_PARTY_CONTEXT_WIDTH).y;
    // Stays zero when the accept button does not exist. Its height stands for the whole row, as
    // both buttons share it.
    MathVec2 accept = {0.0f, 0.0f};
    if (const uint32_t button = Child(GM_PARTY_CONTEXT_CHILD_ACCEPT)) FrameGetNaturalSize(&accept, button);
    *m->result = {GM_PARTY_CONTEXT_WIDTH, header + FrameGetFontHeight(m_frameId) + accept.y};
}

}  // namespace

void GmPartyContextProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CGmPartyContext>(hdr, p1, p2); }
