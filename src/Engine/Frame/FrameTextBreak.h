// Line fitting and breaking of frame text, apart from fonts: a measurer says how many
// characters fit in a width, and the breaker moves the end back to a place where a line
// may break (blanks; around Chinese, Japanese and Korean characters, except before
// characters that may not begin a line and after those that may not end one). The text
// layout runs it on the graphics engine's fonts; benchmarks and tests run it on their own
// measurers. Any thread: it keeps no state.
#pragma once

#include <cstdint>

// How many of count characters fit in maxWidth and how wide they are (a NUL ends the
// text). Both outputs are always given.
struct FrameTextMeasurer {
    void (*fit)(void* context, const char16_t* text, uint32_t count, float maxWidth, uint32_t* fitCount,
                float* width);
    void* context;
};

// Chinese, Japanese and Korean characters, between which lines may break without a blank.
bool FrameTextIsCjk(char16_t c);
// Blanks to the breaker: every character below 0x21 (spaces, tabs, newlines).
inline bool FrameTextIsBlank(char16_t c) { return c < 0x21; }
// Whether a line may break before p (start: the text's first character).
bool FrameTextCanBreak(const char16_t* p, const char16_t* start);

// Fits one line of *text (*remaining characters) in width less indent, and moves *text and
// *remaining past what the line used up. fitCount gets the characters drawn (trailing
// blanks left out), lineWidth their width. An indented line whose first word does not fit
// stays empty so the word moves to the next line; an unindented one splits it at the width.
void FrameTextFitLine(const char16_t** text, uint32_t* remaining, float width, float indent, uint32_t layoutFlags,
                      const FrameTextMeasurer* measurer, uint32_t* fitCount, float* lineWidth);
