// The decoder's entry points: start-up (tables and kernel choice), opening a stream and
// reading it frame by frame.
#include <cpuid.h>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Sound/Mp3/Mp3Internal.h"

namespace IMp3 {

bool g_mp3Started;
bool g_mp3UseSse;

namespace {

bool s_forceScalar;
uint32_t s_cpuFeatures;  // bit 0 MMX, bit 1 3DNow!, bit 2 SSE

uint32_t CpuFeatures() {
    // x86-64 always has the identification instruction (the flag test of 32-bit processors
    // is moot).
    uint32_t a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
    if (!(d & (1u << 23))) return 0;
    uint32_t features = 1;
    if (d & (1u << 25)) features |= 4;
    if (__get_cpuid(0x80000000, &a, &b, &c, &d) && a > 0x80000000 && __get_cpuid(0x80000001, &a, &b, &c, &d) &&
        (d & (1u << 31)))
        features |= 2;
    return features;
}

void ChooseKernels() {
    // There is no 3DNow! kernel: those processors run the scalar code.
    g_mp3UseSse = !s_forceScalar && (s_cpuFeatures & 4);
}

}  // namespace
}  // namespace IMp3

using namespace IMp3;

void Mp3Startup() {
    if (g_mp3Started) return;
    g_mp3Started = true;
    Mp3BuildTables();
    Mp3HuffBuild();
    s_cpuFeatures = CpuFeatures();
    ChooseKernels();
}

void Mp3Shutdown() {
    // The tables live in static storage; only the started flag goes.
    g_mp3Started = false;
}

int Mp3Open(Mp3Decoder* decoder, const void* data, uint32_t bytes, Mp3WaveFormat* format) {
    ASSERT_TEXT(g_mp3Started, "s_mp3Started");
    ASSERT_TEXT(decoder, "mp");
    Mp3State* s = Mp3StateOf(decoder);
    memset(s, 0, sizeof(*s));
    s->m_data = static_cast<const uint8_t*>(data);
    s->m_bytes = data ? bytes : 0;
    if (!Mp3FindFrame(s, 0)) return 0;
    s->m_nextSync = 0;
    s->m_pos = 0;
    if (format) {
        format->m_formatTag = 1;
        format->m_channels = uint16_t(s->m_channels);
        format->m_samplesPerSec = s->m_sampleRate;
        format->m_avgBytesPerSec = s->m_channels * s->m_sampleRate * 2;
        format->m_blockAlign = uint16_t(s->m_channels * 2);
        format->m_bitsPerSample = 16;
        format->m_extraSize = 0;
    }
    return 1;
}

int Mp3Read(Mp3Decoder* decoder, uint8_t** dst, uint32_t* dstBytes) {
    ASSERT_TEXT(g_mp3Started, "s_mp3Started");
    ASSERT_TEXT(decoder, "mp");
    ASSERT_TEXT(dst, "dstPtr");
    ASSERT_TEXT(dstBytes, "dstBytes");
    Mp3State* s = Mp3StateOf(decoder);
    int64_t from = s->m_nextSync;
    s->m_nextSync = -1;
    if (!Mp3FindFrame(s, from)) return 0;
    if (!Mp3DecodeFrame(s)) return 0;
    uint32_t n = s->m_pcmEnd;
    if (*dstBytes < n) return MP3_READ_NO_ROOM;
    memcpy(*dst, s->m_pcm, n);
    *dst += n;
    *dstBytes -= n;
    return n > 0 ? 1 : 0;
}

uint32_t Mp3GetBlockBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample) {
    ASSERT_TEXT(channels == 1 || channels == 2, "channels==1 || channels==2");
    ASSERT_TEXT(bytesPerSample == 2, "bytesPerSample == 2");
    return (sampleRate < 32000 ? 576u : 1152u) * channels * bytesPerSample;
}

void Mp3SetForceScalar(bool forceScalar) {
    s_forceScalar = forceScalar;
    ChooseKernels();
}
