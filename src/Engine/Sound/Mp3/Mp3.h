// The sound system's own MPEG audio Layer III decoder (MPEG-1, MPEG-2 lower sampling
// frequencies and MPEG 2.5): frame search, side information, bit reservoir and the signal
// path down to 16-bit PCM, delivered one frame at a time.
// Only the decode thread calls it; Mp3Startup runs before that thread starts and the tables
// it builds are read-only afterwards. A decoder lives in its owner's storage and allocates
// nothing; the compressed stream stays in the caller's memory for the decoder's life.
#pragma once

#include <cstdint>

struct Mp3Decoder;
struct Mp3WaveFormat;

// Builds the decoder tables and picks the kernels for this processor. Only the first call
// does anything; it must precede every other call.
void Mp3Startup();
// Releases what Mp3Startup built (at program exit). A later Mp3Startup builds it again.
void Mp3Shutdown();

// Opens `decoder` over `bytes` bytes of MP3 data at `data`: the first acceptable frame is
// searched from the start (at most 4096 bytes of garbage before it). Returns nonzero when one
// is found, 0 otherwise. `format`, when given, receives the 16-bit PCM format of the stream.
// Reopening (for looping) is Mp3Open on the same data.
int Mp3Open(Mp3Decoder* decoder, const void* data, uint32_t bytes, Mp3WaveFormat* format);

// Decodes the next frame and appends its PCM (16-bit little-endian, stereo interleaved) at
// *dst: returns 1 and advances *dst and shrinks *dstBytes by the PCM length; 0 at the end of
// the stream (no further frame, or a frame that produced no PCM); MP3_READ_NO_ROOM when
// *dstBytes is smaller than the frame's PCM (that frame's PCM is lost). A stream may change
// between mono and stereo: each frame's PCM has that frame's channel count, which its length
// tells (Mp3GetBlockBytes at the stream's rate).
int Mp3Read(Mp3Decoder* decoder, uint8_t** dst, uint32_t* dstBytes);

// PCM bytes of one frame: 576 (below 32000 Hz) or 1152 samples x channels x bytes per
// sample. Channels must be 1 or 2 and bytes per sample 2.
uint32_t Mp3GetBlockBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample);

// Test switch: when set, the scalar kernels run even where SSE is available.
void Mp3SetForceScalar(bool forceScalar);

constexpr int MP3_READ_NO_ROOM = -2;

// Room the decoder state needs; the state itself is private to the decoder.
constexpr uint32_t MP3_DECODER_BYTES = 49152;

struct Mp3Decoder {
    alignas(16) uint8_t m_state[MP3_DECODER_BYTES];
};

// The PCM format record, in the field order of the system's wave format record.
struct Mp3WaveFormat {
    uint16_t m_formatTag;  // 1: PCM
    uint16_t m_channels;
    uint32_t m_samplesPerSec;
    uint32_t m_avgBytesPerSec;
    uint16_t m_blockAlign;
    uint16_t m_bitsPerSample;
    uint16_t m_extraSize;
};
