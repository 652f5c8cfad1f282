// The output base, the mix read that every output uses, the polling outputs' mixer thread,
// and the core's software and emulated outputs.
#include "Mixer/MixOutput.h"

#include <cstring>

#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelSoftware.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixerTestHooks.h"

namespace IMixer {

// The link needs a way back to the output that holds it.
Output::Output() { m_pluginLink.m_owner = this; }

Output::~Output() = default;

MIX_RESULT Output::Release() {
    // Driver queries may have taken something before any init (a driver list, SDL's audio);
    // a plug-in the system never closed gets its close here, which finds nothing else open.
    if (!m_closed && m_desc.m_close && m_state.m_pluginData) m_desc.m_close(&m_state);
    if (m_pool2d) m_pool2d->Release();
    // The software and emulated outputs use one pool for both kinds, so the comparison prevents a
    // second release of the same object.
    if (m_pool3d && m_pool3d != m_pool2d) m_pool3d->Release();
    m_pool2d = m_pool3d = nullptr;
    // Freed only after m_close, which is handed the state that points to this data.
    if (m_state.m_pluginData) MIX_FREE(m_state.m_pluginData);
    m_state.m_pluginData = nullptr;
    // The object is gone after this, so no member may be touched below.
    MIX_DELETE(this);
    return MIX_OK;
}

// The 3D bit of `mode` picks the pool. An output initialised with 0 channels has no pool and
// answers that no channel is free.
MIX_RESULT Output::AllocateChannels(uint32_t mode, ChannelReal** list, int32_t count, int32_t* found) {
    ChannelPool* pool = (mode & MIX_MODE_3D) ? m_pool3d : m_pool2d;
    if (!pool) return MIX_ERR_NO_FREE_CHANNEL;
    return pool->Allocate(list, -1, count, found, false);
}

MIX_RESULT Output::InitChannels(int32_t) { return MIX_OK; }

// Wakes about three times per block, but every 10 ms once a block lasts 20 ms or more. At 48000
// Hz, 1024 frames last 21.3 ms and give 10; 512 last 10.7 ms and give 3; 128 last 2.7 ms and give
// 0.89, raised to 1 so the period is never 0.
uint32_t OutputMixerPeriodMs(uint32_t blockLength, int32_t rate) {
    float t = (float)blockLength * 1000.0f / (float)rate;
    if (t >= 20.0f) return 10;
    float period = t * 0.33333334f;
    return period < 1.0f ? 1 : (uint32_t)period;
}

// Splits a span of a ring at its end. With size 4096, offset 3072 and length 2048, the first
// region is 1024 bytes at 3072 and the second 1024 bytes at the start. A span ending exactly at
// `size` stays whole. The offset must lie within the ring and the length must not exceed its size.
void OutputRingRegions(uint8_t* ring, uint32_t size, uint32_t offset, uint32_t length, void** p1, void** p2,
                       uint32_t* l1, uint32_t* l2) {
    *p1 = ring + offset;
    if (offset + length > size) {
        *l1 = size - offset;
        *p2 = ring;
        *l2 = offset + length - size;
    } else {
        *l1 = length;
        *p2 = nullptr;
        *l2 = 0;
    }
}

static uint32_t OutputBytesPerFrame(SystemI* sys) {
    int32_t bits = 0;
    sys->GetSoftwareFormat(nullptr, nullptr, nullptr, nullptr, nullptr, &bits);
    // 16 bits and 2 speaker channels give 4 bytes.
    return (uint32_t)bits / 8 * (uint32_t)sys->m_speakerChannels;
}

MIX_RESULT OutputReadFromMixer(MixOutputState* state, void* buffer, uint32_t frames) {
    Output* output = state ? state->m_output : nullptr;
    SystemI* sys = output ? output->m_system : nullptr;
    if (!buffer || frames == 0 || !sys || !sys->m_soundCard) return MIX_ERR_BAD_PARAM;
    uint32_t frameBytes = OutputBytesPerFrame(sys);
    sys->FlushRequests(false);
    // The DSP lock is taken before the mix lock and released after it. Code that needs both must
    // keep this order or it can deadlock with the mixer.
    OsCritEnter(sys->m_dspLock);
    OsCritEnter(sys->m_mixLock);
    MIX_RESULT result = MIX_OK;
    uint8_t* dst = (uint8_t*)buffer;
    uint32_t done = 0;
    // `length` goes in as the frames wanted and comes back as the frames made, so a sound card
    // that yields less is run again for the rest.
    while (done < frames) {
        uint32_t length = frames - done;
        float* out = (float*)(dst + (size_t)done * frameBytes);
        int32_t outChannels = 0;
        sys->m_mixing = true;
        sys->m_scratchIndex = 0;
        // The destination is both the lent buffer and where the result goes, so a float
        // output gets the mix without a copy.
        result = sys->m_soundCard->Run(out, &out, &length, sys->m_speakerChannels, &outChannels,
                                       sys->m_speakerMode);
        sys->m_mixing = false;
        // Run may leave `out` pointing at a buffer of its own; only then is a copy needed.
        if (result == MIX_OK && (uint8_t*)out != dst + (size_t)done * frameBytes && out)
            memcpy(dst + (size_t)done * frameBytes, out, (size_t)length * frameBytes);
        sys->m_soundCard->ClearDone();
        // A run that makes nothing ends the read, or the loop would never finish.
        if (result != MIX_OK || length == 0) break;
        done += length;
    }
    // The plug-in's hook runs once per read, after the last run and with both locks still held.
    if (result == MIX_OK && output->m_desc.m_postMix) result = output->m_desc.m_postMix(state);
    OsCritLeave(sys->m_mixLock);
    OsCritLeave(sys->m_dspLock);
    // The clocks move only after a successful read, and outside the locks.
    if (result == MIX_OK) {
        sys->m_sampleClock.fetch_add(frames, std::memory_order_relaxed);
        MixLibraryAdvanceClock(sys->m_blockLength, sys->m_outputRate);
        MixLibrary().m_lastMixTime.store(OsClockMs(), std::memory_order_relaxed);
    }
    return result;
}

// The cast is valid because StartMixerThread passes its own OutputPolling pointer as the argument.
static void OutputMixerThreadBody(void* self) { ((OutputPolling*)self)->MixerPass(); }

// Under MIX_INIT_MIXER_FROM_UPDATE the thread is started with no period, and a semaphore is made
// first so that MixerPass can report each pass. Otherwise the period comes from the block length
// and rate. If the start fails, the semaphore stays until StopMixerThread.
MIX_RESULT OutputPolling::StartMixerThread() {
    SystemI* sys = m_system;
    m_updateDriven = (sys->m_initFlags & MIX_INIT_MIXER_FROM_UPDATE) != 0;
    m_lastBlock = 0;
    if (m_updateDriven) {
        MIX_RESULT r = OsSemaphoreCreate(&m_pacing);
        if (r != MIX_OK) return r;
        return m_thread.Start("QMix mixer thread", OutputMixerThreadBody, this, 3, 16384, true, 0);
    }
    return m_thread.Start("QMix mixer thread", OutputMixerThreadBody, this, 3, 16384, false,
                          OutputMixerPeriodMs(sys->m_blockLength, sys->m_outputRate));
}

MIX_RESULT OutputPolling::StopMixerThread() {
    // The thread is stopped first because MixerPass signals the semaphore at its end. The
    // semaphore is destroyed whatever Stop returns.
    MIX_RESULT r = m_thread.Stop();
    if (m_pacing) OsSemaphoreDestroy(m_pacing);
    m_pacing = nullptr;
    return r;
}

// Catches up with the device: it mixes one block at a time from m_lastBlock until it reaches the
// block the device position is in. With 1024-frame blocks, a ring of 4, m_lastBlock 0 and position
// 2100, the current block is 2, so blocks 0 and 1 are filled and block 2 is left alone.
MIX_RESULT OutputPolling::MixerPass() {
    SystemI* sys = m_system;
    uint32_t ring = (uint32_t)((int32_t)(sys->m_bufferLength / sys->m_blockLength) + m_blockOffset);
    uint32_t frameBytes = OutputBytesPerFrame(sys);
    MIX_RESULT result = MIX_OK;
    uint32_t position = 0;
    if (!m_desc.m_getPosition || ring == 0) return MIX_ERR_INTERNAL;
    result = m_desc.m_getPosition(&m_state, &position);
    if (result == MIX_OK) {
        uint32_t current = (position / sys->m_blockLength) % ring;
        sys->m_dspMeter.Start();
        while (m_lastBlock != current) {
            // The C++ remainder keeps the sign of the dividend: -1 % 4 is -1, and adding the ring
            // length turns it into block 3. The casts to signed are needed for the subtraction to
            // go below zero.
            int32_t block = ((int32_t)m_lastBlock - m_blockOffset) % (int32_t)ring;
            if (block < 0) block += (int32_t)ring;
            uint32_t blockBytes = sys->m_blockLength * frameBytes;
            void *p1 = nullptr, *p2 = nullptr;
            uint32_t l1 = 0, l2 = 0;
            result = m_desc.m_lock(&m_state, (uint32_t)block * blockBytes, blockBytes, &p1, &p2, &l1, &l2);
            if (result != MIX_OK) break;
            if (p1 && l1) result = OutputReadFromMixer(&m_state, p1, l1 / frameBytes);
            // Unlocks even when the mix failed, so a locked block is not left behind; the mix's
            // error wins over the unlock's.
            MIX_RESULT u = m_desc.m_unlock ? m_desc.m_unlock(&m_state, p1, p2, l1, l2) : MIX_OK;
            if (result == MIX_OK) result = u;
            if (result != MIX_OK) break;
            // Advances only after success, so a failed block is tried again on the next pass.
            m_lastBlock = (m_lastBlock + 1) % ring;
        }
    }
    // Signalled after a failed position query or block too, so a waiter is not left hanging by
    // those errors.
    if (m_pacing) OsSemaphoreSignal(m_pacing);
    sys->m_dspMeter.Stop();
    return result;
}

namespace {
class OutputSoftware : public Output {
public:
    MIX_RESULT InitChannels(int32_t count) override {
        if (!m_system) return MIX_ERR_NOT_INITIALISED;
        // Leaves both pools null, which AllocateChannels reports as no free channel.
        if (count == 0) return MIX_OK;
        ChannelPool* pool = MIX_NEW(ChannelPool);
        if (!pool) return MIX_ERR_NO_MEMORY;
        MIX_RESULT r = pool->Init(this, m_system, count);
        if (r != MIX_OK) {
            // The members do not hold the pool yet, so Release would not find it; it has to be
            // freed here.
            MIX_DELETE(pool);
            return r;
        }
        // Set before the voices are made, so that if one fails Release still finds the pool.
        m_pool2d = m_pool3d = pool;
        for (int32_t i = 0; r == MIX_OK && i < count; ++i) {
            ChannelSoftware* voice = MIX_NEW(ChannelSoftware);
            if (!voice) return MIX_ERR_NO_MEMORY;
            r = pool->SetChannel(i, voice, nullptr);
        }
        return r;
    }
};

// Differs from the software output in its voices and in keeping the pool even when its Init fails;
// the failure then skips the voice loop and is returned.
class OutputEmulated : public Output {
public:
    MIX_RESULT InitChannels(int32_t count) override {
        if (!m_system) return MIX_ERR_NOT_INITIALISED;
        if (count == 0) return MIX_OK;
        ChannelPool* pool = MIX_NEW(ChannelPool);
        if (!pool) return MIX_ERR_NO_MEMORY;
        MIX_RESULT r = pool->Init(this, m_system, count);
        m_pool2d = m_pool3d = pool;
        for (int32_t i = 0; r == MIX_OK && i < count; ++i) {
            ChannelEmulated* voice = MIX_NEW(ChannelEmulated);
            if (!voice) return MIX_ERR_NO_MEMORY;
            r = pool->SetChannel(i, voice, nullptr);
        }
        return r;
    }
};
}  // namespace

Output* OutputSoftwareCreate(SystemI* system) {
    OutputSoftware* o = MIX_NEW(OutputSoftware);
    if (!o) return nullptr;
    o->m_system = system;
    // OutputReadFromMixer receives only the state, and finds the output and its system through
    // this pointer.
    o->m_state.m_output = o;
    o->m_state.m_readFromMixer = OutputReadFromMixer;
    o->m_desc.m_name = "QMix Software Output";
    o->m_desc.m_version = 0x10100;
    o->m_desc.m_type = MIX_OUTPUT_SOFTWARE;
    o->m_desc.m_instanceSize = sizeof(OutputSoftware);
    // Without captures the lambda converts to a plain function pointer; it answers 16 whatever it
    // is asked.
    o->m_desc.m_getSampleMaxChannels = [](MixOut, uint32_t, uint32_t) -> int32_t { return 16; };
    o->m_desc.m_createSample = OutputSoftwareCreateSample;
    return o;
}

// Sets no read callback and no description, unlike the software output.
Output* OutputEmulatedCreate(SystemI* system) {
    OutputEmulated* o = MIX_NEW(OutputEmulated);
    if (!o) return nullptr;
    o->m_system = system;
    o->m_state.m_output = o;
    return o;
}

}  // namespace IMixer

MIX_RESULT MixTestWaitMixerPass(HMixSystem system) {
    using namespace IMixer;
    // The IsPolling test is what makes the cast below valid.
    if (!system || !system->m_output || !system->m_output->IsPolling()) return MIX_ERR_BAD_HANDLE;
    OutputPolling* output = (OutputPolling*)system->m_output;
    if (!output->m_pacing) return MIX_ERR_NOT_INITIALISED;
    // The semaphore counts, so passes finished before the call are not lost: after three unclaimed
    // passes, three waits return at once and the fourth blocks, without a time limit, until
    // another pass.
    return OsSemaphoreWait(output->m_pacing);
}
