// The frame layer: frame search with the decoder's acceptance rules, header, CRC and side
// information, the bit reservoir and the granule loop that produces a frame's PCM.
#include <cstring>

#include "Engine/Sound/Mp3/Mp3Internal.h"

namespace IMp3 {
namespace {

// Layer III bit rates in bits per second by [ID][index]; index 15 is never accepted.
const uint32_t BITRATES[2][15] = {
    {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000},
    {0, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000},
};
// Sample rates by [MPEG 2.5][ID][index].
const uint32_t SAMPLE_RATES[2][2][4] = {
    {{22050, 24000, 16000, 22050}, {44100, 48000, 32000, 44100}},
    {{11025, 12000, 8000, 11025}, {11025, 12000, 8000, 11025}},
};

void ParseHeader(const uint8_t* b, Mp3Header* h) {
    h->m_mpeg25 = (b[1] & 0x10) ? 0 : 1;
    h->m_id = (b[1] >> 3) & 1;
    h->m_layer = (b[1] >> 1) & 3;
    h->m_protection = b[1] & 1;
    h->m_bitrateIndex = b[2] >> 4;
    h->m_sampleRateIndex = (b[2] >> 2) & 3;
    h->m_padding = (b[2] >> 1) & 1;
    h->m_private = b[2] & 1;
    h->m_mode = b[3] >> 6;
    h->m_modeExtension = (b[3] >> 4) & 3;
    h->m_rights = (b[3] >> 3) & 1;
    h->m_original = (b[3] >> 2) & 1;
    h->m_emphasis = b[3] & 3;
}

// Whether a parsed header is one this decoder takes. MPEG 2.5 with the MPEG-1 ID bit is a
// reserved combination.
bool HeaderAcceptable(const Mp3State* s, const Mp3Header& h) {
    if (h.m_bitrateIndex == 15 || h.m_sampleRateIndex == 3 || h.m_layer != 1) return false;
    if (h.m_mpeg25 && h.m_id) return false;
    if (s->m_haveReference) {
        const Mp3Header& r = s->m_reference;
        // The channel count may change: each frame's PCM comes in its own layout.
        if (h.m_id != r.m_id || h.m_mpeg25 != r.m_mpeg25 || h.m_sampleRateIndex != r.m_sampleRateIndex) return false;
    }
    return true;
}

// A free-format header does not give its frame length: it is the distance to the next header
// of the same stream (same version, layer, protection, bit rate index, sampling index and
// mode), less this frame's padding byte. Two headers in a row must agree on it, unless the
// stream ends after the second. Returns 0 when no such header follows within reach.
uint32_t FreeFrameBytes(const Mp3State* s, uint32_t at) {
    const uint8_t* d = s->m_data;
    uint32_t padding = (d[at + 2] >> 1) & 1;
    auto sameStream = [&](uint32_t q) {
        return q + 4 <= s->m_bytes && d[q] == 0xFF && d[q + 1] == d[at + 1] && (d[q + 2] & 0xFC) == (d[at + 2] & 0xFC) &&
               (d[q + 3] & 0xC0) == (d[at + 3] & 0xC0);
    };
    for (uint32_t q = at + 4 + 9 + 1; q < at + MP3_FREE_FRAME_MAX && q + 4 <= s->m_bytes; ++q) {
        if (!sameStream(q)) continue;
        uint32_t bytes = q - at - padding;
        uint32_t next = q + bytes + ((d[q + 2] >> 1) & 1);
        if (next + 4 > s->m_bytes || sameStream(next)) return bytes;
    }
    return 0;
}

// A header found after skipped bytes may be a chance pattern inside audio data: it counts
// only when the next frame's header follows where its length says (or the data ends first).
bool FollowedByFrame(const Mp3State* s, uint32_t at, const Mp3Header& h) {
    uint32_t rate = SAMPLE_RATES[h.m_mpeg25][h.m_id][h.m_sampleRateIndex];
    uint32_t bytes = h.m_bitrateIndex ? BITRATES[h.m_id][h.m_bitrateIndex] * (h.m_id ? 144 : 72) / rate : s->m_freeBytes;
    uint64_t next = uint64_t(at) + bytes + h.m_padding;
    if (next + 4 > s->m_bytes) return true;
    const uint8_t* b = s->m_data + next;
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
    Mp3Header n;
    ParseHeader(b, &n);
    return HeaderAcceptable(s, n) && n.m_id == h.m_id && n.m_mpeg25 == h.m_mpeg25 &&
           n.m_sampleRateIndex == h.m_sampleRateIndex;
}

void ConcealGranules(Mp3State* s) {
    // A frame that cannot be decoded plays as silence: its granules carry no values, so the
    // filter banks ring out what the previous frame left in them.
    for (uint32_t gr = 0; gr < 2; ++gr)
        for (uint32_t ch = 0; ch < 2; ++ch) {
            Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
            memset(&gi, 0, sizeof(gi));
        }
    s->m_header.m_mode = s->m_channels == 2 ? 0 : 3;
}

}  // namespace

uint16_t Mp3Crc16(const uint8_t* header, uint32_t headerLength, uint32_t sideLength) {
    // CRC-16 (polynomial 0x8005, start 0xFFFF) over the last two header bytes and the side
    // information; the two CRC bytes themselves are left out.
    uint32_t crc = 0xFFFF;
    auto feed = [&crc](uint8_t byte) {
        for (int bit = 7; bit >= 0; --bit) {
            uint32_t in = (byte >> bit) & 1;
            uint32_t top = (crc >> 15) & 1;
            crc = (crc << 1) & 0xFFFF;
            if (top ^ in) crc ^= 0x8005;
        }
    };
    feed(header[2]);
    feed(header[3]);
    for (uint32_t i = 0; i < sideLength; ++i) feed(header[headerLength + i]);
    return uint16_t(crc);
}

int Mp3FindFrame(Mp3State* s, int64_t from) {
    s->m_pcmEnd = 0;
    uint32_t start = from >= 0 ? uint32_t(from) : s->m_pos;
    if (start > s->m_bytes) return 0;
    uint64_t last = uint64_t(start) + MP3_SEARCH_LIMIT;
    for (uint32_t p = start; p <= last && s->m_bytes - p >= 4; ++p) {
        const uint8_t* b = s->m_data + p;
        if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) continue;
        Mp3Header h;
        ParseHeader(b, &h);
        if (!HeaderAcceptable(s, h)) continue;
        if (h.m_bitrateIndex == 0 && !s->m_freeBytes) {
            s->m_freeBytes = FreeFrameBytes(s, p);
            if (!s->m_freeBytes) continue;
        }
        if (p != start && !FollowedByFrame(s, p, h)) continue;

        s->m_header = h;
        if (!s->m_haveReference) {
            s->m_reference = h;
            s->m_haveReference = 1;
        }
        memset(s->m_headerBytes, 0, sizeof(s->m_headerBytes));
        memcpy(s->m_headerBytes, b, 4);
        s->m_headerLength = 4;
        uint32_t pos = p + 4;
        if (!h.m_protection) {
            if (s->m_bytes - pos < 2) return 0;
            memcpy(s->m_headerBytes + 4, s->m_data + pos, 2);
            s->m_headerLength = 6;
            pos += 2;
        }
        s->m_pos = pos;
        return Mp3ReadSideInfo(s);
    }
    return 0;
}

