// The codec base: its file services, decoding through the block buffer, position units,
// subsound formats and tags.
#include "Mixer/MixCodec.h"

#include <cstring>

#include "Mixer/MixFile.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// The count is cleared first, so a caller sees 0 on every early return. Asking for no bytes
// succeeds, but only when there is a file.
static MIX_RESULT CodecFileRead(MixCodecState* state, void* buffer, uint32_t bytes, uint32_t* read) {
    if (read) *read = 0;
    if (!state->m_file) return MIX_ERR_FILE_BAD;
    if (bytes == 0) return MIX_OK;
    return state->m_file->Read(buffer, 1, bytes, read);
}

static MIX_RESULT CodecFileSeek(MixCodecState* state, uint32_t position) {
    if (!state->m_file) return MIX_ERR_FILE_BAD;
    // Positions past what a signed offset holds lie past any file: they land at the end.
    if (position > 0x7FFFFFFF) return state->m_file->Seek(0, 2);
    return state->m_file->Seek((int32_t)position, 0);
}

// Leads from the plain function pointer in the state back to the codec object, so m_codec must be
// set before a tag is added.
static MIX_RESULT CodecAddTag(MixCodecState* state, int32_t type, const char* name, const void* data, uint32_t length,
                              int32_t dataType, bool unique) {
    return state->m_codec->AddTag(type, name, data, length, dataType, unique);
}

// Fills the state with the functions through which a codec implementation reaches the file and the
// tag list.
Codec::Codec() {
    m_state.m_fileRead = CodecFileRead;
    m_state.m_fileSeek = CodecFileSeek;
    m_state.m_addTag = CodecAddTag;
    m_state.m_codec = this;
}

// The plugin's data lies behind the codec in the same block of memory, so it goes when the codec
// is deleted.
void* Codec::PluginData() { return (uint8_t*)this + CodecPluginOffset(); }

// The codec's close function runs first, while the file and the state are still usable. The object
// deletes itself at the end, so the pointer must not be used after the call.
MIX_RESULT Codec::Release() {
    if (m_desc.m_close) m_desc.m_close(&m_state);
    if (m_file) {
        m_file->Close();
        MIX_DELETE(m_file);
        m_file = nullptr;
        m_state.m_file = nullptr;
    }
    if (m_tags) MIX_DELETE(m_tags);
    m_tags = nullptr;
    MIX_FREE(m_waveMemory);
    m_waveMemory = nullptr;
    MIX_DELETE(this);
    return MIX_OK;
}

// Without a block buffer the codec writes straight to the caller. With one, whole blocks are
// decoded and handed out in pieces: for a block of 4096 bytes and a read of 6000, the first block
// is copied whole, 1904 bytes come from the second, and its other 2192 wait for the next call.
MIX_RESULT Codec::Read(void* buffer, uint32_t bytes, uint32_t* read) {
    if (read) *read = 0;
    if (!m_desc.m_read) return MIX_ERR_UNSUPPORTED;
    uint32_t delivered = 0;
    MIX_RESULT r = MIX_OK;
    if (m_block) {
        uint8_t* dst = (uint8_t*)buffer;
        while (delivered < bytes) {
            // Zero means that nothing is left over, because the block was used up or a seek
            // dropped it.
            if (m_blockRead == 0) {
                uint32_t got = 0;
                r = m_desc.m_read(&m_state, m_block, m_blockSize, &got);
                m_blockValid = got < m_blockSize ? got : m_blockSize;
            }
            uint32_t left = m_blockValid > m_blockRead ? m_blockValid - m_blockRead : 0;
            uint32_t n = bytes - delivered < left ? bytes - delivered : left;
            if (n) memcpy(dst + delivered, m_block + m_blockRead, n);
            m_blockRead += n;
            if (m_blockRead >= m_blockValid) m_blockRead = 0;
            delivered += n;
            // Tested after the copy, so bytes that came together with an error or the end of the
            // file are still delivered and counted. A decoder that yields nothing also ends the
            // loop, which would otherwise never finish.
            if (n == 0 || r != MIX_OK) break;
        }
    } else {
        r = m_desc.m_read(&m_state, buffer, bytes, &delivered);
        if (delivered > bytes) delivered = bytes;
    }
    if (r == MIX_OK) UpdateTags();
    if (read) *read = delivered;
    return r;
}

// A missing file or a file without tags counts as success. The codec's own list is created only
// when there is something to merge.
MIX_RESULT Codec::UpdateTags() {
    if (!m_file) return MIX_OK;
    MixTagList* fileTags = nullptr;
    if (m_file->GetTags(&fileTags) != MIX_OK || !fileTags) return MIX_OK;
    if (!m_tags && !(m_tags = MIX_NEW(MixTagList))) return MIX_ERR_NO_MEMORY;
    return m_tags->Merge(fileTags);
}

MIX_RESULT Codec::GetWaveFormat(int32_t index, MixWaveFormat* format) {
    if (!format) return MIX_ERR_BAD_PARAM;
    // A codec's own function takes precedence over the table.
    if (m_desc.m_getWaveFormat) return m_desc.m_getWaveFormat(&m_state, index, format);
    int32_t count = m_state.m_subsoundCount;
    // A count of 0 stands for a single sound without subsounds, so index 0 is the only one
    // allowed.
    if (index < 0 || (count == 0 ? index != 0 : index >= count)) return MIX_ERR_BAD_PARAM;
    if (!m_state.m_waveFormats) return MIX_ERR_INTERNAL;
    *format = m_state.m_waveFormats[index];
    return MIX_OK;
}

