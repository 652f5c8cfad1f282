// Starting a channel on its real voices, stopping it, and chaining DSP units into it.
#include "Mixer/MixChannel.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Carries a channel slot through its life on its real voices. Play and PlayDsp push the source's
// settings into each voice in m_real, keep the voices paused while defaults are applied, then mark
// them playing and start them. Stop undoes this in stages, because its end callback may start
// something new on the same slot. AddDsp splices a unit in below the first voice's head unit. The
// voices must already be in m_real: with m_realCount at zero these four return MIX_ERR_BAD_HANDLE.
MIX_RESULT ChannelI::SetupRealForSound(SoundI* sound, bool reset) {
    // A sound that holds subsounds can be played itself only when it has a sentence and a nonzero
    // length.
    if (sound->m_subsoundCount > 0 && !(sound->m_sentence && sound->m_length)) return MIX_ERR_HAS_SUBSOUNDS;
    // Without reset the slot keeps its levels, flags, distances and group, and only the voices are
    // set up again.
    if (reset) {
        for (float& l : m_inputLevels) l = 1.0f;
        m_flags &= ~(CHANNEL_PAUSED | CHANNEL_MUTED | CHANNEL_SILENCED | CHANNEL_FORCED_VIRTUAL | CHANNEL_3D_CHANGED);
        m_endDelayMs = 0;
        m_minDistance = sound->m_minDistance;
        m_maxDistance = sound->m_maxDistance;
        m_coneInside = sound->m_coneInside;
        m_coneOutside = sound->m_coneOutside;
        m_coneOutsideVolume = sound->m_coneOutsideVolume;
        m_rolloffPoints = sound->m_rolloffPoints;
        m_rolloffCount = sound->m_rolloffCount;
        m_directGain = m_directLevel = m_distanceGain = m_coneGain = m_dopplerPitch = 1.0f;
        // A delayed start counts from now; no stop clock is set.
        m_dspClockStart = m_system->m_sampleClock.load(std::memory_order_relaxed);
        m_dspClockEnd = 0;
        SetChannelGroup(nullptr, false);
    }
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        ChannelReal* real = m_real[i];
        // Voice i plays sub-sample i if there is one, otherwise the whole sound: with two
        // sub-samples and three voices, voice 2 gets the sound itself. Loop points, length and
        // mode come from the whole sound in either case.
        SoundI* part = sound->m_subSampleCount > i ? sound->m_subSamples[i] : sound;
        real->m_subIndex = i;
        real->m_loopCount = sound->m_loopCount;
        real->m_loopStart = sound->m_loopStart;
        real->m_loopLength = sound->m_loopLength;
        real->m_length = sound->m_length;
        real->m_mode = sound->m_mode;
        real->m_parent = this;
        real->m_dsp = nullptr;
        real->m_sentenceEntry = 0;
        real->m_flags |= CHANNELREAL_OWNED;
        MIX_RESULT r = real->SetupSound(part);
        // The first failure is the one returned, but the remaining voices are still set up.
        if (result == MIX_OK) result = r;
    }
    return result;
}

// A value from 0 to 32767 of the C library's generator formula, one stream per system.
static int32_t ChannelRandom(SystemI* system) {
    // The low bits of such a generator repeat after short periods, so the result is taken from
    // bits 16 to 30. From state 1 the new state is 2745024, which gives 41.
    system->m_randomState = system->m_randomState * 214013u + 2531011u;
    return (int32_t)((system->m_randomState >> 16) & 0x7FFF);
}

