#include "Game/Ui/Dialog/DlgOptPage.h"

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"

void CDlgOptPage::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    MathRect rect = {0.0f, 0.0f, sized->clientW, sized->clientH};
    m_layout.Arrange(&rect);
}

void CDlgOptPage::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m->result) return;
    const MathVec2 max = {m->availW, m->availH};
    MathVec2 size;
    m_layout.Measure(&size, &max);
    if (size.x != 0.0f || size.y != 0.0f) *m->result = size;
}

void DlgOptPageMeasure(const FrameMsgHdr* hdr, void* p1, void* p2) {
    FrameDefProc(hdr, p1, p2);
    if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr) ctl->OnMeasure(p1);
}
