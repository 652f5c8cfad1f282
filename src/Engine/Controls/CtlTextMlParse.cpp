// The markup language's values: tag parameters, numbers, colours, coordinate pairs and the
// effect of each open tag on the current style.

#include <algorithm>
#include <cstdarg>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/TokenTable.h"
#include "Engine/Controls/CtlTextMlInternal.h"
#include "Engine/Frame/FrameFont.h"

namespace {

// Reads the markup of one tag as typed values and folds those values into a text style. The layout
// first matches a tag's name, which leaves the cursor behind that name, then has the parameter
// series read up to the '>', and later applies each open tag to a copy of the base style. Each
// parameter name leads through PARAM_INFO to a kind, and the kind picks the reader. The readers
// report success apart from the position where they stopped, so the series can log a broken value
// and go on with the next parameter; the exported value functions turn failure into null instead.
// The shared state is the set of name tables, built once and then only read.
enum ParamKind : uint32_t { KIND_ALIGN, KIND_COORDS, KIND_UNSIGNED, KIND_COLOR, KIND_TEXT };

// In id order; a name that begins another name is placed after it so the longer one wins
// ("textFlow=" before "text=").
constexpr struct {
    // The row number is the parameter id, so rows must stay in step with the CTL_TEXTML_PARAM
    // values. The bare "=" row is the unnamed value: in "<img=3" the tag match takes "<img", then
    // "=" matches here and 3 becomes the value.
    const char16_t* name;
    // Selects both the reader in ReadParam and the message in KIND_ERRORS.
    ParamKind kind;
} PARAM_INFO[CTL_TEXTML_TAG_PARAMS] = {
    {u"halign=", KIND_ALIGN},         {u"artSize=", KIND_COORDS},   {u"consumeV=", KIND_UNSIGNED},
    {u"fileId=", KIND_UNSIGNED},      {u"color=", KIND_COLOR},      {u"size=", KIND_COORDS},
    {u"hoverColor=", KIND_COLOR},     {u"textFlow=", KIND_UNSIGNED}, {u"viewPos=", KIND_COORDS},
    {u"viewSize=", KIND_COORDS},      {u"=", KIND_UNSIGNED},        {u"text=", KIND_TEXT},
};

// Values are ARGB and fully opaque, so a named colour never hits the style's rule that alpha 0
// means the text style's own colour.
constexpr TokenItem COLOR_NAMES[] = {
    {u"CinName", 0xFFFFD373},      {u"ItemCommon", 0xFFFFFFFF},  {u"ItemEnhance", 0xFFA0F5F8},
    {u"ItemUncommon", 0xFFB38AEC}, {u"ItemRare", 0xFFFFD24F},    {u"ItemUnique", 0xFF00FF00},
    {u"ItemUniquePvp", 0xFFED1C24}, {u"ItemDull", 0xFFA0A0A0},   {u"ItemBasic", 0xFFFFFFFF},
    {u"ItemBonus", 0xFFA0F5F8},    {u"ItemAssign", 0xFF6CC16D},  {u"ItemCustom", 0xFFA0A0A0},
    {u"ItemRestrict", 0xFFF67D4D}, {u"ItemSell", 0xFFFFFF00},    {u"Label", 0xFFFFEAB8},
    {u"Quest", 0xFF00FF00},        {u"SkillDull", 0xFFA0A0A0},   {u"Warning", 0xFFED0002},
};

constexpr TokenItem ALIGN_NAMES[] = {
    {u"center", CTL_TEXTML_ALIGN_CENTER}, {u"left", CTL_TEXTML_ALIGN_LEFT}, {u"right", CTL_TEXTML_ALIGN_RIGHT}};

// Names that share a beginning are tried in this order, so "<brx" comes before "<br" and
// both before "<b".
constexpr TokenItem TAG_NAMES[] = {
    {u"<brx", CTL_TEXTML_TAG_BRX},
    {u"<br", CTL_TEXTML_TAG_BR},
    {u"<img", CTL_TEXTML_TAG_IMG},
    {u"<p", CTL_TEXTML_TAG_P},
    {u"<quote", CTL_TEXTML_TAG_QUOTE},
    {u"<a", CTL_TEXTML_TAG_OPEN | CTL_TEXTML_TAG_A},
    {u"</a", CTL_TEXTML_TAG_CLOSE | CTL_TEXTML_TAG_A},
    {u"<b", CTL_TEXTML_TAG_OPEN | CTL_TEXTML_TAG_B},
    {u"</b", CTL_TEXTML_TAG_CLOSE | CTL_TEXTML_TAG_B},
    {u"<c", CTL_TEXTML_TAG_OPEN | CTL_TEXTML_TAG_C},
    {u"</c", CTL_TEXTML_TAG_CLOSE | CTL_TEXTML_TAG_C},
    {u"<font", CTL_TEXTML_TAG_OPEN | CTL_TEXTML_TAG_FONT},
    {u"</font", CTL_TEXTML_TAG_CLOSE | CTL_TEXTML_TAG_FONT},
    {u"<indent", CTL_TEXTML_TAG_OPEN | CTL_TEXTML_TAG_INDENT},
    {u"</indent", CTL_TEXTML_TAG_CLOSE | CTL_TEXTML_TAG_INDENT},
    {u"<li", CTL_TEXTML_TAG_OPEN | CTL_TEXTML_TAG_LI},
    {u"</li", CTL_TEXTML_TAG_CLOSE | CTL_TEXTML_TAG_LI},
    {u"<u", CTL_TEXTML_TAG_OPEN | CTL_TEXTML_TAG_U},
    {u"</u", CTL_TEXTML_TAG_CLOSE | CTL_TEXTML_TAG_U},
    {u"<s", CTL_TEXTML_TAG_OPEN | CTL_TEXTML_TAG_S},
    {u"</s", CTL_TEXTML_TAG_CLOSE | CTL_TEXTML_TAG_S},
};

struct Tables {
    TokenTable tags, params, colors, aligns;
    Tables() {
        TokenTableBuild(&tags, (uint32_t)std::size(TAG_NAMES), TAG_NAMES);
        TokenItem params[CTL_TEXTML_TAG_PARAMS];
        // The token's value is its row in PARAM_INFO, so a match directly gives the array index
        // and the bit number in specifiedParams.
        for (uint32_t i = 0; i < CTL_TEXTML_TAG_PARAMS; ++i) params[i] = {PARAM_INFO[i].name, i};
        // The local array hides the member of the same name, hence the this.
        TokenTableBuild(&this->params, CTL_TEXTML_TAG_PARAMS, params);
        TokenTableBuild(&colors, (uint32_t)std::size(COLOR_NAMES), COLOR_NAMES);
        TokenTableBuild(&aligns, (uint32_t)std::size(ALIGN_NAMES), ALIGN_NAMES);
    }
};

// Built on first use: nothing depends on the order of static initialisers.
const Tables& CtlTextMlTables() {
    static const Tables s_tables;
    return s_tables;
}

// Blank, or 9 to 13: tab, line feed, vertical tab, form feed and carriage return. The terminator
// is not white space, so SkipSpace stops at the end of the text.
bool IsSpace(char16_t c) { return c == ' ' || (c >= 9 && c <= 13); }
const char16_t* SkipSpace(const char16_t* p) {
    while (IsSpace(*p)) ++p;
    return p;
}
// Past a failed parameter: to the next white space or '>' (or the end).
const char16_t* SkipToBreak(const char16_t* p) {
    while (*p && *p != '>' && !IsSpace(*p)) ++p;
    return p;
}
// Gives -1 for anything else, the terminator included; loops that test each digit before looking
// at the next therefore stop at the end of a short text.
int HexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A name after "@" or "$": up to a blank or '>', or in double quotes. At most 79 characters
// are kept; the rest of the name is skipped.
constexpr uint32_t NAME_CHARS = 80;
const char16_t* ReadName(const char16_t* p, char16_t (&name)[NAME_CHARS]) {
    uint32_t n = 0;
    bool quoted = *p == '"';
    if (quoted) ++p;
    for (; *p; ++p) {
        // A quoted name may hold blanks and '>'. If its closing quote is absent, the name runs to
        // the end of the whole text.
        if (quoted ? *p == '"' : (*p == '>' || IsSpace(*p))) break;
        // Characters over the limit are passed but not stored, so the returned position is still
        // behind the full name. The last slot is kept for the terminator.
        if (n < NAME_CHARS - 1) name[n++] = *p;
    }
    if (quoted && *p == '"') ++p;
    name[n] = 0;
    return p;
}

// The value readers report where they stopped even when they fail, so the parameter reader
// can skip the rest of a broken value from there.
const char16_t* ReadUnsigned(const char16_t* text, uint32_t* value, bool warnOnSeparator, bool* ok) {
    *value = 0xFFFFFFFF;
    *ok = false;
    // The first characters choose the form. Until a branch succeeds the result stays at failure,
    // and only the flag tells the two apart: 0xFFFFFFFF is also a proper value, opaque white.
    const char16_t* p = text;
    if (*p == '#') {
        uint32_t rgb = 0;
        for (int i = 1; i <= 6; ++i) {
            int d = HexDigit(p[i]);
            if (d < 0) {
                ICtlTextMl::CtlTextMlLog(
                    u"CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that should "
                    u"be a set of six hex digits. Both upper and lower case letters are accepted. Example of a correct "
                    u"number: \"#32F00d\". Context: \"%s\".",
                    text);
                return p + i;
            }
            // Each digit shifts in four bits: "#32F00d" builds 0x32F00D, and the opaque alpha
            // added below makes it 0xFF32F00D.
            rgb = rgb << 4 | (uint32_t)d;
        }
        *value = 0xFF000000 | rgb;
        *ok = true;
        // Past the '#' and six digits. A seventh digit is not looked at here; the series reader
        // would take it as the start of another parameter.
        return p + 7;
    }
    if (*p == '@' || *p == '$') {
        char16_t name[NAME_CHARS];
        const char16_t* end = ReadName(p + 1, name);
        if (*p == '@') {
            *ok = TokenTableFind(&CtlTextMlTables().colors, name, value);
            // Restores the failure value whatever the lookup left there. An unknown name is not
            // logged here; the series reader reports it.
            if (!*ok) *value = 0xFFFFFFFF;
        } else if (name[0]) {
            // A negative result means no such style; otherwise the result itself becomes the
            // value. An empty name skips the lookup and fails.
            int32_t style = FrameTextStyleFind(name);
            *ok = style >= 0;
            *value = *ok ? (uint32_t)style : 0xFFFFFFFF;
        }
        return end;
    }
    // Tested before the decimal form, which would read the '0' and stop at the 'x'. Unlike '#',
    // this form sets the alpha too: 0x80FF0000 keeps its 0x80.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        uint32_t v = 0;
        p += 2;
        // Eight digits fill the 32 bits exactly, so nothing is shifted out; a ninth digit stays
        // unread.
        for (int i = 0; i < 8 && HexDigit(*p) >= 0; ++i, ++p) v = v << 4 | (uint32_t)HexDigit(*p);
        *value = v;
        *ok = true;
        return p;
    }
    // Neither a known prefix nor a digit, which also covers a minus sign. Nothing is logged here,
    // so a direct caller of CtlTextMlConvertParamUnsigned sees only the null.
    if (*p < '0' || *p > '9') return p;
    uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) v = v * 10 + (uint32_t)(*p - '0');  // wraps like the 32-bit reader
    // The number still counts as read: "1,337" gives 1 and stops at the ','. In a tag, ",337" is
    // then logged as an invalid parameter name and skipped.
    if (warnOnSeparator && (*p == ',' || *p == '.')) {
        ICtlTextMl::CtlTextMlLog(
            u"CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside of text for an "
            u"unsigned integer. If this is because of a numerical substitution being made during text decoding, please "
            u"use \"[nosep]\" to remove these digit serperators. Context: \"%s\".",
            text);
    }
    *value = v;
    *ok = true;
    return p;
}

