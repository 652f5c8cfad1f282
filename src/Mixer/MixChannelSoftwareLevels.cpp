// The software voice's levels: the head's connection level from volume, 3-D gains,
// occlusion and groups; the low-pass cutoff; pan and speaker gains as the connection's
// matrix; and the levels of the reverb sends.
#include <cmath>

#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelSoftware.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixReverb.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Turns a channel's volume, 3-D gains, occlusion and group settings into values on the voice's
// connections. For the direct path, ApplyLevel sets the gain and low-pass, while SetPan,
// SetSpeakerMix and SetSpeakerLevels set the speaker matrix, all on m_groupConnection. For the
// reverb path, ConnectSends makes a connection per reverb unit and stores it in that reverb's
// table under the channel's index, where RefreshSends finds it and sets a gain computed by
// ChannelSoftwareSendLevel. Sends must therefore be connected before a refresh can reach them.
// Connection gains and matrices are written under the mix lock.
float ChannelSoftwareSendLevel(const MixSendInputs& in) {
    // Millibels to linear gain: 0 gives 1, -600 about 0.5 and -2000 gives 0.1.
    const float room = std::pow(10.0f, (float)in.m_room / 2000.0f);
    const float path = (1.0f - in.m_reverbOcclusion) * in.m_groupReverbGain;
    const float c = path * in.m_startGain * in.m_distanceGain * in.m_groupVolume * in.m_soundGroupVolume * in.m_volume;
    switch (in.m_kind) {
    case SEND_GLOBAL:
        // A 2-D voice uses only room, group volume and volume: room -2000, group 0.5 and volume
        // 0.8 give 0.1 * 0.5 * 0.8 = 0.04.
        if (!in.m_3d) return room * in.m_groupVolume * in.m_volume;
        return in.m_ambientSet ? 0.0f : room * c;
    case SEND_AMBIENT: return in.m_3d ? room * c : 0.0f;
    // The larger of floor and wet counts, so a floor of 0.2 with a wet level of 0.7 gives 0.7, and
    // the floor holds once wet falls below 0.2.
    default: return in.m_3d ? room * (in.m_zoneFloor > in.m_zoneWet ? in.m_zoneFloor : in.m_zoneWet) * c : 0.0f;
    }
}

float ChannelSoftware::Cutoff() const {
    const float level = m_parent ? m_parent->m_level3d : 1.0f;
    float cutoff = 22050.0f;
    if (m_system && (m_system->m_initFlags & MIX_INIT_SOFTWARE_HRTF)) {
        // Open in front, closing to the minimum towards the back.
        float angle = m_angle > 180.0f ? 360.0f - m_angle : m_angle;
        // The settings are full widths, halved to compare with an angle off the front. With inner
        // 180, outer 360 and minimum 4050, an angle of 225 folds to 135, halfway between 90 and
        // 180, and gives 22050 - 18000 * 0.5 = 13050.
        float inner = m_system->m_angleFilterInner * 0.5f, outer = m_system->m_angleFilterOuter * 0.5f;
        float minimum = m_system->m_angleFilterMinCutoff;
        // Both branches need outer > inner, which also keeps the division below from a zero
        // divisor. Otherwise the cutoff stays at 22050.
        if (angle >= outer && outer > inner) cutoff = minimum;
        else if (angle > inner && outer > inner)
            cutoff = 22050.0f - (22050.0f - minimum) * (angle - inner) / (outer - inner);
    }
    // The 3-D level fades the angle's effect in: 13050 at level 0.5 becomes 11025 + 6525 = 17550.
    return (1.0f - level) * 22050.0f + cutoff * level;
}

