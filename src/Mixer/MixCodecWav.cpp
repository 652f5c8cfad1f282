// "QMix Wav Codec": RIFF WAVE files with integer or float PCM (plain or extensible), their
// cue points with labels, and the loop of a sampler chunk. Data that would need the
// Windows audio compression manager is refused: no decoder for it exists here.
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSound.h"

namespace IMixer {

namespace {
// "fmt " chunks are copied whole; larger than this they are not a format description.
constexpr uint32_t WAV_FMT_LIMIT = 0x10000;
// Lists inside lists: deeper than this is not a file anyone wrote.
constexpr int32_t WAV_LIST_DEPTH = 8;
// Marks that no data chunk has been met yet. Zero can't serve, being a valid offset as far as the
// type goes.
constexpr uint32_t WAV_NO_DATA = 0xFFFFFFFF;

enum : uint16_t { WAV_TAG_PCM = 1, WAV_TAG_FLOAT = 3, WAV_TAG_MPEG = 80, WAV_TAG_MP3 = 85, WAV_TAG_EXTENSIBLE = 0xFFFE };

// The sub-format GUIDs of extensible data: PCM and IEEE float, as stored in the file.
const uint8_t WAV_GUID_PCM[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                  0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const uint8_t WAV_GUID_FLOAT[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Entries are allocated zeroed, so a cue that gets no label keeps an empty name. Labels find their
// cue by m_id.
struct WavCue {
    uint32_t m_id;
    uint32_t m_offset;
    char m_name[256];
};

// Owns m_fmt and m_cues, both on the heap. WavFree releases them on close or after a failed open,
// and the cues already go once WavSoundCreated has turned them into markers.
struct WavData {
    uint8_t* m_fmt;
    uint32_t m_fmtSize;
    uint16_t m_tag;
    uint16_t m_bits;
    uint8_t m_delivered[40];  // the format as delivered: 18 bytes, 40 for extensible data
    uint32_t m_dataOffset;
    uint32_t m_dataLength;
    uint32_t m_loopStart, m_loopEnd;
    WavCue* m_cues;
    uint32_t m_cueCount;
};

// Turns a short read that reported success into MIX_ERR_FILE_END, so callers need to check only
// the result. `got` is filled in on failure too, which lets the chunk walk keep what did arrive.
MIX_RESULT WavRead(MixCodecState* s, void* buffer, uint32_t bytes, uint32_t* got) {
    uint32_t n = 0;
    MIX_RESULT r = s->m_fileRead(s, buffer, bytes, &n);
    if (got) *got = n;
    if (r == MIX_OK && n < bytes) r = MIX_ERR_FILE_END;
    return r;
}

uint32_t WavTell(MixCodecState* s) {
    uint32_t at = 0;
    s->m_file->Tell(&at);
    return at;
}

// Walks the chunks of the RIFF body or of one list. `start` is a file position, but `end` is the
// size stated in the parent's header. That size includes the 4-byte type already read, hence
// `consumed` begins at 4. With a RIFF size of 1036, a 16-byte format chunk moves `consumed` from 4
// to 28 and `at` from 12 to 36; a data chunk of 1000 bytes then reaches 1036 and ends the walk.
MIX_RESULT WavChunks(MixCodecState* s, WavData* w, uint32_t start, uint32_t end, int32_t depth) {
    uint32_t consumed = 4;
    uint32_t at = start;
    while (consumed < end) {
        MIX_RESULT r = s->m_fileSeek(s, at);
        if (r != MIX_OK) return r;
        uint8_t head[8];
        r = WavRead(s, head, 8, nullptr);
        if (r != MIX_OK) return r;
        uint32_t size = ByteLoadLe32(head + 4);
        bool stop = false;
        if (memcmp(head, "fmt ", 4) == 0) {
            if (size > WAV_FMT_LIMIT) return MIX_ERR_FORMAT;
            // At least 40 zeroed bytes are kept however short the chunk is, because WavOpen reads
            // the sub-format GUID at bytes 24 to 39. m_fmtSize therefore holds the allocated size,
            // not the chunk's.
            uint32_t bytes = size > 40 ? size : 40;
            uint8_t* fmt = (uint8_t*)MIX_CALLOC(bytes);
            if (!fmt) return MIX_ERR_NO_MEMORY;
            uint32_t got = 0;
            r = WavRead(s, fmt, size, &got);
            // The new buffer is handed to `w` before the read result is checked, so WavFree
            // releases it on failure as well. If the chunk occurs twice, the later one replaces
            // the earlier.
            MIX_FREE(w->m_fmt);
            w->m_fmt = fmt;
            w->m_fmtSize = bytes;
            if (r != MIX_OK) return r;
        } else if (memcmp(head, "cue ", 4) == 0) {
            uint8_t word[4];
            r = WavRead(s, word, 4, nullptr);
            if (r != MIX_OK) return r;
            // The count the file states, but no more points than the chunk holds, nor than
            // the file has bytes left for.
            uint32_t count = ByteLoadLe32(word);
            uint32_t left = s->m_file->m_length - WavTell(s);
            // A point takes 24 bytes after the 4-byte count: a chunk of 52 bytes has room for (52
            // - 4) / 24 = 2 points, even if it states 5.
            uint32_t room = (size >= 4 ? (size - 4 < left ? size - 4 : left) : 0) / 24;
            if (count > room) count = room;
            if (count) {
                WavCue* cues = (WavCue*)MIX_CALLOC(sizeof(WavCue) * (size_t)count);
                if (!cues) return MIX_ERR_NO_MEMORY;
                MIX_FREE(w->m_cues);
                w->m_cues = cues;
                w->m_cueCount = count;
                for (uint32_t i = 0; i < count; ++i) {
                    uint8_t point[24];
                    r = WavRead(s, point, 24, nullptr);
                    if (r != MIX_OK) {
                        // Only the points read in full are kept. WavOpen accepts a file that ends
                        // early, so these can still become markers.
                        w->m_cueCount = i;
                        return r;
                    }
                    cues[i].m_id = ByteLoadLe32(point);
                    cues[i].m_offset = ByteLoadLe32(point + 20);
                }
            }
        } else if (memcmp(head, "fact", 4) == 0) {
            uint8_t word[4];
            r = WavRead(s, word, 4, nullptr);
            if (r != MIX_OK) return r;
            // A provisional length: WavOpen replaces it with the frame count worked out from the
            // data size.
            s->m_waveFormats[0].m_lengthPcm = ByteLoadLe32(word);
        } else if (memcmp(head, "LIST", 4) == 0) {
            // The list's own size serves as `end` for the nested walk, since it too counts the 4
            // type bytes. A list nested too deeply is stepped over and doesn't fail the file.
            if (depth < WAV_LIST_DEPTH && size >= 4) {
                uint8_t type[4];
                r = WavRead(s, type, 4, nullptr);
                if (r != MIX_OK) return r;
                r = WavChunks(s, w, WavTell(s), size, depth + 1);
                if (r != MIX_OK) return r;
            }
        } else if (memcmp(head, "labl", 4) == 0) {
            // A label can only be matched to cues already read, so one that comes before the cue
            // chunk is dropped. If several cues share an id, the first gets the name.
            if (w->m_cueCount && size >= 4) {
                uint8_t word[4];
                r = WavRead(s, word, 4, nullptr);
                if (r != MIX_OK) return r;
                uint32_t id = ByteLoadLe32(word);
                for (uint32_t i = 0; i < w->m_cueCount; ++i) {
                    if (w->m_cues[i].m_id != id) continue;
                    // The label is cut to the name, which keeps its terminator.
                    char* name = w->m_cues[i].m_name;
                    uint32_t want = size - 4 < sizeof w->m_cues[i].m_name - 1 ? size - 4 : sizeof w->m_cues[i].m_name - 1;
                    uint32_t got = 0;
                    r = WavRead(s, name, want, &got);
                    // `got` is at most 255, so the terminator fits. It is written before the
                    // result is checked, which leaves a valid string after a short read.
                    name[got] = 0;
                    if (r != MIX_OK) return r;
                    break;
                }
            }
        } else if (memcmp(head, "smpl", 4) == 0) {
            uint8_t sampler[60];
            uint32_t got = 0;
            r = WavRead(s, sampler, 60, &got);
            // The 36-byte sampler header is followed by 24 bytes for the first loop, making 60.
            // The loop count sits at 28 and the first loop's start and end at 44 and 48; further
            // loops are ignored, and a short read leaves the loop unset.
            if (got == 60 && ByteLoadLe32(sampler + 28) != 0) {
                w->m_loopStart = ByteLoadLe32(sampler + 44);
                w->m_loopEnd = ByteLoadLe32(sampler + 48);
            }
            if (r != MIX_OK) return r;
        } else if (memcmp(head, "data", 4) == 0) {
            // Only the first data chunk counts; later ones are stepped over.
            if (w->m_dataOffset == WAV_NO_DATA) {
                // No more data than the file holds after the header: the sample is sized by it.
                w->m_dataOffset = WavTell(s);
                uint32_t length = s->m_file->m_length;
                uint32_t left = length > w->m_dataOffset ? length - w->m_dataOffset : 0;
                // If the header states 5000 bytes but 1200 remain, the length becomes 1200. A file
                // that can't seek keeps the stated size.
                w->m_dataLength = size < left || !s->m_file->IsSeekable() ? size : left;
            }
            // Without seeking, the walk has to end here, with the file positioned at the first
            // sample. Cues, labels or loops stored behind the data are then not picked up.
            stop = !s->m_file->IsSeekable();
        }
        if (stop) break;
        // Chunks are padded to an even size, so one of 5 bytes advances by 8 + 5 + 1 = 14. The
        // sums use 64 bits because a huge stated size would otherwise wrap and send the walk
        // backwards.
        uint64_t step = 8 + (uint64_t)size + (size & 1);
        uint64_t next = (uint64_t)consumed + step;
        if (next >= end || next > 0xFFFFFFFF || (uint64_t)at + step > 0xFFFFFFFF) break;
        consumed = (uint32_t)next;
        at += (uint32_t)step;
    }
    return MIX_OK;
}

// Serves both a failed open and close. The pointers are cleared so that a second call can't free
// them again, and a null m_waveFormats makes WavReadData and WavSetPosition refuse to work.
void WavFree(MixCodecState* s, WavData* w) {
    MIX_FREE(w->m_fmt);
    MIX_FREE(w->m_cues);
    w->m_fmt = nullptr;
    w->m_cues = nullptr;
    w->m_cueCount = 0;
    MIX_FREE(s->m_codec->m_waveMemory);
    s->m_codec->m_waveMemory = nullptr;
    s->m_waveFormats = nullptr;
}

MIX_RESULT WavOpen(MixCodecState* s, uint32_t, MixCreateSoundInfo*) {
    WavData* w = CodecData<WavData>(s);
    *w = WavData{};
    // Must be set before the walk: with zero here, the data chunk would look as if it had already
    // been found and be ignored.
    w->m_dataOffset = WAV_NO_DATA;
    s->m_codec->m_kind = MIX_CODEC_WAV;
    s->m_subsoundCount = 0;
    MIX_RESULT r = s->m_fileSeek(s, 0);
    if (r != MIX_OK) return r;
    uint8_t riff[12];
    // Nothing has been allocated up to here, so this exit needs no WavFree.
    if (WavRead(s, riff, 12, nullptr) != MIX_OK || memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0)
        return MIX_ERR_FORMAT;
    MixWaveFormat* format = (MixWaveFormat*)MIX_CALLOC(sizeof(MixWaveFormat));
    if (!format) return MIX_ERR_NO_MEMORY;
    // The record must be in place before WavChunks runs, since a fact chunk writes into
    // m_waveFormats[0]. The codec's m_waveMemory is the owning pointer.
    s->m_codec->m_waveMemory = format;
    s->m_waveFormats = format;

    r = WavChunks(s, w, 12, ByteLoadLe32(riff + 4), 0);
    // A file cut off in the middle of a chunk is still accepted, provided the format and data
    // chunks were both found.
    if (r == MIX_ERR_FILE_END) r = MIX_OK;
    if (r == MIX_OK && (!w->m_fmt || w->m_dataOffset == WAV_NO_DATA)) r = MIX_ERR_FORMAT;
    const uint8_t* fmt = w->m_fmt;
    int32_t channels = r == MIX_OK ? ByteLoadLe16(fmt + 2) : 0;
    if (r == MIX_OK) {
        w->m_tag = ByteLoadLe16(fmt);
        w->m_bits = ByteLoadLe16(fmt + 14);
        uint16_t tag = w->m_tag;
        // The GUID decides what extensible data really holds. Only the local `tag` is mapped to
        // PCM or float; w->m_tag keeps the extensible value, which is why WavCanPoint compares the
        // GUIDs again.
        if (tag == WAV_TAG_EXTENSIBLE) {
            if (memcmp(fmt + 24, WAV_GUID_PCM, 16) == 0) tag = WAV_TAG_PCM;
            else if (memcmp(fmt + 24, WAV_GUID_FLOAT, 16) == 0) tag = WAV_TAG_FLOAT;
            else r = MIX_ERR_FORMAT;
            memcpy(w->m_delivered, fmt, 40);
            format->m_channelMask = ByteLoadLe32(fmt + 20);
        } else if (tag == WAV_TAG_PCM || tag == WAV_TAG_FLOAT) {
            memcpy(w->m_delivered, fmt, 18);
        } else {
            // MPEG and everything else: compressed data needs a decoder this system lacks.
            r = MIX_ERR_FORMAT;
        }
        if (r == MIX_OK) {
            uint32_t bits = w->m_bits;
            if (tag == WAV_TAG_FLOAT) format->m_format = bits == 32 ? MIX_FORMAT_PCMFLOAT : MIX_FORMAT_NONE;
            else format->m_format = bits == 8 ? MIX_FORMAT_PCM8 : bits == 16 ? MIX_FORMAT_PCM16
                                    : bits == 24 ? MIX_FORMAT_PCM24 : bits == 32 ? MIX_FORMAT_PCM32 : MIX_FORMAT_NONE;
            // For 1000 bytes of 16-bit stereo this gives 8000 / 16 / 2 = 250 frames. The test for
            // zero channels or bits guards the divisions.
            uint64_t frames = channels > 0 && bits > 0 ? (uint64_t)w->m_dataLength * 8 / bits / (uint32_t)channels : 0;
            // Nothing to play (no channels, no whole frame) is not a sound.
            if (format->m_format == MIX_FORMAT_NONE || frames == 0) r = MIX_ERR_FORMAT;
            format->m_lengthPcm = (uint32_t)frames;
        }
    }
    // Every failure after the allocation of the format record comes through here, so a declined
    // file leaves nothing behind for the next codec's attempt.
    if (r != MIX_OK) {
        WavFree(s, w);
        return r;
    }
    format->m_channels = channels;
    format->m_frequency = (int32_t)ByteLoadLe32(fmt + 4);
    format->m_blockAlign = ByteLoadLe16(fmt + 12);
    // A missing block size is derived from the sample size: 2 channels of 16 bits give 4 bytes.
    // WavSetPosition rounds with it.
    if (format->m_blockAlign == 0) format->m_blockAlign = (uint32_t)channels * w->m_bits / 8;
    format->m_lengthBytes = w->m_dataLength;
    format->m_loopStart = w->m_loopStart;
    format->m_loopEnd = w->m_loopEnd;
    // Without a sampler loop both values are zero, so the sound gets no loop mode.
    if (w->m_loopStart < w->m_loopEnd) format->m_mode = MIX_MODE_LOOP_NORMAL;
    s->m_codec->m_dataOffset = w->m_dataOffset;
    return MIX_OK;
}

MIX_RESULT WavClose(MixCodecState* s) {
    WavFree(s, CodecData<WavData>(s));
    return MIX_OK;
}

MIX_RESULT WavReadData(MixCodecState* s, void* buffer, uint32_t bytes, uint32_t* read) {
    WavData* w = CodecData<WavData>(s);
    if (read) *read = 0;
    if (!s->m_waveFormats) return MIX_ERR_FORMAT;
    // Reads stop at the end of the data chunk, so chunks stored behind it aren't delivered as
    // sound.
    uint64_t end = (uint64_t)w->m_dataOffset + w->m_dataLength;
    uint32_t at = WavTell(s);
    if (at >= end) return MIX_ERR_FILE_END;
    // A request that crosses the end is shortened and returns its bytes together with
    // MIX_ERR_FILE_END: with 100 bytes left, asking for 4096 sets `read` to 100. A request that
    // ends exactly at the end succeeds, and the next one reports the end with zero bytes.
    bool cut = at + (uint64_t)bytes > end;
    if (cut) bytes = (uint32_t)(end - at);
    uint32_t got = 0;
    MIX_RESULT r;
    if (w->m_bits == 16 && bytes % 2 == 0) {
        uint32_t elements = 0;
        r = s->m_file->Read(buffer, 2, bytes / 2, &elements);
        got = elements * 2;
    } else {
        r = s->m_file->Read(buffer, 1, bytes, &got);
    }
    if (w->m_bits == 8) {
        uint8_t* p = (uint8_t*)buffer;
        // WAVE stores 8-bit samples unsigned around 128, and they are delivered signed: 128
        // becomes 0, 255 becomes 127 and 0 becomes -128.
        for (uint32_t i = 0; i < got; ++i) p[i] = (uint8_t)(p[i] - 128);
    }
    if (read) *read = got;
    if (r == MIX_OK && cut) r = MIX_ERR_FILE_END;
    return r;
}

MIX_RESULT WavSetPosition(MixCodecState* s, int32_t, uint32_t position, uint32_t unit) {
    WavData* w = CodecData<WavData>(s);
    if (!s->m_waveFormats) return MIX_ERR_FORMAT;
    if (unit == MIX_UNIT_RAW_BYTES) return s->m_fileSeek(s, w->m_dataOffset + position);
    if (unit != MIX_UNIT_PCM) return MIX_ERR_FORMAT;
    const MixWaveFormat& f = s->m_waveFormats[0];
    uint64_t frames = f.m_lengthPcm, bytes = w->m_dataLength;
    // With 1000 frames in 4000 bytes, position 100 gives byte 400, already a multiple of the
    // 4-byte block. Converted back, that is frame 100, so nothing is left to skip.
    uint64_t byte = frames ? (uint64_t)position * bytes / frames : 0;
    if (f.m_blockAlign) byte = byte / f.m_blockAlign * f.m_blockAlign;
    uint64_t reached = bytes ? byte * frames / bytes : 0;
    // Refuses a position whose sum with the data offset would wrap around 32 bits.
    if (byte > 0xFFFFFFFF - (uint64_t)w->m_dataOffset) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = s->m_fileSeek(s, w->m_dataOffset + (uint32_t)byte);
    if (r != MIX_OK) return r;
    // Decoding forward from the block start lands exactly on the frame.
    uint64_t skip = reached < position ? (position - reached) * f.m_blockAlign : 0;
    uint8_t scratch[1000];
    // The rest is read and thrown away in pieces of up to 1000 bytes, so 2500 takes reads of 1000,
    // 1000 and 500. Reaching the end of the data returns MIX_ERR_FILE_END to the caller, and a
    // read that delivers nothing ends the loop instead of repeating forever.
    while (skip) {
        uint32_t n = skip < sizeof scratch ? (uint32_t)skip : (uint32_t)sizeof scratch;
        uint32_t got = 0;
        r = WavReadData(s, scratch, n, &got);
        if (r != MIX_OK) return r;
        skip -= got;
        if (got == 0) break;
    }
    return MIX_OK;
}

// Hands the cues to the sound as markers, then drops them, so a second call adds none. The first
// marker that fails stops the adding, but renumbering and freeing still take place and the error
// is returned. The names are part of m_cues, so a marker must not go on pointing at them.
MIX_RESULT WavSoundCreated(MixCodecState* s, int32_t, HMixSound sound) {
    WavData* w = CodecData<WavData>(s);
    if (!sound) return MIX_ERR_BAD_PARAM;
    MIX_RESULT result = MIX_OK;
    for (uint32_t i = 0; i < w->m_cueCount && result == MIX_OK; ++i)
        result = sound->AddMarker(w->m_cues[i].m_offset, MIX_UNIT_PCM, w->m_cues[i].m_name, nullptr, -1, false);
    sound->RenumberMarkers();
    MIX_FREE(w->m_cues);
    w->m_cues = nullptr;
    w->m_cueCount = 0;
    return result;
}

MIX_RESULT WavCanPoint(MixCodecState* s) {
    WavData* w = CodecData<WavData>(s);
    // 8-bit data can't be played in place because WavReadData has to change each sample to signed.
    if (!w->m_fmt || w->m_bits == 8) return MIX_ERR_CANT_POINT;
    if (w->m_tag == WAV_TAG_PCM || w->m_tag == WAV_TAG_FLOAT) return MIX_OK;
    if (w->m_tag == WAV_TAG_EXTENSIBLE &&
        (memcmp(w->m_fmt + 24, WAV_GUID_PCM, 16) == 0 || memcmp(w->m_fmt + 24, WAV_GUID_FLOAT, 16) == 0))
        return MIX_OK;
    return MIX_ERR_CANT_POINT;
}
}  // namespace

MixCodecDescription* MixCodecDescWav() {
    static MixCodecDescription s_desc;
    s_desc = MixCodecDescription{};
    s_desc.m_name = "QMix Wav Codec";
    s_desc.m_version = 0x00010100;
    // These must match what WavSetPosition accepts; other units have to be converted before they
    // reach it.
    s_desc.m_timeUnits = MIX_UNIT_PCM | MIX_UNIT_RAW_BYTES;
    s_desc.m_open = WavOpen;
    s_desc.m_close = WavClose;
    s_desc.m_read = WavReadData;
    s_desc.m_setPosition = WavSetPosition;
    s_desc.m_soundCreated = WavSoundCreated;
    s_desc.m_canPoint = WavCanPoint;
    s_desc.m_kind = MIX_CODEC_WAV;
    // The size must cover WavData behind the Codec base, as WavOpen writes the whole structure
    // there first.
    s_desc.m_instanceSize = CodecInstanceSize<WavData>();
    return &s_desc;
}

}  // namespace IMixer
