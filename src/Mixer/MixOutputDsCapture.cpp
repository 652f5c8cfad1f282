// Recording on the DirectSound output: the capture devices, and one capture buffer in the
// recorded sound's own format and length whose read cursor and locks the caller follows.
#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutputDs.h"

namespace IMixer {

namespace {

// Keeps the list of capture devices and runs one recording at a time into a DirectSound capture
// buffer. The device list is read on first need, and m_recordDriversRead on the base output stops
// later calls from reading it again. DsRecordStart opens the chosen device and its buffer, and
// DsRecordGetPosition, DsRecordLock and DsRecordUnlock then work on that buffer until DsRecordStop
// closes it. They share m_captureDevice, m_captureBuffer and m_recordSound, which are null while
// nothing is recording. Positions are given in frames, while lock offsets and lengths are in
// bytes.
const DsGuid DS_SUBTYPE_PCM = DsGuidMake(0x00000001, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
const DsGuid DS_SUBTYPE_FLOAT = DsGuidMake(0x00000003, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);

// Devices without an id (the default-device entry) and past 32 are left out.
bool DsRecordEnumerateOne(const DsGuid* id, const char* description, void* context) {
    OutputDSound* ds = (OutputDSound*)context;
    // Returning true keeps the enumeration going, so a skipped entry does not hide the devices
    // after it.
    if (!id || ds->m_recordDriverCount >= MIX_DS_MAX_DRIVERS) return true;
    char* copy = MixStrDup(description ? description : "");
    // A device whose name cannot be copied is skipped with the count unchanged, which keeps names
    // and ids at matching indexes.
    if (!copy) return true;
    ds->m_recordDriverNames[ds->m_recordDriverCount] = copy;
    ds->m_recordDriverIds[ds->m_recordDriverCount] = *id;
    ++ds->m_recordDriverCount;
    return true;
}

MIX_RESULT DsRecordEnumerate(MixOut out) {
    OutputDSound* ds = DsOf(out);
    Output* base = DsBaseOf(out);
    if (base->m_recordDriversRead) return MIX_OK;
    MIX_RESULT r = DsLoad(ds);
    if (r != MIX_OK) return r;
    // The callback appends at m_recordDriverCount, so names left from before are freed and the
    // count set to zero first.
    DsRecordFreeDrivers(ds);
    // Without an enumeration entry point the list stays empty, and that still counts as a
    // successful reading.
    if (ds->m_captureEnumerate) ds->m_captureEnumerate(DsRecordEnumerateOne, ds);
    base->m_recordDriversRead = true;
    return MIX_OK;
}

// Unknown formats give 0: DsRecordStart then gets a frame size of 0 and refuses, and
// DsRecordGetPosition tests for it before dividing.
uint32_t DsRecordBits(uint32_t format) {
    switch (format) {
    case MIX_FORMAT_PCM8: return 8;
    case MIX_FORMAT_PCM16: return 16;
    case MIX_FORMAT_PCM24: return 24;
    case MIX_FORMAT_PCM32: case MIX_FORMAT_PCMFLOAT: return 32;
    default: return 0;
    }
}

// One place where the capture buffer's refusals become our results.
MIX_RESULT DsRecordResult(DS_RESULT r) {
    if (r == DS_OK) return MIX_OK;
    return r == DS_ERR_INVALID_PARAM ? MIX_ERR_BAD_PARAM : MIX_ERR_OUTPUT_DRIVER;
}

}  // namespace

// The names are owned copies and are freed here; the ids stay in the array, out of reach once the
// count is zero.
void DsRecordFreeDrivers(OutputDSound* ds) {
    for (int32_t i = 0; i < ds->m_recordDriverCount; ++i) {
        MIX_FREE(ds->m_recordDriverNames[i]);
        ds->m_recordDriverNames[i] = nullptr;
    }
    ds->m_recordDriverCount = 0;
}

MIX_RESULT DsRecordGetNumDrivers(MixOut out, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = DsRecordEnumerate(out);
    if (r != MIX_OK) return r;
    *count = DsOf(out)->m_recordDriverCount;
    return MIX_OK;
}

MIX_RESULT DsRecordGetDriverInfo(MixOut out, int32_t index, char* name, int32_t capacity, uint8_t* id) {
    OutputDSound* ds = DsOf(out);
    MIX_RESULT r = DsRecordEnumerate(out);
    if (r != MIX_OK) return r;
    // The index can be checked only after the enumeration above, which fills the count.
    if (index < 0 || index >= ds->m_recordDriverCount) return MIX_ERR_BAD_PARAM;
    if (name && capacity > 0) {
        // With capacity 8 the copy is limited to 7 characters and name[7] is set to zero, so a
        // long name is cut but still terminated.
        MixStrCopyN(name, ds->m_recordDriverNames[index], (uint32_t)capacity - 1);
        name[capacity - 1] = 0;
    }
    // The caller's id buffer must hold 16 bytes.
    if (id) memcpy(id, ds->m_recordDriverIds[index].bytes, 16);
    return MIX_OK;
}

// Arguments and the device index are checked before a running recording is touched, so a bad index
// leaves it going. After that point a failure leaves no device or buffer open.
MIX_RESULT DsRecordStart(MixOut out, int32_t driver, SoundI* sound, bool loop) {
    OutputDSound* ds = DsOf(out);
    Output* base = DsBaseOf(out);
    if (!sound) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = DsLoad(ds);
    if (r != MIX_OK) return r;
    if (!ds->m_captureCreate) return MIX_ERR_OUTPUT_DRIVER;
    r = DsRecordEnumerate(out);
    if (r != MIX_OK) return r;
    if (driver < 0 || driver >= ds->m_recordDriverCount) return MIX_ERR_BAD_PARAM;
    if (ds->m_captureBuffer) DsRecordStop(out);
    if (ds->m_captureCreate(&ds->m_recordDriverIds[driver], &ds->m_captureDevice) != DS_OK) {
        ds->m_captureDevice = nullptr;
        return MIX_ERR_OUTPUT_DRIVER;
    }
    base->m_recordFormat = sound->m_format;
    base->m_recordLength = sound->m_length;
    uint32_t rate = (uint32_t)sound->m_defFrequency;
    uint32_t bits = DsRecordBits(sound->m_format);
    // Bytes per frame: 16 bits and 2 channels give 16 * 2 / 8 = 4. A negative channel count is
    // taken as 0 and refused below.
    uint64_t align = (uint64_t)bits * (uint32_t)(sound->m_channels > 0 ? sound->m_channels : 0) / 8;
    // Worked out in 64 bits so that a long sound cannot wrap round to a small size; 44100 frames
    // of 4 bytes are 176400.
    uint64_t bytes = align * sound->m_length;
    // The frame size has to fit the 16-bit blockAlign field, and the buffer may not exceed
    // 0x7FFFFFFF bytes.
    if (!align || !bytes || bytes > 0x7FFFFFFF || align > 0xFFFF) {
        DsRecordStop(out);
        return MIX_ERR_FORMAT;
    }
    DsWaveFormat wave = {};
    wave.formatTag = DS_WAVE_EXTENSIBLE;
    wave.channels = (uint16_t)sound->m_channels;
    wave.samplesPerSec = rate;
    wave.blockAlign = (uint16_t)align;
    wave.avgBytesPerSec = rate * (uint32_t)align;
    wave.bitsPerSample = (uint16_t)bits;
    // The extensible part after the basic header: 2 bytes of valid bits, 4 of channel mask and 16
    // of sub-format.
    wave.extraBytes = 22;
    wave.validBits = (uint16_t)bits;
    wave.channelMask = 0;
    wave.subFormat = sound->m_format == MIX_FORMAT_PCMFLOAT ? DS_SUBTYPE_FLOAT : DS_SUBTYPE_PCM;
    DsCaptureBufferDesc desc = {};
    desc.size = 28;
    desc.bufferBytes = (uint32_t)bytes;
    desc.format = &wave;
    if (ds->m_captureDevice->CreateCaptureBuffer(&desc, &ds->m_captureBuffer) != DS_OK) {
        // Cleared first, so DsRecordStop releases just the device and does not touch a buffer that
        // was not made.
        ds->m_captureBuffer = nullptr;
        DsRecordStop(out);
        return MIX_ERR_FORMAT;
    }
    // Without the looping flag the capture fills the buffer once and then stops by itself.
    if (ds->m_captureBuffer->Start(loop ? DS_CAPTURE_LOOPING : 0) != DS_OK) {
        DsRecordStop(out);
        return MIX_ERR_OUTPUT_DRIVER;
    }
    // Set last, so DsRecordGetPosition works only for a recording that did start. The sound is
    // borrowed: stopping clears the pointer without releasing it.
    base->m_recordSound = sound;
    return MIX_OK;
}

// Also the clean-up for a half-finished start, so each pointer is tested. The buffer goes before
// the device that made it.
MIX_RESULT DsRecordStop(MixOut out) {
    OutputDSound* ds = DsOf(out);
    if (ds->m_captureBuffer) {
        ds->m_captureBuffer->Stop();
        ds->m_captureBuffer->Release();
    }
    if (ds->m_captureDevice) ds->m_captureDevice->Release();
    ds->m_captureBuffer = nullptr;
    ds->m_captureDevice = nullptr;
    DsBaseOf(out)->m_recordSound = nullptr;
    return MIX_OK;
}

// Uses the read cursor, not the capture cursor, because data up to the read cursor is complete.
// For 16-bit stereo a cursor of 1000 bytes gives 1000 * 8 / 16 / 2 = 250 frames.
MIX_RESULT DsRecordGetPosition(MixOut out, uint32_t* frames) {
    OutputDSound* ds = DsOf(out);
    if (!frames) return MIX_ERR_BAD_PARAM;
    uint32_t capture = 0, read = 0;
    SoundI* sound = DsBaseOf(out)->m_recordSound;
    if (!ds->m_captureBuffer || !sound || ds->m_captureBuffer->GetCurrentPosition(&capture, &read) != DS_OK)
        return MIX_ERR_OUTPUT_DRIVER;
    // The conversion uses the sound's current format, channels and length, so these must stay as
    // they were when the buffer was made.
    uint32_t bits = DsRecordBits(sound->m_format);
    uint32_t bytes = 0;
    if (!bits || sound->m_channels <= 0 ||
        MixFramesToBytes(sound->m_length, &bytes, sound->m_channels, sound->m_format) != MIX_OK)
        return MIX_ERR_OUTPUT_DRIVER;
    if (read >= bytes) {
        *frames = 0;
        return MIX_ERR_OUTPUT_DRIVER;
    }
    *frames = (uint32_t)((uint64_t)read * 8 / bits / (uint32_t)sound->m_channels);
    return MIX_OK;
}

// The range can wrap past the end of the buffer and come back as two regions: in 1000 bytes,
// offset 900 and length 200 give 100 bytes at the end and 100 at the start.
MIX_RESULT DsRecordLock(MixOut out, uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                        uint32_t* len2) {
    OutputDSound* ds = DsOf(out);
    if (!ptr1 || !ptr2 || !len1 || !len2) return MIX_ERR_BAD_PARAM;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    if (!ds->m_captureBuffer) return MIX_ERR_BAD_PARAM;
    // A refused lock is reported: its regions are not there to copy from.
    MIX_RESULT r = DsRecordResult(ds->m_captureBuffer->Lock(offset, length, ptr1, len1, ptr2, len2, 0));
    if (r != MIX_OK) {
        *ptr1 = *ptr2 = nullptr;
        *len1 = *len2 = 0;
    }
    return r;
}

MIX_RESULT DsRecordUnlock(MixOut out, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2) {
    OutputDSound* ds = DsOf(out);
    if (!ds->m_captureBuffer) return MIX_ERR_BAD_PARAM;
    // The device wants each pointer followed by its length, while this function takes both
    // pointers first.
    return DsRecordResult(ds->m_captureBuffer->Unlock(ptr1, len1, ptr2, len2));
}

}  // namespace IMixer