const char16_t* ReadCoordinates(const char16_t* text, uint32_t dimensions, float* values, bool* ok) {
    *ok = false;
    uint32_t read = 0;
    const char16_t* p = text;
    // Keeps the numbers already read and zeroes the rest, so the caller's array is filled even on
    // failure: "(32)" with two dimensions leaves {32, 0}.
    auto fail = [&](const char16_t* at) {
        for (uint32_t i = read; i < dimensions; ++i) values[i] = 0.0f;
        return at;
    };
    if (*p != '(') {
        ICtlTextMl::CtlTextMlLog(u"CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left "
                                 u"parenthesis. Example: \"(200, 100)\" Context: \"%s\".",
                                 text);
        return fail(p);
    }
    ++p;
    for (;;) {
        p = SkipSpace(p);
        if (*p == ')' || *p == '>' || !*p) {
            // Reached by "()" or by a trailing comma as in "(32,)". A plain "(32)" fails earlier,
            // at the delimiter check below.
            if (read < dimensions) {
                ICtlTextMl::CtlTextMlLog(u"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were "
                                         u"expected, but only %u dimension(s) could be parsed out. Context: \"%s\".",
                                         dimensions, read, text);
                return fail(p);
            }
            *ok = true;
            return *p ? p + 1 : p;
        }
        // Catches both "(1,2,3)" and "(1,2 3)" for two dimensions, and keeps the store below from
        // writing past the caller's array.
        if (read == dimensions) {
            ICtlTextMl::CtlTextMlLog(u"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, "
                                     u"but the coordinate's end was not found after %u dimensions were parsed out. "
                                     u"Context: \"%s\".",
                                     dimensions, dimensions, text);
            return fail(p);
        }
        uint32_t v;
        bool numberOk;
        // The separator warning is off because a ',' after the number is the expected delimiter.
        p = ReadUnsigned(p, &v, false, &numberOk);
        if (!numberOk) return fail(p);
        // Numbers have no sign or fraction: "(-1,2)" fails in the reader above, and "(1.5,2)"
        // stores 1 and then fails at the '.' where a ',' is due.
        values[read++] = (float)v;
        p = SkipSpace(p);
        // After the last number no comma is asked for; the top of the loop looks for the end.
        if (read < dimensions) {
            if (*p != ',') {
                ICtlTextMl::CtlTextMlLog(u"CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was "
                                         u"expected, but could not be found. Context: \"%s\".",
                                         p);
                return fail(p);
            }
            ++p;
        }
    }
}

