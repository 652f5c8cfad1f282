/*
 * Only the PCM block size is computed here, 1152 x 2 x 2 = 4608 bytes for 16-bit stereo at 44100
 * Hz; Mp3Open and Mp3Read return 0.
 */
#include "Engine/Sound/Mp3/Mp3.h"

#include "Base/Rtl/Err.h"

void Mp3Startup() {}
void Mp3Shutdown() {}

int Mp3Open(Mp3Decoder*, const void*, uint32_t, Mp3WaveFormat*) {
    return 0;
}

int Mp3Read(Mp3Decoder*, uint8_t**, uint32_t*) {
    return 0;
}

uint32_t Mp3GetBlockBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample) {
    return (sampleRate < 32000 ? 576u : 1152u) * channels * bytesPerSample;
}

void Mp3SetForceScalar(bool) {}
