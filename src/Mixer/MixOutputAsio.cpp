// The ASIO output: one driver, loaded by name through the driver list, calls the output at
// every buffer switch on its own thread; the output mixes one driver buffer there and
// writes each output channel in its native sample type, and copies the input channels
// into the record buffer as floats. ASIO callbacks carry no user data, so one ASIO output
// per process receives them.
#include <cmath>
#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixOutputAsio.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
// Init fills this block, the buffer switch works on it from the driver's thread, and Close empties
// it. m_buffers and m_channels run in parallel, inputs first and outputs after them: with two
// inputs and two outputs, entries 0 and 1 are inputs and 2 and 3 are outputs.
struct AsioOutput {
    AsioDriverList* m_list;
    int32_t m_inputs, m_outputs;
    int32_t m_mixChannels;  // the system's output channels: what one mixed frame holds
    int32_t m_minSize, m_maxSize, m_block, m_granularity;
    float* m_mix;
    // Interleaved by the recording sound's channel count, not by the driver's input count;
    // RecordStart allocates it.
    float* m_record;
    // Counted in frames, while RecordLock takes its offsets in bytes.
    uint32_t m_recordPosition;
    bool m_recordLoop;
    // Kept in the block, not on Init's stack, because the driver is given a pointer to it and
    // calls through it until the buffers are disposed.
    AsioCallbacks m_callbacks;
    AsioBufferInfo* m_buffers;
    // The system's channel name list points into these records, so they must live as long as that
    // list.
    AsioChannelInfo* m_channels;
    bool m_outputReady;
};

// Stands in for the user data ASIO callbacks lack. Init sets it before the buffers are created,
// and Close clears it once the driver is gone; a switch that finds it null does nothing.
MixOut s_receiver = nullptr;

AsioOutput* Self(MixOut out) { return (AsioOutput*)out->m_pluginData; }

// The driver queries may come before Init, so whichever call needs the list first creates it. It
// then stays until Close.
MIX_RESULT EnsureList(AsioOutput* self) {
    if (!self->m_list) self->m_list = AsioDriverListCreate();
    return self->m_list ? MIX_OK : MIX_ERR_NO_MEMORY;
}

// Byte order of the big-endian types: reverse each sample's bytes in place.
void Swap(uint8_t* p, int32_t bytes) {
    // Only half the bytes are visited, as each step swaps a pair. With three bytes, 0 and 2 change
    // places and the middle one stays.
    for (int32_t i = 0; i < bytes / 2; ++i) {
        uint8_t t = p[i];
        p[i] = p[bytes - 1 - i];
        p[bytes - 1 - i] = t;
    }
}

float Clamp(float x) { return x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x; }
}  // namespace

int32_t AsioSampleBytes(int32_t type) {
    // Clearing bit 16 folds each little-endian type onto its big-endian twin, since both have the
    // same size. Whatever is not listed, unknown types included, counts as four bytes.
    switch (type & ~16) {
    case ASIO_INT16_MSB: return 2;
    case ASIO_INT24_MSB: return 3;
    case ASIO_FLOAT64_MSB: return 8;
    default: return 4;
    }
}

