/*
 * Averages 8-bit colours in integers and converts float colours between RGB and HSL. ColorHue is
 * the one curve from which ColorHslToRgb reads its three channels, each a third of a turn apart.
 * Both conversions bring hues back into one turn with ColorWrapUnit.
 */
#include "Base/Services/Color.h"

#include "Base/Rtl/Err.h"

namespace {

constexpr float COLOR_THIRD = 0.333333f;
constexpr float COLOR_TWO_THIRDS = 0.666666f;

// Corrects by one turn at most, enough for a hue in [0, 1] shifted by a third.
float ColorWrapUnit(float t) {
    if (t < 0.0f) return t + 1.0f;
    if (t > 1.0f) return t - 1.0f;
    return t;
}

float ColorHue(float p, float q, float t) {
    t = ColorWrapUnit(t);
    float v;
    if (6.0f * t < 1.0f) v = p + (q - p) * 6.0f * t;
    else if (2.0f * t < 1.0f) v = q;
    else if (3.0f * t < 2.0f) v = p + (q - p) * (COLOR_TWO_THIRDS - t) * 6.0f;
    else v = p;
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

}  // namespace

void ColorAverageInverse(uint32_t count, const ColorRgb8* colors, ColorRgb8* out) {
    ASSERT(count);
    // These sums fit 32 bits for up to 16,843,009 colours.
    uint32_t r = 0, g = 0, b = 0;
    for (uint32_t i = 0; i < count; ++i) {
        r += 255u - colors[i].r;
        g += 255u - colors[i].g;
        b += 255u - colors[i].b;
    }
    // Values 10 and 11 give complements 245 + 244 = 489, then 489 / 2 = 244 and 255 - 244 = 11.
    out->r = (uint8_t)(255u - r / count);
    out->g = (uint8_t)(255u - g / count);
    out->b = (uint8_t)(255u - b / count);
}

void ColorHslToRgb(float h, float s, float l, float* r, float* g, float* b) {
    if (s == 0.0f) {
        *r = *g = *b = l;
        return;
    }
    float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    float p = 2.0f * l - q;
    *r = ColorHue(p, q, h + COLOR_THIRD);
    *g = ColorHue(p, q, h);
    *b = ColorHue(p, q, h - COLOR_THIRD);
}

void ColorRgbToHsl(float r, float g, float b, float* h, float* s, float* l) {
    float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *l = (max + min) / 2.0f;
    float d = max - min;
    // A grey has no hue, and d is a divisor below.
    if (d == 0.0f) {
        *h = *s = 0.0f;
        return;
    }
    *s = *l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    float dR = ((max - r) / 6.0f + d / 2.0f) / d;
    float dG = ((max - g) / 6.0f + d / 2.0f) / d;
    float dB = ((max - b) / 6.0f + d / 2.0f) / d;
    float hue;
    // The halves cancel in the differences. (1, 0, 1) gives 0.5 - 0.6667 = -0.1667, which wraps to
    // 0.8333.
    if (r == max) hue = dB - dG;
    else if (g == max) hue = dR - dB + COLOR_THIRD;
    else hue = dG - dR + COLOR_TWO_THIRDS;
    *h = ColorWrapUnit(hue);
}
