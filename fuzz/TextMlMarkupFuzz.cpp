// The markup reader and its layout over arbitrary display text, as string files and
// servers may supply it: every tag, parameter and value problem is logged and skipped, the
// layout always ends, never asserts, and never reads outside the text. The first byte picks
// the area's width and height and whether the text starts literal; the rest is the text's
// 16-bit characters, little-endian. Text runs go through a layout of fixed-width characters
// (whole characters, lines 10 high) that takes what fits, as the frame system's does; image
// 0 is a stand-in handle so images float and text flows round them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlTextMlLang.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameTestHooks.h"

namespace {

constexpr float CHAR_W = 7.0f;

class CStandIn : public CRefObj {};

void Snippet(const CtlTextMlStyle* style, const MathRect* area, MathVec2* pen, MathRect* bounds, uint32_t* charCount,
             const char16_t*, void*) {
    float lh = style->textStyle == 0xFFFFFFFF ? 10.0f : 16.0f;
    float top = std::max(area->y1 + pen->y, area->y0), w = area->x1 - area->x0;
    float lines = std::floor(std::max(top - area->y0, 0.0f) / (lh + 2.0f)) + 1.0f;
    float x = pen->x, taken = 0.0f, row = 0.0f;
    *bounds = {0, 0, 0, 0};
    for (; row < lines && taken < (float)*charCount; ++row, x = 0.0f) {
        float fit = std::max(0.0f, std::floor((w - x) / CHAR_W));
        float n = std::min(fit, (float)*charCount - taken);
        if (!n && x <= 0.0f) break;
        taken += n;
        pen->x = x + n * CHAR_W;
        if (row > 0.0f) pen->y -= lh + 2.0f;
        *bounds = {area->x0, top - (row + 1.0f) * (lh + 2.0f), area->x0 + std::max(pen->x, bounds->x1 - area->x0), top};
    }
    *charCount = (uint32_t)taken;
}

void Image(const CtlTextMlStyle*, HGrMaterial, MathVec2, MathVec2, MathVec2, MathVec2, MathVec2, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The pixel grid of the break tags.
    FrameTestCoreStart();
    FrameSetScreenMetrics(1000, 1000, 1.0f);
    uint8_t shape = data[0];
    std::vector<char16_t> text;
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back((char16_t)(data[i] | data[i + 1] << 8));
    text.push_back(0);

    HGrMaterial images[2] = {(HGrMaterial)(void*)HandleCreate(new CStandIn, "fuzz", 1, nullptr, nullptr), nullptr};
    CtlTextMlStyle base = {};
    base.textStyle = 0xFFFFFFFF;
    MathRect bounds;
    CtlTextMlLayout layout = {};
    layout.baseStyle = &base;
    layout.baseHeight = 10.0f;
    layout.area = {0.0f, 0.0f, (float)(shape & 0x0F) * 40.0f, (float)(shape >> 4) * 30.0f};
    layout.bounds = &bounds;
    layout.text = text.data();
    layout.literalCount = (shape & 0x0F) == 0x0F ? 0xFFFFFFFF : 0;
    layout.images = images;
    layout.imageCount = 2;
    layout.imageProc = (shape & 1) ? Image : nullptr;
    layout.snippetProc = Snippet;
    layout.styleHeight = [](uint32_t) { return 16.0f; };
    CtlTextMlMarkup(&layout);
    HandleClose(HandleOf(images[0]));

    // The value readers alone, from every position.
    for (size_t i = 0; i + 1 < text.size(); i += 7) {
        uint32_t value;
        float xy[2];
        CtlTextMlTagParams params;
        CtlTextMlConvertParamUnsigned(text.data() + i, &value, true);
        CtlTextMlConvertParamCoordinateFloat(text.data() + i, 2, xy);
        CtlTextMlConvertParamSeries(text.data() + i, &params);
    }
    FrameTestCoreStop();
    return 0;
}
