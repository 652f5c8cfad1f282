// "QMix Raw Codec": headerless PCM whose format the creation record states (every sound of
// the game's sound device); and "QMix User Reader Codec": sounds whose data the caller's
// read callback produces.
#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
// The format lives in the codec instance itself, so m_waveFormats can point at it without an
// allocation and close has nothing to free.
struct RawData {
    MixWaveFormat m_format;
};

// A frame's bytes: the block a position is rounded to.
uint32_t RawBlockAlign(uint32_t format, int32_t channels) {
    // If no size comes back for one frame, two bytes per channel are assumed, so stereo falls back
    // to 4. The result stays above zero for the channel counts the open functions let through.
    uint32_t bytes = 0;
    MixFramesToBytes(1, &bytes, channels, format);
    return bytes ? bytes : (uint32_t)channels * 2;
}

// Shared by both opens, which differ in where the length comes from: RawOpen passes the file's
// length, UserOpen the length stated in the creation record. A length that can't be turned into
// frames fails the open before m_waveFormats is set.
MIX_RESULT RawDescribe(MixCodecState* s, const MixCreateSoundInfo* info, uint32_t lengthBytes) {
    RawData* d = CodecData<RawData>(s);
    d->m_format = MixWaveFormat{};
    MixWaveFormat& f = d->m_format;
    f.m_format = info->m_format;
    f.m_channels = info->m_channels;
    f.m_frequency = info->m_defaultFrequency;
    f.m_lengthBytes = lengthBytes;
    if (MixBytesToFrames(lengthBytes, &f.m_lengthPcm, f.m_channels, f.m_format) != MIX_OK) return MIX_ERR_FORMAT;
    f.m_blockAlign = RawBlockAlign(f.m_format, f.m_channels);
    s->m_waveFormats = &f;
    s->m_subsoundCount = 0;
    return MIX_OK;
}

MIX_RESULT RawOpen(MixCodecState* s, uint32_t mode, MixCreateSoundInfo* info) {
    s->m_codec->m_kind = MIX_CODEC_RAW;
    s->m_subsoundCount = 0;
    MIX_RESULT r = s->m_fileSeek(s, 0);
    if (r != MIX_OK) return r;
    if (!info || info->m_channels < 1) return MIX_ERR_FORMAT;
    // Only software sounds are held to the PCM range here. In other modes the format passes on to
    // RawDescribe, which still needs a frame count for it.
    if (mode & MIX_MODE_SOFTWARE) {
        if (mode & MIX_MODE_COMPRESSED_SAMPLE) return MIX_ERR_FORMAT;
        if (info->m_format < MIX_FORMAT_PCM8 || info->m_format > MIX_FORMAT_PCMFLOAT) return MIX_ERR_FORMAT;
    }
    s->m_codec->m_dataOffset = 0;
    return RawDescribe(s, info, s->m_file->m_length);
}

MIX_RESULT RawNothing(MixCodecState*) { return MIX_OK; }

MIX_RESULT RawRead(MixCodecState* s, void* buffer, uint32_t bytes, uint32_t* read) {
    if (read) *read = 0;
    const MixWaveFormat& f = CodecData<RawData>(s)->m_format;
    // 16-bit data is read in elements of two bytes, so 4096 bytes are asked for as 2048 elements
    // and the count is doubled again for `read`. An odd byte count goes through the bytewise read
    // below.
    if (f.m_format == MIX_FORMAT_PCM16 && bytes % 2 == 0) {
        uint32_t elements = 0;
        MIX_RESULT r = s->m_file->Read(buffer, 2, bytes / 2, &elements);
        if (read) *read = elements * 2;
        return r;
    }
    return s->m_file->Read(buffer, 1, bytes, read);
}

