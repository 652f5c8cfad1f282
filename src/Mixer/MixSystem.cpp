// The system's lifecycle: construction, initialisation, the per-frame update, the stream
// thread's pass and closing; and the process-wide library state.
#include "Mixer/MixSystem.h"

#include <cstring>

#include "Mixer/MixFile.h"
#include "Mixer/MixGeometry.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixNonBlocking.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixProfiler.h"
#include "Mixer/MixReverb.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixStream.h"

namespace IMixer {

// Builds, runs and takes down one mixing system. Init works from the output inwards: output,
// mixing locks and buffers, the sound card unit with the group target feeding it, the master
// groups, the channel slots, then the stream thread; once the output has initialised, a failing
// step runs Close(true). Update drives a frame through reverbs, channels, output and, if so
// configured, streams. Close stops threads before freeing the locks and units they use. The state
// in MixLibrary is shared by the systems of the process, so only the last initialised one to close
// frees its lock.
const MixReverbProperties MIX_REVERB_OFF = {
    0, -1, 7.5f, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, {0, 0, 0}, 200, 0.011f, {0, 0, 0},
    0.25f, 0.0f, 0.25f, 0.0f, -5.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 0.0f, 0x33F,
};

// A function-local static is constructed on first use, and once only even if threads race, so no
// start-up order between source files matters.
MixLibraryState& MixLibrary() {
    static MixLibraryState s_library;
    return s_library;
}

// For 1024 frames at 48000 the step is 21.333 ms, or 0x1555555555: 0x15 (21) above bit 32 and the
// fraction below. `rate` must not be 0.
void MixLibraryAdvanceClock(uint32_t blockLength, int32_t rate) {
    // One block's milliseconds in 32.32 fixed point, added with carry.
    uint64_t step = (uint64_t)(((double)blockLength / (double)rate) * 1000.0 * 4294967296.0);
    MixLibrary().m_mixClock.fetch_add(step, std::memory_order_relaxed);
}

SystemI::SystemI() {
    // Owner<T>() turns a list link back into its object through m_owner, so the owners are set
    // before anything walks these lists.
    m_link.m_owner = this;
    m_channelGroups.m_owner = this;
    m_sounds.m_owner = this;
    m_streamChannels.m_owner = this;
    for (int32_t i = 0; i < SYSTEM_REQUEST_NODES; ++i) {
        m_requests[i].m_link.m_owner = &m_requests[i];
        m_requestFree.PushBack(&m_requests[i].m_link);
    }
    static const float s_pos[MIX_SPEAKER_COUNT][2] = {{-1, 1}, {1, 1}, {0, 1}, {0, 0}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}};
    for (int32_t s = 0; s < MIX_SPEAKER_COUNT; ++s) {
        m_speakers[s] = {s, s_pos[s][0], 0, s_pos[s][1], true, MixVectorAngle(s_pos[s][0], s_pos[s][1])};
    }
    m_userReverbs.m_owner = this;
    m_ambientProperties = MIX_REVERB_OFF;
    m_levelPool.SetSystem(this);
    SetSpeakerMode(MIX_SPEAKERMODE_STEREO);
}

// Frees only the reverbs, geometry, output and registry. Channels, groups, units and locks are
// Close's work, so a full Close has to come first.
SystemI::~SystemI() {
    CloseReverbs();
    MixDelete(m_globalReverb, __FILE__, __LINE__);
    MixDelete(m_ambientReverb, __FILE__, __LINE__);
    if (m_geometry) MIX_DELETE(m_geometry);
    m_geometry = nullptr;
    if (m_output) m_output->Release();
    m_output = nullptr;
    delete m_registry;
    m_registry = nullptr;
}

static void SystemFreeAligned(void*& mem, float*& aligned) {
    MIX_FREE(mem);
    mem = nullptr;
    aligned = nullptr;
}

// `mem` is the pointer to free later and `aligned` the 16-byte boundary within it: 0x1008 becomes
// 0x1010. Rounding up skips at most 15 bytes, which the 16 extra bytes cover.
static MIX_RESULT SystemAllocAligned(uint32_t bytes, void*& mem, float*& aligned) {
    mem = MIX_CALLOC(bytes + 16);
    if (!mem) return MIX_ERR_NO_MEMORY;
    aligned = (float*)(((uintptr_t)mem + 15) & ~(uintptr_t)15);
    return MIX_OK;
}

