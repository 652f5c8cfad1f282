// The software voice's levels: the head's connection level from volume, 3-D gains,
// occlusion and groups; the low-pass cutoff; pan and speaker gains as the connection's
// matrix; and the levels of the reverb sends.
#include <cmath>

#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelSoftware.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

float ChannelSoftwareSendLevel(const MixSendInputs& in) {
    const float room = std::pow(10.0f, (float)in.m_room / 2000.0f);
    const float path = (1.0f - in.m_reverbOcclusion) * in.m_groupReverbGain;
    const float c = path * in.m_startGain * in.m_distanceGain * in.m_groupVolume * in.m_soundGroupVolume * in.m_volume;
    switch (in.m_kind) {
    case SEND_GLOBAL:
        if (!in.m_3d) return room * in.m_groupVolume * in.m_volume;
        return in.m_ambientSet ? 0.0f : room * c;
    case SEND_AMBIENT: return in.m_3d ? room * c : 0.0f;
    default: return in.m_3d ? room * (in.m_zoneFloor > in.m_zoneWet ? in.m_zoneFloor : in.m_zoneWet) * c : 0.0f;
    }
}

float ChannelSoftware::Cutoff() const {
    const float level = m_parent ? m_parent->m_level3d : 1.0f;
    float cutoff = 22050.0f;
    if (m_system && (m_system->m_initFlags & MIX_INIT_SOFTWARE_HRTF)) {
        // Open in front, closing to the minimum towards the back.
        float angle = m_angle > 180.0f ? 360.0f - m_angle : m_angle;
        float inner = m_system->m_angleFilterInner * 0.5f, outer = m_system->m_angleFilterOuter * 0.5f;
        float minimum = m_system->m_angleFilterMinCutoff;
        if (angle >= outer && outer > inner) cutoff = minimum;
        else if (angle > inner && outer > inner)
            cutoff = 22050.0f - (22050.0f - minimum) * (angle - inner) / (outer - inner);
    }
    return (1.0f - level) * 22050.0f + cutoff * level;
}

