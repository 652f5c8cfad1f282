// Alphabets and code tables of the dictionary and delta coders, shared by the coder and the
// decoder. Every value here is data format: the file servers write the same streams.
#pragma once

#include <cstdint>

namespace ICmp {

constexpr uint32_t MIN_LENGTH = 3;        // window matches as the coder writes them
constexpr uint32_t MIN_DELTA_LENGTH = 6;  // delta copies as the coder writes them
constexpr uint32_t MAX_LENGTH = MIN_LENGTH + 255;
constexpr uint32_t MAX_DELTA_LENGTH = MIN_DELTA_LENGTH + 255;
constexpr uint32_t WINDOW_BYTES = 32768;  // the farthest window match; distance code 29 reaches it

constexpr uint32_t LITERALS = 256;
constexpr uint32_t LENGTH_CODES = 29;
constexpr uint32_t DISTANCE_CODES = 32;  // 30 and 31 are never written
constexpr uint32_t DISTANCE_CODES_USED = 30;
constexpr uint32_t DELTA_CODES = 124;  // sign in bit 0, distance code of the magnitude above it
constexpr uint32_t DICT_LIT_LEN_SYMBOLS = LITERALS + LENGTH_CODES;                  // 285
constexpr uint32_t DELTA_LIT_LEN_SYMBOLS = LITERALS + LENGTH_CODES + LENGTH_CODES;  // 314

// A block holds (T + 1) x 4096 symbols, T in 4 bits; tokens of one block fit 16 bits.
constexpr uint32_t BLOCK_SYMBOLS = 4096;
constexpr uint32_t MAX_BLOCK_TOKENS = 16 * BLOCK_SYMBOLS;

// Length codes: the value (length less the stream's minimum) is base | extra.
constexpr uint8_t s_extraBitsLength[LENGTH_CODES] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t s_baseLength[LENGTH_CODES] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20, 24,
                                                 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255};

struct CodeLengthTable {
    uint8_t code[256];
    constexpr CodeLengthTable() : code() {
        for (uint32_t value = 0, c = 0; value < 256; ++value) {
            while (c + 1 < LENGTH_CODES && s_baseLength[c + 1] <= value) ++c;
            code[value] = (uint8_t)c;
        }
    }
};
inline constexpr CodeLengthTable s_codeLengthTable;
// Length less the minimum (0 to 255) to its code.
inline constexpr const uint8_t (&s_codeLength)[256] = s_codeLengthTable.code;

// Distance codes of a value x (distance - 1, or a delta magnitude): x itself below 4, else
// twice the index of its highest bit plus the bit below it.
constexpr uint32_t DistanceCode(uint32_t x) {
    if (x < 4) return x;
    uint32_t high = 31 - (uint32_t)__builtin_clz(x);
    return 2 * high + ((x >> (high - 1)) & 1);
}
constexpr uint32_t DistanceExtraBits(uint32_t code) { return code < 4 ? 0 : code / 2 - 1; }
constexpr uint32_t DistanceBase(uint32_t code) { return code < 4 ? code : (2 + (code & 1)) << (code / 2 - 1); }

struct ExtraBitsTables {
    uint8_t distance[DISTANCE_CODES];
    uint32_t distanceBase[DISTANCE_CODES];
    uint8_t delta[DELTA_CODES];
    uint32_t deltaBase[DELTA_CODES];  // of the magnitude
    constexpr ExtraBitsTables() : distance(), distanceBase(), delta(), deltaBase() {
        for (uint32_t c = 0; c < DISTANCE_CODES; ++c) {
            distance[c] = (uint8_t)DistanceExtraBits(c);
            distanceBase[c] = DistanceBase(c);
        }
        for (uint32_t v = 0; v < DELTA_CODES; ++v) {
            delta[v] = (uint8_t)(v < 8 ? 0 : v / 4 - 1);
            deltaBase[v] = DistanceBase(v / 2);
        }
    }
};
inline constexpr ExtraBitsTables s_extraBits;
inline constexpr const uint8_t (&s_extraBitsDistance)[DISTANCE_CODES] = s_extraBits.distance;
inline constexpr const uint8_t (&s_extraBitsDistanceDelta)[DELTA_CODES] = s_extraBits.delta;

// The fixed pseudo-random values the match search hashes bytes with. They only decide
// which matches the coder finds, never how a stream decodes.
extern const uint32_t CMP_HASH_VALUES[256];

}  // namespace ICmp
