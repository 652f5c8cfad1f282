// The performance overlay of the Direct3D 9 back end: one of the front end's performance
// graphs at a time, drawn over the finished frame as a sweeping plot (a line per series),
// a value scale, a legend of the series names in their colours and a box of named toggles
// the user flips with Alt + a digit or letter; Tab and Shift + Tab pick the graph. Labels
// are rasterised once per graph into textures (FreeType with a DejaVu face); every frame
// draws lines and textured quads from memory. The geometry is rebuilt only when the back
// buffer changes size or a toggle flips. The back end's calling thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/D3d9/D3d9.h"

namespace IDx9 {

struct DxContext;

// Vertices drawn from memory: lines {x, y, 0, 1, colour} (FVF 0x44) and text quads
// {x, y, 0, 1, colour, u, v} (FVF 0x144).
struct DxLineVertex {
    float x, y, z, rhw;
    uint32_t color;
};
struct DxTextVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(DxLineVertex) == 20 && sizeof(DxTextVertex) == 28, "the device reads these strides");

constexpr uint32_t DX_PERF_FVF_LINE = 0x44;   // XYZRHW | DIFFUSE
constexpr uint32_t DX_PERF_FVF_TEXT = 0x144;  // XYZRHW | DIFFUSE | TEX1
constexpr uint32_t DX_PERF_WHITE = 0xFFFFFFFF, DX_PERF_GREY = 0xFF7F7F7F, DX_PERF_LIGHT_GREY = 0xFFC0C0C0;
constexpr uint32_t DX_PERF_LABEL_WIDTH = 128;  // texels; a text line is 16 texels high
constexpr uint32_t DX_PERF_LINE_HEIGHT = 16;
// A back buffer narrower than this leaves the plot no width: nothing is drawn.
constexpr uint32_t DX_PERF_MIN_WIDTH = 192;

// Text lines in a texture and the quads that show its rows.
struct DxPerfLabel {
    D9Texture* texture;  // null when it could not be made: its quads draw untextured
    uint32_t height;     // texels
    std::vector<DxTextVertex> quads;
};

// One graph the overlay has received samples for.
struct DxPerfGraphView {
    uint32_t writePos;  // the point the next sample overwrites
    uint32_t laidWidth, laidHeight;  // back buffer of the last layout; 0 before the first
    float left, bottom, right, top;  // plot rectangle, pixels
    DxPerfLabel title;               // the title, "Legend", "Toggles"
    uint32_t graphId;
    DxPerfLabel scale;  // made at the first layout
    DxPerfLabel names;  // one row per series
    float min, max;
    std::vector<uint32_t> colors;  // ARGB per series
    uint32_t seriesCount;
    uint32_t toggleMask;  // bit i: toggle i is on
    uint32_t relayout;    // a toggle flipped since the last layout
    uint32_t toggleCount;  // 0 to 32
    DxPerfLabel toggles;   // no texture when there are no toggles
    std::vector<std::vector<DxLineVertex>> points;  // per series
    std::vector<DxLineVertex> lines;                // frames, grid, check boxes and marks
};

struct DxPerfHud {
    D9Device* device;  // label textures are made on it
    uint32_t current;  // the graph shown, 0 for none
    std::vector<DxPerfGraphView*> views;  // by graph id; entry 0 always null
    uint32_t enabled;
};

// The overlay (Dx9Internal.h declares the device's and interpreter's entry points:
// IDxPerfHudCreate ... IDxPerfHudFree).

// The pieces, for the overlay's own files and its tests.
// A view of a graph from its description; null when the graph has no series.
DxPerfGraphView* IDxPerfGraphViewCreate(D9Device* device, uint32_t graphId);
void IDxPerfGraphViewDestroy(DxPerfGraphView* view);
// Lays the view out for a width x height back buffer (at least DX_PERF_MIN_WIDTH wide).
void IDxPerfGraphViewLayout(DxPerfGraphView* view, D9Device* device, uint32_t width, uint32_t height);
// One value per series; dropped before the first layout and for an empty range.
void IDxPerfGraphViewAddSample(DxPerfGraphView* view, const float* values);
// Row `row` of the scale (0 - 9): the value min + (max - min) x (row + 1) / 10, in whole
// numbers when the range is a multiple of ten, else with two decimals.
constexpr uint32_t DX_PERF_SCALE_ROWS = 10;
void IDxPerfScaleLabel(float min, float max, uint32_t row, char16_t text[16]);
// A 128-texel-wide texture holding `count` lines of UTF-16 text, white with the glyph
// coverage as alpha; null when the device refuses it.
D9Texture* IDxPerfLabelTexture(D9Device* device, uint32_t count, const char16_t* const* lines, uint32_t* height);

}  // namespace IDx9