void AsioConvertToDriver(int32_t type, const float* source, int32_t stride, uint8_t* buffer, int32_t frames) {
    bool big = type < 16;
    int32_t bytes = AsioSampleBytes(type);
    for (int32_t i = 0; i < frames; ++i) {
        // A null source stands for silence, so the zero still goes through the conversion for the
        // driver's type.
        float x = source ? source[(size_t)i * (size_t)stride] : 0.0f;
        uint8_t* p = buffer + (size_t)i * (size_t)bytes;
        switch (type & ~16) {
        case ASIO_INT16_MSB: {
            // Truncates toward zero: 0.5 becomes 16383, and -1.0 becomes -32767, so -32768 does
            // not occur.
            int32_t v = (int32_t)(Clamp(x) * 32767.0f);
            p[0] = (uint8_t)v;
            p[1] = (uint8_t)(v >> 8);
            break;
        }
        case ASIO_INT24_MSB: {
            int32_t v = (int32_t)(Clamp(x) * 8388607.0f);
            p[0] = (uint8_t)v;
            p[1] = (uint8_t)(v >> 8);
            p[2] = (uint8_t)(v >> 16);
            break;
        }
        case ASIO_INT32_MSB: {
            // Computed in double because a float cannot hold 2147483647; it would round up to
            // 2147483648, and full scale would overflow the integer.
            int32_t v = (int32_t)((double)Clamp(x) * 2147483647.0);
            for (int b = 0; b < 4; ++b) p[b] = (uint8_t)((uint32_t)v >> (8 * b));
            break;
        }
        // Floats go out unclamped, so values beyond 1.0 reach the driver as they are.
        case ASIO_FLOAT32_MSB: memcpy(p, &x, 4); break;
        case ASIO_FLOAT64_MSB: {
            double d = x;
            memcpy(p, &d, 8);
            break;
        }
        case 8: case 9: case 10: case 11: memset(p, 0, 4); break;
        default: continue;  // an unknown type: left as the driver gave it
        }
        // The cases above lay the bytes down low byte first, which for the copied floats relies on
        // a little-endian host. Big-endian types are turned round here in one place.
        if (big) Swap(p, bytes);
    }
}

