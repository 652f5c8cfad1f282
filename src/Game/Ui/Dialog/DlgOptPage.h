// What the options window's pages share: a controller whose children are placed by one
// layout, measured and arranged through it, and the column and label rows of the pages
// with the mobile HUD's narrower variant. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Controls/CtlLayout.h"
#include "Engine/Frame/Frame.h"
#include "Game/Ui/Controls/UiCtl.h"

class CDlgOptPage : public UiCtl {
public:
    void OnSized(void* p1) override;    // arranges the layout in the client rect
    void OnMeasure(void* p1) override;  // the layout's size, when it has one

protected:
    Ui::CLayout m_layout;
};

// FRAME_MSG_MEASURE of a page's procedure: the default answer first, then the page's
// layout over it (the controller's dispatch would answer before the default).
void DlgOptPageMeasure(const FrameMsgHdr* hdr, void* p1, void* p2);

// The page's column (fills the width, consumes). With the client feature "MobileHUD" on it
// keeps DLG_OPT_MOBILE_MARGIN from both sides. Close it with End.
Ui::CLayout::SizeNode* DlgOptPageBeginColumn(Ui::CLayout* layout);
// One label and control row: the label labelWidth wide (0: as measured), the control filling
// the rest; with "MobileHUD" on the two take fixed shares of the row instead
// (DLG_OPT_MOBILE_LABEL_SHARE on the left, DLG_OPT_MOBILE_CONTROL_SHARE on the right),
// whatever the label's length.
void DlgOptPageAddRow(Ui::CLayout* layout, uint32_t labelCode, uint32_t controlCode, float labelWidth);

constexpr float DLG_OPT_MOBILE_MARGIN = 20.0f;
constexpr float DLG_OPT_MOBILE_LABEL_SHARE = 0.5f;
constexpr float DLG_OPT_MOBILE_CONTROL_SHARE = 0.475f;  // the rest of the row is the gap between