MIX_RESULT SystemI::Init(int32_t maxChannels, uint32_t flags, void* extra) {
    // 0 channels is valid: the system then has no emulated output and no channel slots, so
    // GetChannel refuses every index.
    if (maxChannels < 0 || maxChannels >= MIX_MAX_CHANNELS) return MIX_ERR_BAD_PARAM;
    // Closing only part of a running system would free the locks and the graph under its
    // mixer thread, so a system initialised again is closed fully first.
    MIX_RESULT r = Close(m_initialised);
    if (r != MIX_OK) return r;
    m_initFlags = flags;
    m_initThread = OsThreadId();
    r = ChooseOutput();
    if (r != MIX_OK) return r;

    // Whole blocks only: a buffer of 4096 in blocks of 1024 gives 4. m_blockLength must not be 0.
    uint32_t blockCount = m_bufferLength / m_blockLength;
    if (m_output->m_desc.m_initEx) {
        int32_t mode = m_speakerMode;
        r = m_output->m_desc.m_initEx(&m_output->m_state, m_selectedDriver, flags, &m_outputRate, m_speakerChannels,
                                      &m_outputFormat, &mode, m_blockLength, (int32_t)blockCount, nullptr, nullptr,
                                      extra);
        // The output may answer with another speaker mode. It is applied here, before the buffers,
        // connection pool and sound card unit below are sized by m_speakerChannels.
        if (r == MIX_OK && mode != m_speakerMode) SetSpeakerMode(mode);
    } else if (m_output->m_desc.m_init) {
        r = m_output->m_desc.m_init(&m_output->m_state, m_selectedDriver, flags, &m_outputRate, m_speakerChannels,
                                    &m_outputFormat, m_blockLength, (int32_t)blockCount, extra);
    }
    if (r != MIX_OK) return r;

    // m_initialised is still false when this runs, so Close(true) leaves the count of initialised
    // systems and the shared library state to the other systems.
    auto fail = [this](MIX_RESULT result) {
        Close(true);
        return result;
    };
    if (!(flags & MIX_INIT_SOFTWARE_DISABLE)) {
        m_softwareOutput = OutputSoftwareCreate(this);
        if (!m_softwareOutput) return fail(MIX_ERR_NO_MEMORY);
        if ((!m_mixLock && OsCritCreate(&m_mixLock) != MIX_OK) || (!m_dspLock && OsCritCreate(&m_dspLock) != MIX_OK) ||
            (!m_connectionLock && OsCritCreate(&m_connectionLock) != MIX_OK))
            return fail(MIX_ERR_NO_MEMORY);
        // Both list heads are reset and every request is put back on the free list, so nothing
        // left pending by an earlier run is carried into this one.
        m_requestPending.m_next = m_requestPending.m_prev = &m_requestPending;
        m_requestFree.m_next = m_requestFree.m_prev = &m_requestFree;
        for (DspRequest& req : m_requests) {
            req.m_link.m_next = req.m_link.m_prev = &req.m_link;
            m_requestFree.PushBack(&req.m_link);
        }
        if (m_largestInputChannels < m_speakerChannels) m_largestInputChannels = m_speakerChannels;
        // Each buffer holds one block of 4-byte samples at the wider channel count: 6 channels of
        // 1024 frames take 24576 bytes.
        int32_t wide = m_largestInputChannels > m_speakerChannels ? m_largestInputChannels : m_speakerChannels;
        for (int32_t i = 0; i < 2; ++i)
            if (SystemAllocAligned((uint32_t)wide * m_blockLength * 4, m_mixBufferMem[i], m_mixBuffer[i]) != MIX_OK)
                return fail(MIX_ERR_NO_MEMORY);
        r = m_connectionPool.Init(this, m_softwareChannels * 2 + 1, m_speakerChannels > 2 ? m_speakerChannels : 2,
                                  m_largestInputChannels);
        if (r != MIX_OK) return fail(r);

        MIX_DSP_DESC card = {};
        strcpy(card.m_name, "QMix SoundCard Unit");
        card.m_version = 0x10100;
        card.m_channels = m_speakerChannels;
        card.m_format = m_outputFormat;
        card.m_category = MIX_DSP_CAT_SOUNDCARD;
        DSPI* unit = nullptr;
        r = CreateDsp(&card, &unit);
        if (r != MIX_OK) return fail(r);
        m_soundCard = (DSPSoundCard*)unit;
        m_soundCard->m_flags |= DSPI_ACTIVE;

        MIX_DSP_DESC target = {};
        strcpy(target.m_name, "QMix ChannelGroup Target Unit");
        target.m_version = 0x10100;
        r = CreateDsp(&target, &m_groupTarget);
        if (r != MIX_OK) return fail(r);
        m_groupTarget->SetPlayDefaults((float)m_outputRate, -1, -1, -1);
        m_groupTarget->m_flags |= DSPI_ACTIVE;
        // The target must hang on the sound card before the master group is made, since
        // CreateChannelGroup connects each group's head unit to m_groupTarget.
        r = m_soundCard->ConnectNow(m_groupTarget, false, nullptr, nullptr, true);
        if (r != MIX_OK) return fail(r);
    }
    r = CreateChannelGroup("QMix master group", &m_masterGroup);
    if (r != MIX_OK) return fail(r);
    r = CreateSoundGroup("QMix master group", &m_masterSoundGroup);
    if (r != MIX_OK) return fail(r);
    if (!(flags & MIX_INIT_SOFTWARE_DISABLE)) {
        // The software channels exist before the output or its mixer thread is started, so mixing
        // never begins on a half-built set.
        r = m_softwareOutput->InitChannels(m_softwareChannels);
        if (r != MIX_OK) return fail(r);
        if (m_output->m_desc.m_start) r = m_output->m_desc.m_start(&m_output->m_state);
        else if (m_output->IsPolling()) r = ((OutputPolling*)m_output)->StartMixerThread();
        if (r != MIX_OK) return fail(r);
    }
    if (maxChannels >= 1) {
        m_emulatedOutput = OutputEmulatedCreate(this);
        if (!m_emulatedOutput) return fail(MIX_ERR_NO_MEMORY);
        r = m_emulatedOutput->InitChannels(maxChannels);
        if (r != MIX_OK) return fail(r);
        // Raw memory filled by placement new, which is why Close runs each destructor by hand
        // before MIX_FREE. Every slot starts on the free list and in the master group.
        m_channels = (ChannelI*)MIX_ALLOC(sizeof(ChannelI) * (size_t)maxChannels);
        if (!m_channels) return fail(MIX_ERR_NO_MEMORY);
        m_channelCount = maxChannels;
        for (int32_t i = 0; i < maxChannels; ++i) {
            ChannelI* c = new (&m_channels[i]) ChannelI(i, this);
            m_freeChannels.PushBack(&c->m_link);
            c->m_group = m_masterGroup;
            m_masterGroup->m_channels.PushBack(&c->m_groupLink);
            ++m_masterGroup->m_channelCount;
        }
    }
    MixLibraryState& lib = MixLibrary();
    // One lock for the whole process, made by the first system that gets here and reused by later
    // ones.
    if (!lib.m_libraryLock && OsCritCreate(&lib.m_libraryLock) != MIX_OK) return fail(MIX_ERR_NO_MEMORY);
    if ((!m_fileLock && OsCritCreate(&m_fileLock) != MIX_OK) || (!m_sampleLock && OsCritCreate(&m_sampleLock) != MIX_OK))
        return fail(MIX_ERR_NO_MEMORY);
    // The stream locks also guard streams fed from the update.
    for (OsCrit** lock : {&m_streamListLock, &m_streamUpdateLock, &m_streamChannelLock})
        if (!*lock && OsCritCreate(lock) != MIX_OK) return fail(MIX_ERR_NO_MEMORY);
    // The thread starts only after the stream locks exist, because StreamPass enters them at once.
    // With MIX_INIT_STREAM_FROM_UPDATE no thread is made and Update calls StreamPass itself.
    if (!(flags & MIX_INIT_STREAM_FROM_UPDATE) && !m_streamRunning) {
        r = m_streamThread.Start("QMix stream thread", &SystemI::StreamPass, this, 2, 16384, false, 10);
        if (r != MIX_OK) return fail(r);
        m_streamRunning = true;
    }
    if (MixFileLockCreate() != MIX_OK) return fail(MIX_ERR_NO_MEMORY);
    r = InitReverbs();
    if (r != MIX_OK) return fail(r);
    if ((flags & MIX_INIT_ENABLE_PROFILE) && (r = ProfileStartForSystem(m_profilerPort)) != MIX_OK) {
        m_initFlags &= ~MIX_INIT_ENABLE_PROFILE;  // nothing to stop at close
        return fail(r);
    }
    // Set last, so that Update refuses to run on a partly built system and a failed Init is not
    // counted.
    m_initialised = true;
    ++lib.m_initialisedSystems;
    return MIX_OK;
}