int Mp3ReadSideInfo(Mp3State* s) {
    const Mp3Header& h = s->m_header;
    s->m_channels = h.m_mode == 3 ? 1 : 2;
    s->m_granules = h.m_id ? 2 : 1;
    uint32_t length = h.m_id ? (s->m_channels == 1 ? 17 : 32) : (s->m_channels == 1 ? 9 : 17);
    if (s->m_bytes - s->m_pos < length) return 0;
    memcpy(s->m_headerBytes + s->m_headerLength, s->m_data + s->m_pos, length);
    s->m_sideLength = length;
    s->m_pos += length;

    s->m_crcFailed = 0;
    if (s->m_headerLength == 6) {
        uint16_t stored = uint16_t(s->m_headerBytes[4] << 8 | s->m_headerBytes[5]);
        s->m_crcFailed = Mp3Crc16(s->m_headerBytes, 6, length) != stored;
    }

    Mp3BitReader br{s->m_headerBytes + s->m_headerLength, 0};
    Mp3SideInfo& si = s->m_side;
    memset(&si, 0, sizeof(si));
    if (h.m_id) {
        si.m_mainDataBegin = br.Get(9);
        si.m_privateBits = br.Get(s->m_channels == 1 ? 5 : 3);
        for (uint32_t ch = 0; ch < s->m_channels; ++ch)
            for (uint32_t g = 0; g < 4; ++g) si.m_scfsi[ch][g] = br.Get(1);
    } else {
        si.m_mainDataBegin = br.Get(8);
        si.m_privateBits = br.Get(s->m_channels == 1 ? 1 : 2);
    }
    for (uint32_t gr = 0; gr < s->m_granules; ++gr)
        for (uint32_t ch = 0; ch < s->m_channels; ++ch) {
            Mp3GranuleInfo& gi = si.m_granule[gr][ch];
            gi.m_part23Length = br.Get(12);
            gi.m_bigValues = br.Get(9);
            gi.m_globalGain = br.Get(8);
            gi.m_scalefacCompress = br.Get(h.m_id ? 4 : 9);
            gi.m_windowSwitching = br.Get(1);
            if (gi.m_windowSwitching) {
                gi.m_blockType = br.Get(2);
                gi.m_mixedBlock = br.Get(1);
                for (uint32_t r = 0; r < 2; ++r) gi.m_tableSelect[r] = br.Get(5);
                for (uint32_t w = 0; w < 3; ++w) gi.m_subblockGain[w] = br.Get(3);
                // Block type 0 with window switching is forbidden; it decodes as a long block.
                gi.m_region0Count = gi.m_blockType == 2 && !gi.m_mixedBlock ? 8 : 7;
                gi.m_region1Count = 36;
            } else {
                for (uint32_t r = 0; r < 3; ++r) gi.m_tableSelect[r] = br.Get(5);
                gi.m_region0Count = br.Get(4);
                gi.m_region1Count = br.Get(3);
            }
            if (h.m_id) gi.m_preflag = br.Get(1);
            else {
                bool intensityRight = ch == 1 && h.m_mode == 1 && (h.m_modeExtension & 1);
                gi.m_preflag = !intensityRight && gi.m_scalefacCompress >= 500;
            }
            gi.m_scalefacScale = br.Get(1);
            gi.m_count1Table = br.Get(1);
        }

    uint32_t rateIndex = h.m_sampleRateIndex;
    s->m_sampleRate = SAMPLE_RATES[h.m_mpeg25][h.m_id][rateIndex];
    s->m_bandTable = (h.m_mpeg25 ? 6 : h.m_id ? 0 : 3) + rateIndex;
    if (h.m_bitrateIndex) {
        s->m_bitrate = BITRATES[h.m_id][h.m_bitrateIndex];
        s->m_frameBytes = s->m_bitrate * (h.m_id ? 144 : 72) / s->m_sampleRate;
    } else {
        s->m_frameBytes = s->m_freeBytes;
        s->m_bitrate = uint32_t(uint64_t(s->m_frameBytes) * s->m_sampleRate / (h.m_id ? 144 : 72));
    }
    int32_t mainBytes = int32_t(h.m_padding + s->m_frameBytes) - int32_t(s->m_headerLength + length);
    s->m_mainBytes = mainBytes > 0 ? uint32_t(mainBytes) : 0;
    return 1;
}