// A text value: up to '>' (or inside double quotes); at most 127 characters are kept.
const char16_t* ReadText(const char16_t* p, char16_t* out, bool* ok) {
    *ok = false;
    out[0] = 0;
    // Only the end of the markup text counts as failure. "text=" straight before '>' is a valid
    // empty text.
    if (!*p) return p;
    bool quoted = *p == '"';
    if (quoted) ++p;
    uint32_t n = 0;
    for (; *p; ++p) {
        // Blanks do not end an unquoted text, so it also swallows any parameters written after it.
        // Quote it, or put it last in the tag.
        if (quoted ? *p == '"' : *p == '>') break;
        if (n < CTL_TEXTML_TEXT_CHARS - 1) out[n++] = *p;
    }
    if (quoted && *p == '"') ++p;
    out[n] = 0;
    *ok = true;
    return p;
}

// The default serves the unnamed "=" value. A new unsigned or colour parameter needs its own case,
// or it would overwrite that value.
uint32_t* UnsignedField(CtlTextMlTagParams* params, uint32_t id) {
    switch (id) {
        case CTL_TEXTML_PARAM_CONSUME_V: return &params->consumeV;
        case CTL_TEXTML_PARAM_FILE_ID: return &params->fileId;
        case CTL_TEXTML_PARAM_COLOR: return &params->color;
        case CTL_TEXTML_PARAM_HOVER_COLOR: return &params->hoverColor;
        case CTL_TEXTML_PARAM_TEXT_FLOW: return &params->textFlow;
        default: return &params->value;
    }
}
// The default stands for viewSize; as above, a new coordinate parameter needs its own case.
float* CoordField(CtlTextMlTagParams* params, uint32_t id) {
    switch (id) {
        case CTL_TEXTML_PARAM_ART_SIZE: return params->artSize;
        case CTL_TEXTML_PARAM_SIZE: return params->size;
        case CTL_TEXTML_PARAM_VIEW_POS: return params->viewPos;
        default: return params->viewSize;
    }
}