// One pass over the stream channels, run by the stream thread or by Update. The lock order is the
// update lock first, then the list lock; taking them the other way round elsewhere could deadlock.
void SystemI::StreamPass(void* p) {
    SystemI* self = (SystemI*)p;
    self->m_streamMeter.Start();
    // Each channel is taken from the list and fed under the update lock, so a stop or
    // release (which unlinks under both) never meets a pass inside its channel; the
    // cursor moves on past a channel unlinked meanwhile.
    OsCritEnter(self->m_streamListLock);
    self->m_streamCursor = self->m_streamChannels.m_next;
    OsCritLeave(self->m_streamListLock);
    for (;;) {
        OsCritEnter(self->m_streamUpdateLock);
        OsCritEnter(self->m_streamListLock);
        MixLink* node = self->m_streamCursor;
        bool done = !node || node == &self->m_streamChannels;
        // The cursor steps on before the channel is fed, so the walk does not depend on this node
        // staying linked.
        if (!done) self->m_streamCursor = node->m_next;
        OsCritLeave(self->m_streamListLock);
        if (!done) {
            ChannelStream* channel = node->Owner<ChannelStream>();
            // A finished channel can still be on the list; it is passed over without decoding.
            if (!channel->m_finished) channel->UpdateStream();
        }
        OsCritLeave(self->m_streamUpdateLock);
        if (done) break;
    }
    OsCritEnter(self->m_streamListLock);
    self->m_streamCursor = nullptr;
    OsCritLeave(self->m_streamListLock);
    self->m_streamMeter.Stop();
}

