// The scroll bar: an integer range of positions, a page size and a position, with two step
// buttons, a track and a draggable thumb, vertical or horizontal. It moves nothing itself:
// every user action becomes a notification to its parent (one step, one page or a wanted
// position) and the parent answers by setting the position back. Its base class is
// CtlDefProc. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The class procedure; it takes no create parameter.
void CtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles (the frame's style word).
constexpr uint32_t CTL_SCROLL_STYLE_HORIZONTAL = 0x2000;
// The thumb is mirrored (position min at the far end) and every step notification swaps
// (line inc with line dec, page inc with page dec), for buttons, track and keys alike.
constexpr uint32_t CTL_SCROLL_STYLE_REVERSED = 0x4000;
// Neither track nor thumb: the bar is exactly two buttons long.
constexpr uint32_t CTL_SCROLL_STYLE_BUTTONS_ONLY = 0x8000;

// The parts of the bar a press can land on (0: none).
enum CtlScrollElement : uint32_t {
    CTL_SCROLL_ELEMENT_NONE = 0,
    CTL_SCROLL_ELEMENT_INC_BUTTON = 1,  // bottom / right
    CTL_SCROLL_ELEMENT_DEC_BUTTON = 2,  // top / left
    CTL_SCROLL_ELEMENT_INC_TRACK = 3,   // track below / right of the thumb
    CTL_SCROLL_ELEMENT_DEC_TRACK = 4,   // track above / left of the thumb
    CTL_SCROLL_ELEMENT_THUMB = 5,
    CTL_SCROLL_ELEMENT_COUNT
};

// The span of positions min..max, both included.
struct CtlScrollRange {
    uint32_t min;
    uint32_t max;
};

// The answer to CTL_SCROLL_MSG_METRICS, zero-filled before it is asked.
struct CtlScrollMetrics {
    float thickness;     // 0: 12 units
    float buttonLength;  // 0: square buttons; negative: no buttons
};

enum : uint32_t {
    // Asked by the bar of itself; a class stacked above answers. p2 CtlScrollMetrics*.
    CTL_SCROLL_MSG_METRICS = 85,
    CTL_SCROLL_MSG_GET_ELEMENT = 86,  // -, uint32_t* (the pressed element)
    CTL_SCROLL_MSG_GET_SIZE = 87,     // -, uint32_t*
    CTL_SCROLL_MSG_GET_POS = 88,      // -, uint32_t*
    CTL_SCROLL_MSG_GET_RANGE = 89,    // -, CtlScrollRange*
    CTL_SCROLL_MSG_SMOOTH_BY = 90,    // signed number of positions (intptr_t), -
    // const CtlScrollRange* of positions min up to but not including max: asks the parent
    // (notification POSITION) to scroll it into view; the position itself does not change.
    CTL_SCROLL_MSG_BRING_INTO_VIEW = 91,
    CTL_SCROLL_MSG_SET_SIZE = 92,   // page size (below 1 becomes 1), -
    CTL_SCROLL_MSG_SET_POS = 93,    // position (clamped), -
    CTL_SCROLL_MSG_SET_RANGE = 94,  // const CtlScrollRange* (max >= min), -
};

// Notifications to the parent; p2 is null.
enum : uint32_t {
    CTL_SCROLL_NOTIFY_LINE_INC = 7,  // p1 0
    CTL_SCROLL_NOTIFY_LINE_DEC = 8,  // p1 0
    CTL_SCROLL_NOTIFY_PAGE_INC = 9,  // p1 0
    CTL_SCROLL_NOTIFY_PAGE_DEC = 10, // p1 0
    CTL_SCROLL_NOTIFY_POSITION = 11, // p1 the wanted position
};

// Senders. Positions outside the valid span are clamped: when the page is smaller than the
// range the valid positions run from min to max - size + 1, otherwise only min is valid.
void CtlScrollSetRange(uint32_t frameId, uint32_t min, uint32_t max);
void CtlScrollSetSize(uint32_t frameId, uint32_t size);
void CtlScrollSetPos(uint32_t frameId, uint32_t pos);
CtlScrollRange CtlScrollGetRange(uint32_t frameId);
uint32_t CtlScrollGetSize(uint32_t frameId);
uint32_t CtlScrollGetPos(uint32_t frameId);
uint32_t CtlScrollGetElement(uint32_t frameId);
// Scrolls smoothly by delta positions over the next frame ticks (notification POSITION on
// each tick until the target is reached).
void CtlScrollSmoothBy(uint32_t frameId, int32_t delta);
// Asks the parent to bring positions [first, end) into view.
void CtlScrollBringIntoView(uint32_t frameId, uint32_t first, uint32_t end);
