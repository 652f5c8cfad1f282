// The slider: an integer value in a range, chosen by dragging a thumb, holding the track
// (the thumb steps towards the pointer) or pressing arrow keys. Drawn with two plain quads
// (content requests a class stacked above may answer). Its base class is CtlDefProc.
// A slider without a range (min equal to max) ignores input until it gets one. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The class procedure; the create parameter is null or points to {i32 min, i32 max}.
void CtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t CTL_SLIDER_STYLE_VERTICAL = 0x2000;  // without it the slider is horizontal

struct CtlSliderRange {
    int32_t min;
    int32_t max;
};

// Asked by the slider of itself (message 88); it answers {4, 16, 8} itself and passes the
// message on to no one, so a class stacked above answers first.
struct CtlSliderMetrics {
    float trackThickness;
    float thumbHeight;
    float thumbWidth;
};

enum : uint32_t {
    CTL_SLIDER_MSG_SET_RANGE = 85,  // const CtlSliderRange*
    CTL_SLIDER_MSG_SET_VALUE = 86,  // the value (in range, else fatal); no notification
    CTL_SLIDER_MSG_GET_VALUE = 87,  // int32_t* out in p1 (required)
    CTL_SLIDER_MSG_METRICS = 88,    // CtlSliderMetrics* in p1
};

// Notifications to the parent.
enum : uint32_t {
    CTL_SLIDER_NOTIFY_PRESS = 7,    // p1 0: a primary press began
    CTL_SLIDER_NOTIFY_CHANGE = 8,   // p1 the new value, whenever it changes during interaction
    CTL_SLIDER_NOTIFY_RELEASE = 9,  // p1 the final value
};

// Content request kinds (layer 4 the track, layer 5 the thumb).
enum : uint32_t {
    CTL_SLIDER_REQUEST_TRACK = 1,
    CTL_SLIDER_REQUEST_THUMB = 2,
};

void CtlSliderSetRange(uint32_t frameId, int32_t min, int32_t max);
int32_t CtlSliderGetValue(uint32_t frameId);