// A full close also stops channels and threads, releases sounds and closes the output. A partial
// one, which Init uses when the system is not initialised, keeps the output and the stream thread.
// An error from releasing a group ends the close early.
MIX_RESULT SystemI::Close(bool full) {
    MixLibraryState& lib = MixLibrary();
    if (m_output && m_output->m_desc.m_recordStop && m_output->m_recording) m_output->m_desc.m_recordStop(&m_output->m_state);
    if (m_output) m_output->m_recording = false;
    if (full) {
        for (int32_t i = 0; i < m_channelCount; ++i) m_channels[i].Stop(CHANNEL_STOP_CALLER);
        // Sounds still open go with their system: released later, they would reach a
        // system that no longer exists.
        while (!m_sounds.IsEmpty()) {
            MixLink* first = m_sounds.m_next;
            first->Owner<SoundI>()->Release(true);
            // If the release left the sound at the head of the list, it is taken off here;
            // otherwise the loop would meet the same sound for ever.
            if (m_sounds.m_next == first) first->Unlink();
        }
        // The stream thread ends before its locks are deleted, as a pass enters the list and
        // update locks repeatedly. The null pointers let a later Init create new ones.
        if (m_streamRunning) {
            m_streamThread.Stop();
            m_streamRunning = false;
        }
        for (OsCrit** lock : {&m_streamListLock, &m_streamUpdateLock, &m_streamChannelLock}) {
            if (*lock) OsCritDelete(*lock);
            *lock = nullptr;
        }
        // Only the last initialised system shuts down the non-blocking worker, the library lock
        // and the file layer; with two systems open, the first to close leaves them for the
        // second.
        if (m_initialised && lib.m_initialisedSystems == 1) {
            NonBlockingShutdown();
            if (lib.m_libraryLock) OsCritDelete(lib.m_libraryLock);
            lib.m_libraryLock = nullptr;
            MixFileShutdown();
        }
    }
    // Stop the output before units go: its thread reads the graph.
    if (full && m_output) {
        if (m_output->m_desc.m_stop) m_output->m_desc.m_stop(&m_output->m_state);
        else if (m_output->IsPolling()) ((OutputPolling*)m_output)->StopMixerThread();
    }
    if (m_emulatedOutput) {
        m_emulatedOutput->Release();
        m_emulatedOutput = nullptr;
    }
    if (m_masterGroup) {
        MIX_RESULT r = m_masterGroup->Release();
        if (r != MIX_OK) return r;
        m_masterGroup = nullptr;
    }
    // The head is read afresh each time, so the loop relies on Release taking the group off this
    // list.
    while (!m_channelGroups.IsEmpty()) {
        MIX_RESULT r = m_channelGroups.m_next->Owner<ChannelGroupI>()->Release();
        if (r != MIX_OK) return r;
    }
    if (m_masterSoundGroup) m_masterSoundGroup->Release();
    m_masterSoundGroup = nullptr;
    if (full && m_output) {
        CloseReverbs();  // their units feed the target
        if (m_groupTarget) m_groupTarget->Destroy(true);
        if (m_soundCard) m_soundCard->Destroy(true);
        m_groupTarget = nullptr;
        m_soundCard = nullptr;
        for (int32_t i = 0; i < 2; ++i) SystemFreeAligned(m_mixBufferMem[i], m_mixBuffer[i]);
        if (m_output->m_desc.m_close) m_output->m_desc.m_close(&m_output->m_state);
        m_output->m_closed = true;
        m_output->Release();
        m_output = nullptr;
    }
    if (m_softwareOutput) m_softwareOutput->Release();
    m_softwareOutput = nullptr;
    // The counterpart of the placement new in Init; the slots are destroyed only after the groups
    // and outputs have been released.
    for (int32_t i = 0; i < m_channelCount; ++i) m_channels[i].~ChannelI();
    MIX_FREE(m_channels);
    m_channels = nullptr;
    m_channelCount = 0;
    // The channel links lay in the memory just freed, so the three heads are pointed back at
    // themselves, which makes them empty lists.
    m_freeChannels.m_next = m_freeChannels.m_prev = &m_freeChannels;
    m_playingChannels.m_next = m_playingChannels.m_prev = &m_playingChannels;
    m_priorityChannels.m_next = m_priorityChannels.m_prev = &m_priorityChannels;
    m_connectionPool.Close();
    for (int32_t i = 0; i < DSP_MAX_LEVELS; ++i) SystemFreeAligned(m_levelBufferMem[i], m_levelBuffer[i]);
    for (OsCrit** lock : {&m_mixLock, &m_dspLock, &m_connectionLock, &m_fileLock, &m_sampleLock}) {
        if (*lock) OsCritDelete(*lock);
        *lock = nullptr;
    }
    m_levelPool.Close();
    // These two tests need m_initialised as it was on entry, so it is cleared only after them.
    // Together they balance the profiler start and the count made by a successful Init.
    if (full && m_initialised && (m_initFlags & MIX_INIT_ENABLE_PROFILE)) ProfileStop();
    if (full && m_initialised) --lib.m_initialisedSystems;
    m_initialised = false;
    return MIX_OK;
}

