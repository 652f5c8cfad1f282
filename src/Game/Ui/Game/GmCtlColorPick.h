// The colour picker control: a grid of swatches, one per colour of a caller's table of packed
// colours (guild colours or item dye colours), each the one swatch body picture tinted by its
// colour. A swatch is a button: a click (or the owner's selection message, which clicks it)
// picks it and tells the parent. Swatches grow on a damped spring when hovered, focused or
// picked. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCtlColorPickProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One swatch (child code = its colour index); the picker creates them.
void GmCtlColorSwatchProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The creation parameter. The picker copies the table: the caller may free it at once.
struct GmCtlColorPickParams {
    const uint32_t* colors;  // packed colours
    uint32_t kind;           // non-zero: guild colours; zero: item (dye) colours
    uint32_t firstUntinted;  // non-zero: swatch 0 shows no tint
    uint32_t colorCount;
    uint32_t rows;
    int32_t selected;  // -1: none
};

// p1 of GM_CTL_COLOR_MSG_SET_COLORS: a table of the same length and the index to select.
struct GmCtlColorPickColors {
    const uint32_t* colors;
    int32_t selected;
};

enum : uint32_t {
    GM_CTL_COLOR_MSG_GET_SELECTION = 85,  // -, int32_t* (-1: none)
    // p1 = index; at or past the count is fatal. Clicks the swatch: the parent hears
    // GM_CTL_COLOR_NOTIFY_PICKED as for the player's click.
    GM_CTL_COLOR_MSG_SET_SELECTION = 86,
    GM_CTL_COLOR_MSG_SET_COLORS = 87,  // const GmCtlColorPickColors*, - (tints again; no notification)
    GM_CTL_COLOR_NOTIFY_PICKED = 7,    // p1 = swatch index
};
// The names the item windows used before the picker was whole.
constexpr uint32_t GMCTL_COLOR_PICK_MSG_SELECT = GM_CTL_COLOR_MSG_SET_SELECTION;
constexpr uint32_t GMCTL_COLOR_PICK_NOTIFY_PICKED = GM_CTL_COLOR_NOTIFY_PICKED;

// Swatch sizes: resting and grown scale, and the spring's smoothing time.
constexpr float GM_CTL_COLOR_SCALE_REST = 0.85f;
constexpr float GM_CTL_COLOR_SCALE_LIT = 1.0f;
constexpr float GM_CTL_COLOR_SPRING_SECONDS = 0.075f;
constexpr uint32_t GM_CTL_COLOR_ART = 175123;  // 128 x 32: four 32 x 32 images

// The swatch picked (-1: none) and the number of swatches; -1 and 0 for a frame without a picker.
int32_t GmCtlColorPickGetSelected(uint32_t frameId);
uint32_t GmCtlColorPickGetCount(uint32_t frameId);

// Where swatch index of count sits in a picker of (w, h) with rows rows: square cells
// without spacing, left to right from the bottom row upwards; the offset counts from the
// bottom-left corner. A zero size, count or row count gives side 0.
struct GmCtlColorCell {
    float x, y, side;
};
GmCtlColorCell GmCtlColorPickCell(uint32_t index, uint32_t count, uint32_t rows, float w, float h);

// One step of the critically damped spring towards target: current and velocity move.
void GmCtlColorSpringStep(float* current, float* velocity, float target, float smoothing, float dt);
