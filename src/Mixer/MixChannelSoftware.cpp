// The software voice's chain of units: set-up, start, stop, pause, positions and the play
// state. Every change to a unit the mixer may be pulling is made under the mix lock.
#include "Mixer/MixChannelSoftware.h"

#include <cstring>

#include "Mixer/MixChannel.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixResampler.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSpectrum.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixWaveTable.h"

namespace IMixer {

namespace {

// The system's mix lock for the length of a scope.
class MixLockScope {
public:
    explicit MixLockScope(SystemI* sys) : m_sys(sys) { OsCritEnter(m_sys->m_mixLock); }
    ~MixLockScope() { OsCritLeave(m_sys->m_mixLock); }
    MixLockScope(const MixLockScope&) = delete;
    MixLockScope& operator=(const MixLockScope&) = delete;

private:
    SystemI* m_sys;
};

MIX_DSP_DESC SoftwareUnitDesc(const char* name, int32_t category) {
    MIX_DSP_DESC d = {};
    strncpy(d.m_name, name, sizeof d.m_name - 1);
    d.m_version = 0x00010100;
    d.m_category = category;
    return d;
}

bool UnitFinished(const DSPI* u) { return (u->m_flags & DSPI_FINISHED) && !u->m_pendingFinish; }

}  // namespace

MIX_RESULT ChannelSoftware::Init(int32_t index, SystemI* system, Output* output, DSPI* target) {
    MIX_RESULT r = ChannelReal::Init(index, system, output, target);
    if (r != MIX_OK) return r;
    MIX_DSP_DESC head = SoftwareUnitDesc("QMix Channel DSPHead Unit", MIX_DSP_CAT_FILTER);
    head.m_format = MIX_FORMAT_PCMFLOAT;
    DSPI* unit = nullptr;
    r = system->CreateDsp(&head, &unit);
    if (r != MIX_OK) return r;
    m_head = static_cast<DSPFilter*>(unit);
    m_head->m_flags |= DSPI_FINISHED;
    // The low-pass is an effect of its own kind; a build without it plays voices unfiltered
    // and folds occlusion into the level instead.
    if (system->m_initFlags & (MIX_INIT_SOFTWARE_OCCLUSION | MIX_INIT_SOFTWARE_HRTF)) {
        if (system->CreateDspByType(19, &m_lowPass) != MIX_OK) m_lowPass = nullptr;
    }
    MIX_DSP_DESC wave = SoftwareUnitDesc("QMix WaveTable Unit", MIX_DSP_CAT_WAVETABLE);
    wave.m_channels = system->m_speakerChannels;
    wave.m_format = MIX_FORMAT_PCMFLOAT;
    wave.m_setPosition = DSPWaveTable::DescSetPosition;
    wave.m_setParam = DSPWaveTable::DescSetParam;
    wave.m_getParam = DSPWaveTable::DescGetParam;
    r = system->CreateDsp(&wave, &unit);
    if (r != MIX_OK) return r;
    m_waveTable = static_cast<DSPWaveTable*>(unit);
    m_waveTable->m_flags |= DSPI_FINISHED;
    m_waveTable->m_userValue = this;
    r = m_waveTable->SetFrequency((float)system->m_outputRate);
    if (r == MIX_OK) m_minFrequency = -m_maxFrequency;  // a sample may play backwards
    return r;
}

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
    MIX_RESULT r = to->m_head->QueueConnect(m_head, false, m_groupConnection, &made);
    if (r != MIX_OK) return r;
    m_groupConnection = made;
    m_connectedGroup = to;
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::Close() {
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
    v->m_groupConnection = nullptr;
    v->m_connectedGroup = group;
    if (!group || !group->m_head) return MIX_OK;
    return group->m_head->QueueConnect(v->m_head, false, nullptr, &v->m_groupConnection);
}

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
    m_sendUnit = (m_flags & CHANNELREAL_NO_REVERB) ? nullptr
                 : (m_system->m_initFlags & MIX_INIT_SOFTWARE_REVERB_LOWMEM) ? (DSPI*)m_head
                                                                              : (DSPI*)m_waveTable;
    r = ConnectSends();
    if (r != MIX_OK) return r;
    if (sound) ChannelReal::SetLoopPoints(sound->m_loopStart, sound->m_loopLength);
    m_minFrequency = -m_maxFrequency;
    MixLockScope lock(m_system);
    m_waveTable->Attach(this, sound);
    for (DSPI* u : {(DSPI*)m_head, m_lowPass, (DSPI*)m_waveTable}) {
        if (!u) continue;
        u->SetFinished(false, false);
        u->m_flags &= ~DSPI_ACTIVE;
    }
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::SetupDsp(DSPI* unit) {
    MIX_RESULT r = ChannelReal::SetupDsp(unit);
    if (r != MIX_OK) return r;
    if (!m_head || !unit) return MIX_ERR_INTERNAL;
    if (!m_resampler) {
        MIX_DSP_DESC d = SoftwareUnitDesc("QMix Resampler Unit", MIX_DSP_CAT_RESAMPLER);
        DSPI* made = nullptr;
        r = m_system->CreateDsp(&d, &made);
        if (r != MIX_OK) return r;
        m_resampler = static_cast<DSPInputResampler*>(made);
        m_resampler->m_userValue = this;
        m_resampler->SetFrequency((float)m_system->m_outputRate);
    }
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
    MixLockScope lock(m_system);
    m_resampler->m_length = (int32_t)m_length;
    m_resampler->m_loopStart = (int32_t)m_loopStart;
    m_resampler->m_loopLength = (int32_t)m_loopLength;
    m_resampler->m_loopCount = m_loopCount;
    m_resampler->m_mode = m_mode;
    m_resampler->ClearPlayState();
    for (DSPI* u : {(DSPI*)m_head, (DSPI*)m_resampler, unit}) {
        u->SetFinished(false, false);
        u->m_flags &= ~DSPI_ACTIVE;
    }
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::Start() {
    MixLockScope lock(m_system);
    if (m_sound && m_waveTable) m_waveTable->m_flags |= DSPI_ACTIVE;
    if (m_resampler) m_resampler->m_flags |= DSPI_ACTIVE;
    if (m_lowPass) m_lowPass->m_flags |= DSPI_ACTIVE;
    if (m_dsp) m_dsp->m_flags |= DSPI_ACTIVE;
    if (!(m_flags & CHANNELREAL_PAUSED)) {
        if (m_head) m_head->m_flags |= DSPI_ACTIVE;
    } else if (m_sendUnit) {
        m_sendUnit->m_flags &= ~DSPI_ACTIVE;
    }
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::Stop(bool reset, bool markStopped, bool immediate) {
    (void)markStopped;
    {
        MixLockScope lock(m_system);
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
        if (m_waveTable) m_waveTable->m_flags &= ~DSPI_DONE;
    }
    if (m_head) m_head->QueueDrop(false, true);
    if (m_waveTable) m_waveTable->QueueDrop(false, true);
    if (m_resampler) {
        m_resampler->Destroy(true);
        m_resampler = nullptr;
    }
    if (m_dsp) m_dsp->QueueDrop(false, true);
    ForgetSends();  // the drops above free the send connections
    m_sendUnit = nullptr;
    m_groupConnection = nullptr;
    return ChannelReal::StopChannel(reset, true);
}

MIX_RESULT ChannelSoftware::StopChannel(bool reset, bool markStopped) { return Stop(reset, markStopped, false); }

MIX_RESULT ChannelSoftware::SetPaused(bool paused) {
    {
        MixLockScope lock(m_system);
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
    MixLockScope lock(m_system);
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
    float f = ((1.0f - level) + doppler * level) * frequency * pitch;
    if (f > m_maxFrequency) f = m_maxFrequency;
    if (f < m_minFrequency) f = m_minFrequency;
    MixLockScope lock(m_system);
    if (m_resampler) return m_resampler->SetFrequency(f);
    if (m_waveTable) return m_waveTable->SetFrequency(f);
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::SetLoopPoints(uint32_t start, uint32_t length) {
    MixLockScope lock(m_system);
    return ChannelReal::SetLoopPoints(start, length);
}

MIX_RESULT ChannelSoftware::SetMode(uint32_t mode) {
    MixLockScope lock(m_system);
    return ChannelReal::SetMode(mode);
}

MIX_RESULT ChannelSoftware::SetPosition(uint32_t position, uint32_t unit) {
    if (m_subIndex != 0) return MIX_OK;
    if (unit != MIX_UNIT_MS && unit != MIX_UNIT_PCM && unit != MIX_UNIT_PCM_BYTES) return MIX_ERR_FORMAT;
    uint32_t frames = position;
    if (m_sound) {
        if (unit == MIX_UNIT_MS) frames = (uint32_t)((double)position * m_sound->m_defFrequency * 0.001);
        else if (unit == MIX_UNIT_PCM_BYTES) {
            uint32_t frameBytes = 0;
            if (MixFramesToBytes(1, &frameBytes, m_sound->m_channels, m_sound->m_format) != MIX_OK || !frameBytes)
                return MIX_ERR_FORMAT;
            frames = position / frameBytes;
        }
        uint64_t end = (m_mode & MIX_MODE_LOOP_OFF) || !(m_mode & (MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI))
                           ? (uint64_t)m_length - 1
                           : (uint64_t)m_loopStart + m_loopLength - 1;
        if (frames > end) return MIX_ERR_BAD_PARAM;
        MixLockScope lock(m_system);
        return m_waveTable ? m_waveTable->SetPosition(frames) : MIX_OK;
    }
    if (!m_resampler) return MIX_ERR_BAD_HANDLE;
    // A played unit keeps its own position: the resampler's ring starts over there.
    if (unit == MIX_UNIT_MS) frames = (uint32_t)((double)position * m_resampler->m_frequency * 0.001);
    else if (unit == MIX_UNIT_PCM_BYTES) frames = position / (4u * (uint32_t)(m_resampler->m_ringChannels ? m_resampler->m_ringChannels : 1));
    MixLockScope lock(m_system);
    m_position = frames;
    return m_resampler->SeekRing(frames);
}

MIX_RESULT ChannelSoftware::GetPosition(uint32_t* position, uint32_t unit) {
    if (!position) return MIX_ERR_BAD_PARAM;
    if (m_sound && m_waveTable) {
        MixLockScope lock(m_system);
        m_position = (uint32_t)(m_waveTable->m_position >> 32);
    } else if (m_resampler) {
        MixLockScope lock(m_system);
        m_position = (uint32_t)(m_resampler->m_playPosition >> 32);
    }
    return ChannelReal::GetPosition(position, unit);
}

MIX_RESULT ChannelSoftware::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    bool plays = false;
    if (m_flags & CHANNELREAL_RESERVED) {
        plays = true;
    } else {
        MixLockScope lock(m_system);
        if (m_resampler) {
            for (MixLink* l = m_resampler->m_inputs.m_next; l != &m_resampler->m_inputs; l = l->m_next) {
                DSPI* u = l->Owner<DSPConnectionI>()->m_input;
                if (u && !UnitFinished(u)) plays = true;
            }
            // Still queued: the unit is not connected yet.
            if (m_dsp && m_resampler->m_inputCount == 0 && !UnitFinished(m_dsp)) plays = true;
        } else if (m_sound && m_waveTable) {
            plays = !UnitFinished(m_waveTable);
        } else if (m_head) {
            plays = !UnitFinished(m_head);
        }
    }
    if (!plays) m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PLAYING);
    *playing = plays;
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::GetWaveData(float* data, int32_t count, int32_t channel) {
    if (!m_head) return MIX_ERR_NOT_SET_UP;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    if (!data || channel < 0 || channel >= SourceChannels() || count < 0) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = m_head->StartHistory(16384);
    if (r != MIX_OK) return r;
    if ((uint32_t)count > m_head->m_historyLength) return MIX_ERR_BAD_PARAM;
    MixLockScope lock(m_system);
    int32_t width = m_head->m_lastChannels > 0 ? m_head->m_lastChannels : 1;
    if (channel >= width) channel = width - 1;
    uint32_t ring = m_head->m_historyLength * (uint32_t)width;
    uint32_t at = m_head->m_historyPosition - m_head->m_historyPosition % (uint32_t)width;
    for (int32_t i = count - 1; i >= 0; --i) {
        at = at >= (uint32_t)width ? at - (uint32_t)width : ring - (uint32_t)width;
        data[i] = m_head->m_history[at + (uint32_t)channel];
    }
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::GetSpectrum(float* spectrum, int32_t size, int32_t channel, int32_t window) {
    if (!m_head) return MIX_ERR_NOT_SET_UP;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    if (!spectrum || channel < 0 || channel >= SourceChannels()) return MIX_ERR_BAD_PARAM;
    if (size < 64 || size > 8192 || (size & (size - 1))) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = m_head->StartHistory(16384);
    if (r != MIX_OK) return r;
    // The mixer thread writes the history: the newest 2 x size frames are read under the
    // mix lock. The head's output may be wider than the source (a mono sound mixed to
    // stereo); a channel beyond it reads the last one, as the wave data does.
    MixLockScope lock(m_system);
    int32_t width = m_head->m_lastChannels > 0 ? m_head->m_lastChannels : 1;
    if (channel >= width) channel = width - 1;
    return SpectrumFromHistory(m_head, spectrum, size, channel, width, window);
}

MIX_RESULT ChannelSoftware::GetDspHead(DSPI** head) {
    if (!head) return MIX_ERR_BAD_PARAM;
    *head = m_head;
    return MIX_OK;
}

}  // namespace IMixer
