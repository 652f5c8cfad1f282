// Colour mixing for the dye window and the generated colour tables: the average of dye
// colours, and RGB <-> HSL on floats in [0, 1]. No state: any thread.
#pragma once

#include <cstdint>

struct ColorRgb8 {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// Each channel is 255 minus the integer mean of the channel's complements, which is the
// mean rounded up. count must be at least 1 ("count").
void ColorAverageInverse(uint32_t count, const ColorRgb8* colors, ColorRgb8* out);
// The thirds are the decimal fractions 0.333333 and 0.666666, as the colour tables were
// made with them.
void ColorHslToRgb(float h, float s, float l, float* r, float* g, float* b);
void ColorRgbToHsl(float r, float g, float b, float* h, float* s, float* l);
