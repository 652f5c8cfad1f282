#include "Engine/Controls/CtlTextMlLang.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"

// The markup language and its layout, driven with a text layout of fixed-width characters
// (10 units wide, lines 10 high and 12 apart) so every position can be worked out by hand.

namespace {

constexpr float CHAR_W = 10.0f;
constexpr float LINE_H = 10.0f;
constexpr float GAP = 2.0f;

std::string Hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}
std::string Utf8(const char16_t* text, uint32_t count) { return CallLogUtf8(std::u16string(text, count).c_str()); }

// What the passes saw: one entry per run or line piece and per image.
struct Recorder {
    std::vector<std::string> runs;    // "text|flags|color" (+ "|a<id>:<colour>:<hover>:<text>" when anchored)
    std::vector<std::string> pieces;  // "x,y:text" per laid-out line (y the line's bottom)
    std::vector<std::string> images;  // "x,y wxh"
    bool takeAll = true;              // false: lay out as a text layout would, line by line
};

// The text layout of the frame system in miniature: whole characters, no word breaks.
void Snippet(const CtlTextMlStyle* style, const MathRect* area, MathVec2* pen, MathRect* bounds, uint32_t* charCount,
             const char16_t* text, void* object) {
    Recorder* rec = (Recorder*)object;
    std::string run = Utf8(text, *charCount) + "|" + Hex(style->textFlags) + "|" + Hex(style->textColor);
    if (style->anchorActive)
        run += "|a" + std::to_string(style->anchorId) + ":" + Hex(style->anchorColor) + ":" + Hex(style->hoverColor) +
               ":" + CallLogUtf8(style->anchorText);
    rec->runs.push_back(run);
    *bounds = {0, 0, 0, 0};
    if (rec->takeAll) return;

    float lh = style->textStyle == 0xFFFFFFFF ? LINE_H : 2 * LINE_H;  // every other style is twice as high
    float top = std::max(area->y1 + pen->y, area->y0), h = top - area->y0, w = area->x1 - area->x0;
    uint32_t maxLines = std::max(1u, (uint32_t)std::lround((h + GAP) / (lh + GAP)));
    uint32_t at = 0, lines = 0;
    float y = top - lh, indent = pen->x;
    bool first = true;
    MathRect b = {1e9f, 1e9f, -1e9f, -1e9f};
    while (lines < maxLines && at < *charCount) {
        uint32_t fit = (uint32_t)std::max(0.0f, std::floor((w - indent) / CHAR_W));
        uint32_t n = std::min(fit, *charCount - at);
        for (uint32_t i = 0; i < n; ++i)
            if (text[at + i] == '\n') n = i + 1;
        if (!first) pen->y -= lh + GAP;
        float x = area->x0 + indent;
        pen->x = indent + n * CHAR_W;
        if (n) {
            rec->pieces.push_back(std::to_string((int)x) + "," + std::to_string((int)y) + ":" + Utf8(text + at, n));
            b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + n * CHAR_W), std::max(b.y1, y + lh)};
        }
        at += n;
        ++lines;
        y -= lh + GAP;
        if (!n && indent <= 0) break;
        indent = 0;
        first = false;
    }
    *charCount = at;
    if (b.x0 < b.x1) *bounds = b;
}

void Image(const CtlTextMlStyle*, HGrMaterial material, MathVec2 pos, MathVec2 size, MathVec2, MathVec2, MathVec2,
           void* object) {
    EXPECT_TRUE(material);
    ((Recorder*)object)->images.push_back(std::to_string((int)pos.x) + "," + std::to_string((int)pos.y) + " " +
                                          std::to_string((int)size.x) + "x" + std::to_string((int)size.y));
}

CtlTextMlStyle BaseStyle() {
    CtlTextMlStyle s = {};
    s.anchorColor = 0xFF64BEEB;
    s.anchorTextFlags = 0x100;
    s.hoverColor = 0xFF78D2FF;
    s.textStyle = 0xFFFFFFFF;
    return s;
}

