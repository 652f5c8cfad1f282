#include "Engine/Frame/FrameTextBreak.h"

#include <algorithm>
#include <iterator>

#include "Engine/Frame/FrameText.h"

namespace {

// Characters that may not begin a line: closing punctuation, small kana and the like, so
// that they never dangle at the start of the next line. Sorted for bisection.
constexpr char16_t NO_LINE_BEGIN[] = {
    u'!',   u'"',   u'%',   u'\'',  u')',   u',',   u'.',   u':',   u';',   u'?',   u']',   u'}',
    0x00B0, 0x00B7, 0x2013, 0x2014, 0x2019, 0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033,
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FB, 0x30FC, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0};
// Characters that may not end a line: opening brackets and currency signs, which belong
// to what follows them.
constexpr char16_t NO_LINE_END[] = {u'(',   u'[',   u'\\',  u'{',   0x00A5, 0x2018, 0x2019, 0x201C,
                                    0x2035, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x301D,
                                    0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6};
static_assert(std::size(NO_LINE_BEGIN) == 71 && std::size(NO_LINE_END) == 23);

bool InSet(const char16_t* begin, const char16_t* end, char16_t c) { return std::binary_search(begin, end, c); }

}  // namespace

bool FrameTextIsCjk(char16_t c) {
    return (c >= 0x3000 && c <= 0x9FAF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFDC);
}

bool FrameTextCanBreak(const char16_t* p, const char16_t* start) {
    if (p == start) return FrameTextIsBlank(*p);
    if (!FrameTextIsBlank(*p) && !FrameTextIsCjk(*p) && !FrameTextIsCjk(p[-1])) return false;
    return !InSet(std::begin(NO_LINE_BEGIN), std::end(NO_LINE_BEGIN), *p) &&
           !InSet(std::begin(NO_LINE_END), std::end(NO_LINE_END), p[-1]);
}

void FrameTextFitLine(const char16_t** text, uint32_t* remaining, float width, float indent, uint32_t layoutFlags,
                      const FrameTextMeasurer* measurer, uint32_t* fitCount, float* lineWidth) {
    const char16_t* start = *text;
    uint32_t fit = 0;
    float fitWidth = 0.0f;
    measurer->fit(measurer->context, start, *remaining, width - indent, &fit, &fitWidth);
    if (fit > *remaining) fit = *remaining;

    const char16_t* next;  // where the next line starts
    const char16_t* lineEnd;
    if (layoutFlags & FRAME_TEXT_SINGLE_LINE) {
        next = lineEnd = start + fit;
    } else {
        const char16_t* end = std::find(start, start + fit, u'\n');
        if ((uint32_t)(end - start) == *remaining || *end == 0) {
            next = lineEnd = end;
        } else if (*end == u'\n') {
            // A typed line break ends its line whatever comes before it: the rules about
            // characters that may not end a line are for breaks the width forces.
            next = end + 1;
            lineEnd = end;
            while (lineEnd > start && FrameTextIsBlank(lineEnd[-1])) --lineEnd;
        } else {
            const char16_t* q = end;
            while (!FrameTextCanBreak(q, start) && q > start) --q;
            if (!FrameTextCanBreak(q, start)) {
                // No place to break: after an indent the word moves to the next line whole;
                // at the start of a line it is split where the width ends.
                next = lineEnd = indent > 0 ? start : end;
            } else {
                next = FrameTextIsBlank(*q) ? q + 1 : q;
                lineEnd = q;
                while (lineEnd > start && FrameTextIsBlank(lineEnd[-1])) --lineEnd;
            }
        }
    }
    uint32_t length = (uint32_t)(lineEnd - start);
    if (length != fit) {
        fitWidth = 0.0f;
        if (length) measurer->fit(measurer->context, start, length, width, &fit, &fitWidth);
    }
    *fitCount = length;
    *lineWidth = fitWidth;
    *remaining -= (uint32_t)(next - start);
    *text = next;
}
