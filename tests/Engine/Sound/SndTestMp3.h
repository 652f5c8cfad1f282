// A stand-in for the MP3 decoder, linked in place of the real one: its "files" say how many
// frames they hold, so sound tests do not depend on real MP3 data.
#pragma once

#include <cstdint>
#include <vector>

// A stand-in MP3 file: "FMP3", u16 channels, u32 rate, u32 frames, then `pad` zero bytes.
// Each frame decodes to 1152 samples (576 below 32000 Hz) per channel of 16-bit PCM whose
// values count up from 1. Data not starting with "FMP3" does not open.
std::vector<uint8_t> SndTestMp3(uint16_t channels, uint32_t rate, uint32_t frames, uint32_t pad = 0);
// The same behind a trim header.
std::vector<uint8_t> SndTestTrimmed(uint32_t head, uint32_t tail, const std::vector<uint8_t>& mp3);
// Times the stand-in decoder's Mp3Open was called with a "FMP3" file.
uint32_t SndTestMp3Opens();
// While held, the decoder's reads wait (on the decode thread), so that a test can look at
// sounds still waiting for their decode however fast that thread runs. Release before the
// test ends.
void SndTestMp3Hold(bool held);

