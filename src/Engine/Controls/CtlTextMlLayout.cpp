// The markup layout: reads a marked-up text and lays it out in an area, handing text runs
// and images to the pass's callbacks. Images float beside the text (left or right) or sit
// above it (centre); list items get bullets; lines break on the break tags.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlTextMlInternal.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Gr/GrImage.h"

namespace {

constexpr float CTL_TEXTML_LINE_GAP = 2.0f;   // between lines, as the text layout spaces them
constexpr float CTL_TEXTML_IMAGE_GAP = 2.0f;  // above an image that follows text
constexpr uint32_t CTL_TEXTML_IMAGE_TEXTURE_FLAGS = 0x30;
constexpr uint32_t CTL_TEXTML_IMAGE_TEXOP = 7;  // blended by the picture's alpha
constexpr uint32_t CTL_TEXTML_IMAGE_MATERIAL_FLAGS = 0x20003E0;

CtlTextMlBullet s_bullet;

struct OpenTag {
    uint32_t tag;
    CtlTextMlTagParams params;
};
struct Float {
    uint32_t textFlow;
    MathRect image;
};

bool IsProper(const MathRect& r) { return r.x0 < r.x1 && r.y0 < r.y1; }
bool Has(const CtlTextMlTagParams& p, uint32_t id) { return (p.specifiedParams >> id) & 1; }

// One layout over a text; the state the steps share.
class CMarkup {
public:
    explicit CMarkup(const CtlTextMlLayout* in)
        : m_in(in), m_area(in->area), m_style(*in->baseStyle), m_indentWidth(3.0f * in->baseHeight) {}

    void Run();

private:
    float LineHeight(const CtlTextMlStyle& style) const {
        if (style.textStyle == FRAME_TEXT_STYLE_DEFAULT) return m_in->baseHeight;
        return m_in->styleHeight ? m_in->styleHeight(style.textStyle) : FrameTextStyleGetHeight(style.textStyle);
    }
    void Rebuild(float lineHeight);
    void TextRun(uint32_t count, float lineHeight);
    void Tag(float lineHeight);
    void ListItem(const CtlTextMlTagParams& params, float lineHeight);
    void Image(const CtlTextMlTagParams& params, const char16_t* context, float lineHeight);
    void RestoreFloats(float lineHeight);
    void BreakLine(float drop) {
        m_area.y1 = m_area.y1 + m_pen.y - drop;
        m_pen = {0.0f, 0.0f};
        m_heightBreak = false;
    }

