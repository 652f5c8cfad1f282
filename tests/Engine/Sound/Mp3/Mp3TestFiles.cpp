/*
 * Makes test signals with sox, encodes them with lame and turns the bytes into 16-bit PCM through
 * the engine's decoder or libmpg123, so that tests can compare the two outputs. The frame walker
 * reads the same bytes but parses only headers and side information. A failed sox or lame run
 * records a test failure and returns an empty result, so the caller has to check for that before
 * going on.
 */
#include "Mp3TestFiles.h"

#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Engine/Sound/Mp3/Mp3.h"
#include "support/RunProgram.h"

// The file name leaves out `seconds`: two calls in one directory that differ only in length write
// the same file, and the later one wins.
std::string Mp3MakeWav(const CTempDir& dir, const std::string& kind, uint32_t channels, uint32_t rate,
    double seconds) {
    std::string path = dir.Path(kind + "-" + std::to_string(channels) + "-" + std::to_string(rate) + ".wav");
    std::vector<std::string> args = {"sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b",
        "16", path, "synth", std::to_string(seconds)};
    // One generator per channel, so the channels differ; effects apply to all of them.
    if (kind == "tones") {
        args.insert(args.end(), {"sine", "440"});
        if (channels == 2) args.insert(args.end(), {"sine", "660"});
        args.insert(args.end(), {"vol", "0.5"});
    } else if (kind == "plucks") {
        args.insert(args.end(), {"pluck", "220"});
        if (channels == 2) args.insert(args.end(), {"pluck", "330"});
        args.insert(args.end(), {"tremolo", "3", "90", "vol", "0.7"});
    } else if (kind == "gated") {
        // The second synth multiplies the 1000 Hz tone by a 6 Hz square wave, which does the
        // switching.
        args.insert(args.end(), {"sine", "1000", "synth", std::to_string(seconds), "square", "amod", "6", "vol", "0.4"});
    } else {
        // Every other kind lands here, a misspelled one included.
        args.insert(args.end(), {"pinknoise", "tremolo", "2", "100"});
    }
    std::string err;
    if (RunProgram(args, &err, STDERR_FILENO) != 0) {
        ADD_FAILURE() << "sox failed: " << err;
        return {};
    }
    return path;
}

std::vector<uint8_t> Mp3Encode(const CTempDir& dir, const std::string& wav, const std::vector<std::string>& lameArgs) {
    // The name is fixed, so each encode in a directory overwrites the last; the bytes are returned
    // in memory and outlive that.
    std::string out = dir.Path("out.mp3");
    std::vector<std::string> args = {"lame", "--quiet", "-t"};
    args.insert(args.end(), lameArgs.begin(), lameArgs.end());
    args.push_back(wav);
    args.push_back(out);
    std::string err;
    if (RunProgram(args, &err, STDERR_FILENO) != 0) {
        ADD_FAILURE() << "lame failed: " << err;
        return {};
    }
    std::ifstream in(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Mp3Pcm Mp3DecodeOurs(const std::vector<uint8_t>& mp3) {
    Mp3Pcm pcm;
    Mp3Startup();
    auto decoder = std::make_unique<Mp3Decoder>();
    Mp3WaveFormat format{};
    // A stream that does not open gives zero channels, rate and frames, without recording a test
    // failure.
    if (!Mp3Open(decoder.get(), mp3.data(), uint32_t(mp3.size()), &format)) return pcm;
    pcm.m_channels = format.m_channels;
    pcm.m_rate = format.m_samplesPerSec;
    // Room for the largest Layer III frame: 1152 samples * 2 channels * 2 bytes.
    uint8_t frame[4608];
    for (;;) {
        uint8_t* dst = frame;
        uint32_t room = sizeof frame;
        if (Mp3Read(decoder.get(), &dst, &room) != 1) break;
        const int16_t* s = reinterpret_cast<const int16_t*>(frame);
        // `room` now holds the bytes left unfilled: a 576-sample mono frame leaves 3456 of 4608,
        // so 1152 / 2 = 576 samples are appended.
        pcm.m_samples.insert(pcm.m_samples.end(), s, s + (sizeof frame - room) / 2);
        ++pcm.m_frames;
    }
    return pcm;
}

Mp3Pcm Mp3DecodeReference(const std::vector<uint8_t>& mp3, const char* decoder) {
    Mp3Pcm pcm;
    mpg123_init();
    int err = 0;
    mpg123_handle* mh = mpg123_new(decoder, &err);
    if (!mh) {
        ADD_FAILURE() << "mpg123_new: " << err;
        return pcm;
    }
    // Trimming would drop samples at the start, and Mp3MaxDifference compares by index without
    // aligning.
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_open_feed(mh);
    // The whole stream is fed at once, so a later request for more data means the end and leaves
    // the loop.
    mpg123_feed(mh, mp3.data(), mp3.size());
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(mh, buf.data(), buf.size(), &done);
        const int16_t* s = reinterpret_cast<const int16_t*>(buf.data());
        // Appended before `r` is examined, because the read that runs out of data can still
        // deliver the last samples.
        pcm.m_samples.insert(pcm.m_samples.end(), s, s + done / 2);
        if (r == MPG123_NEW_FORMAT) {
            long rate;
            int channels, encoding;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            pcm.m_rate = uint32_t(rate);
            pcm.m_channels = uint32_t(channels);
            continue;
        }
        if (r != MPG123_OK) break;
    }
    mpg123_delete(mh);
    return pcm;
}

std::vector<Mp3FramePcm> Mp3DecodeReferenceFrames(const std::vector<uint8_t>& mp3) {
    std::vector<Mp3FramePcm> frames;
    mpg123_init();
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        ADD_FAILURE() << "mpg123_new: " << err;
        return frames;
    }
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_open_feed(mh);
    mpg123_feed(mh, mp3.data(), mp3.size());
    // Kept outside the loop: a new format is reported once, ahead of the audio, and holds for the
    // frames after it.
    int channels = 0;
    for (;;) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int r = mpg123_decode_frame(mh, &number, &audio, &bytes);
        if (r == MPG123_NEW_FORMAT) {
            long rate;
            int encoding;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            continue;
        }
        if (r != MPG123_OK) break;
        const int16_t* s = reinterpret_cast<const int16_t*>(audio);
        // `audio` points into the handle's own buffer, which the next decode reuses, so the
        // samples are copied here.
        frames.push_back({uint32_t(channels), std::vector<int16_t>(s, s + bytes / 2)});
    }
    mpg123_delete(mh);
    return frames;
}

