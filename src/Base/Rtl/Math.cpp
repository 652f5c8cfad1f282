// Rounding, bit positions and the table-driven approximations.
#include "Base/Rtl/Math.h"

#include <bit>
#include <cmath>

#include "Base/Rtl/Err.h"

namespace {

// A whole float (or NaN) to int32; out of range gives INT32_MIN, as the processor does.
int32_t MathWholeToInt(float whole) {
    if (!(whole >= -2147483648.0f && whole < 2147483648.0f)) return INT32_MIN;
    return (int32_t)whole;
}

// A whole float that the caller has checked against negatives (-1 may come from rounding
// -0.5 away from zero) to uint32; too large gives UINT32_MAX.
uint32_t MathWholeToUnsigned(float whole) {
    if (!(whole < 4294967296.0f)) return UINT32_MAX;
    if (whole <= 0.0f) return 0;
    return (uint32_t)whole;
}

// Newton's square root for building the tables at compile time (v > 0).
constexpr double MathSqrtConst(double v) {
    double r = v > 1.0 ? v : 1.0;  // start above the root, so the iteration falls to it
    for (int i = 0; i < 64; ++i) r = 0.5 * (r + v / r);
    return r;
}

constexpr uint32_t MATH_BITS_ONE = 0x3F800000;  // 1.0f

// Each table maps the top bits of a float to the bits of the answer for that bucket, less
// the exponent the formula adds back. The reciprocal table is indexed by the top 8
// mantissa bits and holds 2 / (1 + (i + 0.5) / 256) less the exponent of 1.0. The square
// root tables are indexed by the lowest exponent bit and the top 7 mantissa bits: an odd
// exponent field means the value is m·4^k with m in [1, 2), an even one (2m)·4^k, and each
// 128-entry half holds the answer for the upper end of its mantissa step. One formula
// serves both halves because each half also carries the exponent correction of its parity.
struct MathTables {
    uint32_t recip[256];
    uint32_t recipSqrt[256];
    uint32_t sqrt[256];
};

constexpr MathTables MathBuildTables() {
    MathTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        float recip = (float)(2.0 / (1.0 + (i + 0.5) / 256.0));
        t.recip[i] = std::bit_cast<uint32_t>(recip) - MATH_BITS_ONE;

        uint32_t oddExponent = i >> 7;
        double upper = (oddExponent ? 1.0 : 2.0) * (1.0 + ((i & 127) + 1) / 128.0);
        uint32_t halfExponent = oddExponent ? 63 : 64;  // (exponent field >> 1) of a value in [1, 4)
        float root = (float)MathSqrtConst(upper);
        float recipRoot = (float)(1.0 / MathSqrtConst(upper));
        t.recipSqrt[i] = std::bit_cast<uint32_t>(recipRoot) - 0x5E800000u + (halfExponent << 23);
        t.sqrt[i] = std::bit_cast<uint32_t>(root) - ((halfExponent + 63) << 23);
    }
    return t;
}

constexpr MathTables s_tables = MathBuildTables();

}  // namespace

float MathRound(float val) { return roundf(val); }
int32_t MathRoundToInt(float val) { return MathWholeToInt(roundf(val)); }
float MathFloor(float val) { return floorf(val); }
int32_t MathFloorToInt(float val) { return MathWholeToInt(floorf(val)); }
float MathCeil(float val) { return ceilf(val); }
int32_t MathCeilToInt(float val) { return MathWholeToInt(ceilf(val)); }

uint32_t MathRoundToUnsigned(float val) {
    ASSERT_TEXT(val >= -0.5f, "val >= -0.5f");
    return MathWholeToUnsigned(roundf(val));
}

uint32_t MathFloorToUnsigned(float val) {
    ASSERT(val >= 0);
    return MathWholeToUnsigned(floorf(val));
}

uint32_t MathCeilToUnsigned(float val) {
    ASSERT(val > -1);
    return MathWholeToUnsigned(ceilf(val));
}

uint32_t MathHighBitPos(uint32_t value) { return 31 - (uint32_t)__builtin_clz(value | 1); }
uint32_t MathLowBitPos(uint32_t value) { return (uint32_t)__builtin_ctz(value | 0x80000000u); }

void MathFastRecip(float* val) {
    uint32_t bits = std::bit_cast<uint32_t>(*val);
    bits = s_tables.recip[(bits >> 15) & 0xFF] - (bits & 0xFF800000u) + 0x7E800001u;
    *val = std::bit_cast<float>(bits);
}

void MathFastRecipSqrt(float* val) {
    uint32_t bits = std::bit_cast<uint32_t>(*val);
    bits = s_tables.recipSqrt[(bits >> 16) & 0xFF] - ((bits >> 24) << 23) + 0x5E800000u;
    *val = std::bit_cast<float>(bits);
}

void MathSqrt(float* val) {
    uint32_t bits = std::bit_cast<uint32_t>(*val);
    bits = s_tables.sqrt[(bits >> 16) & 0xFF] + (((bits >> 24) + 63) << 23);
    *val = std::bit_cast<float>(bits);
}