// Every way out stops the update meter. A reverb failure returns before the channels are updated;
// later errors are held back until the frame's clean-up is done.
MIX_RESULT SystemI::Update() {
    if (!m_initialised) return MIX_ERR_NOT_INITIALISED;
    m_updateMeter.Start();
    uint32_t now = OsClockMs();
    // The first call counts 0 ms. Unsigned subtraction survives a clock wrap: from 0xFFFFFFF0 to
    // 0x10 is 32 ms. A difference that is negative as a signed number is replaced by `now`.
    uint32_t elapsed = m_lastUpdateTime == 0 ? 0 : (int32_t)(now - m_lastUpdateTime) < 0 ? now : now - m_lastUpdateTime;
    m_lastUpdateTime = now;
    MIX_RESULT pass = AmbientReverbPass();
    if (pass == MIX_OK) pass = WeighReverbSends();
    if (pass != MIX_OK) {
        m_updateMeter.Stop();
        return pass;
    }
    MIX_RESULT swap = UpdateChannels(elapsed);
    OsCrit* libLock = MixLibrary().m_libraryLock;
    OsCritEnter(libLock);
    // Each group is unlinked before it is pushed on the idle list, since its one link can be on a
    // single list at a time.
    while (!m_activeSoundGroups.IsEmpty()) {
        MixLink* node = m_activeSoundGroups.m_next;
        node->Unlink();
        m_idleSoundGroups.PushBack(node);
    }
    OsCritLeave(libLock);
    // Without a software output no mixing moves the clocks, so they follow the elapsed time: 16 ms
    // adds 16 to the upper half of m_mixClock and, at 48000, 768 to m_sampleClock.
    if (!m_softwareOutput) {
        MixLibraryState& lib = MixLibrary();
        lib.m_lastMixTime.store(now, std::memory_order_relaxed);
        lib.m_mixClock.fetch_add((uint64_t)elapsed << 32, std::memory_order_relaxed);
        m_sampleClock.fetch_add((uint64_t)m_outputRate * elapsed / 1000, std::memory_order_relaxed);
    }
    MIX_RESULT result = MIX_OK;
    if (m_output && m_output->m_desc.m_update) {
        // The meter pauses here so that time spent in the output's own update is not counted as
        // the system's.
        m_updateMeter.Suspend();
        result = m_output->m_desc.m_update(&m_output->m_state);
        m_updateMeter.Resume();
    }
    // Change marks are cleared only after the channels and output have been updated. When the
    // reverb pass fails, the early return leaves them set for the next call.
    for (int32_t i = 0; i < m_listenerCount; ++i) m_listeners[i].m_moved = m_listeners[i].m_turned = false;
    if (m_geometry) m_geometry->m_changed = false;
    m_updateMeter.Stop();
    // The output's error wins over the channels' one, and the profiler ticks only when both
    // succeeded. Any error returns before the stream pass and the mixer wake below.
    if (result == MIX_OK) result = swap;
    if (result == MIX_OK && (m_initFlags & MIX_INIT_ENABLE_PROFILE)) result = ProfileTick(this, elapsed);
    if (result != MIX_OK) return result;
    if (m_initFlags & MIX_INIT_STREAM_FROM_UPDATE) StreamPass(this);
    if ((m_initFlags & MIX_INIT_MIXER_FROM_UPDATE) && m_output && m_output->IsPolling())
        ((OutputPolling*)m_output)->m_thread.Wake();
    return MIX_OK;
}