// Reads one parameter's value by its kind; returns where reading stopped.
const char16_t* ReadParam(uint32_t id, const char16_t* p, CtlTextMlTagParams* params, bool* ok) {
    switch (PARAM_INFO[id].kind) {
        case KIND_ALIGN: {
            *ok = TokenTableMatch(&CtlTextMlTables().aligns, &p, &params->halign);
            return p;
        }
        case KIND_COORDS: return ReadCoordinates(p, 2, CoordField(params, id), ok);
        case KIND_TEXT: return ReadText(p, params->text, ok);
        case KIND_UNSIGNED:
        // Colours and plain integers share one reader and accept the same forms; the kinds differ
        // only in the message logged on failure.
        case KIND_COLOR: return ReadUnsigned(p, UnsignedField(params, id), true, ok);
    }
    *ok = false;
    return p;
}

// Indexed by ParamKind, so the order must match that enum.
constexpr const char16_t* KIND_ERRORS[] = {
    u"CtlTextMl::ConvertParamSeries() ERROR: Unknown alignment name detected. Context: \"%s\".",
    u"CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected. Context: \"%s\".",
    u"CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer detected. Context: \"%s\".",
    u"CtlTextMl::ConvertParamSeries() ERROR: Invalid color detected. Context: \"%s\".",
    u"CtlTextMl::ConvertParamSeries() ERROR: Invalid text param. Context: \"%s\".",
};