void AsioConvertFromDriver(int32_t type, const uint8_t* buffer, float* target, int32_t stride, int32_t frames) {
    bool big = type < 16;
    int32_t bytes = AsioSampleBytes(type);
    for (int32_t i = 0; i < frames; ++i) {
        // Works on a copy so that the swap does not alter the driver's buffer. Eight bytes hold
        // the largest sample, a 64-bit float.
        uint8_t p[8];
        memcpy(p, buffer + (size_t)i * (size_t)bytes, (size_t)bytes);
        if (big) Swap(p, bytes);
        float& out = target[(size_t)i * (size_t)stride];
        switch (type & ~16) {
        // The cast to 16 bits restores the sign: the bytes 00 80 give -32768, which becomes -1.0.
        case ASIO_INT16_MSB: out = (float)(int16_t)(p[0] | p[1] << 8) / 32768.0f; break;
        case ASIO_INT24_MSB: {
            // The three bytes go to the top of the word, and the shift back down extends the sign:
            // FF FF FF becomes FFFFFF00 and then -1.
            int32_t v = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
            out = (float)v / 8388608.0f;
            break;
        }
        case ASIO_INT32_MSB: {
            int32_t v = (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
            // Divided in double, so rounding to float happens once, at the end.
            out = (float)((double)v / 2147483648.0);
            break;
        }
        case ASIO_FLOAT32_MSB: memcpy(&out, p, 4); break;
        case ASIO_FLOAT64_MSB: {
            double d;
            memcpy(&d, p, 8);
            out = (float)d;
            break;
        }
        case 8: case 9: case 10: case 11: out = 0.0f; break;
        default: break;
        }
    }
}

namespace {
MIX_RESULT DriverCount(MixOut out, int32_t* count) {
    AsioOutput* self = Self(out);
    if (!count) return MIX_ERR_BAD_PARAM;
    if (EnsureList(self) != MIX_OK) return MIX_ERR_NO_MEMORY;
    *count = AsioDriverListCount(self->m_list);
    return MIX_OK;
}

MIX_RESULT DriverName(MixOut out, int32_t index, char* name, int32_t capacity) {
    AsioOutput* self = Self(out);
    if (EnsureList(self) != MIX_OK) return MIX_ERR_NO_MEMORY;
    if (name && capacity > 0) AsioDriverListGetName(self->m_list, index, name, capacity);
    return MIX_OK;
}

// Answers only whether a driver is installed; the index and the caps pointer are not used.
MIX_RESULT DriverCaps(MixOut out, int32_t, uint32_t*) {
    AsioOutput* self = Self(out);
    if (EnsureList(self) != MIX_OK) return MIX_ERR_NO_MEMORY;
    return AsioDriverListCount(self->m_list) > 0 ? MIX_OK : MIX_ERR_NO_DRIVERS;
}

// Answers the driver's questions to its host; 0 means no or unknown. Saying yes to time info lets
// the driver call SwitchTimeInfo in place of Switch, and both lead to the same pass.
int32_t Message(int32_t selector, int32_t value, void*, double*) {
    switch (selector) {
    case ASIO_MSG_SELECTOR_SUPPORTED:
        return value == 2 || value == 3 || value == 5 || value == 6 || value == 7 || value == 8 || value == 9;
    case ASIO_MSG_ENGINE_VERSION: return 2;
    case ASIO_MSG_RESET_REQUEST:
    case ASIO_MSG_RESYNC_REQUEST:
    case ASIO_MSG_LATENCIES_CHANGED:
    case ASIO_MSG_SUPPORTS_TIME_INFO: return 1;
    default: return 0;
    }
}

void SampleRateChanged(double) {}

// One buffer switch on the driver's thread; `index` picks which half of each channel's double
// buffer to use. Inputs are stored first, then one block is mixed and spread over the outputs. The
// time record is passed back unread.
AsioTime* SwitchTimeInfo(AsioTime* time, int32_t index, int32_t) {
    MixOut out = s_receiver;
    if (!out) return time;
    AsioOutput* self = Self(out);
    Output* base = out->m_output;
    SystemI* sys = base->m_system;
    int32_t block = self->m_block;
    SoundI* sound = base->m_recordSound;
    if (base->m_recording && sound && self->m_record) {
        int32_t channels = sound->m_channels;
        for (int32_t i = 0; i < self->m_inputs; ++i) {
            const AsioChannelInfo& c = self->m_channels[i];
            // Inputs beyond the sound's channels are dropped. If the sound has more channels than
            // the driver has inputs, the extra ones keep the zeros of the allocation.
            if (c.channel >= channels) continue;
            // The channel count is also the stride. In a stereo recording at frame 256, input
            // channel 1 starts at float 256 * 2 + 1 = 513 and fills every second float.
            AsioConvertFromDriver(c.type, (const uint8_t*)self->m_buffers[i].buffers[index],
                                  self->m_record + (size_t)self->m_recordPosition * (size_t)channels + (size_t)c.channel,
                                  channels, block);
        }
        self->m_recordPosition += (uint32_t)block;
        // The ring is two driver blocks long and the position moves by whole blocks, so a block
        // does not straddle the end. With blocks of 256 the position goes 0, 256, and at 512 back
        // to 0, where a recording without loop stops.
        if (self->m_recordPosition >= base->m_recordLength) {
            self->m_recordPosition = 0;
            if (!self->m_recordLoop) base->m_recording = false;
        }
    }
    // If the mix fails, the switch ends here: the output buffers are not written and the driver
    // gets no ready signal.
    if (out->m_readFromMixer(out, self->m_mix, (uint32_t)block) != MIX_OK) return time;
    // The first driver channels, as many as one mixed frame holds, take the mix through
    // the speaker map; the driver's further channels keep the silence they were made with.
    int32_t k = 0;
    for (int32_t i = self->m_inputs; i < self->m_inputs + self->m_outputs; ++i) {
        const AsioChannelInfo& c = self->m_channels[i];
        if (c.channel >= self->m_mixChannels) continue;
        // The map is indexed by the count of outputs served so far. An entry of 1 at position 0
        // sends the mix's second channel to the first output; an entry of 5 with a stereo mix
        // gives silence.
        int32_t m = k < 8 ? sys->m_asioSpeakerMap[k] : k;
        ++k;
        // 8 is the map's silence; a channel the mix does not have is silent too.
        const float* source = m >= 0 && m < 8 && m < self->m_mixChannels ? self->m_mix + m : nullptr;
        AsioConvertToDriver(c.type, source, self->m_mixChannels, (uint8_t*)self->m_buffers[i].buffers[index], block);
    }
    // Signalled only after the last channel is written, and only to a driver that accepted the
    // call during Init.
    if (self->m_outputReady) AsioHostOutputReady();
    return time;
}

// The callback for drivers that do not use time info. It builds the record itself, and the flags
// stay zero when the position cannot be read.
void Switch(int32_t index, int32_t direct) {
    AsioTime time = {};
    if (AsioHostGetSamplePosition(&time.samplePosition, &time.systemTime) == ASIO_OK) time.flags = 0x3;
    SwitchTimeInfo(&time, index, direct);
}

// Clearing the pointers makes a second call harmless, as when Init calls this and then Close does.
// It also tells Close, through m_buffers, that the driver has no buffers to dispose.
void FreeBuffers(AsioOutput* self) {
    MIX_FREE(self->m_buffers);
    MIX_FREE(self->m_channels);
    MIX_FREE(self->m_mix);
    self->m_buffers = nullptr;
    self->m_channels = nullptr;
    self->m_mix = nullptr;
}

MIX_RESULT Close(MixOut out);

// The driver dictates the geometry: its preferred block size is used, the requested block length
// and count are ignored, and its rate and the float format are written back to the caller. The
// order matters, since each host call needs the driver loaded and initialised before it.
MIX_RESULT Init(MixOut out, int32_t driver, uint32_t, int32_t* rate, int32_t channels, uint32_t* format, uint32_t,
                int32_t, void* extra) {
    AsioOutput* self = Self(out);
    SystemI* sys = out->m_output->m_system;
    if (EnsureList(self) != MIX_OK) return MIX_ERR_NO_MEMORY;
    if (AsioDriverListCount(self->m_list) == 0) return MIX_ERR_OUTPUT_INIT;
    // The core does not close an output whose init failed: undo what was done here.
    auto fail = [&](MIX_RESULT result) {
        Close(out);
        return result;
    };
    // A negative index selects the first driver of the list.
    if (driver < 0) driver = 0;
    // Longer than the 128 characters a list entry can hold, so the name is not shortened with dots
    // and Load can match it.
    char name[256] = {};
    if (AsioDriverListGetName(self->m_list, driver, name, sizeof name) != ASIO_OK) return fail(MIX_ERR_OUTPUT_INIT);
    AsioDriverInfo info = {};
    info.m_systemReference = extra;
    if (!AsioDriverListLoad(self->m_list, name)) return fail(MIX_ERR_OUTPUT_INIT);
    *format = MIX_FORMAT_PCMFLOAT;
    double driverRate = 0;
    // The chain stops at the first failure, so a driver that refused init is asked nothing more. A
    // block size of zero or less is refused because it sizes the mix buffer and the record ring.
    if (AsioHostInit(&info) != ASIO_OK ||
        AsioHostGetBufferSize(&self->m_minSize, &self->m_maxSize, &self->m_block, &self->m_granularity) != ASIO_OK ||
        AsioHostGetSampleRate(&driverRate) != ASIO_OK || self->m_block <= 0)
        return fail(MIX_ERR_OUTPUT_INIT);
    *rate = (int32_t)driverRate;
    // Tried once here, so that the switch makes the call only for drivers that support it.
    self->m_outputReady = AsioHostOutputReady() == ASIO_OK;
    if (AsioHostGetChannels(&self->m_inputs, &self->m_outputs) != ASIO_OK || self->m_inputs < 0 || self->m_outputs < 0)
        return fail(MIX_ERR_OUTPUT_INIT);
    self->m_mixChannels = channels;
    int32_t total = self->m_inputs + self->m_outputs;
    // At least one element is requested, so for a driver without channels null still means out of
    // memory.
    self->m_buffers = (AsioBufferInfo*)MIX_CALLOC(sizeof(AsioBufferInfo) * (size_t)(total ? total : 1));
    // Each allocation is tried only if the one before succeeded, which makes the single test of
    // m_mix below cover all three.
    self->m_channels =
        self->m_buffers ? (AsioChannelInfo*)MIX_CALLOC(sizeof(AsioChannelInfo) * (size_t)(total ? total : 1)) : nullptr;
    self->m_mix = self->m_channels ? (float*)MIX_CALLOC(sizeof(float) * (size_t)self->m_block * (size_t)channels)
                                   : nullptr;
    if (!self->m_mix) {
        // Freed before fail, so that Close finds m_buffers null and does not dispose buffers the
        // driver has not created.
        FreeBuffers(self);
        return fail(MIX_ERR_NO_MEMORY);
    }
    for (int32_t i = 0; i < total; ++i) {
        bool input = i < self->m_inputs;
        self->m_buffers[i].isInput = input;
        // Channel numbers restart at 0 for the outputs: with two inputs, entry 2 is output channel
        // 0.
        self->m_buffers[i].channel = input ? i : i - self->m_inputs;
        // A channel the driver tells nothing about keeps an unknown type: never written.
        self->m_channels[i].isInput = input;
        self->m_channels[i].channel = self->m_buffers[i].channel;
        self->m_channels[i].type = -1;
    }
    // The callbacks and the receiver must be in place before the buffers are created, as the
    // driver may use them from then on.
    self->m_callbacks = AsioCallbacks{Switch, SampleRateChanged, Message, SwitchTimeInfo};
    s_receiver = out;
    if (AsioHostCreateBuffers(self->m_buffers, total, self->m_block, &self->m_callbacks) != ASIO_OK) {
        FreeBuffers(self);
        return fail(MIX_ERR_OUTPUT_BUFFER);
    }
    // Only the pointer array is allocated; the names stay in m_channels, so Close frees the array
    // and not the strings.
    sys->m_asioChannelNames = (char**)MIX_CALLOC(sizeof(char*) * (size_t)(self->m_outputs ? self->m_outputs : 1));
    if (!sys->m_asioChannelNames) return fail(MIX_ERR_NO_MEMORY);
    sys->m_asioChannelNameCount = 0;
    for (int32_t i = 0; i < total; ++i) {
        AsioChannelInfo& c = self->m_channels[i];
        // Stops at the first channel without information. It and those after it keep type -1, and
        // their names are not listed.
        if (AsioHostGetChannelInfo(&c) != ASIO_OK) break;
        c.name[sizeof c.name - 1] = 0;
        if (!c.isInput) sys->m_asioChannelNames[sys->m_asioChannelNameCount++] = c.name;
    }
    return MIX_OK;
}

// Also cleans up after an Init that failed halfway, so each step copes with parts that were not
// set up. Buffers are disposed before the exit, which releases the driver object, and the arrays
// are freed only after the driver has let go of them.
MIX_RESULT Close(MixOut out) {
    AsioOutput* self = Self(out);
    SystemI* sys = out->m_output->m_system;
    // The host's current driver is this output's only while its list has one loaded.
    if (self->m_list && self->m_list->m_current >= 0) {
        if (self->m_buffers) AsioHostDisposeBuffers();
        AsioHostExit();
    }
    if (s_receiver == out) s_receiver = nullptr;
    FreeBuffers(self);
    MIX_FREE(self->m_record);
    self->m_record = nullptr;
    AsioDriverListDestroy(self->m_list);
    self->m_list = nullptr;
    MIX_FREE(sys->m_asioChannelNames);
    sys->m_asioChannelNames = nullptr;
    sys->m_asioChannelNameCount = 0;
    return MIX_OK;
}

// Start and Stop act on the process's current driver, so they need nothing from the plug-in block.
MIX_RESULT Start(MixOut) { return AsioHostStart() == ASIO_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER; }
MIX_RESULT Stop(MixOut) { return AsioHostStop() == ASIO_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER; }

MIX_RESULT Handle(MixOut out, void** handle) {
    if (!handle) return MIX_ERR_BAD_PARAM;
    *handle = Self(out)->m_list;
    return MIX_OK;
}

// There is one record device, the inputs of the loaded driver, however many drivers are installed.
// RecordInfo accordingly accepts only index 0.
MIX_RESULT RecordCount(MixOut, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = 1;
    return MIX_OK;
}

MIX_RESULT RecordInfo(MixOut out, int32_t index, char* name, int32_t capacity, uint8_t*) {
    AsioOutput* self = Self(out);
    if (index != 0) return MIX_ERR_BAD_PARAM;
    if (EnsureList(self) != MIX_OK) return MIX_ERR_NO_MEMORY;
    if (name && capacity > 0) AsioDriverListGetName(self->m_list, 0, name, capacity);
    return MIX_OK;
}

// Prepares the ring; the copying is done by the buffer switch while the output's m_recording is
// set. Init must have run, since the length comes from the driver's block: 512 frames give a ring
// of 1024, or 8192 bytes for a stereo sound.
MIX_RESULT RecordStart(MixOut out, int32_t, SoundI* sound, bool loop) {
    AsioOutput* self = Self(out);
    Output* base = out->m_output;
    if (!sound || sound->m_channels < 1) return MIX_ERR_BAD_PARAM;
    MIX_FREE(self->m_record);
    base->m_recordSound = sound;
    base->m_recordLength = 2 * (uint32_t)self->m_block;
    base->m_recordFormat = MIX_FORMAT_PCMFLOAT;
    self->m_recordLoop = loop;
    self->m_record = (float*)MIX_CALLOC(sizeof(float) * base->m_recordLength * (size_t)sound->m_channels);
    self->m_recordPosition = 0;
    return self->m_record ? MIX_OK : MIX_ERR_NO_MEMORY;
}

// Used for recordStop. The driver keeps running for playback, and the ring stays readable until
// the next RecordStart or Close.
MIX_RESULT RecordNothing(MixOut) { return MIX_OK; }
// RecordLock hands out pointers into the ring itself, so there is nothing to copy back.
MIX_RESULT RecordUnlock(MixOut, void*, void*, uint32_t, uint32_t) { return MIX_OK; }

MIX_RESULT RecordPosition(MixOut out, uint32_t* frames) {
    if (!frames) return MIX_ERR_BAD_PARAM;
    *frames = Self(out)->m_recordPosition;
    return MIX_OK;
}

MIX_RESULT RecordLock(MixOut out, uint32_t offset, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    AsioOutput* self = Self(out);
    Output* base = out->m_output;
    if (!p1 || !p2 || !l1 || !l2) return MIX_ERR_BAD_PARAM;
    if (!base->m_recordSound || !self->m_record) return MIX_ERR_INTERNAL;
    // The ring's size in bytes, four per float.
    uint32_t ring = base->m_recordLength * (uint32_t)base->m_recordSound->m_channels * 4;
    // OutputRingRegions needs an offset below the ring's size, so anything else is refused with
    // empty regions.
    if (offset >= ring) {
        *p1 = *p2 = nullptr;
        *l1 = *l2 = 0;
        return MIX_ERR_BAD_PARAM;
    }
    // More than one full turn would make the two regions overlap. In a ring of 8192 bytes, 4096
    // bytes from offset 6144 come back as 2048 at the end and 2048 from the start.
    if (length > ring) length = ring;
    OutputRingRegions((uint8_t*)self->m_record, ring, offset, length, p1, p2, l1, l2);
    return MIX_OK;
}
}  // namespace

MixOutputDescription* MixOutputDescAsio() {
    static MixOutputDescription s_desc;
    s_desc = MixOutputDescription{};
    s_desc.m_name = "QMix ASIO Output";
    s_desc.m_version = 0x10100;
    // Not polling, so no position, lock or unlock is given: the driver's thread pulls the mix
    // through the read function.
    s_desc.m_polling = 0;
    s_desc.m_type = MIX_OUTPUT_ASIO;
    s_desc.m_instanceSize = sizeof(AsioOutput);
    s_desc.m_getNumDrivers = DriverCount;
    s_desc.m_getDriverName = DriverName;
    s_desc.m_getDriverCaps = DriverCaps;
    s_desc.m_init = Init;
    s_desc.m_close = Close;
    s_desc.m_getHandle = Handle;
    s_desc.m_start = Start;
    s_desc.m_stop = Stop;
    s_desc.m_recordGetNumDrivers = RecordCount;
    s_desc.m_recordGetDriverInfo = RecordInfo;
    s_desc.m_recordStart = RecordStart;
    s_desc.m_recordStop = RecordNothing;
    s_desc.m_recordGetPosition = RecordPosition;
    s_desc.m_recordLock = RecordLock;
    s_desc.m_recordUnlock = RecordUnlock;
    return &s_desc;
}

}  // namespace IMixer
