// Fixtures of the MP3 decoder tests: WAV signals made by sox, MP3 files made from them by
// lame, libmpg123's PCM of the same files as the outside reference, and a walker over the
// frames of a Layer III stream for tests that edit headers and side information.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

struct Mp3Pcm {
    std::vector<int16_t> m_samples;  // interleaved
    uint32_t m_channels = 0;
    uint32_t m_rate = 0;
    uint32_t m_frames = 0;  // MP3 frames that produced PCM
};

// A test signal: "tones" (steady, long blocks), "plucks" (attacks), "gated" (a tone switched
// on and off: many short blocks) or "noise".
std::string Mp3MakeWav(const CTempDir& dir, const std::string& kind, uint32_t channels, uint32_t rate,
    double seconds);
// Encodes `wav` with lame and the given switches (no VBR tag frame); empty on failure.
std::vector<uint8_t> Mp3Encode(const CTempDir& dir, const std::string& wav, const std::vector<std::string>& lameArgs);

// Our decoder over the whole stream; stops at the first read that is not 1.
Mp3Pcm Mp3DecodeOurs(const std::vector<uint8_t>& mp3);
// libmpg123 over the whole stream (no gapless trimming); `decoder` null for its default.
Mp3Pcm Mp3DecodeReference(const std::vector<uint8_t>& mp3, const char* decoder = nullptr);

// libmpg123's PCM frame by frame, each in the channel count of its own frame.
struct Mp3FramePcm {
    uint32_t m_channels;
    std::vector<int16_t> m_samples;  // interleaved
};
std::vector<Mp3FramePcm> Mp3DecodeReferenceFrames(const std::vector<uint8_t>& mp3);

// Largest absolute sample difference over the common length.
int Mp3MaxDifference(const Mp3Pcm& a, const Mp3Pcm& b);

// One Layer III frame as the walker finds it.
struct Mp3FrameInfo {
    uint32_t m_offset;       // of the header
    uint32_t m_bytes;        // whole frame
    uint32_t m_sideOffset;   // of the side information
    bool m_mpeg1;
    uint32_t m_channels;
    bool m_crc;
    uint32_t m_mainDataBegin;
    // Per granule and channel: block type (0 without window switching), the bit offset of
    // the mixed-block flag inside the side information (0 when absent) and scalefac_compress.
    uint32_t m_blockType[2][2];
    uint32_t m_mixedBit[2][2];
    uint32_t m_scalefacCompress[2][2];
};
std::vector<Mp3FrameInfo> Mp3WalkFrames(const std::vector<uint8_t>& mp3);
