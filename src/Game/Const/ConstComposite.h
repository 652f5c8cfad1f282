// The layout of the composite character textures: for each profession, sex and image slot
// (blit id) the rectangles of each of the eight components, the slots' sizes and pixel
// formats, and the component of each class of part. Read only; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t MODEL_NUM_TEX_BLITIDS = 6;
constexpr uint32_t COMPOSITE_COMPONENTS = 8;  // as a component: none
constexpr uint32_t COMPOSITE_COMPONENT_KINDS = 20;

struct ConstCompositeRect {
    uint32_t x0;
    uint32_t y0;
    uint32_t x1;
    uint32_t y1;
};

struct ConstCompositeSize {
    uint32_t width;
    uint32_t height;
};

// The rectangles of one component; writes their count (a null count fails "count").
// Bounds fail "profession < CHAR_PROFESSIONS", "sex < CHAR_APPEARANCE_SEXES",
// "blitId < MODEL_NUM_TEX_BLITIDS" and "component < COMPOSITE_COMPONENTS".
const ConstCompositeRect* ConstCompositeGetComponents(uint32_t profession, uint32_t sex, uint32_t blitId,
                                                      uint32_t component, uint32_t* count);
// The component of a class of part (type < COMPOSITE_COMPONENT_KINDS).
uint32_t ConstCompositeGetComponentKind(uint32_t type);
// An image slot's size (0 x 0 for slots 3 to 5) and pixel format (27: none).
const ConstCompositeSize* ConstCompositeGetImageSize(uint32_t blitId);
uint32_t ConstCompositeGetImageFormat(uint32_t blitId);
// Entries 0 to 7 of the component-index table; 0 for 8 or more.
uint32_t ConstCompositeGetComponentsByIndex(uint32_t index);

// The rectangles of one profession, sex and image slot, cut into the eight components:
// component c holds rects[bounds[c]] up to rects[bounds[c + 1]].
struct ConstCompositeList {
    const ConstCompositeRect* rects;
    uint32_t bounds[COMPOSITE_COMPONENTS + 1];
};