MIX_RESULT Codec::GetLength(uint32_t* length, uint32_t unit) {
    if (!length) return MIX_ERR_BAD_PARAM;
    *length = 0;
    // The raw size comes from the wave format, so it is available even from a codec without a
    // length function.
    if (unit == MIX_UNIT_RAW_BYTES) {
        MixWaveFormat format;
        MIX_RESULT r = GetWaveFormat(m_state.m_subsoundCount ? m_subsound : 0, &format);
        if (r == MIX_OK) *length = format.m_lengthBytes;
        return r;
    }
    if (!m_desc.m_getLength) return MIX_ERR_UNSUPPORTED;
    return m_desc.m_getLength(&m_state, length, unit);
}

bool MixCodecPcmToBytes(const MixWaveFormat& format, uint32_t frames, uint32_t* bytes) {
    return MixFramesToBytes(frames, bytes, format.m_channels, format.m_format) == MIX_OK;
}

bool MixCodecBytesToPcm(const MixWaveFormat& format, uint32_t bytes, uint32_t* frames) {
    return MixBytesToFrames(bytes, frames, format.m_channels, format.m_format) == MIX_OK;
}

// Works in double, so a large product does not overflow: 1500 ms at 44100 Hz gives 66150 frames.
// Fractions are cut off.
static uint32_t CodecMsToPcm(const MixWaveFormat& f, uint32_t ms) {
    return (uint32_t)((double)ms * (double)f.m_frequency * 0.001);
}

static uint32_t CodecPcmToMs(const MixWaveFormat& f, uint32_t pcm) {
    // A format without a frequency gives 0 instead of a division by zero.
    return f.m_frequency > 0 ? (uint32_t)((double)pcm / (double)f.m_frequency * 1000.0) : 0;
}

// Turns the request into a unit the codec accepts, going through frames and preferring frames,
// then bytes, then milliseconds. For a codec that takes only bytes, 1000 ms of 16-bit stereo at
// 48000 Hz become 48000 frames and then 192000 bytes.
MIX_RESULT Codec::SetPosition(int32_t subsound, uint32_t position, uint32_t unit) {
    int32_t count = m_state.m_subsoundCount;
    if (count > 0 && subsound >= count) return MIX_ERR_BAD_PARAM;
    if (!m_desc.m_setPosition) return MIX_ERR_UNSUPPORTED;
    // A negative subsound means the current one, and a codec without subsounds is addressed as 0.
    if (subsound < 0) subsound = m_subsound;
    if (count == 0) subsound = 0;
    MixWaveFormat f;
    MIX_RESULT r = GetWaveFormat(subsound, &f);
    if (r != MIX_OK) return r;
    uint32_t units = m_desc.m_timeUnits;
    bool common = unit == MIX_UNIT_PCM || unit == MIX_UNIT_PCM_BYTES || unit == MIX_UNIT_MS;
    if (common) {
        uint32_t pcm = position;
        if (unit == MIX_UNIT_PCM_BYTES && !MixCodecBytesToPcm(f, position, &pcm)) return MIX_ERR_FORMAT;
        if (unit == MIX_UNIT_MS) pcm = CodecMsToPcm(f, position);
        if (units & MIX_UNIT_PCM) {
            position = pcm;
            unit = MIX_UNIT_PCM;
        } else if (units & MIX_UNIT_PCM_BYTES) {
            // A position already in bytes goes through unchanged, so it is not rounded by a trip
            // through frames.
            if (unit != MIX_UNIT_PCM_BYTES && !MixCodecPcmToBytes(f, pcm, &position)) return MIX_ERR_FORMAT;
            unit = MIX_UNIT_PCM_BYTES;
        } else if (units & MIX_UNIT_MS) {
            if (unit != MIX_UNIT_MS) position = CodecPcmToMs(f, pcm);
            unit = MIX_UNIT_MS;
        } else {
            return MIX_ERR_FORMAT;
        }
    } else if (!(units & unit)) {
        return MIX_ERR_FORMAT;
    }
    // The buffered block belongs to the old position; dropping it makes the next Read decode
    // afresh.
    m_blockRead = 0;
    r = m_desc.m_setPosition(&m_state, subsound, position, unit);
    if (r != MIX_OK && r != MIX_ERR_FILE_END) return r;
    // A seek that hits the end of the file reports that to the caller but leaves the current
    // subsound unchanged.
    if (r == MIX_OK) m_subsound = subsound;
    return r;
}

MIX_RESULT Codec::GetPosition(uint32_t* position, uint32_t unit) {
    if (!position) return MIX_ERR_BAD_PARAM;
    *position = 0;
    if (unit == MIX_UNIT_RAW_BYTES && m_file) {
        uint32_t at = 0;
        MIX_RESULT r = m_file->Tell(&at);
        if (r != MIX_OK) return r;
        *position = at - m_dataOffset;
    }
    if (!m_desc.m_getPosition) return MIX_ERR_UNSUPPORTED;
    if (!(m_desc.m_timeUnits & unit)) return MIX_ERR_FORMAT;
    return m_desc.m_getPosition(&m_state, position, unit);
}

// The list is made with the first tag, so m_tags stays null in a codec without any; Release
// deletes it.
MIX_RESULT Codec::AddTag(int32_t type, const char* name, const void* data, uint32_t length, int32_t dataType,
                         bool unique) {
    if (!m_tags && !(m_tags = MIX_NEW(MixTagList))) return MIX_ERR_NO_MEMORY;
    return m_tags->Add(type, name, data, length, dataType, unique);
}

}  // namespace IMixer
