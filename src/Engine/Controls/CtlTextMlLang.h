// The markup language of display texts and its layout. Outside a quoted run, '<' starts a
// tag (21 names, matched case-insensitively as a prefix); a tag holds parameters up to its
// '>'; paired tags stack and their effects combine into the current text style; single
// tags break lines, quote text literally and place images. Malformed markup is logged
// (severity 2, texts starting "CtlTextMl::") and skipped; it never stops a layout and never
// reaches an assertion. Interactive thread only; a layout is not re-entrant.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMat.h"

struct CtlTextMlTagParams;
struct CtlTextMlStyle;

// --- Values --------------------------------------------------------------------------------
// Each returns where reading stopped, or null when the value is not valid (logged as its
// kind says; the out values then hold what the format's failure rule gives).

// The parameters of one tag, from its first parameter up to its '>'. Returns the position
// of the '>' or of the text's end; params->specifiedParams marks what was read.
const char16_t* CtlTextMlConvertParamSeries(const char16_t* text, CtlTextMlTagParams* params);
// "#RRGGBB", "@colour name", "$text style name", "0x" hexadecimal or decimal. *value is
// 0xFFFFFFFF on failure. With warnOnSeparator a ',' or '.' in a decimal number is logged
// and ends it.
const char16_t* CtlTextMlConvertParamUnsigned(const char16_t* text, uint32_t* value, bool warnOnSeparator);
// "(a, b, ...)" with `dimensions` numbers; the numbers not read are 0 on failure.
const char16_t* CtlTextMlConvertParamCoordinateFloat(const char16_t* text, uint32_t dimensions, float* values);

// The current style: base with every open tag applied from the bottom up.
void CtlTextMlApplyTag(CtlTextMlStyle* style, uint32_t tag, const CtlTextMlTagParams* params);

// --- Layout --------------------------------------------------------------------------------

// A run of text in the current style, laid out from the pen {x >= 0, y <= 0: the offset from
// area's top-left corner} inside area {left, bottom, right, top}. *charCount holds the run's
// length and is set to what was taken; bounds gets what the run covers ({0, 0, 0, 0} for
// nothing); the pen follows the text.
typedef void (*CtlTextMlSnippetProc)(const CtlTextMlStyle* style, const MathRect* area, MathVec2* pen,
                                     MathRect* bounds, uint32_t* charCount, const char16_t* text, void* object);
// An image (or a list bullet) placed at pos (its bottom-left corner) with size; the window
// of the art to show is viewPos and viewSize in the art's pixels (artSize).
typedef void (*CtlTextMlImageProc)(const CtlTextMlStyle* style, HGrMaterial material, MathVec2 pos, MathVec2 size,
                                   MathVec2 artSize, MathVec2 viewPos, MathVec2 viewSize, void* object);

struct CtlTextMlLayout {
    const CtlTextMlStyle* baseStyle;
    float baseHeight;  // the frame's font height: the line height of the default style
    MathRect area;
    MathRect* bounds;  // null, or the union of everything laid out ({0, 0, 0, 0} for nothing)
    const char16_t* text;
    // Characters read as text before any markup: 0 normally, 0xFFFFFFFF for a text shown
    // exactly as written.
    uint32_t literalCount;
    const HGrMaterial* images;  // image tags' "=" index; a null entry is a file that was not an image
    uint32_t imageCount;
    CtlTextMlImageProc imageProc;  // null: image tags and bullets are skipped
    CtlTextMlSnippetProc snippetProc;
    void* object;
    // The line height of a text style (never FRAME_TEXT_STYLE_DEFAULT); null: the frame
    // system's FrameTextStyleGetHeight.
    float (*styleHeight)(uint32_t textStyle);
};
void CtlTextMlMarkup(const CtlTextMlLayout* layout);

// The process-wide list bullet, read by every layout (set by CtlTextMlSetBullet). Without a
// material a list item places no bullet.
struct CtlTextMlBullet {
    HGrMaterial material;
    MathVec2 artSize;
    MathVec2 viewPos;
    MathVec2 viewSize;  // also the bullet's size when the item gives none
    MathVec2 offset;
};
CtlTextMlBullet* CtlTextMlGetBullet();

