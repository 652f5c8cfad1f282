// The channel precision table: the one lookup through which the image library widens a
// colour channel (bit replication) or narrows it between 4, 5, 6 and 8 bits. Constant
// data built at compile time from the two rules below; any thread.
//   widen  (dst bits, src bits, a) = (a << (dst - src)) | (a >> (2 src - dst))
//   narrow (dst bits, src bits, a) = (a - (a >> dst) + (1 << (src - dst - 1))) >> (src - dst)
// Narrowing then widening is not the identity: widen(8, 5, narrow(5, 8, 100)) = 99.
#pragma once

#include <array>
#include <cstdint>

// Index as g_imgPrecTable[IMG_PREC_<segment> + a], a below 2^(source bits).
constexpr uint32_t IMG_PREC_UP_5_4 = 0;    // widen 4 -> 5
constexpr uint32_t IMG_PREC_UP_6_4 = 16;   // widen 4 -> 6
constexpr uint32_t IMG_PREC_UP_8_4 = 32;   // widen 4 -> 8
constexpr uint32_t IMG_PREC_DN_4_5 = 48;   // narrow 5 -> 4
constexpr uint32_t IMG_PREC_UP_6_5 = 80;   // widen 5 -> 6
constexpr uint32_t IMG_PREC_UP_8_5 = 112;  // widen 5 -> 8
constexpr uint32_t IMG_PREC_DN_4_6 = 144;  // narrow 6 -> 4
constexpr uint32_t IMG_PREC_DN_5_6 = 208;  // narrow 6 -> 5
constexpr uint32_t IMG_PREC_UP_8_6 = 272;  // widen 6 -> 8
constexpr uint32_t IMG_PREC_DN_4_8 = 336;  // narrow 8 -> 4
constexpr uint32_t IMG_PREC_DN_5_8 = 592;  // narrow 8 -> 5
constexpr uint32_t IMG_PREC_DN_6_8 = 848;  // narrow 8 -> 6
constexpr uint32_t IMG_PREC_ENTRIES = 1104;

namespace IImgPrec {

constexpr uint32_t Up(uint32_t dstBits, uint32_t srcBits, uint32_t a) {
    return (a << (dstBits - srcBits)) | (a >> (2 * srcBits - dstBits));
}

constexpr uint32_t Down(uint32_t dstBits, uint32_t srcBits, uint32_t a) {
    return (a - (a >> dstBits) + (1u << (srcBits - dstBits - 1))) >> (srcBits - dstBits);
}

constexpr std::array<uint32_t, IMG_PREC_ENTRIES> Build() {
    struct Segment {
        uint32_t first;
        bool up;
        uint32_t dstBits, srcBits;
    };
    constexpr Segment SEGMENTS[] = {
        {IMG_PREC_UP_5_4, true, 5, 4},  {IMG_PREC_UP_6_4, true, 6, 4},  {IMG_PREC_UP_8_4, true, 8, 4},
        {IMG_PREC_DN_4_5, false, 4, 5}, {IMG_PREC_UP_6_5, true, 6, 5},  {IMG_PREC_UP_8_5, true, 8, 5},
        {IMG_PREC_DN_4_6, false, 4, 6}, {IMG_PREC_DN_5_6, false, 5, 6}, {IMG_PREC_UP_8_6, true, 8, 6},
        {IMG_PREC_DN_4_8, false, 4, 8}, {IMG_PREC_DN_5_8, false, 5, 8}, {IMG_PREC_DN_6_8, false, 6, 8},
    };
    std::array<uint32_t, IMG_PREC_ENTRIES> table{};
    uint32_t next = 0;
    for (const Segment& s : SEGMENTS) {
        // Segments lie back to back in this order; a gap stops the compilation.
        if (s.first != next) throw "precision segments out of order";
        for (uint32_t a = 0; a < (1u << s.srcBits); ++a)
            table[s.first + a] = s.up ? Up(s.dstBits, s.srcBits, a) : Down(s.dstBits, s.srcBits, a);
        next = s.first + (1u << s.srcBits);
    }
    if (next != IMG_PREC_ENTRIES) throw "precision segments do not fill the table";
    return table;
}

}  // namespace IImgPrec

inline constexpr std::array<uint32_t, IMG_PREC_ENTRIES> g_imgPrecTable = IImgPrec::Build();