// Returns the first error met. A failure in setup or start leaves before the sound's playing
// count, its group's place in the active list and the sync points are touched.
MIX_RESULT ChannelI::Play(SoundI* sound, bool paused, bool reset, bool startMuted) {
    if (!sound) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    MIX_RESULT r = SetupRealForSound(sound, reset);
    if (r != MIX_OK) return r;
    m_flags |= CHANNEL_SETTING_UP;
    // Paused before the setters below run, so that a voice does not sound with half-applied
    // settings; the SetPaused(false) at the end lets it go.
    for (int32_t i = 0; i < m_realCount; ++i) m_real[i]->SetPaused(true);
    if (reset) {
        m_startGain = m_startGainCopy = startMuted ? 0.0f : 1.0f;
        float frequency = sound->m_defFrequency, volume = sound->m_defVolume, pan = sound->m_defPan;
        // The random factor runs from -1 to just under 1: a draw of 24576 gives 0.5, so a
        // variation of 1000 raises 44100 to 44600. A variation of zero draws no number and leaves
        // the system's random stream where it was.
        if (sound->m_varFrequency > 0)
            frequency += ((float)ChannelRandom(m_system) / 16384.0f - 1.0f) * sound->m_varFrequency;
        if (sound->m_varVolume > 0) volume += ((float)ChannelRandom(m_system) / 16384.0f - 1.0f) * sound->m_varVolume;
        if (sound->m_varPan > 0) pan += ((float)ChannelRandom(m_system) / 8192.0f - 2.0f) * sound->m_varPan;
        SetFrequency(frequency);
        SetVolume(volume, false);
        uint32_t mask = sound->m_speakerMask & 0xFFFFF;
        if (mask) {
            int32_t k = 0;
            // Only the number of mask bits below the channel count matters, not which bits they
            // are. Mask 0x33 on a six-channel sound gives k = 4, so the first four mix levels are
            // 1 and the other four 0.
            for (int32_t c = 0; c < sound->m_channels && c < 20; ++c)
                if (mask & (1u << c)) ++k;
            float mix[8];
            for (int32_t s = 0; s < 8; ++s) mix[s] = s < k ? 1.0f : 0.0f;
            SetSpeakerMix(mix, true);
        } else {
            SetPan(pan, true);
        }
        m_priority = sound->m_defPriority;
        m_directOcclusion = m_reverbOcclusion = m_targetDirect = m_targetReverb = 0;
        SetPosition(0, MIX_UNIT_PCM);
    }
    // Started: no longer only reserved (claimed stays: the voice is this slot's).
    for (int32_t i = 0; i < m_realCount; ++i) {
        // The reservation is exchanged for the playing flag before Start, so the voice counts as
        // busy throughout. A voice that fails does not keep the later ones from starting.
        ChannelReal* real = m_real[i];
        real->m_flags &= ~(CHANNELREAL_STOPPED | CHANNELREAL_RESERVED);
        real->m_flags |= CHANNELREAL_PLAYING;
        MIX_RESULT s = real->Start();
        if (s != MIX_OK && r == MIX_OK) r = s;
    }
    if (r != MIX_OK) return r;
    ++sound->m_playingCount;
    if (SoundGroupI* group = sound->m_soundGroup) {
        // The library lock may be null, in which case the list is changed without it. The link is
        // taken out of its present list before it goes to the front of the active one.
        OsCrit* lock = MixLibrary().m_libraryLock;
        if (lock) OsCritEnter(lock);
        group->m_link.Unlink();
        m_system->m_activeSoundGroups.PushFront(&group->m_link);
        if (lock) OsCritLeave(lock);
    }
    // A 3-D sound begins at the first listener's position, with a zero second vector, until the
    // caller places it.
    if (reset && (sound->m_mode & MIX_MODE_3D)) {
        const MixListener& l = m_system->m_listeners[0];
        MixVector zero = {0, 0, 0};
        Set3DAttributes(&l.m_position, &zero);
        if (m_system->m_masterGroup && m_system->m_masterGroup->m_mute) SetMute((m_flags & CHANNEL_MUTED) != 0);
    }
    if (sound->m_syncCount) {
        // Playback begins with the first sync point in the list; a sound without any leaves
        // m_syncAt null.
        m_syncAt = sound->m_syncPoints.m_next;
        m_syncCheckPosition = 0;
    } else {
        m_syncAt = nullptr;
    }
    if (!paused) return SetPaused(false);
    return MIX_OK;
}