// Without a sound card unit, as when software mixing is disabled, the group gets no head unit and
// is only a list entry. `out` is written on success alone.
MIX_RESULT SystemI::CreateChannelGroup(const char* name, ChannelGroupI** out) {
    ChannelGroupI* group = MIX_NEW(ChannelGroupI);
    if (!group) return MIX_ERR_NO_MEMORY;
    group->m_link.m_owner = group;
    group->m_system = this;
    if (name && !(group->m_name = MixStrDup(name))) {
        MIX_DELETE(group);
        return MIX_ERR_NO_MEMORY;
    }
    m_channelGroups.PushBack(&group->m_link);
    if (m_soundCard) {
        MIX_DSP_DESC desc = {};
        strcpy(desc.m_name, "ChannelGroup");
        if (name) {
            MixStrCat(desc.m_name, ":");
            MixStrCatN(desc.m_name, name, 18);
        }
        desc.m_version = 0x10100;
        MIX_RESULT r = CreateDsp(&desc, &group->m_head);
        if (r == MIX_OK) {
            group->m_head->SetPlayDefaults((float)m_outputRate, -1, -1, -1);
            group->m_head->m_flags |= DSPI_ACTIVE;
            r = m_groupTarget->QueueConnect(group->m_head, false, nullptr, nullptr);
        }
        if (r != MIX_OK) {
            // The group is already linked and owns its name by now, so it goes through Release and
            // not the plain delete used above.
            group->Release();
            return r;
        }
    }
    if (name && m_output && MixStrCmp(name, "music") == 0) m_output->m_musicGroup = group;
    *out = group;
    return MIX_OK;
}

