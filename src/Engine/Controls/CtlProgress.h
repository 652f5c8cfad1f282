// The progress bar: a current value out of a maximum, drawn as a filled bar with an
// optional text (the caller's, or an automatic percent or fraction), which can also run by
// itself at a number of increments per second. It takes no pointer input. Its base class
// is CtlDefProc; classes stacked above restyle it by answering what it sends itself (the
// fill request, the draw record, the text record). Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Gr.h"

// The class procedure; it takes no create parameter.
void CtlProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles: automatic text "NN%" (current x 100 / max), or "current / max"; percent wins
// when both are set. A caller text (message 91) is not allowed with either.
constexpr uint32_t CTL_PROGRESS_STYLE_PERCENT = 0x2000;
constexpr uint32_t CTL_PROGRESS_STYLE_FRACTION = 0x4000;
constexpr uint32_t CTL_PROGRESS_AUTO_TEXT_STYLE_MASK = CTL_PROGRESS_STYLE_PERCENT | CTL_PROGRESS_STYLE_FRACTION;

enum : uint32_t {
    CTL_PROGRESS_MSG_GET_CURRENT = 85,  // uint32_t* out in p2 (required)
    CTL_PROGRESS_MSG_GET_MAX = 86,      // uint32_t* out in p2 (required)
    CTL_PROGRESS_MSG_SET_CURRENT = 87,  // the value in p1
    CTL_PROGRESS_MSG_SET_RATE = 88,     // const float* increments per second (0 stops; sign: direction)
    CTL_PROGRESS_MSG_SET_MAX = 89,      // the value in p1
    CTL_PROGRESS_MSG_SET_PERCENT = 90,  // current = p1 x max / 100
    CTL_PROGRESS_MSG_SET_TEXT = 91,     // coded text or null (clears)
    CTL_PROGRESS_MSG_DRAW_TEXT = 92,    // sent to itself: FrameTextLayoutRecord*
    CTL_PROGRESS_MSG_DRAW = 93,         // sent to itself: CtlProgressDrawMsg*
    CTL_PROGRESS_MSG_INVALIDATE = 94,   // sent to itself: bits 1|2 the fill, 4 the text
};

constexpr uint32_t CTL_PROGRESS_NOTIFY_DONE = 7;  // a running bar reached 0 or max
constexpr uint32_t CTL_PROGRESS_REQUEST_FILL = 1;  // content request kind of the fill (layer 4)

// p1 of CTL_PROGRESS_MSG_DRAW.
struct CtlProgressDrawMsg {
    uint32_t layers;
    MathRect client;
    MathRect outer;
    uint32_t current;
    uint32_t max;
    const char16_t* text;  // null when there is none
};

// The default drawing of the draw record: the fill (current / max of the width, none when
// max is 0) and, on a horizontal bar tall enough for its font, the text.
void CtlProgressDraw(uint32_t frameId, const CtlProgressDrawMsg* msg);
void CtlProgressSetIncrementsPerSecond(uint32_t frameId, float incrementsPerSecond);
uint32_t CtlProgressGetCurrent(uint32_t frameId);

// For vertical bars: a valid rect taller than wide; such a rect turned into the horizontal
// {y0, -x1, y1, -x0} (fatal unless vertical); the quarter turn that takes models built in
// the turned rect back (each model's world transform 0).
bool CtlProgressRectIsVertical(const MathRect* rect);
void CtlProgressRotateRect(MathRect* rect);
void CtlProgressRotateModels(uint32_t count, const HGrModel* models);
