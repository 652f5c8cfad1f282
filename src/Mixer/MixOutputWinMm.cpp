// The WinMM output: the whole mix ring is one wave header that loops forever on the
// wave-out device; the core's mixer thread refills it behind the device's byte position.
// Recording keeps 100 wave-in headers of 5 ms queued: the device's callback only counts a
// filled block and wakes the "QMix Record thread", which requeues the block before it, so
// the block just filled stays out of the queue for the core to copy.
#include <atomic>
#include <cstring>
#include <new>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixThread.h"
#include "Platform/WinMm/WinMm.h"

namespace IMixer {

namespace {
// 100 blocks of 5 ms make a ring of about half a second. The core has to copy a block before the
// device comes round to it again.
constexpr uint32_t WINMM_RECORD_BLOCKS = 100;
constexpr uint32_t WINMM_RECORD_BLOCK_MS = 5;

// Sub-format identifiers of the extensible wave format, in their byte order.
constexpr uint8_t SUBTYPE_PCM[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr uint8_t SUBTYPE_FLOAT[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};

// State shared by three parties: the device callback raises m_filled, the record thread raises
// m_requeued, and the core reads the ring through RecordPosition and RecordLock. Both counters run
// on past 100 and are reduced modulo the block count where a slot is needed. The device holds a
// pointer to this object, so it must outlive the device.
struct WinMmRecord {
    WinMmIn* m_device = nullptr;
    Thread m_thread;
    std::atomic<bool> m_active{false};
    std::atomic<uint32_t> m_requeued{0};
    std::atomic<uint32_t> m_filled{0};
    uint8_t* m_ring = nullptr;
    WinMmHeader m_headers[WINMM_RECORD_BLOCKS] = {};
    uint32_t m_blockBytes = 0;
    // Bytes per frame, used to turn a byte position into frames.
    uint32_t m_blockAlign = 0;
};

// The plug-in's block (zeroed by the core); the record state is an object of its own.
struct WinMmOutput {
    bool m_comReady;
    WinMmOut* m_device;
    bool m_playing;
    uint8_t* m_ring;
    uint32_t m_ringBytes;
    uint32_t m_headerCount;
    WinMmHeader m_header;
    WinMmRecord* m_record;
};

WinMmOutput* Self(MixOut out) { return (WinMmOutput*)out->m_pluginData; }

// Bits per sample, looked up by format number. A number above MIX_FORMAT_PCMFLOAT gives 0, which
// makes the block align in WaveFormat 0 too.
uint32_t FormatBits(uint32_t format) {
    static const uint32_t s_bits[] = {0, 8, 16, 24, 32, 32};
    return format <= MIX_FORMAT_PCMFLOAT ? s_bits[format] : 0;
}

// Plain PCM up to 16 bits and 2 channels, else the extensible form with no channel mask.
WinMmWaveFormat WaveFormat(uint32_t rate, uint32_t channels, uint32_t format, bool extensible) {
    WinMmWaveFormat f = {};
    uint32_t bits = FormatBits(format);
    f.channels = (uint16_t)channels;
    f.rate = rate;
    f.bits = (uint16_t)bits;
    // 16-bit stereo gives 16 * 2 / 8 = 4 bytes per frame, and 4 * 44100 = 176400 bytes per second
    // below.
    f.blockAlign = (uint16_t)(bits * channels / 8);
    f.bytesPerSecond = rate * f.blockAlign;
    if (!extensible && bits <= 16 && channels <= 2) {
        f.tag = WINMM_TAG_PCM;
        return f;
    }
    f.tag = WINMM_TAG_EXTENSIBLE;
    // The bytes that follow the basic format: 2 for the valid bits, 4 for the channel mask and 16
    // for the sub-format.
    f.extraSize = 22;
    f.validBits = (uint16_t)bits;
    f.channelMask = 0;
    memcpy(f.subFormat, format == MIX_FORMAT_PCMFLOAT ? SUBTYPE_FLOAT : SUBTYPE_PCM, 16);
    return f;
}

MIX_RESULT DriverCount(MixOut, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = (int32_t)WinMmOutCount();
    return MIX_OK;
}

MIX_RESULT DriverName(MixOut, int32_t index, char* name, int32_t capacity) {
    char product[32] = {};
    // The name is fetched even when the caller passes no buffer, so a bad index is reported either
    // way.
    if (WinMmOutProductName((uint32_t)index, product) != WINMM_OK) return MIX_ERR_BAD_PARAM;
    if (name && capacity > 0) {
        MixStrCopyN(name, product, (uint32_t)capacity);
        // The copy stops at the buffer's end; a name that fills it is cut, never left open.
        name[capacity - 1] = 0;
    }
    return MIX_OK;
}

// Finds the supported formats by opening the device with each one at 44100 Hz and closing it at
// once. Any failed open leaves its bit out, so a device that is busy elsewhere can report fewer
// formats than it supports. Bits already set in caps are kept.
MIX_RESULT DriverCaps(MixOut, int32_t index, uint32_t* caps) {
    struct Probe {
        uint32_t channels, format, bit;
    };
    static const Probe s_probes[] = {
        {8, MIX_FORMAT_PCM16, 0x4},   {2, MIX_FORMAT_PCM8, 0x8},  {2, MIX_FORMAT_PCM16, 0x10},
        {2, MIX_FORMAT_PCM24, 0x20},  {2, MIX_FORMAT_PCM32, 0x40}, {2, MIX_FORMAT_PCMFLOAT, 0x80},
    };
    if (!caps) return MIX_ERR_BAD_PARAM;
    for (const Probe& p : s_probes) {
        WinMmWaveFormat f = WaveFormat(44100, p.channels, p.format, false);
        WinMmOut* device = nullptr;
        if (WinMmOutOpen(&device, (uint32_t)index, &f) != WINMM_OK) continue;
        WinMmOutClose(device);
        *caps |= p.bit;
    }
    return MIX_OK;
}

// Opens the device, allocates the ring and prepares one header over all of it. Nothing plays yet:
// Start queues the header.
MIX_RESULT Init(MixOut out, int32_t driver, uint32_t, int32_t* rate, int32_t channels, uint32_t* format,
                uint32_t blockLength, int32_t blockCount, void*) {
    WinMmOutput* self = Self(out);
    self->m_comReady = true;
    WinMmWaveFormat f = WaveFormat((uint32_t)*rate, (uint32_t)channels, *format, false);
    uint32_t r = WinMmOutOpen(&self->m_device, (uint32_t)driver, &f);
    if (r == WINMM_ERR_BAD_FORMAT) return MIX_ERR_FORMAT;
    if (r == WINMM_ERR_ALLOCATED) return MIX_ERR_OUTPUT_BUSY;
    if (r != WINMM_OK) return MIX_ERR_OUTPUT_INIT;
    // With 1024 frames per block, 4 blocks and 4 bytes per frame, the ring is 16384 bytes.
    self->m_ringBytes = blockLength * (uint32_t)blockCount * f.blockAlign;
    self->m_headerCount = 1;
    // The core does not close an output whose init failed: undo what was done here.
    auto fail = [&](MIX_RESULT result) {
        MIX_FREE(self->m_ring);
        self->m_ring = nullptr;
        WinMmOutClose(self->m_device);
        self->m_device = nullptr;
        self->m_headerCount = 0;
        return result;
    };
    self->m_ring = (uint8_t*)MIX_CALLOC(self->m_ringBytes);
    if (!self->m_ring) return fail(MIX_ERR_NO_MEMORY);
    WinMmHeader& h = self->m_header;
    h = WinMmHeader{};
    h.data = self->m_ring;
    h.length = self->m_ringBytes;
    // Both loop flags sit on the same header, so the loop consists of this one buffer and no
    // second header has to be queued in time.
    h.flags = WINMM_HDR_BEGIN_LOOP | WINMM_HDR_END_LOOP;
    h.loops = 0xFFFFFFFF;
    if (WinMmOutPrepare(self->m_device, &h) != WINMM_OK) {
        self->m_playing = false;
        return fail(MIX_ERR_OUTPUT_BUFFER);
    }
    return MIX_OK;
}

MIX_RESULT Close(MixOut out) {
    WinMmOutput* self = Self(out);
    self->m_playing = false;
    // The header is unprepared while the ring it points to still exists, and the device is closed
    // after that. WinMM refuses to unprepare a header that is still queued, so Stop with its reset
    // has to come first.
    if (self->m_headerCount && self->m_device) WinMmOutUnprepare(self->m_device, &self->m_header);
    self->m_header.flags &= ~WINMM_HDR_PREPARED;
    self->m_header.loops = 0;
    self->m_headerCount = 0;
    MIX_FREE(self->m_ring);
    self->m_ring = nullptr;
    if (self->m_device) WinMmOutClose(self->m_device);
    self->m_device = nullptr;
    return MIX_OK;
}

MIX_RESULT Start(MixOut out) {
    WinMmOutput* self = Self(out);
    // The cast is unchecked, so the core's object for this plug-in must be an OutputPolling. The
    // mixer thread is started before the header is queued, so the refilling is under way when the
    // device begins to loop.
    MIX_RESULT r = ((OutputPolling*)out->m_output)->StartMixerThread();
    if (r != MIX_OK) return r;
    self->m_playing = true;
    for (uint32_t i = 0; i < self->m_headerCount; ++i) {
        if (WinMmOutWrite(self->m_device, &self->m_header) != WINMM_OK) {
            self->m_playing = false;
            return MIX_ERR_OUTPUT_DRIVER;
        }
    }
    return MIX_OK;
}

MIX_RESULT Stop(MixOut out) {
    WinMmOutput* self = Self(out);
    ((OutputPolling*)out->m_output)->StopMixerThread();
    self->m_playing = false;
    // The header loops without end, so a reset is what makes the device give it back; Close can
    // then unprepare it.
    if (self->m_device) WinMmOutReset(self->m_device);
    return MIX_OK;
}

MIX_RESULT Handle(MixOut out, void** handle) {
    if (!handle) return MIX_ERR_BAD_PARAM;
    *handle = Self(out)->m_device;
    return MIX_OK;
}

// Gives the frames played since the device started, not an offset in the ring. For 16-bit stereo
// the divisor is 32, so 176400 bytes * 8 / 32 = 44100 frames. A zero divisor gives 0 instead of a
// division by zero.
MIX_RESULT Position(MixOut out, uint32_t* frames) {
    WinMmOutput* self = Self(out);
    if (!frames) return MIX_ERR_BAD_PARAM;
    uint32_t bytes = 0;
    WinMmOutPositionBytes(self->m_device, &bytes);
    SystemI* sys = out->m_output->m_system;
    int32_t bits = 0;
    sys->GetSoftwareFormat(nullptr, nullptr, nullptr, nullptr, nullptr, &bits);
    uint32_t divisor = (uint32_t)bits * (uint32_t)sys->m_speakerChannels;
    // 64 bits: the byte count keeps growing over the loop and x 8 would wrap at 512 MiB.
    *frames = divisor ? (uint32_t)((uint64_t)bytes * 8 / divisor) : 0;
    return MIX_OK;
}

MIX_RESULT Lock(MixOut out, uint32_t offset, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    WinMmOutput* self = Self(out);
    if (!self->m_ring || !self->m_ringBytes || !p1 || !p2 || !l1 || !l2) return MIX_ERR_BAD_PARAM;
    // A block never spans more than the ring, so the second region stays inside it.
    if (length > self->m_ringBytes) length = self->m_ringBytes;
    // The offset may run past the end and is wrapped: in a ring of 16384 bytes, 20480 becomes
    // 4096. RecordLock refuses such an offset instead.
    OutputRingRegions(self->m_ring, self->m_ringBytes, offset % self->m_ringBytes, length, p1, p2, l1, l2);
    return MIX_OK;
}

MIX_RESULT RecordCount(MixOut, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = (int32_t)WinMmInCount();
    return MIX_OK;
}

MIX_RESULT RecordInfo(MixOut, int32_t index, char* name, int32_t capacity, uint8_t*) {
    char product[32] = {};
    if (WinMmInProductName((uint32_t)index, product) != WINMM_OK) return MIX_ERR_BAD_PARAM;
    if (name && capacity > 0) {
        // One byte is held back for the terminator, so a buffer of capacity 1 receives an empty
        // string.
        MixStrCopyN(name, product, (uint32_t)capacity - 1);
        name[capacity - 1] = 0;
    }
    return MIX_OK;
}

// Runs in the device's callback, where WinMM does not allow calls to other wave functions, as they
// can deadlock. It therefore counts and wakes, and RecordPass does the queueing.
void RecordCallback(WinMmIn*, uint32_t message, uintptr_t user, uintptr_t, uintptr_t) {
    WinMmRecord* record = (WinMmRecord*)user;
    if (message != WINMM_MSG_IN_DATA || !record->m_active.load()) return;
    // The count is raised before the wake, so the woken thread finds the new block.
    record->m_filled.fetch_add(1);
    record->m_thread.Wake();
}

// Handles each block that was filled but not yet followed up, so several callbacks before one wake
// are caught up in one pass. After block 0 fills, header 0 is unprepared and header 99 queued;
// after block 1, header 1 is unprepared and header 0 queued. The device thus keeps 99 headers once
// the pass has caught up.
void RecordPass(void* argument) {
    WinMmRecord* record = (WinMmRecord*)argument;
    while (record->m_active.load() && record->m_requeued.load() < record->m_filled.load()) {
        uint32_t i = record->m_requeued.load() % WINMM_RECORD_BLOCKS;
        WinMmInUnprepare(record->m_device, &record->m_headers[i]);
        // Block 0 has no lower neighbour, so it wraps to block 99, the one RecordStart left out of
        // the queue.
        WinMmHeader* back = &record->m_headers[i ? i - 1 : WINMM_RECORD_BLOCKS - 1];
        WinMmInPrepare(record->m_device, back);
        WinMmInAdd(record->m_device, back);
        record->m_requeued.fetch_add(1);
    }
}

// Undoes a recording in any state it reached; the device is closed last.
void RecordRelease(WinMmOutput* self) {
    WinMmRecord* record = self->m_record;
    if (!record) return;
    // Cleared before the reset, because the reset hands back every queued header through the
    // callback, which must not count them as recorded blocks.
    record->m_active = false;
    // The thread must be gone before the headers are touched, or it could requeue one during the
    // teardown.
    record->m_thread.Stop();
    if (record->m_device) {
        // WinMM will not unprepare a queued header or close a device that still holds buffers,
        // hence reset, unprepare, close. The ring and the record are freed last, as the device
        // refers to both until then.
        WinMmInReset(record->m_device);
        for (WinMmHeader& h : record->m_headers) {
            if (h.flags & WINMM_HDR_PREPARED) WinMmInUnprepare(record->m_device, &h);
            h.flags = 0;
        }
        WinMmInClose(record->m_device);
    }
    MIX_FREE(record->m_ring);
    MIX_DELETE(record);
    self->m_record = nullptr;
}

// Builds the recording in steps, storing the record in m_record early so that RecordRelease can
// undo any later failure. A recording that is still running is released first.
MIX_RESULT RecordStart(MixOut out, int32_t index, SoundI* sound, bool) {
    WinMmOutput* self = Self(out);
    Output* base = out->m_output;
    if (!sound || !sound->m_length) return MIX_ERR_BAD_PARAM;
    if (self->m_record) RecordRelease(self);
    uint32_t rate = (uint32_t)sound->m_defFrequency;
    WinMmWaveFormat f = WaveFormat(rate, (uint32_t)sound->m_channels, sound->m_format, true);
    // The division rounds down: 44100 * 5 / 1000 = 220 frames, so the ring holds 22000 frames and
    // not 22050.
    uint32_t blockFrames = rate * WINMM_RECORD_BLOCK_MS / 1000;
    WinMmRecord* record = MIX_NEW(WinMmRecord);
    if (!record) return MIX_ERR_NO_MEMORY;
    self->m_record = record;
    base->m_recordSound = sound;
    base->m_recordFormat = sound->m_format;
    base->m_recordLength = blockFrames * WINMM_RECORD_BLOCKS;
    record->m_blockAlign = f.blockAlign;
    record->m_blockBytes = blockFrames * f.blockAlign;
    uint32_t r = WinMmInOpen(&record->m_device, (uint32_t)index, &f, RecordCallback, (uintptr_t)record,
                             WINMM_CALLBACK_FUNCTION);
    if (r != WINMM_OK) {
        // Makes sure RecordRelease does not reset or close a device that was not opened.
        record->m_device = nullptr;
        RecordRelease(self);
        return r == WINMM_ERR_ALLOCATED ? MIX_ERR_OUTPUT_BUSY
               : r == WINMM_ERR_BAD_FORMAT ? MIX_ERR_OUTPUT_FORMAT
                                           : MIX_ERR_OUTPUT_BUFFER;
    }
    record->m_ring = (uint8_t*)MIX_CALLOC((size_t)record->m_blockBytes * WINMM_RECORD_BLOCKS);
    if (!record->m_ring) {
        // The callers expect a failed start to leave recording idle.
        RecordRelease(self);
        return MIX_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < WINMM_RECORD_BLOCKS; ++i) {
        WinMmHeader& h = record->m_headers[i];
        h.data = record->m_ring + (size_t)i * record->m_blockBytes;
        h.length = record->m_blockBytes;
        h.recorded = record->m_blockBytes;
        h.user = i;
    }
    // Stops one short: headers 0 to 98 are queued and 99 is held back, so RecordPass has a free
    // header to queue when block 0 fills.
    for (uint32_t i = 0; i + 1 < WINMM_RECORD_BLOCKS; ++i) {
        if (WinMmInPrepare(record->m_device, &record->m_headers[i]) != WINMM_OK ||
            WinMmInAdd(record->m_device, &record->m_headers[i]) != WINMM_OK) {
            RecordRelease(self);
            return MIX_ERR_OUTPUT_BUFFER;
        }
    }
    // Set before the thread and the device start, since both RecordPass and RecordCallback do
    // nothing while it is false.
    record->m_active = true;
    MIX_RESULT started = record->m_thread.Start("QMix Record thread", RecordPass, record, 3, 16384, true, 0);
    if (started != MIX_OK) {
        RecordRelease(self);
        return started;
    }
    // The device starts last, when the thread that requeues its blocks is already there.
    if (WinMmInStart(record->m_device) != WINMM_OK) {
        RecordRelease(self);
        return MIX_ERR_RECORD;
    }
    return MIX_OK;
}

MIX_RESULT RecordStop(MixOut out) {
    RecordRelease(Self(out));
    return MIX_OK;
}

MIX_RESULT RecordPosition(MixOut out, uint32_t* frames) {
    WinMmRecord* record = Self(out)->m_record;
    if (!frames) return MIX_ERR_BAD_PARAM;
    if (!record || !record->m_blockAlign) return MIX_ERR_INTERNAL;
    *frames = record->m_requeued.load() % WINMM_RECORD_BLOCKS * record->m_blockBytes / record->m_blockAlign;
    return MIX_OK;
}

MIX_RESULT RecordLock(MixOut out, uint32_t offset, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    WinMmRecord* record = Self(out)->m_record;
    if (!p1 || !p2 || !l1 || !l2) return MIX_ERR_BAD_PARAM;
    uint32_t ring = record ? record->m_blockBytes * WINMM_RECORD_BLOCKS : 0;
    if (length > ring) length = ring;
    // On failure the regions are cleared, so a caller that ignores the result finds null pointers
    // and zero lengths.
    if (!record || !record->m_ring || offset >= ring) {
        *p1 = *p2 = nullptr;
        *l1 = *l2 = 0;
        return MIX_ERR_BAD_PARAM;
    }
    OutputRingRegions(record->m_ring, ring, offset, length, p1, p2, l1, l2);
    return MIX_OK;
}
}  // namespace

MixOutputDescription* MixOutputDescWinMm() {
    static MixOutputDescription s_desc;
    // The description is one static object, rebuilt on each call, so every caller gets the same
    // pointer.
    s_desc = MixOutputDescription{};
    s_desc.m_name = "QMix WinMM Output";
    s_desc.m_version = 0x10100;
    s_desc.m_polling = 1;
    s_desc.m_type = MIX_OUTPUT_WINMM;
    s_desc.m_instanceSize = sizeof(WinMmOutput);
    s_desc.m_getNumDrivers = DriverCount;
    s_desc.m_getDriverName = DriverName;
    s_desc.m_getDriverCaps = DriverCaps;
    s_desc.m_init = Init;
    s_desc.m_close = Close;
    s_desc.m_getHandle = Handle;
    s_desc.m_getPosition = Position;
    s_desc.m_lock = Lock;
    s_desc.m_start = Start;
    s_desc.m_stop = Stop;
    s_desc.m_recordGetNumDrivers = RecordCount;
    s_desc.m_recordGetDriverInfo = RecordInfo;
    s_desc.m_recordStart = RecordStart;
    s_desc.m_recordStop = RecordStop;
    s_desc.m_recordGetPosition = RecordPosition;
    s_desc.m_recordLock = RecordLock;
    return &s_desc;
}

}  // namespace IMixer