// Plays a unit instead of a sound. The voices get no sound, endless looping and software 2-D mode,
// and all are paused even if one fails its setup; after such a failure none is started.
MIX_RESULT ChannelI::PlayDsp(DSPI* unit, bool paused, bool reset, bool startMuted) {
    if (!unit) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        ChannelReal* real = m_real[i];
        real->m_sound = nullptr;
        real->m_loopStart = 0;
        real->m_loopLength = 0xFFFFFFFF;
        real->m_loopCount = -1;
        real->m_mode = MIX_MODE_SOFTWARE | MIX_MODE_2D;
        real->m_parent = this;
        real->m_subIndex = i;
        real->m_flags |= CHANNELREAL_OWNED;
        MIX_RESULT r = real->SetupDsp(unit);
        if (result == MIX_OK) result = r;
        real->SetPaused(true);
    }
    if (result != MIX_OK) return result;
    if (reset) {
        m_minDistance = 1.0f;
        m_maxDistance = 10000.0f;
        m_coneInside = m_coneOutside = 360.0f;
        m_coneOutsideVolume = 1.0f;
        m_rolloffPoints = nullptr;
        m_rolloffCount = 0;
    }
    // Set even without reset, unlike in Play, where the start gain is left alone then.
    m_startGain = m_startGainCopy = startMuted ? 0.0f : 1.0f;
    if (reset) {
        SetFrequency(unit->m_defFrequency);
        SetVolume(unit->m_defVolume, false);
        SetPan(unit->m_defPan, true);
        m_priority = unit->m_defPriority;
        SetPosition(0, MIX_UNIT_PCM);
    }
    for (int32_t i = 0; i < m_realCount; ++i) {
        m_real[i]->m_flags &= ~(CHANNELREAL_STOPPED | CHANNELREAL_RESERVED);
        m_real[i]->m_flags |= CHANNELREAL_PLAYING;
        MIX_RESULT r = m_real[i]->Start();
        if (result == MIX_OK) result = r;
    }
    if (reset && Is3D()) {
        MixVector zero = {0, 0, 0};
        Set3DAttributes(&m_system->m_listeners[0].m_position, &zero);
    }
    // The unpausing still happens if a voice failed to start, and the earlier error is the one
    // returned.
    if (!paused) {
        m_flags &= ~CHANNEL_PAUSED;
        MIX_RESULT r = ApplyPaused();
        if (result == MIX_OK) result = r;
    }
    return result;
}

// The bits of `how` choose the steps. The order matters: flags first, then the voices, then the
// free list, then the end callback, and only after that are the voice pointers and the handle
// given up.
MIX_RESULT ChannelI::Stop(uint32_t how) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    // The first voice speaks for the whole slot, so stopping a stopped channel does nothing and
    // succeeds.
    if (m_real[0]->m_flags & CHANNELREAL_STOPPED) return MIX_OK;
    // With an end delay set, the stop is only noted as pending and the voices play on.
    if ((how & CHANNEL_STOP_WAIT_DELAY) && m_endDelayMs) {
        m_flags |= CHANNEL_STOP_PENDING;
        return MIX_OK;
    }
    if (how & CHANNEL_STOP_RELEASE) FireSyncPoints(true);
    if (how & CHANNEL_STOP_MARK) {
        for (int32_t i = 0; i < m_realCount; ++i) {
            // Clearing the claim lets a pool's search pick the voice again;
            // ChannelReal::StopChannel leaves that flag set.
            m_real[i]->m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PLAYING | CHANNELREAL_PAUSED | CHANNELREAL_CLAIMED);
            m_real[i]->m_flags |= CHANNELREAL_STOPPED;
        }
    }
    MIX_RESULT result = MIX_OK;
    if (how & CHANNEL_STOP_TO_MASTER) {
        MIX_RESULT r = SetChannelGroup(nullptr, false);
        // MIX_ERR_BAD_HANDLE from the group change is not counted as a failure of the stop.
        if (r != MIX_OK && r != MIX_ERR_BAD_HANDLE) result = r;
    }
    for (int32_t i = 0; i < m_realCount; ++i) {
        ChannelReal* real = m_real[i];
        real->Stop(false, (how & CHANNEL_STOP_MARK) != 0, (how & CHANNEL_STOP_IMMEDIATE) != 0);
        SoundI* sound = real->m_sound ? real->m_sound->m_visible : nullptr;
        // Play adds one per channel, not one per voice, so only voice 0 takes it back.
        if (sound && i == 0 && sound->m_playingCount > 0) --sound->m_playingCount;
    }
    if (how & CHANNEL_STOP_RELEASE) {
        m_endDelayMs = 0;
        m_dspClockStart = 0;
        m_link.Unlink();
        m_system->m_freeChannels.PushBack(&m_link);
        m_sortKey = 0xFFFFFFFF;
        m_sortLink.Unlink();
        m_flags &= ~CHANNEL_WAITING;
    }
    m_flags &= ~(CHANNEL_DSP_ADDED | CHANNEL_INPUT_LEVELS_SET | CHANNEL_SETTING_UP);
    // Called while m_handle is still the channel's handle, since InvalidateHandle runs further
    // down.
    if ((how & CHANNEL_STOP_END_CALLBACK) && m_callbacks[MIX_CALLBACK_END])
        m_callbacks[MIX_CALLBACK_END](m_handle, MIX_CALLBACK_END, m_callbackData[MIX_CALLBACK_END], 0, 0);
    // Voices no longer used by this slot forget it (the end callback may have played
    // something else on the slot, putting another voice in its place).
    for (int32_t i = 0; i < m_realCount; ++i) {
        ChannelReal* real = m_real[i];
        bool playing = false;
        real->IsPlaying(&playing);
        if (playing && real->m_parent == this) continue;
        // Worked out before m_sound is cleared, because the same answer must decide both the
        // locking and the unlocking.
        bool stream = real->m_sound && real->m_sound->IsStream();
        if (stream && m_system->m_streamChannelLock) OsCritEnter(m_system->m_streamChannelLock);
        real->m_sound = nullptr;
        real->m_dsp = nullptr;
        // A voice that has since passed to another slot keeps its new parent.
        if (real->m_parent == this) real->m_parent = nullptr;
        if (stream && m_system->m_streamChannelLock) OsCritLeave(m_system->m_streamChannelLock);
    }
    if (how & CHANNEL_STOP_RELEASE) {
        for (ChannelReal*& real : m_real) real = nullptr;
        m_realCount = 0;
        m_addedDsp = nullptr;
        if (how & CHANNEL_STOP_CLEAR_CALLBACKS) {
            for (int32_t k = 0; k < MIX_CALLBACK_COUNT; ++k) {
                m_callbacks[k] = nullptr;
                m_callbackData[k] = nullptr;
            }
            m_syncAt = nullptr;
        }
        if (how & CHANNEL_STOP_INVALIDATE) InvalidateHandle();
    }
    // Done on every stop that gets this far, releasing or not, and the pointer is cleared so the
    // block goes back to the pool once.
    if (m_levels) {
        m_system->m_levelPool.Release(m_levels);
        m_levels = nullptr;
    }
    return result;
}

