// The DirectSound output: plays the software mix through one looping secondary buffer that
// the core's polled mixer thread refills block by block, offers the card's 2-D and 3-D
// voices to the core, keeps the 3-D listener in step and commits deferred 3-D settings
// once per update. DirectSound is loaded by name; where it is missing (always on this
// platform, unless a test installed the stand-in's machine) the output is not registered.
#include "Mixer/MixOutputDs.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixPlugin.h"

namespace IMixer {

// Runs in stages, and m_loaded is set only after the last one. A failure part way keeps the
// library handle in the block, where the next call picks it up again or DsClose frees it. Only the
// library and one of the two creation entries are required; the enumeration and capture entries
// may stay null.
MIX_RESULT DsLoad(OutputDSound* ds) {
    if (ds->m_loaded) return MIX_OK;
    if (!ds->m_library && DsLibraryLoad("dsound.dll", &ds->m_library) != DS_OK) return MIX_ERR_OUTPUT_INIT;
    // The flags of the previous initialisation: this one stores its flags only after loading.
    if ((ds->m_initFlags & MIX_DS_INIT_ALGORITHMS) && !ds->m_library3d) DsLibraryLoad("dsound3d.dll", &ds->m_library3d);
    // The version starts at 3, rises to 8 if DirectSoundCreate8 exists and to 9 if d3d9.dll is
    // also found. It later picks the descriptor size in DsInitEx and the format bits in
    // DsGetDriverCapsEx2.
    ds->m_version = 3;
    ds->m_create = reinterpret_cast<DsCreateFunc>(DsLibraryEntry(ds->m_library, "DirectSoundCreate8"));
    if (ds->m_create) ds->m_version = 8;
    else ds->m_create = reinterpret_cast<DsCreateFunc>(DsLibraryEntry(ds->m_library, "DirectSoundCreate"));
    if (!ds->m_create) return MIX_ERR_OUTPUT_INIT;
    ds->m_enumerate = reinterpret_cast<DsEnumerateFunc>(DsLibraryEntry(ds->m_library, "DirectSoundEnumerateA"));
    // A system with the newer graphics library has the newer DirectSound with it.
    const char* dir = ds->m_version >= 8 ? DsSystemDirectory() : nullptr;
    if (dir) {
        std::string path = std::string(dir) + "/d3d9.dll";
        uint32_t size = 0;
        OsFile* file = nullptr;
        // The file is opened only to learn whether it exists, so it is closed at once and its size
        // goes unused.
        if (OsFileOpen(path.c_str(), false, &size, &file) == MIX_OK) {
            OsFileClose(file);
            ds->m_version = 9;
        }
    }
    ds->m_captureCreate = reinterpret_cast<DsCaptureCreateFunc>(DsLibraryEntry(ds->m_library, "DirectSoundCaptureCreate8"));
    if (!ds->m_captureCreate)
        ds->m_captureCreate = reinterpret_cast<DsCaptureCreateFunc>(DsLibraryEntry(ds->m_library, "DirectSoundCaptureCreate"));
    ds->m_captureEnumerate =
        reinterpret_cast<DsEnumerateFunc>(DsLibraryEntry(ds->m_library, "DirectSoundCaptureEnumerateA"));
    ds->m_loaded = true;
    return MIX_OK;
}

namespace {

// Setting each name to null and the count to 0 lets this run again on an empty list, as happens
// when DsEnumerate clears the list before refilling it.
void DsFreeDrivers(OutputDSound* ds) {
    for (int32_t i = 0; i < ds->m_driverCount; ++i) {
        MIX_FREE(ds->m_driverNames[i]);
        ds->m_driverNames[i] = nullptr;
    }
    ds->m_driverCount = 0;
}

// The default-device entry has no id and is left out; so is anything past 32 devices.
bool DsEnumerateOne(const DsGuid* id, const char* description, void* context) {
    // Returning true tells DirectSound to go on to the next device, so a skipped entry never ends
    // the enumeration.
    OutputDSound* ds = (OutputDSound*)context;
    if (!id || ds->m_driverCount >= MIX_DS_MAX_DRIVERS) return true;
    // The text is copied because the list outlives this callback. If the copy fails the device is
    // left out altogether, which keeps names, ids and the count in step.
    char* copy = MixStrDup(description ? description : "");
    if (!copy) return true;
    ds->m_driverNames[ds->m_driverCount] = copy;
    ds->m_driverIds[ds->m_driverCount] = *id;
    ++ds->m_driverCount;
    return true;
}

// The device of a driver index; a negative index is the default device.
DS_RESULT DsCreateDevice(OutputDSound* ds, int32_t index, DsDevice** device) {
    *device = nullptr;
    // An index equal to the count is already out of range: with 2 drivers, 0 and 1 are valid and 2
    // is refused. The device pointer was cleared before this test, so DsClose finds nothing to
    // release.
    if (index >= ds->m_driverCount) return DS_ERR_NO_DRIVER;
    return ds->m_create(index < 0 ? nullptr : &ds->m_driverIds[index], device);
}

// 3-D hardware counts only on a real driver with a believable number of 3-D buffers.
uint32_t DsHardware3D(const DsCaps& caps) {
    // A card reporting 64 buffers in all and 60 free streaming ones yields 60; a total of 0 or
    // 5000 yields 0, as does an emulated driver whatever its numbers. Callers take 0 to mean that
    // there is no 3-D hardware.
    bool believable = caps.maxHw3DAllBuffers >= 1 && caps.maxHw3DAllBuffers <= 200;
    return believable && !(caps.flags & DS_CAPS_EMULATED_DRIVER) ? caps.freeHw3DStreamingBuffers : 0;
}

MIX_RESULT DsGetNumDrivers(MixOut out, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    // Reading the list may load the library first, so this can fail with the load's own error; the
    // count is then left untouched.
    MIX_RESULT r = DsEnumerate(out);
    if (r != MIX_OK) return r;
    *count = DsOf(out)->m_driverCount;
    return MIX_OK;
}

MIX_RESULT DsGetDriverInfo(MixOut out, int32_t index, char* name, int32_t capacity, uint8_t* id) {
    OutputDSound* ds = DsOf(out);
    MIX_RESULT r = DsEnumerate(out);
    if (r != MIX_OK) return r;
    // A negative index is refused here, although DsCreateDevice accepts it, because the default
    // device has no entry in the list.
    if (index < 0 || index >= ds->m_driverCount) return MIX_ERR_BAD_PARAM;
    // With a capacity of 8, at most 7 characters are copied and the last byte is set to zero.
    if (name && capacity > 0) {
        // Always terminated: a long name cut short must not leave the caller an open string.
        MixStrCopyN(name, ds->m_driverNames[index], (uint32_t)capacity - 1);
        name[capacity - 1] = 0;
    }
    // The caller's id buffer must have room for 16 bytes.
    if (id) memcpy(id, ds->m_driverIds[index].bytes, 16);
    return MIX_OK;
}

int32_t DsSpeakerModeOf(uint32_t config, int32_t fallback) {
    // Only the low word names the layout; DirectSound keeps the speaker geometry, such as the
    // stereo angle, in the bits above it. Without the mask, a stereo setup with an angle would
    // match no case.
    switch (config & 0xFFFF) {
    case DS_SPEAKER_HEADPHONE: case DS_SPEAKER_STEREO: return MIX_SPEAKERMODE_STEREO;
    case DS_SPEAKER_MONO: return MIX_SPEAKERMODE_MONO;
    case DS_SPEAKER_QUAD: return MIX_SPEAKERMODE_QUAD;
    case DS_SPEAKER_SURROUND: return MIX_SPEAKERMODE_SURROUND;
    case DS_SPEAKER_5POINT1: return MIX_SPEAKERMODE_5POINT1;
    case DS_SPEAKER_7POINT1: case DS_SPEAKER_7POINT1_SURROUND: return MIX_SPEAKERMODE_7POINT1;
    default: return fallback;
    }
}

// Opens the device just long enough to question it. Every way out goes through DsClose, which also
// unloads the library and drops the driver list, so a later query or DsInitEx starts again from
// loading.
MIX_RESULT DsGetDriverCapsEx2(MixOut out, int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz,
                              int32_t* speakerMode, int32_t* hw2d, int32_t* hw3d, int32_t* total) {
    OutputDSound* ds = DsOf(out);
    auto fail = [&](MIX_RESULT r) {
        DsClose(out);
        return r;
    };
    MIX_RESULT r = DsEnumerate(out);
    if (r != MIX_OK) return fail(r);
    if (ds->m_driverCount == 0) return fail(MIX_ERR_OUTPUT_INIT);
    if (DsCreateDevice(ds, index, &ds->m_device) != DS_OK) return fail(MIX_ERR_OUTPUT_INIT);
    DsCaps dc = {};
    // DirectSound expects the structure's size to be filled in before the call and refuses one it
    // doesn't know.
    dc.size = 96;
    if (ds->m_device->GetCaps(&dc) != DS_OK) return fail(MIX_ERR_OUTPUT_INIT);
    int32_t lo = (int32_t)dc.minSecondaryRate, hi = (int32_t)dc.maxSecondaryRate;
    // With no free hardware mixing buffers, 32 software voices are reported instead. 3-D has no
    // such substitute in this query, so a card without either gives 32, 0 and a total of 32.
    int32_t count2d = dc.freeHwMixingStreamingBuffers ? (int32_t)dc.freeHwMixingStreamingBuffers : 32;
    int32_t count3d = (int32_t)DsHardware3D(dc);
    uint32_t bits = 0;
    if (dc.flags & DS_CAPS_EMULATED_DRIVER) bits |= MIX_DS_CAPS_EMULATED;
    // Without 3-D hardware the card's own rate limits are replaced by the wider range of 100 to
    // 200000 Hz, the same one DsInitEx uses.
    if (count3d) {
        bits |= MIX_DS_CAPS_HARDWARE;
    } else {
        lo = 100;
        hi = 200000;
    }
    if (ds->m_version >= 9) bits |= MIX_DS_CAPS_FORMATS;
    ds->m_noHardware2d = dc.freeHwMixingStreamingBuffers == 0;
    ds->m_noHardware3d = count3d == 0;
    if (count3d) {
        // The newest generation is tried first and the first hit ends the search. The level has to
        // be stored along with the bit, since DsEaxRelease uses it to decide what to release.
        if (DsEaxProbe4(out)) bits |= MIX_DS_CAPS_EAX4, ds->m_eaxLevel = MIX_DS_EAX_4;
        else if (DsEaxProbe3(out)) bits |= MIX_DS_CAPS_EAX3, ds->m_eaxLevel = MIX_DS_EAX_3;
        else if (DsEaxProbe2(out)) bits |= MIX_DS_CAPS_EAX2, ds->m_eaxLevel = MIX_DS_EAX_2;
        DsEaxRelease(out);  // a query keeps nothing open
    }
    uint32_t config = 0;
    // The speaker mode is both input and output: an unknown layout or a failed call leaves the
    // caller's value as it was.
    if (speakerMode && ds->m_device->GetSpeakerConfig(&config) == DS_OK)
        *speakerMode = DsSpeakerModeOf(config, *speakerMode);
    // The bits are added to those the caller already holds, while the values below are
    // overwritten.
    if (caps) *caps |= bits;
    if (minHz) *minHz = lo;
    if (maxHz) *maxHz = hi;
    if (hw2d) *hw2d = count2d;
    if (hw3d) *hw3d = count3d;
    if (total) *total = count2d + count3d;
    DsClose(out);
    return MIX_OK;
}

template <class Voice>
MIX_RESULT DsMakePool(MixOut out, int32_t count, int32_t eaxLevel, ChannelPool** pool, ChannelDSound*** voices) {
    // The pool and the voice array are handed to the caller as soon as each exists, before any
    // voice is made. A failure after that just returns, and the caller's DsClose clears up the
    // part that was built. Only a pool whose Init failed is deleted here, because nobody else has
    // seen it.
    Output* base = DsBaseOf(out);
    ChannelPool* p = MIX_NEW(ChannelPool);
    if (!p) return MIX_ERR_NO_MEMORY;
    MIX_RESULT r = p->Init(base, base->m_system, count);
    if (r != MIX_OK) {
        MIX_DELETE(p);
        return MIX_ERR_NO_MEMORY;
    }
    *pool = p;
    *voices = (ChannelDSound**)MIX_CALLOC(sizeof(ChannelDSound*) * (size_t)count);
    if (!*voices) return MIX_ERR_NO_MEMORY;
    // The array is a second way to reach the voices and doesn't own them: DsClose releases the
    // pool and then frees the array alone.
    for (int32_t i = 0; i < count; ++i) {
        Voice* voice = MIX_NEW(Voice);
        if (!voice) return MIX_ERR_NO_MEMORY;
        (*voices)[i] = voice;
        voice->m_eaxLevel = eaxLevel;
        r = p->SetChannel(i, voice, nullptr);
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

int32_t DsClampCount(int32_t count, int32_t minimum, int32_t maximum) {
    // A count below the minimum becomes 0 instead of being raised, so too few voices means none.
    // With limits of 16 and 64, a count of 8 gives 0, 40 stays 40 and 100 gives 64.
    if (count < minimum) return 0;
    return count > maximum ? maximum : count;
}

MIX_RESULT DsInitEx(MixOut out, int32_t driver, uint32_t flags, int32_t* rate, int32_t, uint32_t*,
                    int32_t* speakerMode, uint32_t blockLength, int32_t blockCount, void*, void*, void* extra) {
    OutputDSound* ds = DsOf(out);
    Output* base = DsBaseOf(out);
    SystemI* sys = base->m_system;
    // The EAX state is cleared before anything can fail, because DsClose calls DsEaxRelease, which
    // goes by the level stored here.
    ds->m_deferredCommit = false;
    ds->m_eaxLevel = MIX_DS_EAX_NONE;
    ds->m_eaxMask = 0;
    ds->m_eaxProperties = nullptr;
    ds->m_eaxProbe = nullptr;
    MIX_RESULT r = DsEnumerate(out);
    if (r != MIX_OK) return r;
    if (ds->m_driverCount == 0) return MIX_ERR_OUTPUT_INIT;
    auto fail = [&](MIX_RESULT result) {
        DsClose(out);
        return result;
    };
    ds->m_initFlags = flags;
    if (DsCreateDevice(ds, driver, &ds->m_device) != DS_OK) return fail(MIX_ERR_OUTPUT_INIT);
    void* window = extra;
    ds->m_desktopWindow = !window;
    if (!window) window = DsDesktopWindow();  // hardware samples then take global focus
    // Priority level must be set before the primary buffer is touched, as DirectSound refuses
    // SetFormat on it at the normal level.
    if (ds->m_device->SetCooperativeLevel(window, DS_LEVEL_PRIORITY) != DS_OK) return fail(MIX_ERR_OUTPUT_BUSY);

    ds->m_speakerMode = speakerMode ? *speakerMode : sys->m_speakerMode;
    DsCaps dc = {};
    dc.size = 96;
    // The structure starts zeroed, so if this call fails the code below sees a card without
    // hardware: 32 software voices of each kind and rates from 100 to 200000 Hz.
    ds->m_device->GetCaps(&dc);
    ds->m_minFrequency = (float)dc.minSecondaryRate;
    ds->m_maxFrequency = (float)dc.maxSecondaryRate;
    int32_t count2d = (int32_t)dc.freeHwMixingStreamingBuffers;
    ds->m_noHardware2d = count2d == 0;
    if (!count2d) count2d = 32;  // located in software
    int32_t count3d = (int32_t)DsHardware3D(dc);
    ds->m_noHardware3d = count3d == 0;
    if (!count3d) {
        ds->m_minFrequency = 100.0f;
        ds->m_maxFrequency = 200000.0f;
        count3d = 32;
    }
    // The system's limits apply to hardware and software counts alike. The two no-hardware flags
    // were settled above, so a count clamped to 0 doesn't alter them.
    count2d = DsClampCount(count2d, sys->m_min2d, sys->m_max2d);
    count3d = DsClampCount(count3d, sys->m_min3d, sys->m_max3d);

    // The device buffer and the core's ring hold at least 500 ms, grown in whole blocks.
    int32_t count = blockCount;
    // With 4 blocks of 1024 frames at 48000 Hz, 23 blocks give 490 ms and 24 give 512 ms, so the
    // count grows to 24. The block length must be above zero for the loop to end.
    int32_t hz = rate && *rate > 0 ? *rate : 48000;
    while ((uint64_t)count * blockLength * 1000 / (uint32_t)hz < 500) ++count;
    ds->m_blockLength = blockLength;
    ds->m_bufferCount = count;
    // Holds the number of blocks added, 20 in that example. DsGetPosition reads it to choose
    // between the play and write cursors.
    base->m_blockOffset = count - blockCount;

    DsWaveFormat primaryFormat = {DS_WAVE_PCM, 2, 44100, 176400, 4, 16, 0, 0, 0, {}};
    DsBufferDesc desc = {};
    // The older descriptor ends before the 16-byte 3-D algorithm id, hence 20 bytes against 36. An
    // older DirectSound doesn't accept the longer size.
    desc.size = ds->m_version >= 8 ? 36 : 20;
    // DirectSound gives out the listener interface only from a primary buffer created with 3-D
    // control.
    desc.flags = DS_BUFFER_PRIMARY | DS_BUFFER_CTRL_3D;
    DsBuffer* primary = nullptr;
    if (ds->m_device->CreateSoundBuffer(&desc, &primary) != DS_OK) return fail(MIX_ERR_OUTPUT_BUFFER);
    if (primary->SetFormat(&primaryFormat) != DS_OK) {
        primary->Release();
        return fail(MIX_ERR_OUTPUT_FORMAT);
    }
    void* listener = nullptr;
    // The listener holds its own reference, so the primary buffer can be released straight after.
    // Without a listener there is nothing to place voices against, and the 3-D count drops to 0.
    if (primary->QueryInterface(DS_IID_3D_LISTENER, &listener) == DS_OK) ds->m_listener = (Ds3DListener*)listener;
    else count3d = 0;
    primary->Release();

    // EAX is looked for only when real 3-D hardware voices will be made, and before the pools,
    // because the level found decides which voice class the 3-D pool gets.
    if (count3d && !ds->m_noHardware3d) {
        if (DsEaxProbe4(out)) ds->m_eaxLevel = MIX_DS_EAX_4;
        else if (DsEaxProbe3(out)) ds->m_eaxLevel = MIX_DS_EAX_3;
        else if (DsEaxProbe2(out)) ds->m_eaxLevel = MIX_DS_EAX_2;
    }
    // A count of 0 makes no pool and leaves its pointer unset, which is why DsUpdate tests
    // m_pool3d before using it.
    if (count2d) {
        r = DsMakePool<ChannelDSound>(out, count2d, MIX_DS_EAX_NONE, &base->m_pool2d, &ds->m_voices2d);
        ds->m_count2d = count2d;
        if (r != MIX_OK) return fail(r);
    }
    if (count3d) {
        ds->m_count3d = count3d;
        // The level numbers don't rise with the generation (EAX 4 is 2, EAX 2 is 4), so compare
        // them by name and not by size.
        switch (ds->m_eaxLevel) {
        case MIX_DS_EAX_4: r = DsMakePool<ChannelDSoundEax4>(out, count3d, MIX_DS_EAX_4, &base->m_pool3d, &ds->m_voices3d); break;
        case MIX_DS_EAX_3: r = DsMakePool<ChannelDSoundEax3>(out, count3d, MIX_DS_EAX_3, &base->m_pool3d, &ds->m_voices3d); break;
        case MIX_DS_EAX_2: r = DsMakePool<ChannelDSoundEax2>(out, count3d, MIX_DS_EAX_2, &base->m_pool3d, &ds->m_voices3d); break;
        default: r = DsMakePool<ChannelDSound>(out, count3d, MIX_DS_EAX_NONE, &base->m_pool3d, &ds->m_voices3d); break;
        }
        if (r != MIX_OK) return fail(r);
    }
    ds->m_hwBytes = ds->m_hwPeak = 0;
    // Minus one differs from any setting of zero or more, so the first DsUpdate sends the listener
    // to the device even if it has not moved.
    ds->m_lastDoppler = ds->m_lastDistance = ds->m_lastRolloff = -1.0f;
    return MIX_OK;
}

MIX_RESULT DsStart(MixOut out) {
    OutputDSound* ds = DsOf(out);
    Output* base = DsBaseOf(out);
    SystemI* sys = base->m_system;
    if (!ds->m_device) return MIX_ERR_NOT_INITIALISED;
    MIX_RESULT r = MIX_OK;
    const uint32_t mode = MIX_DS_MODE_DIRECT | MIX_MODE_HARDWARE | MIX_MODE_2D | MIX_MODE_LOOP_NORMAL;
    // The buffer covers the grown block count, not the one the core asked for: 24 blocks of 1024
    // make 24576 frames.
    ds->m_mixBuffer = DsMakeSample(out, mode, sys->m_outputFormat, sys->m_speakerChannels, sys->m_outputRate,
                                   ds->m_blockLength * (uint32_t)ds->m_bufferCount, &r);
    if (!ds->m_mixBuffer) return MIX_ERR_OUTPUT_DRIVER;
    ds->m_mixBuffer->m_defFrequency = (float)sys->m_outputRate;
    // The cast relies on MixOutputDSoundCreate making an object derived from OutputPolling.
    r = ((OutputPolling*)base)->StartMixerThread();
    if (r != MIX_OK) return r;
    DsBuffer* buffer = ds->m_mixBuffer->m_buffer;
    // DirectSound measures volume as attenuation, so 0 is full level, and a pan of 0 is the
    // centre. The looping flag keeps the buffer playing round until DsStop.
    if (buffer->SetVolume(0) != DS_OK || buffer->SetFrequency((uint32_t)sys->m_outputRate) != DS_OK ||
        buffer->SetPan(0) != DS_OK || buffer->Play(0, 0, DS_PLAY_LOOPING) != DS_OK)
        return MIX_ERR_OUTPUT_DRIVER;
    return MIX_OK;
}

MIX_RESULT DsStop(MixOut out) {
    OutputDSound* ds = DsOf(out);
    if (!ds->m_mixBuffer) return MIX_ERR_NOT_INITIALISED;
    // The order matters: the mixer thread reaches this buffer through DsGetPosition, DsLock and
    // DsUnlock, so it must have ended before the buffer is released. If stopping the thread or the
    // release fails, the pointer is kept and DsStop can be called again.
    ds->m_mixBuffer->m_buffer->Stop();
    MIX_RESULT r = ((OutputPolling*)DsBaseOf(out))->StopMixerThread();
    if (r != MIX_OK) return r;
    r = ds->m_mixBuffer->Release(true);
    if (r == MIX_OK) ds->m_mixBuffer = nullptr;
    return r;
}

MIX_RESULT DsGetPosition(MixOut out, uint32_t* frames) {
    OutputDSound* ds = DsOf(out);
    if (!frames || !ds->m_mixBuffer) return MIX_ERR_BAD_PARAM;
    uint32_t play = 0, write = 0;
    if (ds->m_mixBuffer->m_buffer->GetCurrentPosition(&play, &write) != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
    // With blocks added, the core's ring runs ahead of the buffer by them: it follows the
    // write cursor.
    uint32_t bytes = DsBaseOf(out)->m_blockOffset > 0 ? write : play;
    // DirectSound reports cursors in bytes, while the core counts in frames; the mix buffer's own
    // channels and format give the conversion.
    return MixBytesToFrames(bytes, frames, ds->m_mixBuffer->m_channels, ds->m_mixBuffer->m_format);
}

MIX_RESULT DsLock(MixOut out, uint32_t offset, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    OutputDSound* ds = DsOf(out);
    if (!ds->m_mixBuffer) return MIX_ERR_BAD_PARAM;
    // A stretch that runs past the end of the looping buffer comes back in two parts, the second
    // starting at the buffer's beginning. Both pointers and lengths belong in the matching
    // DsUnlock.
    return ds->m_mixBuffer->LockData(offset, length, p1, p2, l1, l2);
}

MIX_RESULT DsUnlock(MixOut out, void* p1, void* p2, uint32_t l1, uint32_t l2) {
    OutputDSound* ds = DsOf(out);
    if (!ds->m_mixBuffer) return MIX_ERR_BAD_PARAM;
    return ds->m_mixBuffer->UnlockData(p1, p2, l1, l2);
}

MIX_RESULT DsUpdate(MixOut out) {
    OutputDSound* ds = DsOf(out);
    Output* base = DsBaseOf(out);
    SystemI* sys = base->m_system;
    // An output without a listener or 3-D voices has nothing to keep in step, which counts as
    // success.
    if (!ds->m_listener || !base->m_pool3d) return MIX_OK;
    // These defaults, at the origin and facing along z, are what the device gets unless there is
    // exactly one listener. With several, the loop below has each attached voice recomputed
    // instead.
    MixVector pos{0, 0, 0}, vel{0, 0, 0}, fwd{0, 0, 1}, up{0, 1, 0};
    if (sys->m_listenerCount == 1) sys->GetListener(0, &pos, &vel, &fwd, &up);
    float doppler = 0, distance = 0, rolloff = 0;
    sys->Get3dSettings(&doppler, &distance, &rolloff);
    const MixListener& first = sys->m_listeners[0];
    // The device is written only when a factor differs from the last one sent or the first
    // listener moved or turned.
    if (doppler != ds->m_lastDoppler || distance != ds->m_lastDistance || rolloff != ds->m_lastRolloff ||
        first.m_moved || first.m_turned) {
        // DirectSound's axes are left-handed, so a right-handed system has z negated in all four
        // vectors: (1, 2, 3) becomes (1, 2, -3).
        float sign = (sys->m_initFlags & MIX_INIT_3D_RIGHTHANDED) ? -1.0f : 1.0f;
        Ds3DListenerParams p = {};
        p.size = 64;
        p.position = {pos.x, pos.y, pos.z * sign};
        p.velocity = {vel.x, vel.y, vel.z * sign};
        p.forward = {fwd.x, fwd.y, fwd.z * sign};
        p.up = {up.x, up.y, up.z * sign};
        // The core's setting counts units per metre and the device wants metres per unit, hence
        // the reciprocal: 3.28 for feet becomes about 0.305.
        p.distanceFactor = 1.0f / distance;
        p.rolloffFactor = rolloff;
        p.dopplerFactor = doppler;
        // A deferred change is only stored until the commit at the end. The last-sent factors are
        // updated after success alone, so a changed factor that failed is tried again on the next
        // update.
        if (ds->m_listener->SetAllParameters(&p, DS_3D_DEFERRED) != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
        ds->m_lastDoppler = doppler;
        ds->m_lastDistance = distance;
        ds->m_lastRolloff = rolloff;
        ds->m_deferredCommit = true;
    }
    // The device attenuates by inverse distance itself; the rest the core computes.
    ChannelPool* pool = base->m_pool3d;
    for (int32_t i = 0; i < pool->Count(); ++i) {
        ChannelReal* voice = nullptr;
        pool->GetChannel(i, &voice);
        if (!voice) return MIX_ERR_INTERNAL;
        const uint32_t computed = MIX_MODE_3D_LINEAR_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF;
        // Device attenuation isn't enough with several listeners, a linear or custom rolloff, a
        // rolloff callback, or a parent whose 3-D level isn't 1. Voices without a parent are
        // passed over.
        bool recompute = sys->m_listenerCount > 1 || (voice->m_mode & computed) || sys->m_rolloffCallback ||
                         (voice->m_parent && voice->m_parent->m_level3d != 1.0f);
        if (recompute && voice->m_parent) {
            MIX_RESULT r = voice->Set3DAttributes();
            if (r != MIX_OK) return r;
        }
    }
    // Tested after the voice loop, so all settings deferred up to here take effect together. If
    // the commit fails the flag stays set and the next update tries again.
    if (ds->m_deferredCommit) {
        if (ds->m_listener->CommitDeferredSettings() != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
        ds->m_deferredCommit = false;
    }
    return MIX_OK;
}

MIX_RESULT DsGetHandle(MixOut out, void** handle) {
    // The device is lent without an added reference: the caller must not release it, and it lasts
    // only until DsClose. Before initialisation the handle is null.
    if (!handle) return MIX_ERR_BAD_PARAM;
    *handle = DsOf(out)->m_device;
    return MIX_OK;
}

MIX_RESULT DsGetSoundRam(MixOut out, uint32_t* current, uint32_t* peak, uint32_t* total) {
    OutputDSound* ds = DsOf(out);
    // Each pointer is optional. The total is given as 0, while the other two are running figures
    // that DsInitEx resets.
    if (current) *current = ds->m_hwBytes;
    if (peak) *peak = ds->m_hwPeak;
    if (total) *total = 0;
    return MIX_OK;
}

// DirectSound takes only mono data in a 3-D buffer; a 2-D one may carry up to the 8 channels of
// 7.1.
int32_t DsGetSampleMaxChannels(MixOut, uint32_t mode, uint32_t) { return (mode & MIX_MODE_3D) ? 1 : 8; }

// The output object: releasing it closes what a driver query left open.
class OutputDSoundObject : public OutputPolling {
public:
    MIX_RESULT Release() override {
        // The close must come before the base release, since it still needs the plug-in block and
        // the pools. Without a block there is nothing to close, and DsClose would read through a
        // null pointer.
        if (m_state.m_pluginData) DsClose(&m_state);
        return Output::Release();
    }
};

}  // namespace

MIX_RESULT DsEnumerate(MixOut out) {
    OutputDSound* ds = DsOf(out);
    Output* base = DsBaseOf(out);
    // The list is read once and reused until DsClose clears the flag, so driver indices stay
    // stable between calls.
    if (base->m_driversRead) return MIX_OK;
    MIX_RESULT r = DsLoad(ds);
    if (r != MIX_OK) return r;
    DsFreeDrivers(ds);
    // A missing enumeration entry still counts as success with an empty list; DsInitEx and
    // DsGetDriverCapsEx2 then turn the zero count into an error.
    if (ds->m_enumerate) ds->m_enumerate(DsEnumerateOne, ds);
    base->m_driversRead = true;
    return MIX_OK;
}

// Copes with an output that is only partly set up, as the failure paths of DsInitEx and
// DsGetDriverCapsEx2 call it at any stage. The mix buffer isn't released here, so DsStop has to
// come first.
MIX_RESULT DsClose(MixOut out) {
    OutputDSound* ds = DsOf(out);
    Output* base = DsBaseOf(out);
    // What was made from the device goes before the device itself: EAX, then the voices, then the
    // listener.
    DsEaxRelease(out);
    if (base->m_pool2d) base->m_pool2d->Release();
    if (base->m_pool3d) base->m_pool3d->Release();
    base->m_pool2d = base->m_pool3d = nullptr;
    MIX_FREE(ds->m_voices2d);
    MIX_FREE(ds->m_voices3d);
    ds->m_voices2d = ds->m_voices3d = nullptr;
    ds->m_count2d = ds->m_count3d = 0;
    if (ds->m_listener) ds->m_listener->Release();
    ds->m_listener = nullptr;
    if (ds->m_captureBuffer) DsRecordStop(out);
    if (ds->m_device) ds->m_device->Release();
    ds->m_device = nullptr;
    // The libraries go last because the code behind the released interfaces lives in them. The
    // entry pointers are cleared with them, as they would point into unloaded code.
    if (ds->m_library3d) DsLibraryFree(ds->m_library3d);
    if (ds->m_library) DsLibraryFree(ds->m_library);
    ds->m_library = ds->m_library3d = nullptr;
    ds->m_create = nullptr;
    ds->m_enumerate = ds->m_captureEnumerate = nullptr;
    ds->m_captureCreate = nullptr;
    ds->m_loaded = false;
    DsFreeDrivers(ds);
    DsRecordFreeDrivers(ds);
    // With the lists gone, these flags must fall too, or DsEnumerate would report an empty list as
    // already read.
    base->m_driversRead = base->m_recordDriversRead = false;
    return MIX_OK;
}

MixOutputDescription* MixOutputDescDSound() {
    // One static record is refilled on each call and shared by all callers, so the pointer stays
    // valid but nobody may free it.
    static MixOutputDescription s_desc;
    s_desc = MixOutputDescription{};
    s_desc.m_name = "QMix DirectSound Output";
    s_desc.m_version = 0x10100;
    s_desc.m_polling = 1;
    s_desc.m_type = MIX_OUTPUT_DSOUND;
    // Gives the size of the zero-filled block that the core allocates and DsOf returns.
    s_desc.m_instanceSize = sizeof(OutputDSound);
    s_desc.m_getNumDrivers = DsGetNumDrivers;
    s_desc.m_getDriverInfo = DsGetDriverInfo;
    s_desc.m_getDriverCapsEx2 = DsGetDriverCapsEx2;
    s_desc.m_initEx = DsInitEx;
    s_desc.m_close = DsClose;
    s_desc.m_start = DsStart;
    s_desc.m_stop = DsStop;
    s_desc.m_update = DsUpdate;
    s_desc.m_getHandle = DsGetHandle;
    s_desc.m_getPosition = DsGetPosition;
    s_desc.m_lock = DsLock;
    s_desc.m_unlock = DsUnlock;
    s_desc.m_createSample = DsCreateSample;
    s_desc.m_getSoundRam = DsGetSoundRam;
    s_desc.m_getSampleMaxChannels = DsGetSampleMaxChannels;
    s_desc.m_recordGetNumDrivers = DsRecordGetNumDrivers;
    s_desc.m_recordGetDriverInfo = DsRecordGetDriverInfo;
    s_desc.m_recordStart = DsRecordStart;
    s_desc.m_recordStop = DsRecordStop;
    s_desc.m_recordGetPosition = DsRecordGetPosition;
    s_desc.m_recordLock = DsRecordLock;
    s_desc.m_recordUnlock = DsRecordUnlock;
    s_desc.m_reverbSetProperties = DsReverbSetProperties;
    return &s_desc;
}

Output* MixOutputDSoundCreate() { return MIX_NEW(OutputDSoundObject); }

bool MixOutputDSoundPresent() {
    DsLibrary* library = nullptr;
    // Shows only that the library can be loaded. DsLoad may still fail later if neither creation
    // entry is in it.
    if (DsLibraryLoad("dsound.dll", &library) != DS_OK) return false;
    DsLibraryFree(library);
    return true;
}

}  // namespace IMixer
