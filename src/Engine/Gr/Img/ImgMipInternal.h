// The averaging rules of the mip filters, shared by the packed and the block filters.
// Values are whole pixels; a layout names where their channels and their alpha lie.
#pragma once

#include <cstdint>

#include "Base/Rtl/Err.h"

namespace IImgMip {

struct Layout {
    uint32_t channels;   // colour (or value) fields, alpha not counted
    uint32_t shift[4];
    uint32_t bits[4];
    uint32_t alphaShift;
    uint32_t alphaBits;  // 0: no alpha field
};

enum Family {
    FAMILY_PLAIN,           // every field rounded to the mean
    FAMILY_ALPHA_WEIGHTED,  // where alphas differ, colour weighted by alpha
    FAMILY_OPAQUE_FIRST,    // where alphas differ, colour of the opaque values only
};

constexpr uint32_t Field(uint32_t v, uint32_t shift, uint32_t bits) { return (v >> shift) & ((1u << bits) - 1); }

// The value that stands for n (2 or 4) values.
template <Family FAMILY>
uint32_t Combine(const uint32_t* v, uint32_t n, const Layout& L) {
    uint32_t out = 0;
    bool sameAlpha = true;
    uint32_t alpha0 = L.alphaBits ? Field(v[0], L.alphaShift, L.alphaBits) : 0;
    if (FAMILY != FAMILY_PLAIN) {
        for (uint32_t i = 1; i < n; ++i) sameAlpha = sameAlpha && Field(v[i], L.alphaShift, L.alphaBits) == alpha0;
    }
    if (FAMILY == FAMILY_PLAIN || sameAlpha) {
        for (uint32_t c = 0; c < L.channels; ++c) {
            uint32_t sum = 0;
            for (uint32_t i = 0; i < n; ++i) sum += Field(v[i], L.shift[c], L.bits[c]);
            out |= ((sum + n / 2) / n) << L.shift[c];
        }
        return out | (L.alphaBits ? alpha0 << L.alphaShift : 0);
    }

    if (FAMILY == FAMILY_ALPHA_WEIGHTED) {
        uint32_t a = 0;
        for (uint32_t i = 0; i < n; ++i) a += Field(v[i], L.alphaShift, L.alphaBits);
        ASSERT(a);
        for (uint32_t c = 0; c < L.channels; ++c) {
            uint32_t sum = 0;
            for (uint32_t i = 0; i < n; ++i)
                sum += Field(v[i], L.shift[c], L.bits[c]) * Field(v[i], L.alphaShift, L.alphaBits);
            out |= (sum / a) << L.shift[c];
        }
        return out | (a / n) << L.alphaShift;
    }

    // Opaque first: the alpha field is all ones for an opaque value.
    uint32_t opaque = (1u << L.alphaBits) - 1;
    if (n == 2) return Field(v[0], L.alphaShift, L.alphaBits) == opaque ? v[0] : v[1];
    uint32_t k = 0;
    uint32_t sums[4] = {};
    for (uint32_t i = 0; i < n; ++i) {
        if (Field(v[i], L.alphaShift, L.alphaBits) != opaque) continue;
        ++k;
        for (uint32_t c = 0; c < L.channels; ++c) sums[c] += Field(v[i], L.shift[c], L.bits[c]);
    }
    for (uint32_t c = 0; c < L.channels; ++c) out |= (sums[c] / k) << L.shift[c];
    return out | (k >= 2 ? opaque << L.alphaShift : 0);
}

}  // namespace IImgMip
