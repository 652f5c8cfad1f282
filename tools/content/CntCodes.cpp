/*
 * Stateless encoders that append to a caller's byte buffer or return packed values, with two
 * decoding helpers that give back what a packed normal or texture coordinate expands to. The
 * integer codes rely on unsigned wraparound, so differences stay exact modulo their width.
 * Sub-chunk headers need two calls: one reserves the count and returns its position, the other
 * fills it in after the payload has been appended.
 */
#include "CntCodes.h"

#include <cmath>
#include <stdexcept>

void CntDeltaDeltaEncode(const std::vector<uint32_t>& values, CntBytes* out) {
    uint32_t last = 0, prior = 0;
    for (uint32_t value : values) {
        if (value < last) throw std::invalid_argument("delta-delta values must not decrease");
        // Worked example for 0, 100, 210, 300: the predictions are 0, 0, 200 and 320, the
        // differences 0, +100, +10 and -20, and the bytes 00, E4 01, 4A and 14.
        const uint32_t predicted = 2 * last - prior;
        const uint32_t diff = value - predicted;
        // Adding is the sign bit set; a zero difference subtracts nothing.
        const bool add = (int32_t)diff > 0;
        // Negating in unsigned arithmetic stays defined even for 0x80000000, which counts as a
        // subtraction and gives the same value modulo 2^32.
        const uint32_t magnitude = add ? diff : 0u - diff;
        uint8_t first = (uint8_t)((add ? 0x40 : 0) | (magnitude & 0x3F));
        uint32_t rest = magnitude >> 6;
        if (!rest) {
            out->U8(first);
        } else {
            out->U8(first | 0x80);
            // Bytes 1 to 3 carry 7 bits each, byte 4 the last 5.
            for (int i = 1; i <= 3; ++i) {
                const uint32_t bits = rest & 0x7F;
                rest >>= 7;
                out->U8((rest ? 0x80 : 0) | bits);
                if (!rest) break;
            }
            // Reached with something left only after 6 + 21 bits have gone out, so the remainder
            // fits in 5 bits and needs no continuation bit.
            if (rest) out->U8(rest & 0x1F);
        }
        prior = last;
        last = value;
    }
}

void CntSignedDeltaEncode(uint16_t previous, uint16_t value, CntBytes* out) {
    // The distance upwards modulo 65536. From 10 to 65530 it is 65520, so the code subtracts 16
    // instead and writes the single byte 0x50.
    const uint32_t up = (uint16_t)(value - previous);
    const bool subtract = up > 32768;
    const uint32_t magnitude = subtract ? 65536 - up : up;
    const uint8_t first = (uint8_t)((subtract ? 0x40 : 0) | (magnitude & 0x3F));
    if (magnitude < 0x40) {
        out->U8(first);
    } else if (magnitude < 0x2000) {
        out->U8(first | 0x80);
        out->U8((magnitude >> 6) & 0x7F);
    } else {
        out->U8(first | 0x80);
        out->U8(0x80 | ((magnitude >> 6) & 0x7F));
        // The magnitude is at most 32768, so this byte is at most 4 and its top bit stays clear.
        out->U8(magnitude >> 13);
    }
}

uint32_t CntPackNormal(float x, float y, float z) {
    auto step = [](float v, double steps) {
        // Computed in double and clamped, so a component slightly beyond 1 can't spill into
        // neighbouring bits; for y that keeps bit 15 free for the sign of z. The normal (0, 0, 1)
        // packs to 0x40008000.
        double c = std::round(((double)v + 1.0) * steps / 2.0);
        return (uint32_t)std::fmin(std::fmax(c, 0.0), steps);
    };
    const uint32_t p = step(x, 65535.0);
    const uint32_t q = step(y, 32767.0) | (z < 0 ? 0x8000u : 0u);
    return p | q << 16;
}

