// The software voice's chain of units: set-up, start, stop, pause, positions and the play
// state. Every change to a unit the mixer may be pulling is made under the mix lock.
#include "Mixer/MixChannelSoftware.h"

#include <cstring>

#include "Mixer/MixChannel.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixResampler.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixVoiceUnits.h"
#include "Mixer/MixWaveTable.h"

namespace IMixer {

// Builds and drives the chain of mix units behind one voice. A set-up call drops the old links,
// queues the head under the group's unit and the source under the head, connects the reverb sends
// and puts the units on standby; Start then marks them active. Stop ends the units, drops the
// links and clears the pointers to them, so the voice needs another set-up before its next Start.
// The head, low-pass and wavetable last from Init to Close, while the resampler is made by
// SetupDsp and destroyed by Stop.
MIX_RESULT ChannelSoftware::Init(int32_t index, SystemI* system, Output* output, DSPI* target) {
    MIX_RESULT r = ChannelReal::Init(index, system, output, target);
    if (r == MIX_OK) r = VoiceCreateHead(system, &m_head);
    // A failure leaves the units made so far in their members, where Release finds them and calls
    // Close.
    if (r != MIX_OK) return r;
    // Without the low-pass, occlusion folds into the level instead.
    m_lowPass = VoiceCreateLowPass(system);
    r = VoiceCreateWaveTable(system, this, (float)system->m_outputRate, &m_waveTable);
    if (r == MIX_OK) m_minFrequency = -m_maxFrequency;  // a sample may play backwards
    return r;
}

// The sound's count wins, then the resampler's once its ring has one, then the unit's declared
// count, where 0 is read as mono. A result of 0 means the voice has no source.
int32_t ChannelSoftware::SourceChannels() const {
    if (m_sound) return m_sound->m_channels;
    if (m_resampler && m_resampler->m_ringChannels) return m_resampler->m_ringChannels;
    if (m_dsp) return m_dsp->m_desc.m_channels ? m_dsp->m_desc.m_channels : 1;
    return 0;
}

MIX_RESULT ChannelSoftware::MoveChannelGroup(ChannelGroupI* from, ChannelGroupI* to) {
    if (from == to || !m_head) return MIX_OK;
    if (from && from->m_head) {
        MIX_RESULT r = from->m_head->QueueDisconnect(m_head);
        if (r != MIX_OK) return r;
    }
    if (!to || !to->m_head) return MIX_OK;
    DSPConnectionI* made = nullptr;
    // The result goes into a local because the old connection is still an argument here. The
    // member changes only on success, as the level and matrix setters write through it.
    MIX_RESULT r = to->m_head->QueueConnect(m_head, false, m_groupConnection, &made);
    if (r != MIX_OK) return r;
    m_groupConnection = made;
    m_connectedGroup = to;
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::Close() {
    // The base closes first, and if it refuses, the units are kept.
    MIX_RESULT r = ChannelReal::Close();
    if (r != MIX_OK) return r;
    if (m_waveTable) m_waveTable->Destroy(true);
    if (m_head) m_head->Destroy(true);
    if (m_resampler) m_resampler->Destroy(true);
    if (m_lowPass) m_lowPass->Destroy(true);
    m_waveTable = nullptr;
    m_head = nullptr;
    m_resampler = nullptr;
    m_lowPass = nullptr;
    // These two are borrowed: the send unit is the head, the wavetable or the resampler under
    // another name, so it is cleared and not destroyed a second time.
    m_sendUnit = nullptr;
    m_groupConnection = nullptr;
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::Release() {
    if (m_head || m_waveTable || m_resampler || m_lowPass) Close();
    return ChannelReal::Release();
}

// Queues the head's connection under its channel group's unit and keeps it.
static MIX_RESULT SoftwareConnectGroup(ChannelSoftware* v) {
    ChannelGroupI* group = v->m_parent && v->m_parent->m_group ? v->m_parent->m_group : v->m_system->m_masterGroup;
    // Cleared first, so that a group without a unit leaves null here and not the last set-up's
    // connection. The level setters test for null.
    v->m_groupConnection = nullptr;
    v->m_connectedGroup = group;
    if (!group || !group->m_head) return MIX_OK;
    return group->m_head->QueueConnect(v->m_head, false, nullptr, &v->m_groupConnection);
}

// Links the chain from the group down to the wavetable. The old links are dropped before the sound
// is checked, so a refused sound leaves the voice disconnected. A null sound still gets the chain,
// but no loop points.
MIX_RESULT ChannelSoftware::SetupSound(SoundI* sound) {
    MIX_RESULT r = ChannelReal3D::SetupSound(sound);
    if (r != MIX_OK) return r;
    if (!m_waveTable || !m_head) return MIX_ERR_INTERNAL;
    m_head->QueueDrop(true, true);
    if (m_lowPass) m_lowPass->QueueDrop(true, true);
    m_waveTable->QueueDrop(true, true);
    // No codec unit decodes a compressed sample while it plays.
    if (sound && (sound->m_mode & MIX_MODE_COMPRESSED_SAMPLE)) return MIX_ERR_FORMAT;
    r = SoftwareConnectGroup(this);
    if (r != MIX_OK) return r;
    if (m_lowPass) {
        r = m_head->QueueConnect(m_lowPass, false, nullptr, nullptr);
        if (r == MIX_OK) r = m_lowPass->QueueConnect(m_waveTable, false, nullptr, nullptr);
    } else {
        r = m_head->QueueConnect(m_waveTable, false, nullptr, nullptr);
    }
    if (r != MIX_OK) return r;
    // Must be chosen before ConnectSends, which does nothing while this is null. Taken from the
    // wavetable, the reverb's input has not passed the low-pass; taken from the head, it has.
    m_sendUnit = (m_flags & CHANNELREAL_NO_REVERB) ? nullptr
                 : (m_system->m_initFlags & MIX_INIT_SOFTWARE_REVERB_LOWMEM) ? (DSPI*)m_head
                                                                              : (DSPI*)m_waveTable;
    r = ConnectSends();
    if (r != MIX_OK) return r;
    if (sound) ChannelReal::SetLoopPoints(sound->m_loopStart, sound->m_loopLength);
    // Undoes the floor of 0 that SetupDsp leaves when the same voice last played a unit.
    m_minFrequency = -m_maxFrequency;
    // Held to the return, so that no mix runs between the change of sound and the change of unit
    // state.
    OsCritScope lock(m_system->m_mixLock);
    m_waveTable->Attach(this, sound);
    VoiceUnitsStandBy({m_head, m_lowPass, m_waveTable});
    return MIX_OK;
}

// The chain here is head, resampler, unit. The low-pass and wavetable are unlinked but kept for a
// later sound, and a resampler that already exists is used again.
MIX_RESULT ChannelSoftware::SetupDsp(DSPI* unit) {
    MIX_RESULT r = ChannelReal::SetupDsp(unit);
    if (r != MIX_OK) return r;
    if (!m_head || !unit) return MIX_ERR_INTERNAL;
    if (!m_resampler) {
        r = VoiceCreateResampler(m_system, this, (float)m_system->m_outputRate, &m_resampler);
        if (r != MIX_OK) return r;
    }
    // A unit cannot be run backwards: with a maximum of 48000 a sample may use -48000 to 48000,
    // but here SetFrequency turns -22050 into 0.
    m_minFrequency = 0;
    m_head->QueueDrop(true, true);
    if (m_lowPass) m_lowPass->QueueDrop(true, true);
    if (m_waveTable) m_waveTable->QueueDrop(true, true);
    r = m_head->QueueConnect(m_resampler, false, nullptr, nullptr);
    if (r == MIX_OK) r = m_resampler->ConnectInput(unit, nullptr);
    if (r == MIX_OK) r = SoftwareConnectGroup(this);
    if (r != MIX_OK) return r;
    m_sendUnit = (m_flags & CHANNELREAL_NO_REVERB) ? nullptr
                 : (m_system->m_initFlags & MIX_INIT_SOFTWARE_REVERB_LOWMEM) ? (DSPI*)m_head
                                                                              : (DSPI*)m_resampler;
    r = ConnectSends();
    if (r != MIX_OK) return r;
    OsCritScope lock(m_system->m_mixLock);
    VoiceResamplerTakeLoop(this, m_resampler);
    VoiceUnitsStandBy({m_head, m_resampler, unit});
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::Start() {
    OsCritScope lock(m_system->m_mixLock);
    // The wavetable stays idle while the voice plays a unit, since m_sound is then null.
    if (m_sound && m_waveTable) m_waveTable->m_flags |= DSPI_ACTIVE;
    if (m_resampler) m_resampler->m_flags |= DSPI_ACTIVE;
    if (m_lowPass) m_lowPass->m_flags |= DSPI_ACTIVE;
    if (m_dsp) m_dsp->m_flags |= DSPI_ACTIVE;
    if (!(m_flags & CHANNELREAL_PAUSED)) {
        if (m_head) m_head->m_flags |= DSPI_ACTIVE;
    } else if (m_sendUnit) {
        // The source was made active above and may itself be the send unit. It is switched off
        // again so that a voice started paused does not sound in the reverb; SetPaused(false)
        // later activates it along with the head.
        m_sendUnit->m_flags &= ~DSPI_ACTIVE;
    }
    return MIX_OK;
}

// Marks the units finished under the lock, then drops their links, then lets the base clean up.
// markStopped is ignored: the base is told true in either case.
MIX_RESULT ChannelSoftware::Stop(bool reset, bool markStopped, bool immediate) {
    (void)markStopped;
    {
        OsCritScope lock(m_system->m_mixLock);
        for (DSPI* u : {(DSPI*)m_head, (DSPI*)m_resampler, (DSPI*)m_waveTable}) {
            if (!u) continue;
            // At once: the mix lock is held, so the unit is finished here rather than
            // at the next mix, and the voice is free for the caller now (the virtual
            // swap hands a victim's voice on within the same pass).
            if (immediate) {
                u->m_pendingFinish = 0;
                u->m_flags |= DSPI_FINISHED;
            } else {
                u->m_pendingFinish = 1;
            }
            u->m_flags &= ~DSPI_ACTIVE;
        }
        // The wavetable is kept for the next sound, so its done mark must not carry over.
        if (m_waveTable) m_waveTable->m_flags &= ~DSPI_DONE;
    }
    if (m_head) m_head->QueueDrop(false, true);
    if (m_waveTable) m_waveTable->QueueDrop(false, true);
    // SetFrequency and SourceChannels look at the resampler ahead of the wavetable, so one left
    // behind would take the frequency meant for a later sound.
    if (m_resampler) {
        m_resampler->Destroy(true);
        m_resampler = nullptr;
    }
    // The played unit is only unlinked here, not destroyed.
    if (m_dsp) m_dsp->QueueDrop(false, true);
    ForgetSends();  // the drops above free the send connections
    // May point at the resampler just destroyed. SetReverbProperties picks a new one when it finds
    // null.
    m_sendUnit = nullptr;
    m_groupConnection = nullptr;
    // Runs last because the steps above still need m_dsp and m_parent.
    return ChannelReal::StopChannel(reset, true);
}

MIX_RESULT ChannelSoftware::StopChannel(bool reset, bool markStopped) { return Stop(reset, markStopped, false); }

MIX_RESULT ChannelSoftware::SetPaused(bool paused) {
    {
        OsCritScope lock(m_system->m_mixLock);
        // The reverb pulls the send unit directly, so pausing the head alone would leave the
        // source sounding there. When both are the same unit, the second pass changes nothing.
        for (DSPI* u : {(DSPI*)m_head, m_sendUnit}) {
            if (!u) continue;
            if (paused) u->m_flags &= ~DSPI_ACTIVE;
            else u->m_flags |= DSPI_ACTIVE;
        }
    }
    return ChannelReal::SetPaused(paused);
}

MIX_RESULT ChannelSoftware::SetDelay() {
    if (!m_parent) return MIX_OK;
    // Both clocks change under one lock, so a mix cannot pair a new start with an old stop.
    OsCritScope lock(m_system->m_mixLock);
    if (m_waveTable) {
        m_waveTable->m_startClock = m_parent->m_dspClockStart;
        m_waveTable->m_stopClock = m_parent->m_dspClockEnd;
    }
    if (m_resampler) {
        m_resampler->m_startClock = m_parent->m_dspClockStart;
        m_resampler->m_stopClock = m_parent->m_dspClockEnd;
    }
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::SetFrequency(float frequency) {
    float level = m_parent ? m_parent->m_level3d : 1.0f;
    float doppler = m_parent ? m_parent->m_dopplerPitch : 1.0f;
    float pitch = m_parent && m_parent->m_group ? m_parent->m_group->m_effectivePitch : 1.0f;
    // The 3-D level fades the doppler in: at level 0.5, doppler 1.2 and group pitch 1, the factor
    // is 0.5 + 0.6 = 1.1, so 44100 becomes 48510 before the clamp.
    float f = ((1.0f - level) + doppler * level) * frequency * pitch;
    if (f > m_maxFrequency) f = m_maxFrequency;
    if (f < m_minFrequency) f = m_minFrequency;
    OsCritScope lock(m_system->m_mixLock);
    if (m_resampler) return m_resampler->SetFrequency(f);
    if (m_waveTable) return m_waveTable->SetFrequency(f);
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::SetLoopPoints(uint32_t start, uint32_t length) {
    // Keeps the mixer from seeing a new start with the old length.
    OsCritScope lock(m_system->m_mixLock);
    return ChannelReal::SetLoopPoints(start, length);
}

MIX_RESULT ChannelSoftware::SetMode(uint32_t mode) {
    OsCritScope lock(m_system->m_mixLock);
    return ChannelReal::SetMode(mode);
}

MIX_RESULT ChannelSoftware::SetPosition(uint32_t position, uint32_t unit) {
    // Only the voice with sub-index 0 moves the position; others report success and do nothing.
    if (m_subIndex != 0) return MIX_OK;
    return VoiceSetPosition(this, m_waveTable, m_resampler, position, unit);
}

MIX_RESULT ChannelSoftware::GetPosition(uint32_t* position, uint32_t unit) {
    if (!position) return MIX_ERR_BAD_PARAM;
    // Reads the units first, so that the base answers from the position just taken.
    VoiceReadPosition(this, m_waveTable, m_resampler);
    return ChannelReal::GetPosition(position, unit);
}

MIX_RESULT ChannelSoftware::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    bool plays = true;
    // A reserved voice counts as playing without its units being asked.
    if (!(m_flags & CHANNELREAL_RESERVED)) {
        OsCritScope lock(m_system->m_mixLock);
        plays = VoiceUnitsPlaying(this, m_waveTable, m_resampler, m_head);
    }
    // The query also updates the voice: one whose units have ended loses its playing mark here.
    if (!plays) m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PLAYING);
    *playing = plays;
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::GetWaveData(float* data, int32_t count, int32_t channel) {
    if (!m_head) return MIX_ERR_NOT_SET_UP;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    // Taken at the head, which comes before the group connection that carries the voice's level.
    return VoiceWaveData(m_head, SourceChannels(), data, count, channel);
}

MIX_RESULT ChannelSoftware::GetSpectrum(float* spectrum, int32_t size, int32_t channel, int32_t window) {
    if (!m_head) return MIX_ERR_NOT_SET_UP;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    return VoiceSpectrum(m_head, SourceChannels(), spectrum, size, channel, window);
}

MIX_RESULT ChannelSoftware::GetDspHead(DSPI** head) {
    // Only a null argument is an error; a voice without a head succeeds and gives null.
    if (!head) return MIX_ERR_BAD_PARAM;
    *head = m_head;
    return MIX_OK;
}

}  // namespace IMixer
