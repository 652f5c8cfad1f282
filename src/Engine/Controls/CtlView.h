// The scrolling view: shows a page frame larger than itself through a clipping container,
// with an optional header above the page and up to two scroll bars that exist only while
// the page does not fit. It scrolls by wheel, by the bars, by touch swipes and on request.
// Its own messages are numbered downwards from 0x7FFFFFFF; every other control message
// (from FRAME_MSG_EX up) is passed on to the page, so a window can talk to the page's class
// through the view. It names no base class. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

// The class procedure; its create parameter is null or a CtlViewFrameDesc of the page.
void CtlViewProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The clip container's procedure: it relays its page's notifications to the view.
void CtlViewClipProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes of the view's children (the page is child 0 of the clip container).
enum : uint32_t {
    CTL_VIEW_CHILD_CLIP = 0,
    CTL_VIEW_CHILD_HEADER = 1,
    CTL_VIEW_CHILD_HSCROLL = 2,
    CTL_VIEW_CHILD_VSCROLL = 3,
};

// Styles. Left with right, and bottom with top, are refused at creation.
constexpr uint32_t CTL_VIEW_STYLE_PAGE_BOTTOM = 0x2000;       // a low page sits at the bottom, not the top
constexpr uint32_t CTL_VIEW_STYLE_PAGE_RIGHT = 0x4000;        // a narrow page sits at the right
constexpr uint32_t CTL_VIEW_STYLE_SCROLL_ON_BOTTOM = 0x8000;  // horizontal scrolling, bar at the bottom
constexpr uint32_t CTL_VIEW_STYLE_SCROLL_ON_LEFT = 0x10000;   // vertical scrolling, bar on the left
constexpr uint32_t CTL_VIEW_STYLE_SCROLL_ON_RIGHT = 0x20000;  // vertical scrolling, bar on the right
constexpr uint32_t CTL_VIEW_STYLE_SCROLL_ON_TOP = 0x40000;    // horizontal scrolling, bar at the top
constexpr uint32_t CTL_VIEW_STYLE_ALWAYS_SCROLL = 0x80000;    // the enabled bars exist even when the page fits

// A page or header to create: style (0x300 is added), procedure and create parameter.
struct CtlViewFrameDesc {
    uint32_t style;
    FrameProc frameProc;
    void* param;
};

// One scroll bar's state; all zero when the bar does not exist.
struct CtlViewScrollData {
    uint32_t pageSize;
    int32_t rangeMin;
    int32_t rangeMax;
    int32_t position;
};

// The record of CTL_VIEW_NOTIFY_CHANGED: the page's size and both bars before and after a
// layout that changed the page's size.
struct CtlViewChange {
    float oldWidth, oldHeight;
    CtlViewScrollData oldH, oldV;
    float newWidth, newHeight;
    CtlViewScrollData newH, newV;
};

enum : uint32_t {
    CTL_VIEW_MSG_SHOW_HEADER = 0x7FFFFFF3,      // show, -
    CTL_VIEW_MSG_SET_SCROLL = 0x7FFFFFF4,       // vertical position, -
    CTL_VIEW_MSG_SET_PAGE = 0x7FFFFFF5,         // const CtlViewFrameDesc*, -
    CTL_VIEW_MSG_SET_STEP = 0x7FFFFFF6,         // step (wheel notch, arrow), -
    CTL_VIEW_MSG_SET_SCROLL2 = 0x7FFFFFF7,      // horizontal position, -
    CTL_VIEW_MSG_SET_HEADER = 0x7FFFFFF8,       // const CtlViewFrameDesc*, -
    CTL_VIEW_MSG_SCROLL_TO_RECT = 0x7FFFFFF9,   // const MathRect* of the page, -
    CTL_VIEW_MSG_SHOW_SCROLL_BARS = 0x7FFFFFFA, // show, -
    CTL_VIEW_MSG_GET_SCROLL_DATA3 = 0x7FFFFFFB, // -, CtlViewScrollData* (vertical)
    CTL_VIEW_MSG_GET_PAGE = 0x7FFFFFFC,         // -, uint32_t*
    // Asked of the view's own class stack (and through it of the page) by the layout:
    // -, FrameProc* (zeroed first): a procedure to push on every new scroll bar.
    CTL_VIEW_MSG_SCROLL_BAR_PROC = 0x7FFFFFFD,
    CTL_VIEW_MSG_GET_SCROLL_DATA2 = 0x7FFFFFFE,  // -, CtlViewScrollData* (horizontal)
    CTL_VIEW_MSG_GET_HEADER = 0x7FFFFFFF,        // -, uint32_t*
    CTL_VIEW_MSG_LAST_OWN = 0x7FFFFFF3,          // the lowest of the view's own ids
};

// After a layout that changed the page's size; p1 const CtlViewChange*.
constexpr uint32_t CTL_VIEW_NOTIFY_CHANGED = 0x7FFFFFFF;

void CtlViewShowHeader(uint32_t frameId, bool show);
void CtlViewSetScroll(uint32_t frameId, uint32_t position);
void CtlViewSetPage(uint32_t frameId, uint32_t style, FrameProc frameProc, void* param);
void CtlViewSetStep(uint32_t frameId, int32_t step);
void CtlViewSetScroll2(uint32_t frameId, uint32_t position);
void CtlViewSetHeader(uint32_t frameId, uint32_t style, FrameProc frameProc, void* param);
void CtlViewScrollToRect(uint32_t frameId, const MathRect* rect);
void CtlViewShowScrollBars(uint32_t frameId, bool show);
void CtlViewGetScrollData3(uint32_t frameId, CtlViewScrollData* data);
uint32_t CtlViewGetPage(uint32_t frameId);
void CtlViewGetScrollData2(uint32_t frameId, CtlViewScrollData* data);
uint32_t CtlViewGetHeader(uint32_t frameId);