// Adds 30 to each colour channel and keeps alpha. The clamp stops a bright channel from carrying
// into the next: 0xFFF67D4D becomes 0xFFFF9B6B, where F6 + 30 is held at FF.
uint32_t Brighten(uint32_t argb) {
    uint32_t out = argb & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) out |= std::min<uint32_t>(((argb >> shift) & 0xFF) + 30, 255) << shift;
    return out;
}

}  // namespace

namespace ICtlTextMl {

void CtlTextMlLog(const char16_t* format, ...) {
    ASSERT_TEXT(format, "format");
    char16_t line[LOG_MESSAGE_CHARS];
    va_list args;
    va_start(args, format);
    StrPrintfV(line, LOG_MESSAGE_CHARS, format, args);
    va_end(args);
    // A context quoted from the text ends with the tag that caused the message.
    for (char16_t* p = line; *p; ++p) {
        // The search covers the whole line, so a '>' in a message's own wording would cut off its
        // context.
        if (*p == '>') {
            p[1] = 0;
            break;
        }
    }
    // Passed as an argument, not as the format, so a '%' quoted from the markup is printed as it
    // is.
    LogMsg(LOG_ERROR, u"%s", line);
}

// Only the beginning is compared, and what follows the name is left for the parameter reader:
// "<center>" matches "<c", and "enter" is then logged as an invalid parameter name.
bool CtlTextMlMatchTag(const char16_t** cursor, uint32_t* tag) { return TokenTableMatch(&CtlTextMlTables().tags, cursor, tag); }

}  // namespace ICtlTextMl

const char16_t* CtlTextMlConvertParamUnsigned(const char16_t* text, uint32_t* value, bool warnOnSeparator) {
    ASSERT_TEXT(value, "value");
    ASSERT_TEXT(text, "text");
    bool ok;
    const char16_t* end = ReadUnsigned(text, value, warnOnSeparator, &ok);
    // The flag decides, not the value, since 0xFFFFFFFF can be a correct result.
    return ok ? end : nullptr;
}

const char16_t* CtlTextMlConvertParamCoordinateFloat(const char16_t* text, uint32_t dimensions, float* values) {
    ASSERT_TEXT(values, "coordinateStart");
    ASSERT_TEXT(text, "text");
    bool ok;
    const char16_t* end = ReadCoordinates(text, dimensions, values, &ok);
    return ok ? end : nullptr;
}

