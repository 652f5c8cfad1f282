#include <stdexcept>

#include "CntContent.h"

// Sound files as the sound system reads them from the archive: MPEG-1 Layer III frames,
// optionally behind the 11-byte trim header. The tool writes the least the format allows:
// 44100 Hz mono frames of 32 kbit/s without CRC, padding or bit reservoir (main_data_begin
// 0), no scale factors (scalefac_compress 0) and no big-value pairs. Each granule codes its
// spectrum in the count1 region with quadruple table B up to one tone line, every value 0
// but that line's +1 or -1, so the line's magnitude is the global gain's step alone:
// 2^((gain - 210) / 4).

namespace {

constexpr uint32_t MP3_SAMPLE_RATE = 44100;
constexpr uint32_t MP3_BITRATE = 32000;
constexpr uint32_t MP3_SIDE_INFO_BYTES = 17;  // MPEG-1, one channel
constexpr uint32_t MP3_FRAME_BYTES = 144 * MP3_BITRATE / MP3_SAMPLE_RATE;  // 104
constexpr uint32_t MP3_MAIN_DATA_BYTES = MP3_FRAME_BYTES - 4 - MP3_SIDE_INFO_BYTES;
constexpr uint32_t MP3_LINES = 576;

// The count1 code of one granule: quadruples of lines 0, 1, 2, 3, then 4 to 7, and so on up
// to the quadruple holding the tone line. Table B codes a quadruple (v, w, x, y) of
// magnitudes 0 or 1 as the four bits inverted; a sign bit (1 negative) follows each 1.
void Granule(uint32_t line, bool negative, CntBits* bits) {
    for (uint32_t quad = 0; quad <= line / 4; ++quad) {
        const uint32_t magnitudes = quad == line / 4 ? 0x8u >> (line % 4) : 0;
        bits->Put(4, ~magnitudes & 0xF);
    }
    bits->Put(1, negative ? 1 : 0);
}

// A line's basis advances its phase by (2j + 1) quarter turns a granule, j the line's place
// in its 18-line subband: a quarter turn forward for even j, back for odd j. Signs that
// follow the cosine of that turning (+ + - - or + - - +) keep the decoded tone steady.
bool Negative(uint32_t line, uint32_t granule) {
    const bool forward = (line % 18) % 2 == 0;
    const uint32_t phase = granule % 4;
    return forward ? phase >= 2 : phase == 1 || phase == 2;
}

uint32_t GranuleBits(uint32_t line) { return 4 * (line / 4 + 1) + 1; }

void SideInfoGranule(uint32_t line, uint32_t gain, CntBits* bits) {
    bits->Put(12, GranuleBits(line));  // main-data bits: no scale factors, the count1 codes
    bits->Put(9, 0);                   // big_values
    bits->Put(8, gain);                // global_gain
    bits->Put(4, 0);                   // scalefac_compress: no scale factor bits
    bits->Put(1, 0);                   // window_switching_flag: long blocks
    bits->Put(15, 0);                  // table_select x 3
    bits->Put(4, 0);                   // region0_count
    bits->Put(3, 0);                   // region1_count
    bits->Put(1, 0);                   // preflag
    bits->Put(1, 0);                   // scalefac_scale
    bits->Put(1, 1);                   // count1table_select: table B
}

}  // namespace

std::vector<uint8_t> CntSoundMp3(const CntSoundTone& tone) {
    if (tone.line >= MP3_LINES || 2 * GranuleBits(tone.line) > 8 * MP3_MAIN_DATA_BYTES || tone.gain > 255 ||
        !tone.frames)
        throw std::invalid_argument("sound: the tone line's codes must fit a frame's main data");
    CntBytes out;
    if (tone.trim) {
        out.Bytes("AMP", 3);
        out.U32(tone.trimHead);
        out.U32(tone.trimTail);
    }
    uint32_t granule = 0;
    for (uint32_t frame = 0; frame < tone.frames; ++frame) {
        // Sync, MPEG-1, Layer III, no CRC; bitrate index 1 (32 kbit/s), 44100 Hz, no padding;
        // single channel, no emphasis.
        for (uint8_t b : {0xFF, 0xFB, 0x10, 0xC0}) out.U8(b);
        CntBits side;
        side.Put(9, 0);  // main_data_begin: this frame's own main data
        side.Put(5, 0);  // private bits
        side.Put(4, 0);  // scfsi
        for (int g = 0; g < 2; ++g) SideInfoGranule(tone.line, tone.gain, &side);
        out.Bytes(side.Data());
        CntBits main;
        for (int g = 0; g < 2; ++g, ++granule) Granule(tone.line, Negative(tone.line, granule), &main);
        main.Align();
        CntBytes data;
        data.Bytes(main.Data());
        data.Data().resize(MP3_MAIN_DATA_BYTES, 0);  // the rest is ancillary data
        out.Bytes(data);
    }
    return out.Data();
}

std::vector<uint8_t> CntSoundFromSource(const CntNode& node) {
    const CntNode& tone = node.Need("tone");
    CntSoundTone t;
    t.line = tone.U32(0);
    t.gain = tone.U32(1);
    t.frames = node.U32Or("frames", 20);
    if (const CntNode* trim = node.Find("trim")) {
        t.trim = true;
        t.trimHead = trim->U32(0);
        t.trimTail = trim->U32(1);
    }
    return CntSoundMp3(t);
}
