// Item colours: the 16-bit packing of a colour transform and the mixing of dyes.
#include "Game/Const/ConstItemColor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Base/Services/Color.h"
#include "Game/Const/ConstInternal.h"
#include "Game/Const/ConstItem.h"

namespace {

// The five fields of a packed colour, c0 to c4: where they lie and the range they span.
struct PackField {
    uint32_t shift;
    uint32_t width;
    float min;
    float max;
    constexpr float Step() const { return (max - min) / (float)((1u << width) - 1); }
};
constexpr PackField PACK_FIELDS[5] = {
    {14, 2, -0.25f, 0.0f},
    {12, 2, 0.5f, 1.25f},
    {7, 5, 0.0f, 2.0f * std::numbers::pi_v<float>},
    {2, 5, 0.0f, 2.214f},
    {0, 2, 1.0f, 1.3f},
};
constexpr float PACK_STEPS[5] = {PACK_FIELDS[0].Step(), PACK_FIELDS[1].Step(), PACK_FIELDS[2].Step(),
                                 PACK_FIELDS[3].Step(), PACK_FIELDS[4].Step()};

// A material the tables do not have counts as material 1.
constexpr uint32_t ITEM_MATERIAL_FALLBACK = 1;
constexpr uint32_t DYE_FIRST = 1;
constexpr uint32_t DYE_LAST = ITEM_COLORS - 1;

bool ConstItemColorIsDye(uint32_t color) { return color >= DYE_FIRST && color <= DYE_LAST; }

uint8_t ConstItemColorByte(float value) { return (uint8_t)std::clamp(std::lround(value), 0L, 255L); }

}  // namespace

bool ConstItemColorIsDefault(uint32_t packed, uint32_t flags) {
    return flags & ITEM_COLOR_FLAG_DYED ? packed == ITEM_COLOR_IDENTITY : packed == ITEM_COLOR_DEFAULT;
}

void ConstItemColorUnpack(uint32_t packed, uint32_t flags, uint32_t material, ConstColorTransform* out) {
    if (flags & ITEM_COLOR_FLAG_DYED) {
        ConstItemColorMix(packed, material, out);
        return;
    }
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t value = (packed >> PACK_FIELDS[i].shift) & ((1u << PACK_FIELDS[i].width) - 1);
        out->c[i] = PACK_FIELDS[i].min + value * PACK_STEPS[i];
    }
}

void ConstItemColorMix(uint32_t packed, uint32_t material, ConstColorTransform* out) {
    ASSERT(packed != ITEM_COLOR_IDENTITY);
    ASSERT_TEXT(out, "shift");
    if (material >= ITEM_MATERIALS) material = ITEM_MATERIAL_FALLBACK;
    if (ConstItemColorIsDye(packed)) {
        ConstColorTransformUnpack5(*ConstItemGetColorMaterial(packed, material), out);
        return;
    }
    // Dyes from the least significant end. Past the fourth a dye is left out, and a value
    // with none is undyed: the mix has nothing to divide by.
    ColorRgb8 colors[ITEM_COLOR_DYES];
    uint32_t count = 0;
    uint32_t sum0 = 0;
    uint32_t sum1 = 0;
    for (uint32_t bits = packed; bits && count < ITEM_COLOR_DYES; bits >>= 4) {
        uint32_t color = bits & 0xF;
        if (!ConstItemColorIsDye(color)) continue;
        const ConstColorCompact& compact = *ConstItemGetColorMaterial(color, material);
        uint8_t bgr[3];
        ConstColorTransformToRgb(compact, bgr);
        colors[count++] = {bgr[2], bgr[1], bgr[0]};
        sum0 += compact.b[0];
        sum1 += compact.b[1];
    }
    if (!count) {
        *out = CONST_COLOR_IDENTITY;
        return;
    }
    ColorRgb8 mix;
    ColorAverageInverse(count, colors, &mix);
    float hue, saturation, lightness;
    ColorRgbToHsl(mix.r / 255.0f, mix.g / 255.0f, mix.b / 255.0f, &hue, &saturation, &lightness);
    ConstColorCompact result;
    result.b[0] = (uint8_t)(sum0 / count);
    result.b[1] = (uint8_t)(10 + sum1 / count);  // wraps past 255, as the mixing always did
    result.b[2] = ConstItemColorByte(hue * 255.0f);
    result.b[3] = ConstItemColorByte((saturation + 0.1f) * 255.0f * 0.25f);
    result.b[4] = ConstItemColorByte(lightness * 255.0f);
    ConstColorTransformUnpack5(result, out);
}
