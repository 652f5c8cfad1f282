/*
 * Decodes a made-up file format behind the decoder's entry points, so a test can predict each
 * output sample. SndTestMp3 writes a 14-byte header, Mp3Open unpacks it into the caller's decoder
 * buffer, and each Mp3Read emits one block of a rising 16-bit count until framesLeft reaches 0.
 * The open counter and the hold flag are shared by all decoders, while the position in a file
 * belongs to its own decoder.
 */
#include "SndTestMp3.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "Base/Rtl/Byte.h"
#include "Engine/Sound/Mp3/Mp3.h"

// --- The stand-in decoder ----------------------------------------------------------------------
namespace {

struct FakeState {
    uint32_t channels, rate, framesLeft;
    uint16_t value;
};
static_assert(sizeof(FakeState) <= MP3_DECODER_BYTES);
std::atomic<uint32_t> s_opens;
std::mutex s_holdLock;
std::condition_variable s_holdChanged;
bool s_held;  // under s_holdLock

}  // namespace

void Mp3Startup() {}
void Mp3Shutdown() {}
void Mp3SetForceScalar(bool) {}
// 44100 Hz stereo at 2 bytes per sample gives 1152 * 2 * 2 = 4608 bytes.
uint32_t Mp3GetBlockBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample) {
    return (sampleRate < 32000 ? 576u : 1152u) * channels * bytesPerSample;
}

int Mp3Open(Mp3Decoder* decoder, const void* data, uint32_t bytes, Mp3WaveFormat* format) {
    const uint8_t* p = (const uint8_t*)data;
    if (bytes < 14 || memcmp(p, "FMP3", 4) != 0) return 0;
    ++s_opens;
    FakeState* st = (FakeState*)decoder->m_state;
    st->channels = ByteLoadLe16(p + 4);
    st->rate = ByteLoadLe32(p + 6);
    st->framesLeft = ByteLoadLe32(p + 10);
    st->value = 1;
    if (format) {
        format->m_formatTag = 1;
        format->m_channels = (uint16_t)st->channels;
        format->m_samplesPerSec = st->rate;
        format->m_blockAlign = (uint16_t)(2 * st->channels);
        format->m_avgBytesPerSec = st->rate * format->m_blockAlign;
        format->m_bitsPerSample = 16;
        format->m_extraSize = 0;
    }
    return 1;
}

int Mp3Read(Mp3Decoder* decoder, uint8_t** dst, uint32_t* dstBytes) {
    {
        std::unique_lock<std::mutex> lock(s_holdLock);
        // The lock is dropped before decoding, so a hold stops reads that have yet to pass this
        // point; one already past it finishes its block.
        s_holdChanged.wait(lock, [] { return !s_held; });
    }
    FakeState* st = (FakeState*)decoder->m_state;
    if (!st->framesLeft) return 0;
    uint32_t bytes = Mp3GetBlockBytes(st->rate, st->channels, 2);
    // A short buffer still uses up the frame, but value stays put, so the next block written
    // continues the count without a gap.
    if (*dstBytes < bytes) {
        --st->framesLeft;
        return MP3_READ_NO_ROOM;
    }
    // The count runs across interleaved channels: the first stereo pair is 1, 2. It wraps to 0
    // after 65535.
    for (uint32_t i = 0; i < bytes; i += 2) ByteStoreLe16(*dst + i, st->value++);
    *dst += bytes;
    *dstBytes -= bytes;
    --st->framesLeft;
    return 1;
}

std::vector<uint8_t> SndTestMp3(uint16_t channels, uint32_t rate, uint32_t frames, uint32_t pad) {
    std::vector<uint8_t> out(14 + pad);
    memcpy(out.data(), "FMP3", 4);
    ByteStoreLe16(out.data() + 4, channels);
    ByteStoreLe32(out.data() + 6, rate);
    ByteStoreLe32(out.data() + 10, frames);
    return out;
}

std::vector<uint8_t> SndTestTrimmed(uint32_t head, uint32_t tail, const std::vector<uint8_t>& mp3) {
    std::vector<uint8_t> out(11);
    out[0] = 'A';
    out[1] = 'M';
    out[2] = 'P';
    ByteStoreLe32(out.data() + 3, head);
    ByteStoreLe32(out.data() + 7, tail);
    out.insert(out.end(), mp3.begin(), mp3.end());
    return out;
}

uint32_t SndTestMp3Opens() { return s_opens; }

void SndTestMp3Hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(s_holdLock);
        s_held = held;
    }
    s_holdChanged.notify_all();
}

