/*
 * Blends channel by channel in integer arithmetic: alpha 0 keeps the pixel's low 24 bits, 255
 * gives the colour's.
 */
#include "Game/Alert/Alert.h"

uint32_t AlertBlendPixel(uint32_t pixel, uint32_t color) {
    uint32_t alpha = color >> 24;
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        uint32_t c = (color >> shift) & 0xFF;
        uint32_t p = (pixel >> shift) & 0xFF;
        out |= ((c * alpha + p * (255 - alpha) + 128) / 255) << shift;
    }
    return out;
}