int Mp3DecodeFrame(Mp3State* s) {
    // A change between mono and stereo starts the filter banks afresh: what they hold
    // belongs to the other layout's channels.
    if (s->m_lastChannels && s->m_lastChannels != s->m_channels) {
        memset(s->m_overlap, 0, sizeof s->m_overlap);
        memset(s->m_history, 0, sizeof s->m_history);
        memset(s->m_historyPos, 0, sizeof s->m_historyPos);
    }
    s->m_lastChannels = s->m_channels;
    // Reservoir: keep the newest bytes once the buffer would overflow; main_data_begin
    // reaches back at most 511 bytes, far less than what stays. A frame's main data is at
    // most 2880 bytes, so the fill is past the half whenever this triggers.
    if (s->m_fill + s->m_mainBytes >= MP3_RESERVOIR_BYTES - 4 && s->m_fill >= 4096) {
        memmove(s->m_reservoir, s->m_reservoir + 4096, s->m_fill - 4096);
        s->m_fill -= 4096;
    }
    uint32_t fillBefore = s->m_fill;
    uint32_t available = s->m_bytes - s->m_pos;
    uint32_t copy = s->m_mainBytes < available ? s->m_mainBytes : available;
    memcpy(s->m_reservoir + s->m_fill, s->m_data + s->m_pos, copy);
    memset(s->m_reservoir + s->m_fill + copy, 0, s->m_mainBytes - copy);
    s->m_pos += copy;
    s->m_mainTaken += s->m_mainBytes;
    s->m_fill += s->m_mainBytes;

    bool conceal = s->m_crcFailed || s->m_side.m_mainDataBegin > fillBefore;
    if (conceal) ConcealGranules(s);

    uint32_t bit = (fillBefore - (conceal ? 0 : s->m_side.m_mainDataBegin)) * 8;
    uint32_t limit = s->m_fill * 8;
    uint32_t channels = s->m_channels;
    for (uint32_t gr = 0; gr < s->m_granules; ++gr) {
        for (uint32_t ch = 0; ch < channels; ++ch) {
            const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
            uint32_t end = bit + gi.m_part23Length;
            if (end > limit) end = limit;
            if (bit > end) bit = end;
            Mp3BitReader br{s->m_reservoir, bit};
            Mp3ReadScaleFactors(s, &br, gr, ch);
            Mp3HuffDecode(s, &br, end, gr, ch);
            Mp3Requantize(s, gr, ch);
            bit = end;
        }
        Mp3Stereo(s, gr);
        uint32_t subbands = 0;
        for (uint32_t ch = 0; ch < channels; ++ch) {
            Mp3Reorder(s, gr, ch);
            uint32_t reach = Mp3AliasReduce(s, gr, ch);
            uint32_t bands = (reach + 17) / 18;
            const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
            if (gi.m_windowSwitching && gi.m_blockType == 2) bands = 32;
            if (bands > subbands) subbands = bands;
        }
        int16_t* pcm = s->m_pcm + gr * 576 * channels;
        for (uint32_t ch = 0; ch < channels; ++ch) {
            Mp3Hybrid(s, gr, ch, subbands);
            Mp3Synthesize(s, ch, pcm + ch, channels);
        }
        s->m_pcmEnd += channels * 1152;
    }
    return 1;
}

}  // namespace IMp3
