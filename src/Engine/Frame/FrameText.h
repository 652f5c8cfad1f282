// Text in frames: the one text layout that every text-drawing path shares. Text is fitted
// and broken into lines (blanks, newlines and the line-breaking rules of Chinese, Japanese
// and Korean text), the block is aligned in a rect, line origins snap to the pixel grid,
// and each line becomes a graphics-engine text model. Frames also ask here for coded texts
// to be resolved; the latest request of a frame and tag wins. Interactive thread only.
// Misuse by the program is a fatal assertion with the texts below.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

// Layout flags. RIGHT wins over CENTER and BOTTOM over VCENTER; without flags lines are
// left-aligned and the block starts at the top.
constexpr uint32_t FRAME_TEXT_CENTER = 0x1;
constexpr uint32_t FRAME_TEXT_RIGHT = 0x2;
constexpr uint32_t FRAME_TEXT_VCENTER = 0x4;
constexpr uint32_t FRAME_TEXT_BOTTOM = 0x8;
constexpr uint32_t FRAME_TEXT_SINGLE_LINE = 0x10;

// The drawing flags' effect bits: of those set, only the first of this order survives.
constexpr uint32_t FRAME_TEXT_EFFECT_BITS[] = {0x1, 0x8, 0x40, 0x10};

// One laid-out line: its first character, the characters drawn (trailing blanks left
// out), the characters it used up (with the blanks and newline it swallowed), and its
// rect in the frame's client space {x0, y0, x1, y1} (y0 the bottom).
struct FrameTextLine {
    const char16_t* start;
    uint32_t drawnCount;
    uint32_t consumedCount;
    MathRect rect;
};

// What a layout reports besides models. Each output's pointer is required when its flag
// is set ("params->bounds", "params->chars", "params->lineData", "params->flowCursor").
constexpr uint32_t FRAME_TEXT_PARAM_BOUNDS = 0x1;  // the union of the line rects
constexpr uint32_t FRAME_TEXT_PARAM_CHARS = 0x2;   // characters consumed in all
constexpr uint32_t FRAME_TEXT_PARAM_LINES = 0x4;   // one FrameTextLine appended per line
constexpr uint32_t FRAME_TEXT_PARAM_FLOW = 0x8;    // running text: the cursor in and out
struct FrameTextLayoutParams {
    uint32_t flags;
    MathRect* bounds;
    uint32_t* chars;
    Array<FrameTextLine>* lineData;
    // {x, y}: x is the first line's indent and, after the call, where the text ended on
    // its last line; y moves the rect's top down (<= 0) and follows the lines.
    MathVec2* flowCursor;
};

// The record form of a text layout (p1 of the message FrameSendTextMsg sends).
struct FrameTextLayoutRecord {
    const char16_t* text;
    int32_t charCount;  // -1: up to the terminator
    MathRect rect;
    uint32_t layoutFlags;
    uint32_t style;
    uint32_t drawFlags;
    uint32_t color;
    FrameTextLayoutParams* params;
    Array<HGrModel>* models;
};

// p1 of FRAME_MSG_TEXT_RESOLVED (p2 null); text is valid during the message only.
struct FrameTextResolvedMsg {
    uint32_t tag;
    const char16_t* text;
};

// --- Layout ------------------------------------------------------------------------------------
// text ("text") holds charCount characters (-1: up to the terminator; a NUL ends it early).
// style FRAME_TEXT_STYLE_DEFAULT is the frame's style; a colour with alpha 0 is the style's.
// With models, one text model per line is appended; the caller owns them.

// Lays out for the frame ("frameId"); params and models may not both be null ("params ||
// models").
void FrameDrawText(uint32_t frameId, const char16_t* text, int32_t charCount, const MathRect* rect,
                   uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, uint32_t color,
                   FrameTextLayoutParams* params, Array<HGrModel>* models);
// The size of the laid-out text's bounds without building models; {0, 0} without lines.
void FrameMeasureText(MathVec2* out, uint32_t frameId, const char16_t* text, int32_t charCount, const MathRect* rect,
                      uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, FrameTextLayoutParams* params);
// Sends msgId (>= FRAME_MSG_EX: "msgId >= FRAME_MSG_EX") to the frame with the record of
// these values as p1.
void FrameSendTextMsg(uint32_t frameId, uint32_t msgId, const char16_t* text, int32_t charCount,
                      const MathRect* rect, uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, uint32_t color,
                      FrameTextLayoutParams* params, Array<HGrModel>* models);

// --- Coded texts -------------------------------------------------------------------------------

// Resolves the coded string ("string") for the frame; FRAME_MSG_TEXT_RESOLVED {tag, text}
// follows later (or at once, from the text service's cache). A pending request of the
// same frame and tag is cancelled first, so only the latest text arrives; a destroyed
// frame gets none.
void FrameTextSetString(uint32_t frameId, const char16_t* codedString, uint32_t tag);
// Cancels and frees every pending request (frame-system shutdown).
void FrameTextCancelAll();

// --- Inside the frame system -----------------------------------------------------------------

struct Frame;
namespace IFrame {
// The layout behind the calls above, on a frame's record.
void FrameTextLayout(Frame* frame, const char16_t* text, int32_t charCount, const MathRect* rect, uint32_t layoutFlags,
                     uint32_t style, uint32_t drawFlags, uint32_t color, FrameTextLayoutParams* params,
                     Array<HGrModel>* models);
}  // namespace IFrame
