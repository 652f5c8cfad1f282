// The compact codes of the stored model and map forms, written from their format tables:
// key times as unsigned delta-delta codes and angles as signed delta codes, packed normals,
// run-coded texture coordinates, tagged sub-chunk headers, bit-packed byte lists and
// run-coded shadow rows. Each encoder writes the shortest form its table allows. Encoders
// throw std::invalid_argument for input the format cannot hold. Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "CntBytes.h"

// --- Model keys ----------------------------------------------------------------------------
// A run of unsigned values, each as 2 x last - prior plus or minus a magnitude (last and
// prior 0 at the start), 1 to 5 bytes each. REQUIRES: the values never decrease.
void CntDeltaDeltaEncode(const std::vector<uint32_t>& values, CntBytes* out);
// One 16-bit value as the previous one plus or minus a magnitude (modulo 65536), 1 to 3
// bytes; the nearer way round is taken, ties add.
void CntSignedDeltaEncode(uint16_t previous, uint16_t value, CntBytes* out);

// --- Packed normals ------------------------------------------------------------------------
// {u16 p, u16 q}: p codes x over [-1, 1] in 65535 steps, the low 15 bits of q code y over
// [-1, 1] in 32767 steps, bit 15 of q is the sign of z. Rounded to the nearest step; the
// vector should be of unit length.
uint32_t CntPackNormal(float x, float y, float z);
// What the expansion unpacks {p, q} to (z = sqrt(1 - min(x^2 + y^2, 1)), negated when bit 15
// of q is set), in single precision.
void CntUnpackNormal(uint32_t packed, float out[3]);

// --- Run-coded texture coordinates ---------------------------------------------------------
// One coordinate (u or v) of every entry, set by set: 16-bit fractions of 65535 steps and
// integer parts coded as runs of equal parts.
struct CntUvRuns {
    std::vector<uint16_t> runLengths;
    std::vector<int16_t> integerParts;
    std::vector<uint16_t> fractions;  // one per entry
};
CntUvRuns CntUvRunsEncode(const std::vector<float>& values);
// The value the expansion makes of an entry: fraction x (1 / 65535) + integer part, in
// single precision.
float CntUvValue(uint16_t fraction, int16_t integerPart);

// --- Tagged sub-chunks of map chunks -------------------------------------------------------
// Map stages: the Raw and Bloated headers carry the payload's byte count, the Stripped
// header only the tag.
enum : uint32_t { CNT_STAGE_RAW = 0, CNT_STAGE_STRIP = 1, CNT_STAGE_BLOAT = 2, CNT_STAGES = 3 };
// Writes the header of sub-chunk `tag` (below 256) with a byte count of 0 and returns where
// the count stands, for CntSubChunkPatch once the payload is written (SIZE_MAX when the
// stage carries none).
size_t CntSubChunkBegin(uint32_t stage, uint32_t tag, CntBytes* out);
// Sets the count at `sizeAt` to the bytes written after it; nothing for SIZE_MAX.
void CntSubChunkPatch(size_t sizeAt, CntBytes* out);

// --- Terrain lists and shadows -------------------------------------------------------------
// A byte list as an 8-bit count, then (when not 0) a 3-bit width w and the values in w bits
// each, padded to a byte. w is the least width (at least 1) that holds every value.
// REQUIRES: at most 255 values, each below 128.
void CntBitListEncode(const std::vector<uint8_t>& values, CntBytes* out);
// A 1-bit image of `rows` rows of `bitsPerRow` bits (most significant bit first, rows
// `stride` bytes apart) as runs: per row alternating runs starting with 0-bits, a byte v
// below 255 a run of v bits after which the value flips, 255 a run of 254 bits that goes on.
void CntShadowEncode(const uint8_t* image, uint32_t bitsPerRow, uint32_t stride, uint32_t rows, CntBytes* out);
constexpr uint32_t CNT_SHADOW_SIDE = 272;  // texels of a terrain chunk's shadow image
constexpr uint32_t CNT_SHADOW_STRIDE = 34;