// An image file's material: a texture of the file and a one-layer material on it. Null,
// logged, when the file is missing or is not an image. `layerOption` is the texture flag
// word of the layer (410 for image tags, 18 for the bullet).
HGrMaterial CtlTextMlMaterialFromFile(const char16_t* path, uint32_t layerOption);

// --- Records and constants -------------------------------------------------------------------

// Tag ids: the low bits; OPEN marks the opening form of a paired tag, CLOSE (both high bits)
// its closing form.
enum : uint32_t {
    CTL_TEXTML_TAG_BR = 0,
    CTL_TEXTML_TAG_BRX = 1,
    CTL_TEXTML_TAG_IMG = 2,
    CTL_TEXTML_TAG_P = 3,
    CTL_TEXTML_TAG_QUOTE = 4,
    CTL_TEXTML_TAG_A = 5,
    CTL_TEXTML_TAG_B = 6,
    CTL_TEXTML_TAG_C = 7,
    CTL_TEXTML_TAG_FONT = 8,
    CTL_TEXTML_TAG_INDENT = 9,
    CTL_TEXTML_TAG_LI = 10,
    CTL_TEXTML_TAG_U = 11,
    CTL_TEXTML_TAG_S = 12,
    CTL_TEXTML_TAGS = 13
};
constexpr uint32_t CTL_TEXTML_TAG_OPEN = 0x40000000;
constexpr uint32_t CTL_TEXTML_TAG_CLOSE = 0xC0000000;
constexpr uint32_t CTL_TEXTML_TAG_ID_MASK = 0x3FFFFFFF;

// Parameter ids: bit n of specifiedParams.
enum : uint32_t {
    CTL_TEXTML_PARAM_HALIGN = 0,
    CTL_TEXTML_PARAM_ART_SIZE = 1,
    CTL_TEXTML_PARAM_CONSUME_V = 2,
    CTL_TEXTML_PARAM_FILE_ID = 3,
    CTL_TEXTML_PARAM_COLOR = 4,
    CTL_TEXTML_PARAM_SIZE = 5,
    CTL_TEXTML_PARAM_HOVER_COLOR = 6,
    CTL_TEXTML_PARAM_TEXT_FLOW = 7,
    CTL_TEXTML_PARAM_VIEW_POS = 8,
    CTL_TEXTML_PARAM_VIEW_SIZE = 9,
    CTL_TEXTML_PARAM_VALUE = 10,
    CTL_TEXTML_PARAM_TEXT = 11,
    CTL_TEXTML_TAG_PARAMS = 12
};
// halign values.
enum : uint32_t { CTL_TEXTML_ALIGN_CENTER = 1, CTL_TEXTML_ALIGN_LEFT = 2, CTL_TEXTML_ALIGN_RIGHT = 3 };

constexpr uint32_t CTL_TEXTML_TEXT_CHARS = 128;  // text values and anchor texts, terminator included
constexpr uint32_t CTL_TEXTML_FLAG_BOLD = 0x1;
constexpr uint32_t CTL_TEXTML_FLAG_STRIKE = 0x80;
constexpr uint32_t CTL_TEXTML_FLAG_UNDERLINE = 0x100;

struct CtlTextMlTagParams {
    uint32_t specifiedParams;
    float artSize[2];
    uint32_t halign;
    uint32_t consumeV;
    uint32_t fileId;
    uint32_t textFlow;
    uint32_t color;
    float size[2];
    uint32_t hoverColor;
    float viewPos[2];
    float viewSize[2];
    uint32_t value;
    char16_t text[CTL_TEXTML_TEXT_CHARS];
};

struct CtlTextMlStyle {
    uint32_t anchorId;
    uint32_t anchorColor;  // ARGB
    uint32_t anchorTextFlags;
    uint32_t hoverColor;  // ARGB
    uint32_t textColor;   // ARGB; alpha 0: the text style's colour
    uint32_t textFlags;
    uint32_t textStyle;  // FRAME_TEXT_STYLE_DEFAULT: the frame's own
    uint32_t indent;     // levels
    uint32_t anchorActive;
    char16_t anchorText[CTL_TEXTML_TEXT_CHARS];
};
