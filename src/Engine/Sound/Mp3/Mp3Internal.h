// What the decoder's files share: the decoder state behind Mp3Decoder's storage, the tables
// Mp3Startup builds and the stages of a granule.
#pragma once

#include <cstdint>

#include "Engine/Sound/Mp3/Mp3.h"

namespace IMp3 {

constexpr uint32_t MP3_RESERVOIR_BYTES = 8192;
// The bit reader may look up to this many bytes past a granule's end before it notices.
constexpr uint32_t MP3_RESERVOIR_PAD = 64;
constexpr uint32_t MP3_SEARCH_LIMIT = 4096;  // garbage bytes one frame search may skip
// Longest free-format frame looked for: 640 kbit/s at 32 kHz, the most the format allows.
constexpr uint32_t MP3_FREE_FRAME_MAX = 2881;
constexpr uint32_t MP3_HUFF_SLOTS = 34;      // 32 big-value slots, count1 tables A and B
constexpr uint32_t MP3_GRANULE_LINES = 576;

struct Mp3GranuleInfo {
    uint32_t m_part23Length;
    uint32_t m_bigValues;
    uint32_t m_globalGain;
    uint32_t m_scalefacCompress;
    uint32_t m_windowSwitching;
    uint32_t m_blockType;
    uint32_t m_mixedBlock;
    uint32_t m_tableSelect[3];
    uint32_t m_subblockGain[3];
    uint32_t m_region0Count;
    uint32_t m_region1Count;
    uint32_t m_preflag;
    uint32_t m_scalefacScale;
    uint32_t m_count1Table;
};

struct Mp3SideInfo {
    uint32_t m_mainDataBegin;
    uint32_t m_privateBits;
    uint32_t m_scfsi[2][4];
    Mp3GranuleInfo m_granule[2][2];  // [granule][channel]
};

struct Mp3Header {
    uint32_t m_mpeg25;  // 1: MPEG 2.5
    uint32_t m_id;      // 1: MPEG-1, 0: MPEG-2 or 2.5
    uint32_t m_layer;   // layer code; 1 is Layer III
    uint32_t m_protection;  // 0: a CRC follows the header
    uint32_t m_bitrateIndex;
    uint32_t m_sampleRateIndex;
    uint32_t m_padding;
    uint32_t m_private;
    uint32_t m_mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    uint32_t m_modeExtension;
    uint32_t m_rights;
    uint32_t m_original;
    uint32_t m_emphasis;
};

// Scale factors of one channel of one granule; for the right channel of an intensity-stereo
// frame they are also the intensity positions, each with the value that marks it illegal.
struct Mp3ScaleFactors {
    uint8_t m_long[22];
    uint8_t m_short[13][3];
    uint8_t m_illegalLong[22];
    uint8_t m_illegalShort[13];
};

struct Mp3State {
    // Source.
    const uint8_t* m_data;
    uint32_t m_bytes;
    uint32_t m_pos;
    uint32_t m_mainTaken;
    int64_t m_nextSync;  // -1: continue at m_pos

    // Header bytes, CRC and side information of the current frame.
    uint8_t m_headerBytes[4 + 2 + 32 + 10];  // padded for the bit reader
    uint32_t m_headerLength;
    uint32_t m_sideLength;
    Mp3Header m_header;
    uint32_t m_haveReference;
    Mp3Header m_reference;
    Mp3SideInfo m_side;
    uint32_t m_channels;
    uint32_t m_lastChannels;  // of the frame decoded before, 0 before the first
    uint32_t m_granules;
    uint32_t m_bitrate;
    uint32_t m_sampleRate;
    uint32_t m_frameBytes;
    uint32_t m_mainBytes;
    uint32_t m_freeBytes;  // frame length of a free-format stream without padding, once known
    uint32_t m_bandTable;  // index into the band tables for this sample rate
    uint32_t m_crcFailed;

    // Bit reservoir.
    uint32_t m_fill;
    alignas(16) uint8_t m_reservoir[MP3_RESERVOIR_BYTES + MP3_RESERVOIR_PAD];

    // Per granule.
    Mp3ScaleFactors m_scale[2][2];  // [granule][channel]; granule 1 may reuse granule 0's
    int16_t m_values[2][MP3_GRANULE_LINES + 4];
    uint32_t m_nonzero[2];
    alignas(16) float m_spectrum[2][MP3_GRANULE_LINES];
    alignas(16) float m_hybrid[2][18][32];  // [channel][time slot][subband]