void CntUnpackNormal(uint32_t packed, float out[3]) {
    const float x = (float)(packed & 0xFFFF) * (2.0f / 65535.0f) - 1.0f;
    const float y = (float)((packed >> 16) & 0x7FFF) * (2.0f / 32767.0f) - 1.0f;
    // Rounded components can sum to slightly more than 1, which would put a negative number under
    // the root.
    const float s = std::fmin(x * x + y * y, 1.0f);
    float z = std::sqrt(1.0f - s);
    if (packed & 0x80000000u) z = -z;
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

CntUvRuns CntUvRunsEncode(const std::vector<float>& values) {
    CntUvRuns runs;
    for (float v : values) {
        // Floor, not truncation, keeps the fraction non-negative: -0.25 becomes integer part -1
        // and fraction 49151.
        double whole = std::floor((double)v);
        double fraction = std::round(((double)v - whole) * 65535.0);
        if (whole < -32768 || whole > 32767) throw std::invalid_argument("texture coordinate out of range");
        const int16_t part = (int16_t)whole;
        runs.fractions.push_back((uint16_t)fraction);
        // A run also ends when its 16-bit length is full; the next one repeats the integer part.
        // The run lengths therefore add up to the number of fractions.
        if (runs.runLengths.empty() || runs.integerParts.back() != part || runs.runLengths.back() == 0xFFFF) {
            runs.runLengths.push_back(0);
            runs.integerParts.push_back(part);
        }
        ++runs.runLengths.back();
    }
    return runs;
}

float CntUvValue(uint16_t fraction, int16_t integerPart) {
    return (float)fraction * (1.0f / 65535.0f) + (float)integerPart;
}

size_t CntSubChunkBegin(uint32_t stage, uint32_t tag, CntBytes* out) {
    if (tag > 255 || stage >= CNT_STAGES) throw std::invalid_argument("sub-chunk tag or stage out of range");
    out->U8(tag);
    if (stage == CNT_STAGE_STRIP) return SIZE_MAX;
    const size_t at = out->Size();
    out->U32(0);
    return at;
}

void CntSubChunkPatch(size_t sizeAt, CntBytes* out) {
    if (sizeAt == SIZE_MAX) return;
    // The 4 bytes of the count itself are excluded: with the count at 1 and a buffer of 15 bytes,
    // the payload is 10.
    out->PatchU32(sizeAt, (uint32_t)(out->Size() - sizeAt - 4));
}

void CntBitListEncode(const std::vector<uint8_t>& values, CntBytes* out) {
    if (values.size() > 255) throw std::invalid_argument("bit list longer than 255");
    CntBits bits;
    bits.Put(8, (uint32_t)values.size());
    if (!values.empty()) {
        uint32_t width = 1;
        for (uint8_t v : values) {
            // The width has to fit in 3 bits, so 7 bits per value is the limit. The values 3 and 9
            // need width 4, giving 8 + 3 + 8 = 19 bits, padded to 3 bytes.
            if (v >= 128) throw std::invalid_argument("bit list value above 127");
            while (((uint32_t)v >> width) != 0u) ++width;
        }
        bits.Put(3, width);
        for (uint8_t v : values) bits.Put(width, v);
    }
    bits.Align();
    out->Bytes(bits.Data());
}

void CntShadowEncode(const uint8_t* image, uint32_t bitsPerRow, uint32_t stride, uint32_t rows, CntBytes* out) {
    auto bit = [&](uint32_t row, uint32_t i) -> uint32_t { return (image[row * stride + i / 8] >> (7 - i % 8)) & 1u; };
    auto putRun = [&](uint32_t n) {
        // Stops below 255 with at least 1 left, so a long run ends in a byte that flips the value:
        // 300 becomes 255, 46 and 255 becomes 255, 1.
        for (; n >= 255; n -= 254) out->U8(255);
        if (n) out->U8(n);
    };
    for (uint32_t row = 0; row < rows; ++row) {
        // Reads bit 0 unconditionally, so a row must hold at least one bit.
        uint32_t value = bit(row, 0), length = 1;
        if (value) out->U8(0);  // every row starts with a run of 0-bits
        for (uint32_t i = 1; i < bitsPerRow; ++i) {
            if (bit(row, i) == value) {
                ++length;
                continue;
            }
            putRun(length);
            value ^= 1;
            length = 1;
        }
        putRun(length);
    }
}