const char16_t* CtlTextMlConvertParamSeries(const char16_t* text, CtlTextMlTagParams* params) {
    ASSERT_TEXT(params, "paramSeries");
    ASSERT_TEXT(text, "text");
    // Only the mask is reset. A value that failed may still have written its field, so a field
    // means something only while its bit is set.
    params->specifiedParams = 0;
    const char16_t* first = text;
    const char16_t* p = text;
    for (;;) {
        p = SkipSpace(p);
        // Stays on the '>' instead of passing it; the layout steps over it.
        if (!*p || *p == '>') return p;
        const char16_t* start = p;
        uint32_t id;
        if (!TokenTableMatch(&CtlTextMlTables().params, &p, &id)) {
            ICtlTextMl::CtlTextMlLog(
                u"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \"%s\".", start);
            p = SkipToBreak(p);
            continue;
        }
        ASSERT_TEXT(id < CTL_TEXTML_TAG_PARAMS, "tagParam < TAG_PARAMS");
        // A repeat usually logs twice: in "color=#112233 color=#445566" the second name is
        // reported here, then "#445566" as an invalid parameter name.
        if (params->specifiedParams & (1u << id)) {
            // The first value stays; what follows the name is read as the next parameter.
            ICtlTextMl::CtlTextMlLog(u"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and "
                                     u"ignored. Full Context: \"%s\".",
                                     first);
            continue;
        }
        bool ok;
        const char16_t* end = ReadParam(id, p, params, &ok);
        if (ok) {
            params->specifiedParams |= 1u << id;
            p = end;
            continue;
        }
        ICtlTextMl::CtlTextMlLog(KIND_ERRORS[PARAM_INFO[id].kind], start);
        // Resumes from where the reader stopped, so one bad value does not cost the others:
        // "color=#12G456 size=(1,2)" fails at the 'G', skips to the blank and still reads the
        // size.
        p = SkipToBreak(end);
    }
}

// Changes the style in place, and the layout calls it from the outermost open tag inwards. Inner
// colours, fonts and anchors therefore replace outer ones, while flags add up and indents count.
void CtlTextMlApplyTag(CtlTextMlStyle* style, uint32_t tag, const CtlTextMlTagParams* params) {
    auto has = [params](uint32_t id) { return (params->specifiedParams >> id) & 1; };
    switch (tag & CTL_TEXTML_TAG_ID_MASK) {
        case CTL_TEXTML_TAG_A:
            style->anchorActive = 1;
            style->anchorId = has(CTL_TEXTML_PARAM_VALUE) ? params->value : 0xFFFFFFFF;
            if (has(CTL_TEXTML_PARAM_COLOR)) {
                style->anchorColor = params->color;
                // The hover colour follows the anchor colour unless the tag names its own, so this
                // must come before the hoverColor test. With neither given, both keep what the
                // style already had.
                style->hoverColor = Brighten(params->color);
            }
            if (has(CTL_TEXTML_PARAM_HOVER_COLOR)) style->hoverColor = params->hoverColor;
            // Without a text the field is emptied, so an inner anchor does not inherit the text of
            // an outer one.
            StrCopy(style->anchorText, has(CTL_TEXTML_PARAM_TEXT) ? params->text : u"", CTL_TEXTML_TEXT_CHARS);
            break;
        case CTL_TEXTML_TAG_B: style->textFlags |= CTL_TEXTML_FLAG_BOLD; break;
        // A value that is absent or could not be read gives opaque white, not the colour of the
        // enclosing tag.
        case CTL_TEXTML_TAG_C: style->textColor = has(CTL_TEXTML_PARAM_VALUE) ? params->value : 0xFFFFFFFF; break;
        case CTL_TEXTML_TAG_FONT: style->textStyle = has(CTL_TEXTML_PARAM_VALUE) ? params->value : FRAME_TEXT_STYLE_DEFAULT; break;
        case CTL_TEXTML_TAG_INDENT:
        // A list item counts as one indent level; the layout turns levels into width and places
        // the bullet.
        case CTL_TEXTML_TAG_LI: style->indent += 1; break;
        case CTL_TEXTML_TAG_U: style->textFlags |= CTL_TEXTML_FLAG_UNDERLINE; break;
        case CTL_TEXTML_TAG_S: style->textFlags |= CTL_TEXTML_FLAG_STRIKE; break;
        default: break;
    }
}
