// Outputs: the plug-ins that take the mix to a device, and the core's own outputs that give
// channels (the software mixer's and the emulated one). A plug-in describes itself with one
// MixOutputDescription; the core copies it into an Output and calls the plug-in only
// through it. Polling outputs are fed by the core's mixer thread through position, lock and
// unlock; the others pull the mix themselves through the state record's read function.
#pragma once

#include <cstdint>

#include "Mixer/MixList.h"
#include "Mixer/MixThread.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

class ChannelGroupI;
class ChannelPool;
class ChannelReal;
class Output;
class SoundI;
class SystemI;

// What every operation of a plug-in receives first. `m_pluginData` is the plug-in's own
// zeroed block of the description's instance size.
struct MixOutputState {
    void* m_pluginData;
    MIX_RESULT (*m_readFromMixer)(MixOutputState* state, void* buffer, uint32_t frames);
    Output* m_output;
};

typedef MixOutputState* MixOut;

// The description a plug-in fills in; null where it offers nothing.
struct MixOutputDescription {
    const char* m_name;
    uint32_t m_version;
    int32_t m_polling;
    MIX_RESULT (*m_getNumDrivers)(MixOut, int32_t* count);
    MIX_RESULT (*m_getDriverName)(MixOut, int32_t index, char* name, int32_t capacity);
    MIX_RESULT (*m_getDriverCaps)(MixOut, int32_t index, uint32_t* caps);
    MIX_RESULT (*m_init)(MixOut, int32_t driver, uint32_t flags, int32_t* rate, int32_t channels, uint32_t* format,
                         uint32_t blockLength, int32_t blockCount, void* extra);
    MIX_RESULT (*m_close)(MixOut);
    MIX_RESULT (*m_update)(MixOut);
    MIX_RESULT (*m_getHandle)(MixOut, void** handle);
    MIX_RESULT (*m_getPosition)(MixOut, uint32_t* frames);
    MIX_RESULT (*m_lock)(MixOut, uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                         uint32_t* len2);
    MIX_RESULT (*m_unlock)(MixOut, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);
    void* m_reserved13[3];  // the plug-in registry's links
    int32_t m_type;
    uint32_t m_instanceSize;
    uint32_t m_reserved18;
    int32_t (*m_getSampleMaxChannels)(MixOut, uint32_t mode, uint32_t format);
    MIX_RESULT (*m_getDriverInfo)(MixOut, int32_t index, char* name, int32_t capacity, uint8_t* id);
    MIX_RESULT (*m_getDriverCapsEx)(MixOut, int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz,
                                    int32_t* speakerMode);
    MIX_RESULT (*m_getDriverCapsEx2)(MixOut, int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz,
                                     int32_t* speakerMode, int32_t* hw2d, int32_t* hw3d, int32_t* total);
    MIX_RESULT (*m_initEx)(MixOut, int32_t driver, uint32_t flags, int32_t* rate, int32_t channels, uint32_t* format,
                           int32_t* speakerMode, uint32_t blockLength, int32_t blockCount, void* zero1, void* zero2,
                           void* extra);
    MIX_RESULT (*m_start)(MixOut);
    MIX_RESULT (*m_stop)(MixOut);
    void* m_reserved26;
    MIX_RESULT (*m_createSample)(MixOut, uint32_t mode, void* format, void** sample);
    MIX_RESULT (*m_getSoundRam)(MixOut, uint32_t* current, uint32_t* maximum, uint32_t* total);
    MIX_RESULT (*m_postMix)(MixOut);
    // Recording. The core only ever calls recordStop (a recording sound released, system
    // close); the rest is the outputs' own and reached by their tests.
    MIX_RESULT (*m_recordGetNumDrivers)(MixOut, int32_t* count);
    MIX_RESULT (*m_recordGetDriverInfo)(MixOut, int32_t index, char* name, int32_t capacity, uint8_t* id);
    MIX_RESULT (*m_recordGetDriverCaps)(MixOut, int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz);
    MIX_RESULT (*m_recordStart)(MixOut, int32_t index, SoundI* sound, bool loop);
    MIX_RESULT (*m_recordStop)(MixOut);
    MIX_RESULT (*m_recordGetPosition)(MixOut, uint32_t* frames);
    MIX_RESULT (*m_recordLock)(MixOut, uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                               uint32_t* len2);
    MIX_RESULT (*m_recordUnlock)(MixOut, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);
    MIX_RESULT (*m_reverbSetProperties)(MixOut, int32_t instance, const void* properties);
};