MIX_RESULT RawSetPosition(MixCodecState* s, int32_t, uint32_t position, uint32_t unit) {
    const MixWaveFormat& f = CodecData<RawData>(s)->m_format;
    uint32_t offset = s->m_codec->m_dataOffset;
    // Raw bytes count from the start of the data and aren't rounded to a block.
    if (unit == MIX_UNIT_RAW_BYTES) return s->m_fileSeek(s, offset + position);
    if (unit != MIX_UNIT_PCM) return MIX_ERR_FORMAT;
    // Frames are scaled by the real byte length, then rounded down to a whole block so that
    // channels stay in step. With 4002 bytes holding 1000 frames of 4 bytes, position 500 gives
    // 2001, which becomes 2000. The product needs 64 bits, and a sound of no frames seeks to its
    // start.
    uint64_t byte = f.m_lengthPcm ? (uint64_t)position * f.m_lengthBytes / f.m_lengthPcm : 0;
    if (f.m_blockAlign) byte = byte / f.m_blockAlign * f.m_blockAlign;
    return s->m_fileSeek(s, offset + (uint32_t)(byte > 0xFFFFFFFF ? 0xFFFFFFFF : byte));
}

MIX_RESULT RawCanPoint(MixCodecState*) { return MIX_OK; }

MIX_RESULT UserOpen(MixCodecState* s, uint32_t, MixCreateSoundInfo* info) {
    s->m_codec->m_kind = MIX_CODEC_USER;
    MIX_RESULT r = s->m_fileSeek(s, 0);
    if (r != MIX_OK) return r;
    if (!info || info->m_channels < 1) return MIX_ERR_FORMAT;
    // Unlike RawOpen, the PCM range is required whatever the mode is.
    if (info->m_format < MIX_FORMAT_PCM8 || info->m_format > MIX_FORMAT_PCMFLOAT) return MIX_ERR_FORMAT;
    return RawDescribe(s, info, info->m_length);
}

// The sound's read callback supplies the data: the codec only counts it.
MIX_RESULT UserRead(MixCodecState*, void*, uint32_t bytes, uint32_t* read) {
    // The full count is reported without a byte being written to the buffer, and no end of data is
    // signalled from here, whatever length was stated.
    if (read) *read = bytes;
    return MIX_OK;
}

MIX_RESULT UserSetPosition(MixCodecState*, int32_t, uint32_t, uint32_t) { return MIX_OK; }
}  // namespace

MixCodecDescription* MixCodecDescRaw() {
    static MixCodecDescription s_desc;
    // Each call resets the one static record, including anything written to m_registry or
    // m_library since the last call.
    s_desc = MixCodecDescription{};
    s_desc.m_name = "QMix Raw Codec";
    s_desc.m_version = 0x00010100;
    // These must stay the units RawSetPosition accepts.
    s_desc.m_timeUnits = MIX_UNIT_PCM | MIX_UNIT_RAW_BYTES;
    s_desc.m_open = RawOpen;
    s_desc.m_close = RawNothing;
    s_desc.m_read = RawRead;
    s_desc.m_setPosition = RawSetPosition;
    s_desc.m_canPoint = RawCanPoint;
    s_desc.m_kind = MIX_CODEC_RAW;
    s_desc.m_instanceSize = CodecInstanceSize<RawData>();
    return &s_desc;
}

MixCodecDescription* MixCodecDescUser() {
    static MixCodecDescription s_desc;
    s_desc = MixCodecDescription{};
    s_desc.m_name = "QMix User Reader Codec";
    s_desc.m_version = 0x00010100;
    // m_canPoint is left null for this codec, as there is no stored data to play in place.
    s_desc.m_timeUnits = MIX_UNIT_PCM;
    s_desc.m_open = UserOpen;
    s_desc.m_close = RawNothing;
    s_desc.m_read = UserRead;
    s_desc.m_setPosition = UserSetPosition;
    s_desc.m_kind = MIX_CODEC_USER;
    s_desc.m_instanceSize = CodecInstanceSize<RawData>();
    return &s_desc;
}

}  // namespace IMixer