MIX_RESULT SystemI::CreateSoundGroup(const char* name, SoundGroupI** out) {
    SoundGroupI* group = MIX_NEW(SoundGroupI);
    if (!group) return MIX_ERR_NO_MEMORY;
    group->m_link.m_owner = group;
    group->m_system = this;
    if (name && !(group->m_name = MixStrDup(name))) {
        MIX_DELETE(group);
        return MIX_ERR_NO_MEMORY;
    }
    OsCrit* lock = MixLibrary().m_libraryLock;
    // The first system's Init makes its master sound group before the library lock exists, hence
    // the test for null.
    if (lock) OsCritEnter(lock);
    m_idleSoundGroups.PushBack(&group->m_link);
    if (lock) OsCritLeave(lock);
    *out = group;
    return MIX_OK;
}

MIX_RESULT SystemI::CreateDsp(const MIX_DSP_DESC* desc, DSPI** unit) {
    if (!desc || !unit) return MIX_ERR_BAD_PARAM;
    if (m_initFlags & MIX_INIT_SOFTWARE_DISABLE) return MIX_ERR_NEEDS_SOFTWARE;
    if (!m_registry) {
        MIX_RESULT r = CreateRegistry();
        if (r != MIX_OK) return r;
    }
    MIX_DSP_DESC copy = *desc;
    // The links are cleared in a copy, so the caller's descriptor, which may be the registry's own
    // when called from CreateDspByType, stays unchanged.
    copy.m_link[0] = copy.m_link[1] = copy.m_link[2] = nullptr;
    return m_registry->CreateDsp(&copy, unit);
}

MIX_RESULT SystemI::CreateDspByType(int32_t type, DSPI** unit) {
    if (!unit) return MIX_ERR_BAD_PARAM;
    if (!m_registry) return MIX_ERR_NOT_INITIALISED;
    // Type 1 is described here and not looked up; other types take the first registry entry with a
    // matching m_typeId. Both need the registry, which the first CreateDsp makes.
    if (type == 1) {
        MIX_DSP_DESC desc = {};
        strcpy(desc.m_name, "QMix Mixer unit");
        desc.m_version = 0x10100;
        desc.m_typeId = 1;
        return CreateDsp(&desc, unit);
    }
    int32_t count = 0;
    m_registry->CountDsps(&count);
    for (int32_t i = 0; i < count; ++i) {
        MIX_DSP_DESC* desc = nullptr;
        if (m_registry->GetDsp(i, &desc) == MIX_OK && desc->m_typeId == type) return CreateDsp(desc, unit);
    }
    return MIX_ERR_PLUGIN_MISSING;
}

// m_dspLock exists from an Init with software mixing until Close deletes it, so calls to this pair
// belong between the two.
MIX_RESULT SystemI::LockDsp() { return OsCritEnter(m_dspLock); }
MIX_RESULT SystemI::UnlockDsp() { return OsCritLeave(m_dspLock); }

MIX_RESULT SystemI::StopChannelsOfDsp(DSPI* unit) {
    for (MixLink* l = m_playingChannels.m_next; l != &m_playingChannels;) {
        ChannelI* c = l->Owner<ChannelI>();
        // The next link is read before the stop, because stopping may take the channel off the
        // playing list.
        l = l->m_next;
        DSPI* head = nullptr;
        if (c->m_realCount && c->m_real[0]->GetDspHead(&head) == MIX_OK && head == unit) c->Stop(CHANNEL_STOP_CALLER);
    }
    return MIX_OK;
}

// The system index goes in from bit 28 and the channel from bit 16, with the low 16 bits 0: system
// 1, channel 5 is 0x10050000. Channel indexes up to 4095 stay clear of the system's bits.
MIX_RESULT SystemI::GetChannel(int32_t index, uint32_t* handle) {
    if (!handle) return MIX_ERR_BAD_PARAM;
    if (index < 0 || index >= m_channelCount) return MIX_ERR_BAD_PARAM;
    *handle = (uint32_t)m_index << 28 | (uint32_t)index << 16;
    return MIX_OK;
}

}  // namespace IMixer
