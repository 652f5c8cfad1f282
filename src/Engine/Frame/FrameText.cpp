#include "Engine/Frame/FrameText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTextBreak.h"

// The text layout of every text-drawing path: fit and break the lines, align the block,
// snap each line's origin to the pixel grid, report what was asked and build one text model
// per line.

namespace {

// Lines are spaced two units (two pixels when stepping) apart.
constexpr float TEXT_LINE_GAP = 2.0f;
// A rect at least this tall counts as unbounded: the line count is capped instead.
constexpr float TEXT_UNBOUNDED_HEIGHT = 4194303.0f;
constexpr uint32_t TEXT_UNBOUNDED_LINES = 1000;
constexpr float TEXT_UNBOUNDED_WIDTH = 1.0e9f;  // a measure that never stops at the width
// Text models are cut by the frame's projection, not by the glyph builder.
constexpr float TEXT_NO_CLIP[4] = {-1.0e30f, -1.0e30f, 1.0e30f, 1.0e30f};

struct FontMeasure {
    HGrFont font;
    float height;
    uint32_t flags;
};

void FontMeasureFit(void* context, const char16_t* text, uint32_t count, float maxWidth, uint32_t* fitCount,
                    float* width) {
    const FontMeasure* m = (const FontMeasure*)context;
    GrFontMeasureText(m->font, text, count, maxWidth, m->height, m->flags, fitCount, width);
}

// Of the effect bits, the first set in priority order survives.
uint32_t TextReduceEffects(uint32_t drawFlags) {
    uint32_t all = 0;
    for (uint32_t bit : FRAME_TEXT_EFFECT_BITS) all |= bit;
    for (uint32_t bit : FRAME_TEXT_EFFECT_BITS)
        if (drawFlags & bit) return (drawFlags & ~all) | bit;
    return drawFlags;
}

struct LaidLine {
    const char16_t* start;
    uint32_t drawn;
    uint32_t consumed;
    float width;
};

// How far running text goes on after a line: its width, and when its characters end with
// blanks (a newline ends the count), the room they take too. The font measures a line to
// its last ink, so blanks count only in front of a character: the line is measured in front
// of one and the character is taken off again. Running text needs that room: "The " before
// a tag that colours "golden" must not join the words.
float RunningWidth(const FrameTextMeasurer& measurer, const LaidLine& line) {
    const char16_t* end = line.start + line.consumed;
    if (end == line.start || !FrameTextIsBlank(end[-1]) || end[-1] == u'\n') return line.width;
    std::u16string probe(line.start, end);
    probe += u'x';
    uint32_t fit;
    float withBlanks, alone;
    measurer.fit(measurer.context, probe.c_str(), (uint32_t)probe.size(), TEXT_UNBOUNDED_WIDTH, &fit, &withBlanks);
    measurer.fit(measurer.context, u"x", 1, TEXT_UNBOUNDED_WIDTH, &fit, &alone);
    return std::max(line.width, withBlanks - alone);
}

}  // namespace

