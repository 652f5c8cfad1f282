// Hardware samples of the DirectSound output: one secondary buffer per sound, in the
// format and location the sound's mode asks for, zeroed at creation. The same kind of
// sample carries the output's mix buffer and its EAX probe.
#include <cstring>

#include "Mixer/MixCodec.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutputDs.h"

namespace IMixer {

namespace {

// Creates, locks and frees the secondary buffers that hold sample data. DsCreateSample turns a
// format record and mode bits into a device buffer, and DsMakeSample wraps it for samples the
// output makes for itself. Data goes in through LockData and UnlockData, and the unlock step
// converts 8-bit samples to the card's form. The output's m_hwBytes holds the total buffer size:
// creation adds to it, and Release or a failed creation takes the same amount off. Voices later
// play these buffers or duplicates of them, so Release stops them first.
const DsGuid DS_ALG_NO_VIRTUALIZATION =
    DsGuidMake(0xC241333F, 0x1C1B, 0x11D2, 0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA);
const DsGuid DS_ALG_HRTF_LIGHT = DsGuidMake(0xC2413342, 0x1C1B, 0x11D2, 0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA);
const DsGuid DS_ALG_HRTF_FULL = DsGuidMake(0xC2413340, 0x1C1B, 0x11D2, 0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA);
const DsGuid DS_SUBTYPE_PCM = DsGuidMake(0x00000001, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
const DsGuid DS_SUBTYPE_FLOAT = DsGuidMake(0x00000003, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);

// Bits per sample of a format; 0 for none. Compressed kinds the card cannot hold: 25, or
// 49 for the two the software mixer could play instead.
MIX_RESULT DsFormatBits(uint32_t format, uint32_t* bits) {
    switch (format) {
    // Accepted here, but 0 bits make a size of 0 bytes, which DsCreateSample refuses.
    case MIX_FORMAT_NONE: *bits = 0; return MIX_OK;
    case MIX_FORMAT_PCM8: *bits = 8; return MIX_OK;
    case MIX_FORMAT_PCM16: *bits = 16; return MIX_OK;
    case MIX_FORMAT_PCM24: *bits = 24; return MIX_OK;
    case MIX_FORMAT_PCM32: case MIX_FORMAT_PCMFLOAT: *bits = 32; return MIX_OK;
    case 7: case 10: return MIX_ERR_NEEDS_SOFTWARE;
    default: return MIX_ERR_FORMAT;
    }
}

// One bit per speaker, as in the wave format's channel mask: quad 0x33 is front left and right
// (0x3) plus back left and right (0x30). 0 assigns no positions.
uint32_t DsChannelMask(int32_t speakerMode) {
    switch (speakerMode) {
    case MIX_SPEAKERMODE_MONO: return 0x4;
    case MIX_SPEAKERMODE_STEREO: return 0x3;
    case MIX_SPEAKERMODE_QUAD: return 0x33;
    case MIX_SPEAKERMODE_SURROUND: return 0x37;
    case MIX_SPEAKERMODE_5POINT1: return 0x3F;
    case MIX_SPEAKERMODE_7POINT1: return 0x63F;
    default: return 0;
    }
}

}  // namespace

// Waits for loading to end and stops the voices before giving up any device object. If the voices
// cannot be stopped, the sample stays whole.
MIX_RESULT SampleDSound::Release(bool freeObject) {
    if (!m_system) return MIX_ERR_NOT_INITIALISED;
    if (m_state & SOUND_RELEASING) return MIX_ERR_BAD_HANDLE;
    // A sample still loading on the loader thread finishes first.
    while (m_openState != MIX_OPENSTATE_READY && m_openState != MIX_OPENSTATE_ERROR) OsSleep(2);
    // A voice on a direct sample plays this very buffer, so it must let go before the buffer is
    // released.
    MIX_RESULT r = m_system->StopChannelsOfSound(this);
    if (r != MIX_OK) return r;
    // Takes off no more than is counted, because the unsigned total would wrap below zero: 100
    // counted and 300 to remove gives 0.
    if (m_ds && m_buffer) m_ds->m_hwBytes -= m_ds->m_hwBytes < m_bufferBytes ? m_ds->m_hwBytes : m_bufferBytes;
    if (m_buffer3d) m_buffer3d->Release();
    if (m_buffer) m_buffer->Release();
    m_buffer3d = nullptr;
    m_buffer = nullptr;
    return Sample::Release(freeObject);
}

// Offset and length are in bytes. A range that passes the end of the buffer comes back as two
// regions; otherwise the second one is empty.
MIX_RESULT SampleDSound::LockData(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                                  uint32_t* len2) {
    if (!ptr1 || !ptr2 || !len1 || !len2) return MIX_ERR_BAD_PARAM;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    if (!m_buffer) return MIX_ERR_BAD_PARAM;
    DS_RESULT r = m_buffer->Lock(offset, length, ptr1, len1, ptr2, len2, 0);
    if (r == DS_OK) return MIX_OK;
    // A lost buffer gives no regions: the caller sees a plain device failure.
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    return r == DS_ERR_INVALID_PARAM ? MIX_ERR_BAD_PARAM : MIX_ERR_OUTPUT_DRIVER;
}

// For 8-bit data it shifts each byte of both regions by 128 in place, so signed 0 becomes 0x80 and
// -128 becomes 0. The whole locked range must therefore hold signed data by this point, and the
// lengths must be those the lock gave.
MIX_RESULT SampleDSound::UnlockData(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2) {
    if (!m_buffer) return MIX_ERR_BAD_PARAM;
    if (m_format == MIX_FORMAT_PCM8) {
        // The library's 8-bit data is signed; the card's is unsigned.
        for (uint32_t i = 0; ptr1 && i < len1; ++i) ((uint8_t*)ptr1)[i] -= 128;
        for (uint32_t i = 0; ptr2 && i < len2; ++i) ((uint8_t*)ptr2)[i] -= 128;
    }
    return m_buffer->Unlock(ptr1, len1, ptr2, len2) == DS_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

// A null *result asks for a new object, while a non-null one is filled in. Without a format record
// the object gets just its output and no buffer. On failure *result is left as it was.
MIX_RESULT DsCreateSample(MixOut out, uint32_t mode, void* formatRecord, void** result) {
    OutputDSound* ds = DsOf(out);
    if (!result || !ds) return MIX_ERR_BAD_PARAM;
    const MixWaveFormat* f = (const MixWaveFormat*)formatRecord;
    uint32_t bits = 0;
    if (f) {
        MIX_RESULT r = DsFormatBits(f->m_format, &bits);
        if (r != MIX_OK) return r;
        // Before version 9 the format goes out as a plain PCM header, so more than 16 bits or two
        // channels is refused.
        if (ds->m_version < 9 && (bits > 16 || f->m_channels > 2)) return MIX_ERR_FORMAT;
    }
    SampleDSound* s = (SampleDSound*)*result;
    // Remembers who owns the object: the failure path deletes it only if it was allocated here.
    bool made = !s;
    if (made && !(s = MIX_NEW(SampleDSound))) return MIX_ERR_NO_MEMORY;
    // Undoes a partial creation. The byte total is lowered only when a buffer exists, matching the
    // point further down where it is raised.
    auto fail = [&](MIX_RESULT r) {
        if (s->m_buffer3d) s->m_buffer3d->Release();
        if (s->m_buffer) {
            s->m_buffer->Release();
            ds->m_hwBytes -= ds->m_hwBytes < s->m_bufferBytes ? ds->m_hwBytes : s->m_bufferBytes;
        }
        s->m_buffer3d = nullptr;
        s->m_buffer = nullptr;
        if (made) MIX_DELETE(s);
        return r;
    };
    s->m_ds = ds;
    if (!f) {
        *result = s;
        return MIX_OK;
    }
    const bool is3d = (mode & MIX_MODE_3D) != 0, direct = (mode & MIX_DS_MODE_DIRECT) != 0;
    const bool plainPcm = f->m_channels <= 2 && (bits == 8 || bits == 16);
    if (is3d && (f->m_channels > 2 || !(bits == 8 || bits == 16))) return fail(MIX_ERR_FORMAT);
    s->m_format = f->m_format;
    // 64-bit arithmetic keeps a huge length from wrapping past the limit below. 1024 frames of
    // 16-bit mono are 1024 * 2 * 1 = 2048 bytes.
    uint64_t bytes = (uint64_t)f->m_lengthPcm * (bits / 8) * (uint32_t)(f->m_channels > 0 ? f->m_channels : 0);
    if (bytes == 0 || bytes > 0x7FFFFFFF) return fail(MIX_ERR_FORMAT);

    DsBufferDesc desc = {};
    desc.size = 36;
    desc.bufferBytes = (uint32_t)bytes;
    // The first flag found decides, in the order 0x200, 0x400, 0x800. With none set, or with 3-D
    // hardware present, the zeroed field is left alone.
    if (is3d && ds->m_noHardware3d) {
        if (ds->m_initFlags & 0x200) desc.algorithm3d = DS_ALG_NO_VIRTUALIZATION;
        else if (ds->m_initFlags & 0x400) desc.algorithm3d = DS_ALG_HRTF_LIGHT;
        else if (ds->m_initFlags & 0x800) desc.algorithm3d = DS_ALG_HRTF_FULL;
    }
    desc.flags = DS_BUFFER_POSITION2 | DS_BUFFER_CTRL_VOLUME | DS_BUFFER_CTRL_FREQUENCY;
    // Global focus keeps the buffer audible when another window is in front.
    if (ds->m_desktopWindow) desc.flags |= DS_BUFFER_GLOBAL_FOCUS;
    // With a deferred location the choice of hardware or software waits until the buffer is
    // played, and ChannelDSound::PlayFlags supplies it. A direct sample fixes it now.
    if (!direct) desc.flags |= DS_BUFFER_LOC_DEFER;
    if (is3d) {
        desc.flags |= DS_BUFFER_CTRL_3D;
        if (direct) desc.flags |= ds->m_noHardware3d ? DS_BUFFER_LOC_SOFTWARE : DS_BUFFER_LOC_HARDWARE;
        // Voices copy this flag in SetupSound to choose their play location and frequency limits.
        s->m_softwareLocated = ds->m_noHardware3d;
    } else {
        desc.flags |= DS_BUFFER_CTRL_PAN;
        if (direct) desc.flags |= ds->m_noHardware2d ? DS_BUFFER_LOC_SOFTWARE : DS_BUFFER_LOC_HARDWARE;
        // Counts as hardware only with 2-D hardware present and 8 or 16 bits in at most two
        // channels; a 24-bit stereo sample is software-located.
        s->m_softwareLocated = !(!ds->m_noHardware2d && plainPcm);
    }

    DsWaveFormat wave = {};
    wave.channels = (uint16_t)f->m_channels;
    // Buffers are made at 44100 whatever rate the record names; a voice sets its real rate through
    // SetFrequency.
    wave.samplesPerSec = 44100;
    wave.bitsPerSample = (uint16_t)bits;
    wave.blockAlign = (uint16_t)(bits * (uint32_t)f->m_channels / 8);
    wave.avgBytesPerSec = wave.samplesPerSec * wave.blockAlign;
    // The extensible header is left for version 9 and up, and there for 2-D sounds with more than
    // two channels or more than 16 bits.
    if (ds->m_version < 9 || is3d || plainPcm) {
        wave.formatTag = DS_WAVE_PCM;
    } else {
        wave.formatTag = DS_WAVE_EXTENSIBLE;
        wave.extraBytes = 22;
        wave.validBits = (uint16_t)bits;
        wave.channelMask = f->m_channelMask ? f->m_channelMask : DsChannelMask(ds->m_speakerMode);
        wave.subFormat = f->m_format == MIX_FORMAT_PCMFLOAT ? DS_SUBTYPE_FLOAT : DS_SUBTYPE_PCM;
    }
    desc.format = &wave;
    if (!ds->m_device || ds->m_device->CreateSoundBuffer(&desc, &s->m_buffer) != DS_OK) {
        s->m_buffer = nullptr;
        return fail(MIX_ERR_OUTPUT_BUFFER);
    }
    // Recorded as soon as the buffer exists, so a later failure or Release subtracts exactly what
    // was added.
    s->m_bufferBytes = desc.bufferBytes;
    ds->m_hwBytes += desc.bufferBytes;
    if (ds->m_hwBytes > ds->m_hwPeak) ds->m_hwPeak = ds->m_hwBytes;
    // Other 3-D samples need no interface here, since each voice queries one from its own
    // duplicate.
    if (is3d && direct) {
        void* buffer3d = nullptr;
        if (s->m_buffer->QueryInterface(DS_IID_3D_BUFFER, &buffer3d) != DS_OK) return fail(MIX_ERR_OUTPUT_BUFFER);
        s->m_buffer3d = (Ds3DBuffer*)buffer3d;
    }
    // Zeroed through the sample's own lock, so 8-bit silence lands as the card's 0x80.
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    MIX_RESULT r = s->LockData(0, desc.bufferBytes, &p1, &p2, &l1, &l2);
    if (r != MIX_OK) return fail(r);
    if (p1) memset(p1, 0, l1);
    // The second region is null when the lock did not wrap.
    if (p2) memset(p2, 0, l2);
    r = s->UnlockData(p1, p2, l1, l2);
    if (r != MIX_OK) return fail(r);
    s->m_buffer->SetCurrentPosition(0);
    s->m_length = f->m_lengthPcm;
    s->m_channels = f->m_channels;
    *result = s;
    return MIX_OK;
}

// Returns null on failure, with the reason in *result. It also fills the fields DsCreateSample
// leaves alone, such as mode, default rate and byte length.
SampleDSound* DsMakeSample(MixOut out, uint32_t mode, uint32_t format, int32_t channels, int32_t rate,
                           uint32_t frames, MIX_RESULT* result) {
    MixWaveFormat wf = {};
    wf.m_format = format;
    wf.m_channels = channels;
    wf.m_frequency = rate;
    wf.m_lengthPcm = frames;
    MixFramesToBytes(frames, &wf.m_lengthBytes, channels, format);
    SampleDSound* s = nullptr;
    *result = DsCreateSample(out, mode, &wf, (void**)&s);
    if (*result != MIX_OK) return nullptr;
    // Needed for clean-up: SampleDSound::Release refuses a sample that has no system.
    s->m_system = DsBaseOf(out)->m_system;
    s->m_mode = mode;
    s->m_defFrequency = (float)rate;
    s->m_lengthBytes = wf.m_lengthBytes;
    return s;
}

}  // namespace IMixer