// Lays text out in a 200 x 100 area, with image callbacks and `images` materials or none.
MathRect LayOut(Recorder* rec, const char16_t* text, bool withImages, const std::vector<HGrMaterial>& images = {},
             uint32_t literal = 0) {
    CtlTextMlStyle base = BaseStyle();
    MathRect bounds;
    CtlTextMlLayout layout = {};
    layout.baseStyle = &base;
    layout.baseHeight = LINE_H;
    layout.area = {0, 0, 200, 100};
    layout.bounds = &bounds;
    layout.text = text;
    layout.literalCount = literal;
    layout.images = images.data();
    layout.imageCount = (uint32_t)images.size();
    layout.imageProc = withImages ? Image : nullptr;
    layout.snippetProc = Snippet;
    layout.object = rec;
    layout.styleHeight = [](uint32_t) { return 2 * LINE_H; };
    CtlTextMlMarkup(&layout);
    return bounds;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Materials for image tags and the bullet: plain colours, no files needed.
struct Materials {
    CFrameDriverHarness h;
    std::vector<HGrMaterial> list;
    Materials() {
        uint32_t white = 0xFFFFFFFF;
        list.push_back(GrMaterialCreateColorSimple(&white));
    }
    ~Materials() {
        for (HGrMaterial m : list) HandleClose(HandleOf(m));
        CtlTextMlBullet* bullet = CtlTextMlGetBullet();
        if (bullet->material) HandleClose(HandleOf(bullet->material));
        bullet->material = nullptr;
    }
};

struct MarkupCase {
    const char16_t* text;
    const char* runs;  // "text|flags|color..." a line each
    const char* log;   // the exact log lines
};

#define CTX_PARAM "2 CtlTextMl::ConvertParamSeries() ERROR: "
#define CTX_COORD "2 CtlTextMl::ConvertParamCoordinateFloat() ERROR: "
const MarkupCase MARKUP_CASES[] = {
    // Names match case-insensitively as prefixes, longest first.
    {u"<BR>a<br>b<brx>c", "a|00000000|00000000\nb|00000000|00000000\nc|00000000|00000000\n", ""},
    {u"<bold>x", "x|00000001|00000000\n", CTX_PARAM "Invalid parameter name detected. Context: \"old>\n"},
    // Closing tags remove their own entry only; a partnerless one is ignored silently.
    {u"</b>x", "x|00000000|00000000\n", ""},
    {u"<b><c=#FF0000>x</b>y", "x|00000001|FFFF0000\ny|00000000|FFFF0000\n", ""},
    {u"<c=@Quest><c=@Warning>x</c>y", "x|00000000|FFED0002\ny|00000000|FF00FF00\n", ""},
    {u"<u><s>x", "x|00000180|00000000\n", ""},
    {u"<c>x", "x|00000000|FFFFFFFF\n", ""},
    // Anchors: the hover colour follows the colour (each channel +30, capped) unless given.
    {u"<a color=#000000>x", "x|00000000|00000000|a4294967295:FF000000:FF1E1E1E:\n", ""},
    {u"<a=12 color=#F0F0F0 hoverColor=@label text=\"a>b\">x</a>y",
     "x|00000000|00000000|a12:FFF0F0F0:FFFFEAB8:a>b\ny|00000000|00000000\n", ""},
    // Quoted runs take '<' as text.
    {u"<quote=3><b>x", "<b>|00000000|00000000\nx|00000000|00000000\n", ""},
    {u"a<quote><b>c</b>", "a|00000000|00000000\n<b>c</b>|00000000|00000000\n", ""},
    // Broken values: logged, skipped to the next blank or '>'.
    {u"<c=12,5>x", "x|00000000|0000000C\n",
     "2 CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside of text for an "
     "unsigned integer. If this is because of a numerical substitution being made during text decoding, please use "
     "\"[nosep]\" to remove these digit serperators. Context: \"12,5>\n" CTX_PARAM
     "Invalid parameter name detected. Context: \",5>\n"},
    {u"<img size=(32 32)>", "",
     CTX_COORD "A dimension delimeter was expected, but could not be found. Context: \"32)>\n" CTX_PARAM
               "Invalid coordinate format detected. Context: \"size=(32 32)>\n"},
    {u"<img size=(32)>", "",
     CTX_COORD "A dimension delimeter was expected, but could not be found. Context: \")>\n" CTX_PARAM
               "Invalid coordinate format detected. Context: \"size=(32)>\n"},
    {u"<img size=(32,)>", "",
     CTX_COORD "2 dimensions were expected, but only 1 dimension(s) could be parsed out. Context: \"(32,)>\n" CTX_PARAM
               "Invalid coordinate format detected. Context: \"size=(32,)>\n"},
    {u"<img size=(1,2,3)>", "",
     CTX_COORD "2 dimensions were expected, but the coordinate's end was not found after 2 dimensions were parsed "
               "out. Context: \"(1,2,3)>\n" CTX_PARAM "Invalid coordinate format detected. Context: \"size=(1,2,3)>\n"},
    {u"<img size=32>", "",
     CTX_COORD "Coordinates must begin with a left parenthesis. Example: \"(200, 100)\" Context: \"32>\n" CTX_PARAM
               "Invalid coordinate format detected. Context: \"size=32>\n"},
    {u"<c=#12345G>x", "x|00000000|FFFFFFFF\n",
     "2 CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that should be a set of "
     "six hex digits. Both upper and lower case letters are accepted. Example of a correct number: \"#32F00d\". "
     "Context: \"#12345G>\n" CTX_PARAM "Invalid unsigned integer detected. Context: \"=#12345G>\n"},
    {u"<a color=#123456789>x", "x|00000000|00000000|a4294967295:FF123456:FF305274:\n",
     CTX_PARAM "Invalid parameter name detected. Context: \"789>\n"},
    {u"<a color=@Nobody>x", "x|00000000|00000000|a4294967295:FF64BEEB:FF78D2FF:\n",
     CTX_PARAM "Invalid color detected. Context: \"color=@Nobody>\n"},
    {u"<img halign=middle>", "", CTX_PARAM "Unknown alignment name detected. Context: \"halign=middle>\n"},
    {u"<a text=", "", CTX_PARAM "Invalid text param. Context: \"text=\".\n"},
    {u"<c=1 =2>x", "x|00000000|00000001\n",
     "2 CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored. Full Context: \"=1 =2>\n"
     CTX_PARAM "Invalid parameter name detected. Context: \"2>\n"},
    {u"<font=$Nobody>x", "x|00000000|00000000\n", CTX_PARAM "Invalid unsigned integer detected. Context: \"=$Nobody>\n"},
    // An unknown tag vanishes whole; the context ends with it.
    {u"<zz a>b<c>", "b|00000000|00000000\n",
     "2 CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"<zz a>\n"},
    // An unterminated tag at the end opens and ends the text.
    {u"abc<b", "abc|00000000|00000000\n", ""},
};

}  // namespace

TEST(CtlTextMl, ReadsTheMarkupTable) {
    CFrameDriverHarness h;
    for (const MarkupCase& c : MARKUP_CASES) {
        SCOPED_TRACE(CallLogUtf8(c.text));
        CLogCapture log;
        Recorder rec;
        LayOut(&rec, c.text, false);
        EXPECT_EQ(Joined(rec.runs), c.runs);
        EXPECT_EQ(Joined(log.Lines()), c.log);
    }
}

TEST(CtlTextMl, ReadsValues) {
    CLogCapture log;
    uint32_t v = 0;
    const char16_t* text = u"0x1234567890";
    EXPECT_EQ(CtlTextMlConvertParamUnsigned(text, &v, true), text + 10) << "at most eight hexadecimal digits";
    EXPECT_EQ(v, 0x12345678u);
    text = u"#a0B1c2 rest";
    EXPECT_EQ(CtlTextMlConvertParamUnsigned(text, &v, true), text + 7);
    EXPECT_EQ(v, 0xFFA0B1C2u);
    text = u"@\"itemrare\">";
    EXPECT_EQ(CtlTextMlConvertParamUnsigned(text, &v, true), text + 11) << "quoted names, any case";
    EXPECT_EQ(v, 0xFFFFD24Fu);
    EXPECT_EQ(CtlTextMlConvertParamUnsigned(u"x", &v, true), nullptr);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    float xy[2] = {7, 7};
    text = u"( 16 ,\t8 )>";
    EXPECT_EQ(CtlTextMlConvertParamCoordinateFloat(text, 2, xy), text + 10);
    EXPECT_EQ(xy[0], 16.0f);
    EXPECT_EQ(xy[1], 8.0f);
    EXPECT_EQ(CtlTextMlConvertParamCoordinateFloat(u"(3.5,1)", 2, xy), nullptr) << "whole numbers only";
    EXPECT_EQ(xy[0], 3.0f);
    EXPECT_EQ(xy[1], 0.0f);
    EXPECT_TRUE(log.Contains("A dimension delimeter was expected"));
}

// A text that does not fit stops at the run that met the bottom, and the bounds hold only
// what fitted; a line feed ends its line.
TEST(CtlTextMl, StopsAtTheBottom) {
    CFrameDriverHarness h;
    Recorder rec;
    rec.takeAll = false;
    std::u16string text = u"ab\ncd<b>" + std::u16string(200, u'x') + u"</b>tail";
    MathRect b = LayOut(&rec, text.c_str(), false);
    ASSERT_GE(rec.pieces.size(), 3u);
    EXPECT_EQ(rec.pieces[0], "0,90:ab\n");
    EXPECT_EQ(rec.pieces[1], "0,78:cd");
    EXPECT_EQ(rec.runs.back().substr(0, 3), "xxx") << "the tail after the full area is never reached";
    EXPECT_EQ(b.x0, 0.0f);
    EXPECT_EQ(b.x1, 200.0f);
    EXPECT_EQ(b.y1, 100.0f);
    EXPECT_GE(b.y0, -12.0f);
}

// A taller style ends a line that holds text; a break right after adds no second one.
TEST(CtlTextMl, AStyleOfAnotherHeightEndsTheLineOnce) {
    CFrameDriverHarness h;
    struct Case {
        const char16_t* text;
        const char* pieces;
    } const cases[] = {
        {u"ab<font=1>cd", "0,90:ab\n0,70:cd\n"},            // the line ends, the next is 20 high
        {u"ab<font=1><br>cd", "0,90:ab\n0,70:cd\n"},        // the break already ended it
        {u"ab<br><br>cd", "0,90:ab\n0,70:cd\n"},            // an empty line between
        {u"ab<p>cd", "0,90:ab\n0,70:cd\n"},
        {u"<indent>ab</indent><br>cd", "30,90:ab\n0,80:cd\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CallLogUtf8(c.text));
        Recorder rec;
        rec.takeAll = false;
        LayOut(&rec, c.text, false);
        EXPECT_EQ(Joined(rec.pieces), c.pieces);
    }
}

// A left image floats: the text runs beside it; when the text reaches the image's bottom,
// text flow 1 gives the full width back on a new line, text flow 0 keeps the narrow side.
TEST(CtlTextMl, FloatsWithTextFlow) {
    Materials m;
    std::u16string body(60, u'a');
    struct Case {
        const char16_t* tag;
        const char* last;  // the piece after the image's bottom
    } const cases[] = {
        {u"<img=0 size=(40,24)>", "0,54:aaaaaaaaaaaa"},
        {u"<img=0 size=(40,24) textFlow=1>", "0,54:aaaaaaaaaaaa"},
        {u"<img=0 size=(40,24) textFlow=0>", "40,54:aaaaaaaaaaaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CallLogUtf8(c.tag));
        Recorder rec;
        rec.takeAll = false;
        LayOut(&rec, (c.tag + body).c_str(), true, m.list);
        EXPECT_EQ(Joined(rec.images), "0,76 40x24\n");
        ASSERT_EQ(rec.pieces.size(), 4u);
        EXPECT_EQ(rec.pieces[0], "40,90:aaaaaaaaaaaaaaaa") << "beside the image";
        EXPECT_EQ(rec.pieces[2], "40,66:aaaaaaaaaaaaaaaa");
        EXPECT_EQ(rec.pieces[3], c.last);
    }
    // On the right, the text keeps the left side.
    Recorder rec;
    rec.takeAll = false;
    LayOut(&rec, u"<img=0 size=(40,24) halign=right>ab", true, m.list);
    EXPECT_EQ(Joined(rec.images), "160,76 40x24\n");
    EXPECT_EQ(Joined(rec.pieces), "0,90:ab\n");
}

// A list item that runs past a floating image's bottom keeps its indentation when the full
// width comes back, and the text after the list starts at the area's left, not left of it.
TEST(CtlTextMl, AListItemBesideAFloatKeepsItsIndent) {
    Materials m;
    Recorder rec;
    rec.takeAll = false;
    LayOut(&rec, (u"<img=0 size=(40,24)><li>" + std::u16string(40, u'a') + u"</li><br>b").c_str(), true, m.list);
    EXPECT_EQ(Joined(rec.pieces), "70,80:aaaaaaaaaaaaa\n70,68:aaaaaaaaaaaaa\n"  // beside the image, indented
                                  "30,56:aaaaaaaaaaaaaa\n"                     // below it, still indented
                                  "0,46:b\n");
}

// A centred image never floats: text goes on below it at full width. An image after text
// starts a line and two units lower; at the start it starts at the top.
TEST(CtlTextMl, CentredImagesSitAboveTheText) {
    Materials m;
    Recorder rec;
    rec.takeAll = false;
    MathRect b = LayOut(&rec, u"<img=0 size=(40,24) halign=center>ab<img=0 size=(40,24) halign=center>cd", true, m.list);
    EXPECT_EQ(Joined(rec.images), "80,76 40x24\n80,40 40x24\n");
    EXPECT_EQ(Joined(rec.pieces), "0,66:ab\n0,30:cd\n");
    EXPECT_EQ(b.y0, 30.0f);
    EXPECT_EQ(b.y1, 100.0f) << "images count in the bounds";
}

// A list item starts a line and hangs its bullet left of the indented text.
TEST(CtlTextMl, ListItemsGetBullets) {
    Materials m;
    CtlTextMlBullet* bullet = CtlTextMlGetBullet();
    uint32_t white = 0xFFFFFFFF;
    bullet->material = GrMaterialCreateColorSimple(&white);
    bullet->artSize = bullet->viewSize = {16, 16};
    bullet->viewPos = {0, 0};
    bullet->offset = {0, 3};
    Recorder rec;
    rec.takeAll = false;
    LayOut(&rec, u"<li>one</li><li size=(8,8)>two", true, m.list);
    // x = left - size - half the base height + the indent width + offset.
    EXPECT_EQ(Joined(rec.images), "9,77 16x16\n17,75 8x8\n");
    EXPECT_EQ(Joined(rec.pieces), "30,80:one\n30,70:two\n");

    // Without a bullet picture the item indents and places nothing.
    HandleClose(HandleOf(bullet->material));
    bullet->material = nullptr;
    Recorder bare;
    bare.takeAll = false;
    LayOut(&bare, u"<li>one", true, m.list);
    EXPECT_EQ(Joined(bare.images), "");
    EXPECT_EQ(Joined(bare.pieces), "30,80:one\n");
}

// Image tags that fail a check are logged and dropped without moving the text.
TEST(CtlTextMl, BrokenImageTagsAreDropped) {
    Materials m;
    std::vector<HGrMaterial> two = {m.list[0], nullptr};  // the second file was no image
    struct Case {
        const char16_t* text;
        const char* log;
    } const cases[] = {
        {u"<img=2 size=(16,16)>ab",
         "The image index of an image tag is 2, but only 2 image filenames have been specified (max image index = 1). "
         "Context: \"<img=2 size=(16,16)>"},
        {u"<img=1 size=(16,16)>ab", "The image file of index 1 could not be loaded as an image."},
        {u"<img size=(16,16)>ab", "Either the image index or file ID of an image tag must be specified."},
        {u"<img fileId=0x1234 size=(16,16)>ab",
         "The image file specified using file ID 4660 does not exist in this client's archive."},
        {u"<img=0>ab", "The placement size of an image tag must be specified."},
        {u"<img=0 size=(16,0)>ab", "All size parameters must have dimensions greater than zero."},
        {u"<img=0 size=(16,16) viewSize=(0,4) artSize=(4,4)>ab",
         "All size parameters must have dimensions greater than zero."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CallLogUtf8(c.text));
        CLogCapture log;
        Recorder rec;
        rec.takeAll = false;
        LayOut(&rec, c.text, true, two);
        EXPECT_TRUE(log.Contains(c.log)) << Joined(log.Lines());
        EXPECT_EQ(Joined(rec.images), "");
        EXPECT_EQ(Joined(rec.pieces), "0,90:ab\n");
    }
    CLogCapture log;
    Recorder rec;
    LayOut(&rec, u"<img=0 fileId=7 viewSize=(4,4) size=(8,8)>", true, two);
    EXPECT_EQ(Joined(rec.images), "0,92 8x8\n") << "warnings only";
    EXPECT_TRUE(log.Contains("WARNING: It does not make sense to specify a view size without"));
    EXPECT_TRUE(log.Contains("WARNING: It does not make sense to specify both an image index and a file ID."));
}

// A quoted run stays literal to its last character, even when the area cuts it and the
// rest is laid out later: outside text inside a quote never becomes markup.
TEST(CtlTextMl, QuotedRunsStayLiteralAcrossACut) {
    Materials m;
    std::u16string outside = std::u16string(50, u'q') + u"<a=1>evil</a>";
    std::u16string text = u"<img=0 size=(40,24)><quote=63>" + outside + u"done";
    ASSERT_EQ(outside.size(), 63u);
    Recorder rec;
    rec.takeAll = false;
    LayOut(&rec, text.c_str(), true, m.list);
    ASSERT_GE(rec.runs.size(), 3u);
    EXPECT_EQ(rec.runs[1], "qq<a=1>evil</a>|00000000|00000000") << "the rest after the cut is still text";
    EXPECT_EQ(rec.runs[2], "done|00000000|00000000");

    // The whole text as written: no markup at all.
    Recorder plain;
    LayOut(&plain, u"<a=1>x</a><img=0 size=(8,8)>", true, m.list, 0xFFFFFFFF);
    EXPECT_EQ(Joined(plain.runs), "<a=1>x</a><img=0 size=(8,8)>|00000000|00000000\n");
    EXPECT_EQ(Joined(plain.images), "");
}