class Output {
public:
    Output();
    virtual ~Output();
    // Frees the object (and the plug-in's block) through the pool.
    virtual MIX_RESULT Release();
    // Real channels of the pool for the mode (3-D or 2-D); MIX_ERR_NO_FREE_CHANNEL without.
    virtual MIX_RESULT AllocateChannels(uint32_t mode, ChannelReal** list, int32_t count, int32_t* found);
    // The software and emulated outputs build their channels here.
    virtual MIX_RESULT InitChannels(int32_t count);
    virtual bool IsPolling() const { return false; }

    MixLink m_pluginLink;
    MixOutputState m_state = {};
    ChannelPool* m_pool2d = nullptr;
    bool m_driversRead = false;
    SystemI* m_system = nullptr;
    ChannelPool* m_pool3d = nullptr;
    int32_t m_blockOffset = 0;
    ChannelGroupI* m_musicGroup = nullptr;
    int32_t m_hw2d = 0, m_hw3d = 0, m_hwTotal = 0;
    bool m_recordDriversRead = false;
    bool m_recording = false;
    bool m_closed = false;  // the system called the plug-in's close
    // What a recording writes: the sound, its sample format and the ring's length in frames
    // (the output may replace the sound's length with its own ring).
    SoundI* m_recordSound = nullptr;
    uint32_t m_recordFormat = 0;
    uint32_t m_recordLength = 0;
    MixOutputDescription m_desc = {};
};

// The base of polling plug-ins: carries the core's mixer thread.
class OutputPolling : public Output {
public:
    bool IsPolling() const override { return true; }
    // The thread wakes once a third of a block (1 ms at least, 10 ms for blocks of 20 ms or
    // more), or, with the update-driven init flag, at every MixSystemUpdate.
    MIX_RESULT StartMixerThread();
    MIX_RESULT StopMixerThread();
    // One pass: mixes every block between the last mixed one and the play cursor.
    MIX_RESULT MixerPass();

    Thread m_thread;
    uint32_t m_lastBlock = 0;
    bool m_updateDriven = false;
    OsSemaphore* m_pacing = nullptr;
};

// The mixer thread's period for a block geometry, in whole milliseconds.
uint32_t OutputMixerPeriodMs(uint32_t blockLength, int32_t rate);

// The regions of `length` bytes at `offset` (below `size`) of a ring, the second one from
// the ring's start when the first reaches its end; what output locks hand out.
void OutputRingRegions(uint8_t* ring, uint32_t size, uint32_t offset, uint32_t length, void** p1, void** p2,
                       uint32_t* l1, uint32_t* l2);

// The read function every output's state record carries: mixes `frames` frames into
// `buffer` in the output format, under the DSP and mix locks, and advances the clocks.
MIX_RESULT OutputReadFromMixer(MixOutputState* state, void* buffer, uint32_t frames);

// The core's own outputs.
Output* OutputSoftwareCreate(SystemI* system);
// The software output's samples (a `format` record of MixWaveFormat, or null for the bare
// object): data of the format's length with guard bytes of four frames on either side,
// none under MIX_MODE_OPEN_MEMORY_POINT. Formats 6, 8 and above 10: MIX_ERR_FORMAT.
MIX_RESULT OutputSoftwareCreateSample(MixOut out, uint32_t mode, void* format, void** sample);
// The same for a sample whose data LoadData writes next: the data is not cleared first
// (m_dataUnfilled), only the guard bytes around it.
MIX_RESULT OutputSoftwareCreateSampleForLoad(MixOut out, uint32_t mode, void* format, void** sample);
Output* OutputEmulatedCreate(SystemI* system);

// The back ends, each a description (refilled on every call) or, for the OpenAL output,
// the class the registry builds for type 8.
MixOutputDescription* MixOutputDescWavWriterNrt();
MixOutputDescription* MixOutputDescNoSound();
MixOutputDescription* MixOutputDescNoSoundNrt();
MixOutputDescription* MixOutputDescOpenAL();
MixOutputDescription* MixOutputDescWinMm();
MixOutputDescription* MixOutputDescWasapi();
MixOutputDescription* MixOutputDescAsio();
Output* MixOutputOpenALCreate();

class PluginFactory;
// Registers the platform's device outputs in their fixed order. Always MIX_OK.
MIX_RESULT MixOutputRegisterPlatform(PluginFactory* registry);
// The type that "autodetect" stands for here: the OpenAL output when OpenAL opens a
// device, else no sound.
MIX_RESULT MixOutputDefaultType(int32_t* type);

// The DirectSound output, registered only where its library loads (on this platform only
// where a test installed the stand-in's machine); the registry builds its own class.
MixOutputDescription* MixOutputDescDSound();
Output* MixOutputDSoundCreate();
bool MixOutputDSoundPresent();

}  // namespace IMixer
