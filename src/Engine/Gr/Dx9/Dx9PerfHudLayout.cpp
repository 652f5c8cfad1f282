// Layout of a performance-overlay view: the plot with its frame and grid at the left, the
// scale beside it, the legend and the toggle box at the right edge, and the quads of every
// label row. Pixel positions of the back buffer; y grows downwards.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9PerfHud.h"

using namespace IDx9;

namespace {

// Turns a view's range, series and toggles into pixel geometry that DrawView sends to the device
// as it stands. IDxPerfGraphViewLayout first sets the plot rectangle, which
// IDxPerfGraphViewAddSample later uses to place samples, then rebuilds the lines and label quads
// from nothing. The points are reset only when the size differs from the last layout, and the
// scale texture is made once, at the first layout. Storing the size and clearing relayout at the
// end is what lets later draws skip this work.
constexpr uint32_t SCALE_ROWS = DX_PERF_SCALE_ROWS;
constexpr float PLOT_LEFT = 4.0f;
// With PLOT_LEFT this adds up to 192, DX_PERF_MIN_WIDTH, so the plot is the buffer's width less
// 192 pixels.
constexpr float RIGHT_MARGIN = 188.0f;  // from the plot's right edge to the buffer's
constexpr float BOX_LEFT = 124.0f;      // legend and toggle boxes, from the right edge
constexpr float BOX_RIGHT = 4.0f;
constexpr float TOGGLE_ROW = 20.0f;

struct Rect {
    float l, b, r, t;  // b is the larger y
};

void Line(std::vector<DxLineVertex>& lines, float x0, float y0, float x1, float y1, uint32_t color) {
    lines.push_back({x0, y0, 0.0f, 1.0f, color});
    lines.push_back({x1, y1, 0.0f, 1.0f, color});
}

// Four separate segments, because the vertices are drawn as a line list and share no corners.
void Frame(std::vector<DxLineVertex>& lines, const Rect& r, uint32_t color) {
    Line(lines, r.l, r.t, r.l, r.b, color);
    Line(lines, r.l, r.b, r.r, r.b, color);
    Line(lines, r.r, r.b, r.r, r.t, color);
    Line(lines, r.r, r.t, r.l, r.t, color);
}

// A short stroke down and a long one up, inside the box: for one spanning x 100 to 116 and y 50 to
// 66 it runs from (101, 58) to about (105.3, 64) and on to (115, 51).
void CheckMark(std::vector<DxLineVertex>& lines, const Rect& r, uint32_t color) {
    const float midX = r.l + (r.r - r.l) / 3.0f;
    Line(lines, r.l + 1.0f, (r.t + r.b) / 2.0f, midX, r.b - 2.0f, color);
    Line(lines, midX, r.b - 2.0f, r.r - 1.0f, r.t + 1.0f, color);
}

// Two triangles showing label row `row` at (x, y).
void Quad(DxPerfLabel& label, uint32_t row, float x, float y, uint32_t color) {
    // The texture's full height, which is rounded up to a power of two, not the rows in use. Three
    // title lines take 48 texels of 64, so row 1 runs from v 0.25 to 0.5.
    const float h = static_cast<float>(label.height);
    const float v0 = static_cast<float>(row * DX_PERF_LINE_HEIGHT) / h;
    const float v1 = static_cast<float>((row + 1) * DX_PERF_LINE_HEIGHT) / h;
    const float w = static_cast<float>(DX_PERF_LABEL_WIDTH), lh = static_cast<float>(DX_PERF_LINE_HEIGHT);
    const DxTextVertex tl = {x, y, 0.0f, 1.0f, color, 0.0f, v0};
    const DxTextVertex tr = {x + w, y, 0.0f, 1.0f, color, 1.0f, v0};
    const DxTextVertex bl = {x, y + lh, 0.0f, 1.0f, color, 0.0f, v1};
    const DxTextVertex br = {x + w, y + lh, 0.0f, 1.0f, color, 1.0f, v1};
    // Both triangles wind the same way, so culling treats them alike.
    label.quads.insert(label.quads.end(), {tl, tr, bl, bl, tr, br});
}

void MakeScale(DxPerfGraphView* view, D9Device* device) {
    char16_t text[DX_PERF_SCALE_ROWS][16];
    const char16_t* lines[DX_PERF_SCALE_ROWS];
    for (uint32_t row = 0; row < DX_PERF_SCALE_ROWS; ++row) {
        IDxPerfScaleLabel(view->min, view->max, row, text[row]);
        lines[row] = text[row];
    }
    view->scale.texture = IDxPerfLabelTexture(device, DX_PERF_SCALE_ROWS, lines, &view->scale.height);
}

}  // namespace

void IDx9::IDxPerfScaleLabel(float min, float max, uint32_t row, char16_t text[16]) {
    // Whole numbers when the range is a multiple of ten, else two decimals.
    const float range = max - min;
    const bool whole = std::fmod(range, 10.0f) < 0.01f;
    // Row 0 lies a tenth of the range above min and row 9 is max itself; min gets no label. A
    // range of 0 to 250 gives 25 for row 0 and 250 for row 9.
    const double value = min + range * static_cast<float>(row + 1) / static_cast<float>(SCALE_ROWS);
    StrPrintf(text, 16, whole ? u"%0.0f" : u"%0.2f", value);
}