MIX_RESULT ChannelSoftware::ApplyLevel(float volume) {
    ChannelI* p = m_parent;
    if (!p || !m_system) return MIX_OK;
    const float l = p->m_level3d;
    const float groupVolume = p->m_group ? p->m_group->m_effectiveVolume : 1.0f;
    // Cone and distance gains are blended towards 1 as the 3-D level falls: a distance gain of 0.2
    // at level 0.5 counts as 0.6, and at level 0 both drop out.
    float level = (p->m_coneGain * l + (1.0f - l)) * (p->m_distanceGain * l + (1.0f - l)) * volume * p->m_startGain *
                  p->m_directLevel * groupVolume;
    if (m_sound && m_sound->m_soundGroup) level *= m_sound->m_soundGroup->m_volume;
    const float groupDirect = p->m_group ? p->m_group->m_directFactor : 1.0f;
    // The open share of the direct path, 1 when nothing blocks it: an occlusion of 0.25 with a
    // group factor of 1 gives 0.75.
    const float o = groupDirect * (1.0f - p->m_directOcclusion);
    OsCritEnter(m_system->m_mixLock);
    if (m_lowPass) {
        float cutoff = Cutoff();
        // The low-pass is needed for occlusion or for the angle, and is bypassed when neither asks
        // for it.
        if (o < 1.0f || cutoff < 22050.0f) {
            m_lowPass->m_flags &= ~DSPI_BYPASS;
            // Squared, so the cutoff falls faster than the open share: 0.75 gives 0.5625 * 22050,
            // about 12403. The lower of this and the angle's cutoff is used, and the gain itself
            // is left alone.
            float occluded = o * o * 22050.0f;
            m_lowPass->SetParam(0, cutoff < occluded ? cutoff : occluded);
        } else {
            m_lowPass->m_flags |= DSPI_BYPASS;
        }
    } else {
        level *= o;
    }
    // Null when the group has no unit or the voice is stopped; the level is then not applied.
    if (m_groupConnection) m_groupConnection->SetGain(level);
    OsCritLeave(m_system->m_mixLock);
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::SetVolume(float volume) {
    if (m_subIndex != 0) return MIX_OK;
    // Both paths include the volume, so the sends are refreshed along with the direct level.
    MIX_RESULT r = ApplyLevel(volume);
    return r == MIX_OK ? RefreshAllSends(volume) : r;
}

MIX_RESULT ChannelSoftware::Set3DOcclusion(float direct, float reverb) {
    if (m_subIndex != 0 || !m_parent) return MIX_OK;
    // Stored on the channel first, because ApplyLevel and RefreshSends read them from there.
    m_parent->m_directOcclusion = direct;
    m_parent->m_reverbOcclusion = reverb;
    m_parent->m_directGain = 1.0f - direct;
    MIX_RESULT r = ApplyLevel(m_parent->m_volume);
    // The list is a ring closed by m_userReverbs itself, so meeting that link again ends the walk,
    // and an empty list ends it at once.
    for (MixLink* l = m_system->m_userReverbs.m_next; r == MIX_OK && l != &m_system->m_userReverbs; l = l->m_next) {
        ReverbI* zone = l->Owner<ReverbI>();
        if (zone->m_kind == REVERB_KIND_SENDS) r = RefreshSends(zone, SEND_ZONE, m_parent->m_volume);
    }
    return r;
}

// Every reverb unit a voice feeds: each instance of the global reverb that has a unit, and
// instance 0 of the ambient reverb and of every zone.
template <class F>
static MIX_RESULT SoftwareEachSendTarget(SystemI* sys, F f) {
    // The first failure from f ends the walk and is returned, leaving later targets unvisited.
    MIX_RESULT r = MIX_OK;
    if (ReverbI* global = sys->m_globalReverb)
        for (int32_t i = 0; r == MIX_OK && i < REVERB_INSTANCES; ++i)
            if (global->m_instances[i].m_unit) r = f(global, i);
    if (r == MIX_OK && sys->m_ambientReverb && sys->m_ambientReverb->m_instances[0].m_unit) r = f(sys->m_ambientReverb, 0);
    for (MixLink* l = sys->m_userReverbs.m_next; r == MIX_OK && l != &sys->m_userReverbs; l = l->m_next)
        if (l->Owner<ReverbI>()->m_instances[0].m_unit) r = f(l->Owner<ReverbI>(), 0);
    return r;
}

MIX_RESULT ChannelSoftware::ConnectSend(ReverbI* reverb, int32_t instance) {
    MixReverbInstance& in = reverb->m_instances[instance];
    // Having nothing to connect is not an error, so voices without a send and reverbs without a
    // unit pass through.
    if (!m_sendUnit || !m_parent || !in.m_unit || !in.m_channels) return MIX_OK;
    DSPConnectionI* c = nullptr;
    MIX_RESULT r = in.m_unit->QueueConnect(m_sendUnit, false, nullptr, &c);
    if (r != MIX_OK) return r;
    // Silent until leveled: a new connection passes at full volume.
    OsCritEnter(m_system->m_mixLock);
    c->SetGain(0.0f);
    OsCritLeave(m_system->m_mixLock);
    // The slot is keyed by the channel's index; RefreshSends and ForgetSends find the connection
    // through it. It is filled only after the connect succeeds.
    MixReverbChannelEntry& entry = in.m_channels[m_parent->m_index];
    entry.m_connection = c;
    entry.m_wet = 1.0f;
    return MIX_OK;
}

// Connects every target at gain 0 first, then levels them together from the channel's volume.
MIX_RESULT ChannelSoftware::ConnectSends() {
    if (!m_sendUnit || !m_parent) return MIX_OK;
    MIX_RESULT r = SoftwareEachSendTarget(m_system, [this](ReverbI* reverb, int32_t instance) {
        return ConnectSend(reverb, instance);
    });
    return r == MIX_OK ? RefreshAllSends(m_parent->m_volume) : r;
}

// Clears pointers only and frees nothing. RefreshSends tests them, so after a stop no gain is
// written through a connection that is gone. The callback returns MIX_OK so that the walk reaches
// every target.
void ChannelSoftware::ForgetSends() {
    if (!m_parent || !m_system) return;
    const int32_t index = m_parent->m_index;
    SoftwareEachSendTarget(m_system, [index](ReverbI* reverb, int32_t instance) {
        if (MixReverbChannelEntry* table = reverb->m_instances[instance].m_channels) table[index].m_connection = nullptr;
        return MIX_OK;
    });
}

// Gathers the inputs afresh on each call, with a missing group or sound group counting as 1. A
// null reverb is accepted, so RefreshAllSends can pass the global and ambient ones unchecked.
MIX_RESULT ChannelSoftware::RefreshSends(ReverbI* reverb, int32_t kind, float volume) {
    ChannelI* p = m_parent;
    if (!p || !reverb) return MIX_OK;
    for (int32_t i = 0; i < REVERB_INSTANCES; ++i) {
        MixReverbInstance& in = reverb->m_instances[i];
        if (!in.m_unit) continue;
        if (!in.m_channels || !in.m_channels[p->m_index].m_connection) return MIX_OK;
        MixReverbChannelEntry& entry = in.m_channels[p->m_index];
        MixSendInputs s = {};
        s.m_kind = kind;
        s.m_3d = p->Is3D();
        s.m_ambientSet = m_system->m_ambientSet;
        s.m_room = entry.m_properties.m_room;
        s.m_reverbOcclusion = p->m_reverbOcclusion;
        s.m_groupReverbGain = p->m_group ? p->m_group->m_reverbFactor : 1.0f;
        s.m_startGain = p->m_startGain;
        s.m_distanceGain = p->m_distanceGain;
        s.m_groupVolume = p->m_group ? p->m_group->m_effectiveVolume : 1.0f;
        s.m_soundGroupVolume = m_sound && m_sound->m_soundGroup ? m_sound->m_soundGroup->m_volume : 1.0f;
        // The caller's volume is used, not the one stored in the channel, so SetVolume can pass a
        // new value straight through.
        s.m_volume = volume;
        s.m_zoneFloor = reverb->m_presenceGain;
        s.m_zoneWet = entry.m_wet;
        OsCritEnter(m_system->m_mixLock);
        entry.m_connection->SetGain(ChannelSoftwareSendLevel(s));
        OsCritLeave(m_system->m_mixLock);
    }
    return MIX_OK;
}

MIX_RESULT ChannelSoftware::RefreshAllSends(float volume) {
    if ((m_flags & CHANNELREAL_NO_REVERB) || !m_system) return MIX_OK;
    MIX_RESULT r = RefreshSends(m_system->m_globalReverb, SEND_GLOBAL, volume);
    if (r == MIX_OK) r = RefreshSends(m_system->m_ambientReverb, SEND_AMBIENT, volume);
    for (MixLink* l = m_system->m_userReverbs.m_next; r == MIX_OK && l != &m_system->m_userReverbs; l = l->m_next) {
        ReverbI* zone = l->Owner<ReverbI>();
        if (zone->m_kind == REVERB_KIND_SENDS) r = RefreshSends(zone, SEND_ZONE, volume);
    }
    return r;
}

MIX_RESULT ChannelSoftware::SetReverbProperties(const MixChannelReverb* record) {
    if (!record) return MIX_ERR_BAD_PARAM;
    if (!m_parent) return MIX_OK;
    float direct = std::pow(10.0f, (float)record->m_direct / 2000.0f);
    // An exact comparison is enough, since equal millibels convert to equal floats. An unchanged
    // direct level skips the work in ApplyLevel.
    bool changed = direct != m_parent->m_directLevel;
    m_parent->m_directLevel = direct;
    if (changed) {
        MIX_RESULT r = ApplyLevel(m_parent->m_volume);
        if (r != MIX_OK) return r;
    }
    const uint32_t f = record->m_flags;
    // The lowest set bit of the three wins: 0x40 gives 3, 0x30 gives 1 and none gives 0. Only the
    // global reverb uses this choice; the others take instance 0.
    const int32_t instance = (f & 0x10) ? 1 : (f & 0x20) ? 2 : (f & 0x40) ? 3 : 0;
    // Stores the record in one reverb's table, then connects the send if it has none yet
    // and levels the reverb's sends.
    auto feed = [this, record](ReverbI* reverb, int32_t at, int32_t kind) {
        const int32_t index = m_parent->m_index;
        MixReverbInstance& in = reverb->m_instances[at];
        // The index is checked against the channel count before the table is read, and a missing
        // table counts as no connection.
        DSPConnectionI* existing = in.m_channels && index < m_system->m_channelCount ? in.m_channels[index].m_connection
                                                                                       : nullptr;
        MIX_RESULT r = reverb->SetChannelProperties(at, index, record, existing);
        // Without a unit the record is stored and there is nothing to connect or level.
        if (r != MIX_OK || !in.m_unit) return r;
        if (!existing && !(m_flags & CHANNELREAL_NO_REVERB)) {
            // Stop clears the send unit, so it is chosen again by the rule the set-up methods use.
            // A resampler, if there is one, is the source ahead of the wavetable.
            if (!m_sendUnit)
                m_sendUnit = (m_system->m_initFlags & MIX_INIT_SOFTWARE_REVERB_LOWMEM) ? (DSPI*)m_head
                             : m_resampler                                             ? (DSPI*)m_resampler
                                                                                       : (DSPI*)m_waveTable;
            r = ConnectSend(reverb, at);
            if (r != MIX_OK) return r;
        }
        return RefreshSends(reverb, kind, m_parent->m_volume);
    };
    if (ReverbI* global = m_system->m_globalReverb) {
        MIX_RESULT r = feed(global, instance, SEND_GLOBAL);
        if (r != MIX_OK) return r;
    }
    if (ReverbI* ambient = m_system->m_ambientReverb) {
        MIX_RESULT r = feed(ambient, 0, SEND_AMBIENT);
        if (r != MIX_OK) return r;
    }
    for (MixLink* l = m_system->m_userReverbs.m_next; l != &m_system->m_userReverbs; l = l->m_next) {
        ReverbI* zone = l->Owner<ReverbI>();
        if (zone->m_kind == REVERB_KIND_SENDS) feed(zone, 0, SEND_ZONE);  // a zone's refusal is not the caller's
    }
    // Reached only when the global and ambient reverbs, where present, have accepted the record.
    return ChannelReal::SetReverbProperties(record);
}

MIX_RESULT ChannelSoftware::SetPan(float pan, float) {
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    // Maps pan -1..1 to 0..1. Pan must stay in that range, as the mono branch takes the roots of p
    // and 1 - p. The front-back argument is not used.
    const float p = (pan + 1.0f) * 0.5f;
    float g[8] = {};
    if (SourceChannels() <= 1) {
        // The squares of the two gains add up to 1, which keeps the power constant: pan 0 gives
        // about 0.707 on each side, and pan 0.5 gives 0.5 and 0.866.
        g[0] = std::sqrt(1.0f - p);
        g[1] = std::sqrt(p);
    } else {
        // With several channels pan acts as a balance: the side panned to stays at 1 and the other
        // fades linearly, so pan 0.5 gives left 0.5 and right 1.
        float left = p > 0.5f ? 2.0f * (1.0f - p) : 1.0f;
        float right = p > 0.5f ? 1.0f : 2.0f * p;
        bool monoMap = m_sound && (m_sound->m_speakerMask & SOUND_SPEAKERMAP_MONO);
        if (SourceChannels() == 2 && !monoMap) {
            g[0] = left;
            g[1] = right;
        } else {
            // Entries 2 and 3 belong to neither side and stay at 1 whatever the pan.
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
    // The mono flag is tested first and wins if both are set. A voice playing a unit has no
    // speaker mask and uses 0.
    const int32_t map = !m_sound ? 0
                        : (m_sound->m_speakerMask & SOUND_SPEAKERMAP_MONO)  ? 1
                        : (m_sound->m_speakerMask & SOUND_SPEAKERMAP_PAIRS) ? 2
                                                                             : 0;
    float matrix[MIX_SPEAKER_COUNT * CHANNEL_INPUT_LEVELS] = {};
    int32_t count = 0;
    MIX_RESULT r = DspSpeakerLevels(levels, m_system->m_speakerMode, channels, map, matrix, &count);
    // A count of 0 means there is no matrix to set, and the connection keeps its present one.
    if (r != MIX_OK || count == 0) return r;
    if (m_parent && (m_parent->m_flags & CHANNEL_INPUT_LEVELS_SET)) {
        // A row per speaker with count entries in each: with count 2, speaker 2 and input 1 are at
        // index 5. Each input's own level scales its whole column.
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
    // A count of 0 is allowed and silences the speaker, since the loop below then writes only
    // zeros.
    if (!levels || speaker < 0 || speaker >= MIX_SPEAKER_COUNT || count < 0) return MIX_ERR_BAD_PARAM;
    if (!m_groupConnection) return MIX_OK;
    float matrix[MIX_SPEAKER_COUNT * CHANNEL_INPUT_LEVELS] = {};
    OsCritEnter(m_system->m_mixLock);
    // Read, changed and written back under one lock, so the other speakers keep their levels. Rows
    // here are CHANNEL_INPUT_LEVELS wide, not count wide as in SetSpeakerMix.
    m_groupConnection->GetMatrix(matrix, CHANNEL_INPUT_LEVELS);
    for (int32_t i = 0; i < CHANNEL_INPUT_LEVELS; ++i) {
        float input = m_parent ? m_parent->m_inputLevels[i] : 1.0f;
        // Inputs past count are set to 0: levels 1 and 0.5 with input levels of 1 give a row of 1,
        // 0.5 and then zeros. Levels beyond CHANNEL_INPUT_LEVELS are not read.
        matrix[speaker * CHANNEL_INPUT_LEVELS + i] = i < count ? levels[i] * input : 0.0f;
    }
    MIX_RESULT r = m_groupConnection->SetMatrix(matrix, CHANNEL_INPUT_LEVELS);
    OsCritLeave(m_system->m_mixLock);
    return r;
}

}  // namespace IMixer
