// Tab pages: a control holding pages (child frames of caller-chosen procedures) with one
// tab button per page in rows along its top edge; exactly the page whose tab is checked is
// shown. Tabs shrink evenly when they do not fit, or wrap into further rows. Classes
// stacked above choose the look through the metrics message. Also the drag model, a tiny
// control that shows one model. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Gr.h"

// The page control's procedure (base CtlDefProc); it takes no create parameter.
void CtlPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The drag model's procedure (a root class); the create parameter points to an HGrModel or
// is null.
void CtlDragModelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles of the page control.
constexpr uint32_t CTL_PAGE_STYLE_SINGLE_TAB = 0x2000;  // one page shows no tab and fills the control
constexpr uint32_t CTL_PAGE_STYLE_FIT_HEIGHT = 0x8000;  // measured height: the selected page's
constexpr uint32_t CTL_PAGE_STYLE_FIT_WIDTH = 0x10000;  // measured width: the selected page's
constexpr uint32_t CTL_PAGE_STYLE_WRAP = 0x20000;       // tabs wrap into rows instead of shrinking

// A page has its page code (0 or more); its tab button has ~pageCode (below 0).
inline bool CtlPageIsBtnCode(int32_t code) { return code < 0; }

// The record of CTL_PAGE_MSG_ADD_PAGE.
struct CtlPageItem {
    const char16_t* label;  // the tab button's coded label
    uint32_t style;         // the page's style
    int32_t code;           // the page code (not a button code)
    FrameProc proc;         // the page's procedure
    void* createParam;      // the page's create parameter
};

// Asked by the control of itself (p1 1 in single-page mode), zero-filled first; the
// control answers its defaults {none, none, 0, 1, 0, 20, 0} and passes the message on to
// no one, so a class stacked above answers first.
struct CtlPageMetrics {
    FrameProc pageClass;  // stacked on every page, or null
    FrameProc tabClass;   // stacked on every tab button, or null
    float leftInset;      // of the tab row
    float tabGap;         // after each tab button
    float pageGap;        // between the lowest tab row and the pages
    float rowHeight;
    float minTabWidth;
};

// p1 of CTL_PAGE_NOTIFY_PAGE: a notification of a page.
struct CtlPageNotifyMsg {
    int32_t pageCode;
    uint32_t notifyId;
    void* p1;
};

enum : uint32_t {
    CTL_PAGE_MSG_ADD_PAGE = 85,       // const CtlPageItem*, uint32_t* out page frame id
    CTL_PAGE_MSG_DISABLE_TAB = 86,    // page code: the tab button is disabled (if it exists)
    CTL_PAGE_MSG_ENABLE_TAB = 87,     // page code
    CTL_PAGE_MSG_GET_SELECTED = 88,   // -, int32_t* out (-1: none)
    CTL_PAGE_MSG_GET_PAGE_FRAME = 89, // page code, uint32_t* out (0: none)
    CTL_PAGE_MSG_GET_PAGE_CODE = 90,  // button code, int32_t* out
    CTL_PAGE_MSG_IS_ENABLED = 91,     // page code, uint32_t* out (the tab button must exist)
    CTL_PAGE_MSG_SELECT = 92,         // page code: selected without notification
    CTL_PAGE_MSG_METRICS = 93,        // single-page mode, CtlPageMetrics*
};

enum : uint32_t {
    CTL_PAGE_NOTIFY_SELECTED = 7,  // p1 the page code: a tab click selected the page
    CTL_PAGE_NOTIFY_PAGE = 8,      // p1 const CtlPageNotifyMsg*: a page notified
};

constexpr uint32_t CTL_DRAG_MODEL_MSG_SET_MODEL = 85;  // const HGrModel* (the model may be null)

uint32_t CtlPageAddPage(uint32_t pagesFrameId, const CtlPageItem* item);
uint32_t CtlPageGetPageFrame(uint32_t pagesFrameId, int32_t pageCode);
int32_t CtlPageGetPageCode(uint32_t pagesFrameId, int32_t btnCode);
bool CtlPageIsPageEnabled(uint32_t pagesFrameId, int32_t pageCode);
int32_t CtlPageGetSelected(uint32_t pagesFrameId);