MIX_RESULT ChannelSoftware::ApplyLevel(float volume) {
    ChannelI* p = m_parent;
    if (!p || !m_system) return MIX_OK;
    const float l = p->m_level3d;
    const float groupVolume = p->m_group ? p->m_group->m_effectiveVolume : 1.0f;
    float level = (p->m_coneGain * l + (1.0f - l)) * (p->m_distanceGain * l + (1.0f - l)) * volume * p->m_startGain *
                  p->m_directLevel * groupVolume;
    if (m_sound && m_sound->m_soundGroup) level *= m_sound->m_soundGroup->m_volume;
    const float groupDirect = p->m_group ? p->m_group->m_directFactor : 1.0f;
    const float o = groupDirect * (1.0f - p->m_directOcclusion);
    OsCritEnter(m_system->m_mixLock);
    if (m_lowPass) {
        float cutoff = Cutoff();
        if (o < 1.0f || cutoff < 22050.0f) {
            m_lowPass->m_flags &= ~DSPI_BYPASS;
            float occluded = o * o * 22050.0f;
            m_lowPass->SetParam(0, cutoff < occluded ? cutoff : occluded);
        } else {
            m_lowPass->m_flags |= DSPI_BYPASS;
        }
    } else {
        level *= o;
    }
    if (m_groupConnection) m_groupConnection->SetGain(level);
    OsCritLeave(m_system->m_mixLock);
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::SetVolume(float volume) {
    if (m_subIndex != 0) return MIX_OK;
    // Reverb objects hold no send units in this build, so there are no send levels to refresh.
    return ApplyLevel(volume);
}

MIX_RESULT ChannelSoftware::Set3DOcclusion(float direct, float reverb) {
    if (m_subIndex != 0 || !m_parent) return MIX_OK;
    m_parent->m_directOcclusion = direct;
    m_parent->m_reverbOcclusion = reverb;
    m_parent->m_directGain = 1.0f - direct;
    return ApplyLevel(m_parent->m_volume);
}

MIX_RESULT ChannelSoftware::SetReverbProperties(const MixChannelReverb* record) {
    if (!record) return MIX_ERR_BAD_PARAM;
    if (!m_parent) return MIX_OK;
    float direct = std::pow(10.0f, (float)record->m_direct / 2000.0f);
    bool changed = direct != m_parent->m_directLevel;
    m_parent->m_directLevel = direct;
    if (changed) {
        MIX_RESULT r = ApplyLevel(m_parent->m_volume);
        if (r != MIX_OK) return r;
    }
    return ChannelReal::SetReverbProperties(record);
}

MIX_RESULT ChannelSoftware::SetPan(float pan, float) {
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    const float p = (pan + 1.0f) * 0.5f;
    float g[8] = {};
    if (SourceChannels() <= 1) {
        g[0] = std::sqrt(1.0f - p);
        g[1] = std::sqrt(p);
    } else {
        float left = p > 0.5f ? 2.0f * (1.0f - p) : 1.0f;
        float right = p > 0.5f ? 1.0f : 2.0f * p;
        bool monoMap = m_sound && (m_sound->m_speakerMask & SOUND_SPEAKERMAP_MONO);
        if (SourceChannels() == 2 && !monoMap) {
            g[0] = left;
            g[1] = right;
        } else {
            const float all[8] = {left, right, 1, 1, left, right, left, right};
            for (int32_t i = 0; i < 8; ++i) g[i] = all[i];
        }
    }
    return SetSpeakerMix(g);
}

MIX_RESULT ChannelSoftware::SetSpeakerMix(const float levels[8]) {
    if (m_subIndex != 0) return MIX_OK;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    const int32_t channels = SourceChannels();
    const int32_t map = !m_sound ? 0
                        : (m_sound->m_speakerMask & SOUND_SPEAKERMAP_MONO)  ? 1
                        : (m_sound->m_speakerMask & SOUND_SPEAKERMAP_PAIRS) ? 2
                                                                             : 0;
    float matrix[MIX_SPEAKER_COUNT * CHANNEL_INPUT_LEVELS] = {};
    int32_t count = 0;
    MIX_RESULT r = DspSpeakerLevels(levels, m_system->m_speakerMode, channels, map, matrix, &count);
    if (r != MIX_OK || count == 0) return r;
    if (m_parent && (m_parent->m_flags & CHANNEL_INPUT_LEVELS_SET)) {
        for (int32_t s = 0; s < MIX_SPEAKER_COUNT; ++s)
            for (int32_t i = 0; i < count && i < CHANNEL_INPUT_LEVELS; ++i) matrix[s * count + i] *= m_parent->m_inputLevels[i];
    }
    OsCritEnter(m_system->m_mixLock);
    r = m_groupConnection ? m_groupConnection->SetMatrix(matrix, count) : MIX_OK;
    OsCritLeave(m_system->m_mixLock);
    return r;
}

MIX_RESULT ChannelSoftware::SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count) {
    if (m_subIndex != 0) return MIX_OK;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    if (!levels || speaker < 0 || speaker >= MIX_SPEAKER_COUNT || count < 0) return MIX_ERR_BAD_PARAM;
    if (!m_groupConnection) return MIX_OK;
    float matrix[MIX_SPEAKER_COUNT * CHANNEL_INPUT_LEVELS] = {};
    OsCritEnter(m_system->m_mixLock);
    m_groupConnection->GetMatrix(matrix, CHANNEL_INPUT_LEVELS);
    for (int32_t i = 0; i < CHANNEL_INPUT_LEVELS; ++i) {
        float input = m_parent ? m_parent->m_inputLevels[i] : 1.0f;
        matrix[speaker * CHANNEL_INPUT_LEVELS + i] = i < count ? levels[i] * input : 0.0f;
    }
    MIX_RESULT r = m_groupConnection->SetMatrix(matrix, CHANNEL_INPUT_LEVELS);
    OsCritLeave(m_system->m_mixLock);
    return r;
}

}  // namespace IMixer