void IDx9::IDxPerfGraphViewLayout(DxPerfGraphView* view, D9Device* device, uint32_t width, uint32_t height) {
    // Below this width the unsigned subtraction that counts the points would wrap to a huge
    // number; DrawView returns early in that case.
    ASSERT(width >= DX_PERF_MIN_WIDTH);
    const float W = static_cast<float>(width);
    // The plot takes 60 percent of the height, centred: 600 pixels give a plot 360 high from y 120
    // to 480.
    const uint32_t graphHeight = height * 60 / 100;
    const uint32_t topPixel = (height - graphHeight) / 2;
    const float gh = static_cast<float>(graphHeight);
    view->left = PLOT_LEFT;
    view->right = W - RIGHT_MARGIN;
    view->top = static_cast<float>(topPixel);
    view->bottom = static_cast<float>(topPixel + graphHeight);

    // A new size starts the plot afresh: every point on the bottom edge.
    if (width != view->laidWidth || height != view->laidHeight) {
        // One point every two pixels of plot: a width of 800 gives 304 points, at x 4 to 610. A
        // relayout for a toggle skips this block and so keeps the samples.
        const uint32_t count = (width - DX_PERF_MIN_WIDTH) / 2;
        for (uint32_t s = 0; s < view->seriesCount; ++s) {
            std::vector<DxLineVertex>& points = view->points[s];
            points.resize(count);
            for (uint32_t k = 0; k < count; ++k)
                points[k] = {PLOT_LEFT + 2.0f * static_cast<float>(k), view->bottom, 0.0f, 1.0f, view->colors[s]};
        }
    }

    std::vector<DxLineVertex>& lines = view->lines;
    lines.clear();
    Frame(lines, {view->left, view->bottom, view->right, view->top}, DX_PERF_WHITE);
    // Starts at 1 and stops before 10 because the frame already draws the top and bottom edges.
    for (uint32_t i = 1; i < SCALE_ROWS; ++i) {
        const float y = view->top + gh * static_cast<float>(i) / static_cast<float>(SCALE_ROWS);
        Line(lines, 5.0f, y, view->right, y, DX_PERF_GREY);
    }

    // The height is set even when the device refuses the texture, so testing both keeps a failed
    // label from being tried again at each layout.
    if (!view->scale.texture && !view->scale.height) MakeScale(view, device);
    view->scale.quads.clear();
    for (uint32_t i = 0; i < SCALE_ROWS; ++i) {
        // Centres each 16-pixel row on its grid line, on whole pixels. The rows run in reverse, so
        // row 9, the maximum, sits at the plot's top and row 0 on the lowest grid line.
        const float y = std::floor(view->top + gh * static_cast<float>(i) / static_cast<float>(SCALE_ROWS)) - 8.0f;
        Quad(view->scale, SCALE_ROWS - 1 - i, std::floor(view->right) + 1.0f, y, DX_PERF_WHITE);
    }

    const float boxLeft = std::floor(W - BOX_LEFT);
    const Rect legend = {W - BOX_LEFT, view->top + static_cast<float>(DX_PERF_LINE_HEIGHT * view->seriesCount),
                         W - BOX_RIGHT, view->top};
    Frame(lines, legend, DX_PERF_WHITE);
    view->names.quads.clear();
    for (uint32_t i = 0; i < view->seriesCount; ++i)
        Quad(view->names, i, boxLeft + 2.0f, std::floor(view->top) + static_cast<float>(DX_PERF_LINE_HEIGHT * i),
             view->colors[i]);

    view->toggles.quads.clear();
    // False both for a graph without toggles and for a texture that could not be made; either way
    // the box, its marks and its heading are left out.
    const bool hasToggles = view->toggles.texture != nullptr;
    // The gap leaves room for the 16-pixel heading above the box: three series from y 120 end the
    // legend at 168 and put this at 188, with the heading at 172.
    const float toggleTop = legend.b + 20.0f;
    if (hasToggles) {
        Frame(lines, {W - BOX_LEFT, toggleTop + TOGGLE_ROW * static_cast<float>(view->toggleCount), W - BOX_RIGHT,
                      toggleTop},
              DX_PERF_WHITE);
        for (uint32_t i = 0; i < view->toggleCount; ++i) {
            // A 16-pixel check box in a 20-pixel row leaves 2 pixels above and below.
            const float y = std::floor(toggleTop) + 2.0f + TOGGLE_ROW * static_cast<float>(i);
            const Rect box = {W - 122.0f, y + 16.0f, W - 106.0f, y};
            Frame(lines, box, DX_PERF_WHITE);
            const bool on = (view->toggleMask >> i) & 1;
            if (on) CheckMark(lines, box, DX_PERF_WHITE);
            Quad(view->toggles, i, boxLeft + 20.0f, y, on ? DX_PERF_WHITE : DX_PERF_LIGHT_GREY);
        }
    }

    view->title.quads.clear();
    Quad(view->title, 0, 5.0f, std::floor(view->top) - 16.0f, DX_PERF_WHITE);
    Quad(view->title, 1, boxLeft + 1.0f, std::floor(view->top) - 16.0f, DX_PERF_WHITE);
    if (hasToggles) Quad(view->title, 2, boxLeft + 1.0f, std::floor(toggleTop) - 16.0f, DX_PERF_WHITE);

    // Stored last, since the test for a new size above needs the previous values.
    view->laidWidth = width;
    view->laidHeight = height;
    view->relayout = 0;
}