namespace IFrame {

void FrameTextLayout(Frame* frame, const char16_t* text, int32_t charCount, const MathRect* rectIn,
                     uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, uint32_t color,
                     FrameTextLayoutParams* params, Array<HGrModel>* models) {
    ASSERT_TEXT(text, "text");
    ASSERT_TEXT(params || models, "params || models");
    ASSERT(rectIn);
    uint32_t want = params ? params->flags : 0;
    ASSERT_TEXT(!(want & FRAME_TEXT_PARAM_BOUNDS) || params->bounds, "params->bounds");
    ASSERT_TEXT(!(want & FRAME_TEXT_PARAM_CHARS) || params->chars, "params->chars");
    ASSERT_TEXT(!(want & FRAME_TEXT_PARAM_LINES) || params->lineData, "params->lineData");
    ASSERT_TEXT(!(want & FRAME_TEXT_PARAM_FLOW) || params->flowCursor, "params->flowCursor");
    MathVec2* cursor = (want & FRAME_TEXT_PARAM_FLOW) ? params->flowCursor : nullptr;

    if (style == FRAME_TEXT_STYLE_DEFAULT) style = frame->text.m_styleIndex;
    const FrameTextStyle* s = FrameTextStyleGet(style);
    HGrFont font;
    float lh, offset;
    uint32_t value;
    FrameFontGet(s->fontIndex, &font, &lh, &value, &offset);
    ASSERT_TEXT(lh != 0.0f, "fontHeight");
    drawFlags = TextReduceEffects(drawFlags | s->drawFlags | value);
    if (!(color >> 24)) color = s->color;
    ASSERT_TEXT(color >> 24, "color.a");

    MathRect rect = *rectIn;
    if (cursor) rect.y1 = std::max(rect.y1 + cursor->y, rect.y0);
    float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    if (w < 0 || h < 0) w = h = 0;
    uint32_t maxLines;
    if (layoutFlags & FRAME_TEXT_SINGLE_LINE) maxLines = 1;
    else if (h > TEXT_UNBOUNDED_HEIGHT) maxLines = TEXT_UNBOUNDED_LINES;
    else maxLines = std::max(1u, (uint32_t)std::lround((h + TEXT_LINE_GAP) / (lh + TEXT_LINE_GAP)));

    FontMeasure measure = {font, lh, drawFlags};
    FrameTextMeasurer measurer = {FontMeasureFit, &measure};
    Array<LaidLine> lines;
    const char16_t* at = text;
    uint32_t remaining = charCount < 0 ? StrLen(text) : (uint32_t)charCount;
    uint32_t consumed = 0;
    for (float indent = cursor ? cursor->x : 0.0f; lines.Count() < maxLines && remaining && *at; indent = 0) {
        LaidLine line = {at, 0, 0, 0.0f};
        uint32_t before = remaining;
        FrameTextFitLine(&at, &remaining, w, indent, layoutFlags, &measurer, &line.drawn, &line.width);
        line.consumed = before - remaining;
        consumed += line.consumed;
        lines.Add(line);
        // Not one character fits a whole line: every further line would be as empty.
        if (!line.consumed && indent <= 0) break;
    }

    if (want & FRAME_TEXT_PARAM_CHARS) *params->chars = consumed;
    MathRect bounds = {rect.x1, rect.y1, rect.x0, rect.y0};
    if (want & FRAME_TEXT_PARAM_LINES) params->lineData->Reserve(lines.Count());

    float unit = FrameGetPixelUnit();
    uint32_t count = lines.Count();
    float y;
    if (layoutFlags & FRAME_TEXT_BOTTOM) y = (lh + TEXT_LINE_GAP) * (float)(count - 1) + rect.y0;
    else if (layoutFlags & FRAME_TEXT_VCENTER)
        y = (rect.y0 + rect.y1) / 2 + ((float)count * (lh + TEXT_LINE_GAP) - TEXT_LINE_GAP) / 2 - lh;
    else y = rect.y1 - lh;
    y = std::min(y + offset, rect.y1);

    for (uint32_t i = 0; i < count; ++i) {
        const LaidLine& line = lines[i];
        float x;
        if (layoutFlags & FRAME_TEXT_RIGHT) x = rect.x1 - line.width;
        else if (layoutFlags & FRAME_TEXT_CENTER) x = (rect.x0 + rect.x1) / 2 - line.width / 2;
        else x = rect.x0;
        if (cursor) {
            if (i == 0) {
                bounds.x0 = x;
                x += (layoutFlags & (FRAME_TEXT_RIGHT | FRAME_TEXT_CENTER)) == FRAME_TEXT_CENTER ? cursor->x / 2
                                                                                                : cursor->x;
            } else {
                cursor->y -= lh + TEXT_LINE_GAP * unit;
            }
            // The last line's own blanks count: the text goes on after them.
            cursor->x = x + (i + 1 == count ? RunningWidth(measurer, line) : line.width) - rect.x0;
        }
        float x0 = std::round(x / unit) * unit, y0 = std::round(y / unit) * unit;
        MathRect lineRect = {x0, y0, x0 + line.width, y0 + lh};
        bounds = {std::min(bounds.x0, lineRect.x0), std::min(bounds.y0, lineRect.y0),
                  std::max(bounds.x1, lineRect.x1), std::max(bounds.y1, lineRect.y1)};
        if (want & FRAME_TEXT_PARAM_LINES) params->lineData->Add({line.start, line.drawn, line.consumed, lineRect});
        if (models && line.drawn) {
            float origin[3] = {x0, y0, 0.0f};
            models->Add(GrFontBuildModel(font, line.start, line.drawn, lh, origin, TEXT_NO_CLIP, &color, drawFlags));
        }
        y -= lh + TEXT_LINE_GAP * unit;
    }
    if (want & FRAME_TEXT_PARAM_BOUNDS) *params->bounds = bounds;
    HandleClose(HandleOf(font));
}

}  // namespace IFrame

void FrameDrawText(uint32_t frameId, const char16_t* text, int32_t charCount, const MathRect* rect,
                   uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, uint32_t color,
                   FrameTextLayoutParams* params, Array<HGrModel>* models) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(text, "text");
    IFrame::FrameTextLayout(IFrame::FrameFromId(frameId), text, charCount, rect, layoutFlags, style, drawFlags, color,
                            params, models);
}

void FrameMeasureText(MathVec2* out, uint32_t frameId, const char16_t* text, int32_t charCount, const MathRect* rect,
                      uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, FrameTextLayoutParams* params) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(text, "text");
    FrameTextLayoutParams own = {};
    MathRect bounds;
    if (params) own = *params;
    own.flags |= FRAME_TEXT_PARAM_BOUNDS;
    if (!own.bounds) own.bounds = &bounds;
    IFrame::FrameTextLayout(IFrame::FrameFromId(frameId), text, charCount, rect, layoutFlags, style, drawFlags, 0,
                            &own, nullptr);
    const MathRect& b = *own.bounds;
    if (b.x0 > b.x1 || b.y0 > b.y1) *out = {0, 0};
    else *out = {b.x1 - b.x0, b.y1 - b.y0};
}

void FrameSendTextMsg(uint32_t frameId, uint32_t msgId, const char16_t* text, int32_t charCount,
                      const MathRect* rect, uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, uint32_t color,
                      FrameTextLayoutParams* params, Array<HGrModel>* models) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(msgId >= FRAME_MSG_EX, "msgId >= FRAME_MSG_EX");
    ASSERT_TEXT(text, "text");
    ASSERT(rect);
    FrameTextLayoutRecord record = {text, charCount, *rect, layoutFlags, style, drawFlags, color, params, models};
    FrameSendMsg(frameId, msgId, &record, nullptr);
}
