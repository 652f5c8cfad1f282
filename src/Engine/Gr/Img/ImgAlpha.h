// The alpha tables every blending converter shares, constant data built at compile time.
// Blend row a (a 4-bit alpha, 0..15) of value v: (v a + 8) / 15 for a below 8, and
// v minus row 15 - a above, so the weights of a blend's two sides add up to v exactly and
// blending a value over itself gives it back. The expand table widens a 4-bit alpha into
// the top byte of an ARGB 8888 pixel. Any thread.
#pragma once

#include <array>
#include <cstdint>

namespace IImgAlpha {

constexpr std::array<std::array<uint32_t, 256>, 16> BuildBlend() {
    std::array<std::array<uint32_t, 256>, 16> table{};
    for (uint32_t a = 0; a < 8; ++a) {
        for (uint32_t v = 0; v < 256; ++v) {
            table[a][v] = (v * a + 8) / 15;
            table[15 - a][v] = v - table[a][v];
        }
    }
    return table;
}

constexpr std::array<uint32_t, 16> BuildExpand() {
    std::array<uint32_t, 16> table{};
    for (uint32_t a = 0; a < 16; ++a) table[a] = 0x11000000u * a;
    return table;
}

}  // namespace IImgAlpha

inline constexpr std::array<std::array<uint32_t, 256>, 16> g_alphaBlendTable = IImgAlpha::BuildBlend();
inline constexpr std::array<uint32_t, 16> g_alphaExpandTable = IImgAlpha::BuildExpand();