// A length mismatch is not reported, and an empty side gives 0, so callers check sizes separately.
int Mp3MaxDifference(const Mp3Pcm& a, const Mp3Pcm& b) {
    size_t n = std::min(a.m_samples.size(), b.m_samples.size());
    int worst = 0;
    for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(a.m_samples[i] - b.m_samples[i]));
    return worst;
}

namespace {

struct BitCursor {
    const uint8_t* m_p;
    uint32_t m_bit = 0;
    // Reads most significant bit first: bit 9 is byte 1, shifted right by 6. There is no bounds
    // check; the caller makes sure the bytes exist.
    uint32_t Get(uint32_t n) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < n; ++i, ++m_bit) v = v << 1 | ((m_p[m_bit >> 3] >> (7 - (m_bit & 7))) & 1);
        return v;
    }
};

}  // namespace

std::vector<Mp3FrameInfo> Mp3WalkFrames(const std::vector<uint8_t>& mp3) {
    static const uint32_t RATES1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const uint32_t RATES2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const uint32_t FREQS[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    std::vector<Mp3FrameInfo> frames;
    size_t pos = 0;
    while (pos + 4 <= mp3.size()) {
        const uint8_t* h = mp3.data() + pos;
        if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) {
            ++pos;
            continue;
        }
        bool mpeg1 = (h[1] >> 3) & 1;
        bool mpeg25 = !((h[1] >> 4) & 1);
        uint32_t bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
        // Skips free-format and invalid bitrates, the reserved sample rate and layers other than
        // III. This also keeps the table indexes in range and the divisor below nonzero.
        if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || ((h[1] >> 1) & 3) != 1) {
            ++pos;
            continue;
        }
        Mp3FrameInfo f{};
        f.m_offset = uint32_t(pos);
        f.m_mpeg1 = mpeg1;
        f.m_crc = !(h[1] & 1);
        f.m_channels = (h[3] >> 6) == 3 ? 1 : 2;
        uint32_t rate = FREQS[mpeg1 ? 0 : mpeg25 ? 2 : 1][rateIndex];
        uint32_t bitrate = (mpeg1 ? RATES1 : RATES2)[bitrateIndex] * 1000;
        // For MPEG-1 at 128 kbit/s and 44100 Hz: 128000 * 144 / 44100 = 417, or 418 with the
        // padding bit.
        f.m_bytes = bitrate * (mpeg1 ? 144 : 72) / rate + ((h[2] >> 1) & 1);
        f.m_sideOffset = uint32_t(pos) + (f.m_crc ? 6 : 4);
        uint32_t sideBytes = mpeg1 ? (f.m_channels == 1 ? 17 : 32) : (f.m_channels == 1 ? 9 : 17);
        // Only the side information must be present; a last frame with its main data cut short is
        // still listed.
        if (f.m_sideOffset + sideBytes > mp3.size()) break;
        BitCursor br{mp3.data() + f.m_sideOffset};
        f.m_mainDataBegin = br.Get(mpeg1 ? 9 : 8);
        br.Get(mpeg1 ? (f.m_channels == 1 ? 5 : 3) : (f.m_channels == 1 ? 1 : 2));
        if (mpeg1) br.Get(4 * f.m_channels);
        // Each pass takes 59 bits in MPEG-1, so stereo uses 20 + 4 * 59 = 256 bits, exactly the 32
        // bytes checked above.
        for (uint32_t gr = 0; gr < (mpeg1 ? 2u : 1u); ++gr)
            for (uint32_t ch = 0; ch < f.m_channels; ++ch) {
                br.Get(12 + 9 + 8);
                f.m_scalefacCompress[gr][ch] = br.Get(mpeg1 ? 4 : 9);
                if (br.Get(1)) {
                    f.m_blockType[gr][ch] = br.Get(2);
                    // Taken before the flag is read. Earlier fields always precede it, so a real
                    // offset cannot be 0.
                    f.m_mixedBit[gr][ch] = br.m_bit;
                    br.Get(1 + 10 + 9);
                } else {
                    // Both branches consume 22 bits after the switching flag, which keeps the
                    // following fields aligned.
                    br.Get(15 + 4 + 3);
                }
                br.Get(mpeg1 ? 3 : 2);
            }
        frames.push_back(f);
        pos += f.m_bytes;
    }
    return frames;
}