    const CtlTextMlLayout* m_in;
    MathRect m_area;
    MathVec2 m_pen = {0.0f, 0.0f};
    CtlTextMlStyle m_style;
    float m_indentWidth;
    std::vector<OpenTag> m_stack;
    std::vector<Float> m_floats;
    MathRect m_total = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_haveTotal = false;
    MathRect m_last = {0.0f, 0.0f, 0.0f, 0.0f};
    const char16_t* m_at = nullptr;
    uint32_t m_literal = 0;
    bool m_stackChanged = false;
    bool m_textLaidOut = false;
    bool m_stop = false;
    bool m_heightBreak = false;  // the last thing laid out was a line ended by a change of height
};

void CMarkup::Run() {
    m_at = m_in->text;
    m_literal = m_in->literalCount;
    while (*m_at && !m_stop) {
        float lineHeight = LineHeight(m_style);
        m_last = {0.0f, 0.0f, 0.0f, 0.0f};
        // The style follows the open tags before the next item, so a list item's bullet
        // sees the indentation of the items closed before it.
        if (m_stackChanged) {
            Rebuild(lineHeight);
            lineHeight = LineHeight(m_style);
        }
        if (m_literal || *m_at != '<') {
            // A literal run takes '<' as text; any other run ends at the next tag.
            uint32_t n = 0;
            if (m_literal)
                while (n < m_literal && m_at[n]) ++n;
            else
                while (m_at[n] && m_at[n] != '<') ++n;
            TextRun(n, lineHeight);
        } else {
            Tag(lineHeight);
        }
        if (IsProper(m_last)) {
            if (!m_haveTotal) m_total = m_last;
            else
                m_total = {std::min(m_total.x0, m_last.x0), std::min(m_total.y0, m_last.y0),
                           std::max(m_total.x1, m_last.x1), std::max(m_total.y1, m_last.y1)};
            m_haveTotal = true;
        }
    }
    if (m_in->bounds) *m_in->bounds = m_total;
}

// The style of the open tags. A change of line height ends a line that holds something,
// and a "<br" right after that break adds no second one.
void CMarkup::Rebuild(float lineHeight) {
    m_stackChanged = false;
    CtlTextMlStyle style = *m_in->baseStyle;
    for (const OpenTag& open : m_stack) CtlTextMlApplyTag(&style, open.tag, &open.params);
    if (LineHeight(style) != lineHeight && m_pen.x > 0.0f) {
        BreakLine(lineHeight);
        m_heightBreak = true;
    }
    m_area.x0 += ((float)style.indent - (float)m_style.indent) * m_indentWidth;
    m_style = style;
}

void CMarkup::TextRun(uint32_t count, float lineHeight) {
    float advance = lineHeight + CTL_TEXTML_LINE_GAP;
    // The runs are laid out in whole lines: the area's height is rounded up to advances.
    float q = (m_area.y1 - m_area.y0) / advance;
    MathRect snippet = m_area;
    snippet.y0 = m_area.y0 - (1.0f - (q - std::floor(q))) * advance;
    uint32_t taken = count;
    m_heightBreak = false;
    m_in->snippetProc(&m_style, &snippet, &m_pen, &m_last, &taken, m_at, m_in->object);
    ASSERT_TEXT(taken <= count, "outputSnippetCharCount <= idealSnippetCharCount");
    if (m_area.y0 >= m_last.y0 + lineHeight || taken < count) RestoreFloats(lineHeight);
    m_at += taken;
    // A literal run that was cut stays literal: its rest is never read as markup.
    if (m_literal) m_literal = m_literal == 0xFFFFFFFF ? m_literal : m_literal - taken;
    if (taken) {
        m_textLaidOut = true;
        if (m_at[-1] == '\n') {
            m_pen.x = 0.0f;
            m_area.y1 -= advance;
        }
    }
    if (taken < count && (m_in->area.y0 >= snippet.y0 || !taken)) m_stop = true;
}

void CMarkup::Tag(float lineHeight) {
    const char16_t* start = m_at;
    uint32_t tag;
    if (!ICtlTextMl::CtlTextMlMatchTag(&m_at, &tag)) {
        ICtlTextMl::CtlTextMlLog(u"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"%s\".", start);
        // The whole tag vanishes, its '>' included.
        while (*m_at && *m_at != '>') ++m_at;
        if (*m_at) ++m_at;
        return;
    }
    CtlTextMlTagParams params = {};
    m_at = CtlTextMlConvertParamSeries(m_at, &params);
    ASSERT_TEXT(!*m_at || *m_at == '>', "L'>' == *text");
    if (*m_at) ++m_at;

    uint32_t id = tag & CTL_TEXTML_TAG_ID_MASK;
    if ((tag & CTL_TEXTML_TAG_CLOSE) == CTL_TEXTML_TAG_CLOSE) {
        for (size_t i = m_stack.size(); i-- > 0;) {
            if ((m_stack[i].tag & CTL_TEXTML_TAG_ID_MASK) == id) {
                m_stack.erase(m_stack.begin() + (ptrdiff_t)i);
                break;
            }
        }
        m_stackChanged = true;
        return;
    }
    if (tag & CTL_TEXTML_TAG_OPEN) {
        m_stack.push_back({tag, params});
        m_stackChanged = true;
        if (id == CTL_TEXTML_TAG_LI) ListItem(params, lineHeight);
        return;
    }
    switch (id) {
        case CTL_TEXTML_TAG_BR:
            if (m_heightBreak) m_heightBreak = false;
            else BreakLine(lineHeight);
            break;
        case CTL_TEXTML_TAG_BRX: BreakLine(FrameSnapValue(1.5f * lineHeight)); break;
        case CTL_TEXTML_TAG_P: BreakLine(2.0f * lineHeight); break;
        case CTL_TEXTML_TAG_QUOTE:
            m_literal = Has(params, CTL_TEXTML_PARAM_VALUE) ? params.value : 0xFFFFFFFF;
            break;
        case CTL_TEXTML_TAG_IMG:
            if (m_in->imageProc) Image(params, start, lineHeight);
            break;
        default: break;
    }
}

void CMarkup::ListItem(const CtlTextMlTagParams& params, float lineHeight) {
    BreakLine(lineHeight);
    // Without a bullet picture the item still indents; nothing is placed.
    if (!m_in->imageProc || !s_bullet.material) return;
    MathVec2 size = s_bullet.viewSize;
    if (Has(params, CTL_TEXTML_PARAM_SIZE)) size = {params.size[0], params.size[1]};
    // The bullet hangs left of the item's text: left here is still without its indentation.
    MathVec2 pos = {m_area.x0 - size.x - 0.5f * m_in->baseHeight + m_indentWidth + s_bullet.offset.x,
                    m_area.y1 - size.y + s_bullet.offset.y};
    m_in->imageProc(&m_style, s_bullet.material, pos, size, s_bullet.artSize, s_bullet.viewPos, s_bullet.viewSize,
                    m_in->object);
}

// An image tag. One that fails a check is logged and dropped without moving anything.
void CMarkup::Image(const CtlTextMlTagParams& params, const char16_t* context, float lineHeight) {
    auto log = [context](const char16_t* format) { ICtlTextMl::CtlTextMlLog(format, context); };
    if (Has(params, CTL_TEXTML_PARAM_VIEW_SIZE) && !Has(params, CTL_TEXTML_PARAM_ART_SIZE))
        log(u"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify a view size without also "
            u"specifying the artwork size. Context: \"%s\".");
    bool byIndex = Has(params, CTL_TEXTML_PARAM_VALUE);
    if (byIndex && Has(params, CTL_TEXTML_PARAM_FILE_ID))
        log(u"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify both an image index and a file "
            u"ID. Only one will be used. Context: \"%s\".");

    HGrMaterial material = nullptr;
    if (byIndex) {
        if (params.value >= m_in->imageCount) {
            uint32_t count = m_in->imageCount;
            ICtlTextMl::CtlTextMlLog(u"CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is %u, but "
                                     u"only %u image filenames have been specified (max image index = %u). Context: "
                                     u"\"%s\".",
                                     params.value, count, count ? count - 1 : 0, context);
            return;
        }
        if (!m_in->images[params.value]) {
            // The file was logged as not an image when the control loaded it.
            ICtlTextMl::CtlTextMlLog(u"CtlTextMl::MarkupTagImage() ERROR: The image file of index %u could not be "
                                     u"loaded as an image. Context: \"%s\".",
                                     params.value, context);
            return;
        }
        material = (HGrMaterial)(void*)HandleDup(HandleOf(m_in->images[params.value]));
    } else if (!Has(params, CTL_TEXTML_PARAM_FILE_ID)) {
        log(u"CtlTextMl::MarkupTagImage() ERROR: Either the image index or file ID of an image tag must be specified. "
            u"Examples: \"img=3\" or \"img fileId=1337\". Context: \"%s\".");
        return;
    } else {
        // Opened rather than asked about: the archives are searched the same way, and a
        // process without a default archive (tools, tests) finds nothing instead of failing.
        char16_t path[3];
        HFile file = nullptr;
        if (params.fileId) {
            MakeArchiveFilePath(params.fileId, path);
            file = FileOpen(path, FILE_OPEN_READ, nullptr);
        }
        if (!file) {
            ICtlTextMl::CtlTextMlLog(u"CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID %u "
                                     u"does not exist in this client's archive. Context: \"%s\".",
                                     params.fileId, context);
            return;
        }
        HandleClose(HandleOf(file));
        material = CtlTextMlMaterialFromFile(path, ICtlTextMl::IMAGE_LAYER_OPTION);
        if (!material) return;
    }

    if (!Has(params, CTL_TEXTML_PARAM_SIZE)) {
        log(u"CtlTextMl::MarkupTagImage() ERROR: The placement size of an image tag must be specified. Example: "
            u"\"size=(32,32)\" Context: \"%s\".");
        HandleClose(HandleOf(material));
        return;
    }
    MathVec2 size = {params.size[0], params.size[1]};
    uint32_t halign = Has(params, CTL_TEXTML_PARAM_HALIGN) ? params.halign : CTL_TEXTML_ALIGN_LEFT;
    MathVec2 artSize = Has(params, CTL_TEXTML_PARAM_ART_SIZE) ? MathVec2{params.artSize[0], params.artSize[1]} : size;
    MathVec2 viewPos = Has(params, CTL_TEXTML_PARAM_VIEW_POS) ? MathVec2{params.viewPos[0], params.viewPos[1]}
                                                               : MathVec2{0.0f, 0.0f};
    MathVec2 viewSize =
        Has(params, CTL_TEXTML_PARAM_VIEW_SIZE) ? MathVec2{params.viewSize[0], params.viewSize[1]} : size;
    uint32_t consumeV = Has(params, CTL_TEXTML_PARAM_CONSUME_V) ? params.consumeV : 0;
    if (!(size.x > 0 && size.y > 0 && artSize.x > 0 && artSize.y > 0 && viewSize.x > 0 && viewSize.y > 0)) {
        log(u"CtlTextMl::MarkupTagImage() ERROR: All size parameters must have dimensions greater than zero. "
            u"Context: \"%s\".");
        HandleClose(HandleOf(material));
        return;
    }

    if (m_textLaidOut) m_area.y1 = m_area.y1 + m_pen.y - lineHeight - CTL_TEXTML_IMAGE_GAP;
    m_pen = {0.0f, 0.0f};
    m_heightBreak = false;
    MathRect a = m_area;
    MathVec2 pos = {a.x0, a.y1 + m_pen.y - size.y};
    if (halign == CTL_TEXTML_ALIGN_CENTER) pos.x = (a.x0 + a.x1) / 2 - size.x / 2;
    else if (halign == CTL_TEXTML_ALIGN_RIGHT) pos.x = a.x1 - size.x;
    m_in->imageProc(&m_style, material, pos, size, artSize, viewPos, viewSize, m_in->object);
    HandleClose(HandleOf(material));
    m_last = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};

