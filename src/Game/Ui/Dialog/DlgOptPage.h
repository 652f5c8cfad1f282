// What the options window's pages share: a controller whose children are placed by one
// layout, measured and arranged through it. Interactive thread only.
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
