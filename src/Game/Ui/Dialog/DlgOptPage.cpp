/*
 * Keeps an options page's children in one layout, which answers both the sized and the measure
 * message, and supplies the column and label rows a page fills that layout with before either
 * arrives.
 */
#include "Game/Ui/Dialog/DlgOptPage.h"

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Net/Cli/Feature.h"

void CDlgOptPage::OnSized(void* p1) {
    m_layout.ArrangeSized((const FrameSizedMsg*)p1);
}

void CDlgOptPage::OnMeasure(void* p1) {
    m_layout.MeasureInto((const FrameMeasureMsg*)p1);
}

// The frame may have no controller, so both levels of hdr->param are tested before the instance is
// fetched; without one, the default answer stands.
void DlgOptPageMeasure(const FrameMsgHdr* hdr, void* p1, void* p2) {
    FrameDefProc(hdr, p1, p2);
    if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr) ctl->OnMeasure(p1);
}

Ui::CLayout::SizeNode* DlgOptPageBeginColumn(Ui::CLayout* layout) {
    Ui::CLayout::SizeNode* column = layout->BeginColumn(3, 0, 1);
    if (FeatureIsEnabled(FEATURE_MOBILE_HUD)) {
        const MathRect margins = {DLG_OPT_MOBILE_MARGIN, 0.0f, DLG_OPT_MOBILE_MARGIN, 0.0f};
        column->SetMargins(&margins);
    }
    return column;
}

// Needs an open column and closes only its own row, so the next row can follow directly.
void DlgOptPageAddRow(Ui::CLayout* layout, uint32_t labelCode, uint32_t controlCode, float labelWidth) {
    layout->BeginRow(3, 0, 1);
    if (FeatureIsEnabled(FEATURE_MOBILE_HUD)) {
        // Both shares are of the same row (the layout takes consecutive shares of one size);
        // the control keeps to the right edge, so what is left is the gap between the two.
        const MathVec2 labelShare = {DLG_OPT_MOBILE_LABEL_SHARE, 0.0f};
        // The shares 0.5 and 0.475 leave 0.025 of the row: at a width of 400, the label gets 200,
        // the control 190 and the gap 10.
        const MathVec2 controlShare = {DLG_OPT_MOBILE_CONTROL_SHARE, 0.0f};
        layout->AddFrame(labelCode, 0, 1, 1)->SetDims(&labelShare, Ui::CLayout::DIMS_FRACTION);
        layout->AddFrame(controlCode, 2, 1, 1)->SetDims(&controlShare, Ui::CLayout::DIMS_FRACTION);
    } else {
        Ui::CLayout::SizeNode* label = layout->AddFrame(labelCode, 0, 1, 1);
        if (labelWidth > 0.0f) {
            const MathVec2 dims = {labelWidth, 0.0f};
            label->SetDims(&dims, Ui::CLayout::DIMS_FIXED);
        }
        layout->AddFrame(controlCode, 3, 1, 1);
    }
    layout->End();
}