    if (halign == CTL_TEXTML_ALIGN_CENTER) {
        // Never floats: the text goes on below it at full width.
        a.y1 -= size.y;
        a.x0 = a.x1 = 0.0f;
    } else {
        if (halign == CTL_TEXTML_ALIGN_LEFT) a.x0 += size.x;
        else a.x1 -= size.x;
        a.y0 = a.y1 - size.y;
        if (consumeV) a.y1 -= size.y;
    }
    if (IsProper(a)) {
        m_area = {a.x0, std::max(m_area.y0, a.y0), a.x1, a.y1};
        m_floats.push_back({Has(params, CTL_TEXTML_PARAM_TEXT_FLOW) ? params.textFlow : 1u, m_last});
    } else {
        m_area.y1 = a.y1;
    }
}

// Floats the text has reached end: a float with text flow gives its side back and starts a
// new line; without, the narrowed width stays.
void CMarkup::RestoreFloats(float lineHeight) {
    const MathRect& given = m_in->area;
    bool removed = false, newLine = false;
    for (size_t i = 0; i < m_floats.size();) {
        const Float f = m_floats[i];
        if (f.image.y0 < m_area.y0) {
            ++i;
            continue;
        }
        m_floats[i] = m_floats.back();
        m_floats.pop_back();
        removed = true;
        if (f.textFlow) {
            m_pen.x = 0.0f;
            // Back to the given left, but as far in as the open indents and list items
            // put it: they move it back out as they close.
            if (m_area.x0 > f.image.x0) m_area.x0 = given.x0 + (float)m_style.indent * m_indentWidth;
            if (m_area.x1 < f.image.x1) m_area.x1 = given.x1;
            newLine = true;
        }
    }
    if (!removed) return;
    m_area.y0 = given.y0;
    if (newLine) {
        m_area.y1 = m_area.y1 + m_pen.y - lineHeight - CTL_TEXTML_IMAGE_GAP;
        m_pen.y = 0.0f;
    }
    for (const Float& f : m_floats) m_area.y0 = std::max(m_area.y0, f.image.y0);
}

}  // namespace