// Inserts the unit between the head and its single input: head <- former becomes head <- unit <-
// former. The chained flag set at the end makes a second call with the same unit fail.
MIX_RESULT ChannelI::AddDsp(DSPI* unit) {
    if (!unit) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    DSPI* head = nullptr;
    // Voices that keep the base GetDspHead answer MIX_ERR_NEEDS_SOFTWARE, which is passed on here.
    MIX_RESULT r = m_real[0]->GetDspHead(&head);
    if (r != MIX_OK) return r;
    if (!head) return MIX_ERR_NOT_SET_UP;
    // A unit already in some chain would be taken out of it: only free units are added.
    if (unit->m_flags & DSPI_CHAINED) return MIX_ERR_DSP_CONNECTION;
    int32_t inputs = 0;
    head->InputCount(&inputs, true);
    // With more than one input there is no single place to splice into.
    if (inputs > 1) return MIX_ERR_DSP_TOO_MANY_CONNECTIONS;
    DSPI* former = nullptr;
    if (inputs == 1) {
        head->InputAt(0, &former, nullptr, false);
        r = head->QueueDisconnect(former);
        if (r != MIX_OK) return r;
    }
    r = head->QueueConnect(unit, true, nullptr, nullptr);
    if (r != MIX_OK) return r;
    if (former) {
        DSPI* last = unit;
        // The unit may bring chained units of its own below it. The walk follows input 0 to the
        // last chained one, so the former input goes under that whole run.
        for (;;) {
            DSPI* next = nullptr;
            if (last->InputAt(0, &next, nullptr, false) != MIX_OK || !next || !(next->m_flags & DSPI_CHAINED)) break;
            last = next;
        }
        r = last->QueueConnect(former, true, nullptr, nullptr);
        if (r != MIX_OK) return r;
    }
    unit->ResetState();
    unit->m_flags |= DSPI_ACTIVE | DSPI_CHAINED;
    m_flags |= CHANNEL_DSP_ADDED;
    m_addedDsp = unit;
    return MIX_OK;
}

}  // namespace IMixer