    // Carried from granule to granule.
    alignas(16) float m_overlap[2][32][18];
    alignas(16) float m_history[2][16][64];
    uint32_t m_historyPos[2];

    // PCM of the current frame.
    alignas(16) int16_t m_pcm[1152 * 2];
    uint32_t m_pcmEnd;  // bytes
};
static_assert(sizeof(Mp3State) <= MP3_DECODER_BYTES, "decoder state outgrew its storage");
static_assert(alignof(Mp3State) <= alignof(Mp3Decoder), "decoder storage is under-aligned");

inline Mp3State* Mp3StateOf(Mp3Decoder* decoder) {
    return reinterpret_cast<Mp3State*>(decoder->m_state);
}

// Reads up to 32 bits, most significant first, from a buffer with padding after its end.
struct Mp3BitReader {
    const uint8_t* m_buf;
    uint32_t m_pos;  // bits

    uint32_t Peek32() const {
        const uint8_t* p = m_buf + (m_pos >> 3);
        uint32_t w = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        uint32_t shift = m_pos & 7;
        if (shift) w = w << shift | p[4] >> (8 - shift);
        return w;
    }
    uint32_t Get(uint32_t n) {
        if (n == 0) return 0;
        uint32_t v = Peek32() >> (32 - n);
        m_pos += n;
        return v;
    }
};

// Huffman code source: code words and lengths of a table, its width and its linbits.
struct Mp3HuffSource {
    const uint16_t* m_code;
    const uint8_t* m_length;
    uint32_t m_width;
    uint32_t m_linbits;
};
extern const Mp3HuffSource MP3_HUFF_SOURCES[MP3_HUFF_SLOTS];

// Band edges of the standard per sample-rate table (0-2 MPEG-1 44.1/48/32 kHz, 3-5 MPEG-2
// 22.05/24/16 kHz, 6-8 MPEG 2.5 11.025/12/8 kHz).
extern const uint16_t MP3_BANDS_LONG[9][23];
extern const uint16_t MP3_BANDS_SHORT[9][14];
extern const uint8_t MP3_PRETAB[22];

// Tables Mp3Startup builds.
struct Mp3Tables {
    float m_pow43[8208];
    float m_winLong[4][36];       // by block type; type 2 stays zero
    alignas(16) float m_imdctLong[18][20];  // [input][output 9..26], padded for vectors
    float m_imdctShort[12][6];    // window folded in
    float m_aliasCs[8];
    float m_aliasCa[8];
    alignas(16) float m_window[512];  // synthesis window, scaled to 16-bit output
    float m_isRatio[7][2];            // MPEG-1 intensity factors (left, right)
    float m_isLsf[2][32][2];          // MPEG-2 intensity factors by scale, position
};
extern Mp3Tables g_mp3Tables;
extern bool g_mp3Started;
extern bool g_mp3UseSse;

void Mp3BuildTables();
void Mp3HuffBuild();

// The stages of a frame, in call order.
int Mp3FindFrame(Mp3State* s, int64_t from);
int Mp3ReadSideInfo(Mp3State* s);
int Mp3DecodeFrame(Mp3State* s);
uint16_t Mp3Crc16(const uint8_t* header, uint32_t headerLength, uint32_t sideLength);

void Mp3ReadScaleFactors(Mp3State* s, Mp3BitReader* br, uint32_t gr, uint32_t ch);
void Mp3HuffDecode(Mp3State* s, Mp3BitReader* br, uint32_t endBit, uint32_t gr, uint32_t ch);
void Mp3Requantize(Mp3State* s, uint32_t gr, uint32_t ch);
void Mp3Stereo(Mp3State* s, uint32_t gr);
void Mp3Reorder(Mp3State* s, uint32_t gr, uint32_t ch);
uint32_t Mp3AliasReduce(Mp3State* s, uint32_t gr, uint32_t ch);
void Mp3Hybrid(Mp3State* s, uint32_t gr, uint32_t ch, uint32_t subbands);
void Mp3Synthesize(Mp3State* s, uint32_t ch, int16_t* pcm, uint32_t stride);

// Intensity factors (left, right) for an MPEG-2 position and intensity scale.
void Mp3IntensityLsf(uint32_t position, uint32_t scale, float* left, float* right);

// Windowing and 16-bit output of one time slot: 32 samples at `pcm` with `stride`.
void Mp3WindowScalar(const float* const* blocks, int16_t* pcm, uint32_t stride);
void Mp3WindowSse(const float* const* blocks, int16_t* pcm, uint32_t stride);

}  // namespace IMp3
