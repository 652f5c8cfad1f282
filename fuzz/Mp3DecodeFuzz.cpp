// The MP3 decoder over arbitrary bytes: open, then read frame by frame to the end of the
// stream, once with the default kernels and once with the scalar ones. Never a crash, a read
// outside the data, or more PCM per read than one frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Engine/Sound/Mp3/Mp3.h"

namespace {

void FuzzDecode(const uint8_t* data, size_t size) {
    static std::unique_ptr<Mp3Decoder> s_decoder = std::make_unique<Mp3Decoder>();
    Mp3WaveFormat format{};
    if (!Mp3Open(s_decoder.get(), data, uint32_t(size), &format)) return;
    if (format.m_channels != 1 && format.m_channels != 2) abort();
    uint8_t pcm[4608];
    // Each read consumes at least a header, so the loop ends with the data.
    for (;;) {
        uint8_t* dst = pcm;
        uint32_t room = sizeof pcm;
        int r = Mp3Read(s_decoder.get(), &dst, &room);
        if (r != 1) break;
        if (dst - pcm != int(sizeof pcm - room) || room > sizeof pcm) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Mp3Startup();
    Mp3SetForceScalar(false);
    FuzzDecode(data, size);
    Mp3SetForceScalar(true);
    FuzzDecode(data, size);
    return 0;
}