void CtlTextMlMarkup(const CtlTextMlLayout* layout) {
    ASSERT(layout && layout->baseStyle && layout->text && layout->snippetProc);
    ASSERT_TEXT(!layout->imageCount || layout->images, "!(msg.imageCount && !msg.imageFilenames)");
    CMarkup markup(layout);
    markup.Run();
}

CtlTextMlBullet* CtlTextMlGetBullet() { return &s_bullet; }

HGrMaterial CtlTextMlMaterialFromFile(const char16_t* path, uint32_t layerOption) {
    ASSERT_TEXT(path, "filename");
    Coord2u dims;
    uint32_t levels;
    // The texture never fails (a broken file shows as a transparent placeholder), so the
    // file is probed here: a tag whose file is no image is dropped like any other bad tag.
    if (!GrImageReadFile(path, nullptr, nullptr, nullptr, &dims, &levels)) {
        ICtlTextMl::CtlTextMlLog(u"CtlTextMl::MaterialFromFile() ERROR: The file \"%s\" is missing or is not an "
                                 u"image.",
                                 path);
        return nullptr;
    }
    HGrTexture texture = GrTextureCreateFromFile(path, CTL_TEXTML_IMAGE_TEXTURE_FLAGS);
    uint32_t op = CTL_TEXTML_IMAGE_TEXOP;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &layerOption, nullptr, nullptr, CTL_TEXTML_IMAGE_MATERIAL_FLAGS, 0);
    HandleClose(HandleOf(texture));
    return material;
}
