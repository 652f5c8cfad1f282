// Channel slots: their handle generations and the operations callers reach through a
// handle. Floats clamp silently; only ranges, positions and indices fail.
#include "Mixer/MixChannel.h"

#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Packs three fields into one word: system index in the top 4 bits, slot index in the next 12,
// generation in the low 16. System 1, slot 5, generation 1 gives 0x10050001. A slot index of 4096
// or more would spill into the system bits.
static uint32_t ChannelHandle(int32_t systemIndex, int32_t index, uint32_t generation) {
    return (uint32_t)systemIndex << 28 | (uint32_t)index << 16 | (generation & 0xFFFF);
}

// The test is written as !(v > lo) so that a NaN, which fails any comparison, comes out as lo
// instead of passing through to the voices.
static float ChannelClamp(float v, float lo, float hi) { return !(v > lo) ? lo : v > hi ? hi : v; }

// The list links point back at the slot so that code walking a list can get from a node to its
// channel. Both handles start equal at generation 1, which IsPlaying reads as not stolen. The
// system's index must already be set, because it goes into the handle.
ChannelI::ChannelI(int32_t index, SystemI* system) : m_index(index), m_system(system) {
    m_link.m_owner = this;
    m_sortLink.m_owner = this;
    m_groupLink.m_owner = this;
    m_handle = m_playHandle = ChannelHandle(system->m_index, index, 1);
    // These two arrays have no initialiser in the class, so they are filled here.
    for (float& l : m_inputLevels) l = 1.0f;
    for (MixChannelReverb& r : m_reverb) r = MIX_CHANNEL_REVERB_DEFAULT;
}

// Counts on from m_handle, not m_playHandle, so a generation used up by InvalidateHandle is not
// given out again. Played at 7, invalidated to 8, the next play gets 9. Generation 0 is skipped on
// the wrap, so 0xFFFF is followed by 1. Setting both handles to the same value ends the stolen
// state that IsPlaying tests for.
uint32_t ChannelI::NewGeneration() {
    uint32_t generation = (m_handle & 0xFFFF) + 1;
    if (generation > 0xFFFF) generation = 1;
    m_handle = m_playHandle = ChannelHandle(m_system->m_index, m_index, generation);
    return m_handle;
}

// Counts from m_playHandle and leaves it alone, so a second call before the next play yields the
// same handle and uses up no further generation. The difference between the two handles is what
// makes IsPlaying answer MIX_ERR_CHANNEL_STOLEN.
void ChannelI::InvalidateHandle() {
    uint32_t generation = (m_playHandle & 0xFFFF) + 1;
    if (generation > 0xFFFF) generation = 1;
    m_handle = ChannelHandle(m_system->m_index, m_index, generation);
}

// The first voice's mode stands for the whole slot. A slot without voices reads as not 3-D, which
// is why the 3-D setters test m_realCount first: otherwise an empty slot would answer
// MIX_ERR_NEEDS_3D instead of MIX_ERR_BAD_HANDLE.
bool ChannelI::Is3D() const { return m_realCount && (m_real[0]->m_mode & MIX_MODE_3D); }

// Null when the slot has no voice or its first voice has no sound, as callers must expect. The
// voice's own sound may differ from the one callers see, so the result goes through m_visible.
SoundI* ChannelI::CurrentSound() const {
    SoundI* s = m_realCount ? m_real[0]->m_sound : nullptr;
    return s ? s->m_visible : nullptr;
}

// A kind out of range is ignored without an error. The callback and its user data share one index
// and must be stored together.
void ChannelI::SetCallback(int32_t kind, MixChannelCallback callback, void* userData) {
    if (kind < 0 || kind >= MIX_CALLBACK_COUNT) return;
    m_callbacks[kind] = callback;
    m_callbackData[kind] = userData;
}

// Combines the slot's own pause with that of its group chain, so a slot resumed inside a paused
// group stays paused. A failing voice does not end the loop: the rest are still set and the first
// error is returned, a pattern many setters here share.
MIX_RESULT ChannelI::ApplyPaused() {
    bool paused = (m_flags & CHANNEL_PAUSED) || (m_group && m_group->PausedInChain());
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetPaused(paused);
        if (result == MIX_OK) result = r;
    }
    return result;
}

MIX_RESULT ChannelI::SetPaused(bool paused) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (paused) {
        m_flags |= CHANNEL_PAUSED;
    } else {
        m_flags &= ~CHANNEL_PAUSED;
        // The first resume after setup finishes the start. The flag has to go first, since it
        // holds back sorting and updates. The 3-D values are then brought up to date before
        // ApplyPaused lets the voices run, so they do not start with stale ones.
        if (m_flags & CHANNEL_SETTING_UP) {
            m_flags &= ~CHANNEL_SETTING_UP;
            Resort();
            if (Is3D()) Update(0);
        }
    }
    return ApplyPaused();
}

// Reports the slot's own flag. A slot held silent by a paused group still reads as not paused.
MIX_RESULT ChannelI::GetPaused(bool* paused) {
    if (!paused) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    *paused = (m_flags & CHANNEL_PAUSED) != 0;
    return MIX_OK;
}

// Stores the clamped volume even while the slot is silenced, and sends the voices 0 in that case,
// so that SetMute can bring the stored volume back later. The priority list is re-sorted when the
// value changed or the caller forces it, which spares repeated calls with the same volume the
// work.
MIX_RESULT ChannelI::SetVolume(float volume, bool forceResort) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    volume = ChannelClamp(volume, 0, 1);
    bool changed = volume != m_volume;
    m_volume = volume;
    float sent = (m_flags & CHANNEL_SILENCED) ? 0.0f : volume;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i)
        result = m_realCount > 1 && m_levels ? m_real[i]->UpdateLevelsVolume(sent) : m_real[i]->SetVolume(sent);
    if (changed || forceResort) result = Resort();
    return result;
}

// The limits come from the first voice and apply to the whole slot. A NaN fails the >= test and
// becomes the minimum.
MIX_RESULT ChannelI::SetFrequency(float frequency) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    ChannelReal* first = m_real[0];
    if (!(frequency >= first->m_minFrequency)) frequency = first->m_minFrequency;
    if (frequency > first->m_maxFrequency) frequency = first->m_maxFrequency;
    // A negative frequency plays backwards, so a change of sign means the next sync point lies on
    // the other side of the position. It is looked up again below, once the voices have the new
    // frequency, if the slot had one.
    bool turned = (frequency < 0) != (m_frequency < 0);
    m_frequency = frequency;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetFrequency(frequency);
        if (result == MIX_OK) result = r;
    }
    if (turned && m_syncAt) FindSyncPoint();
    return result;
}

// The pan and the levels mode are stored even when nothing is sent, as for a 3-D slot or with
// apply false. SetMode and SetChannelGroup use them later to send the pan again.
MIX_RESULT ChannelI::SetPan(float pan, bool apply) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    m_pan = ChannelClamp(pan, -1, 1);
    m_levelsMode = CHANNEL_LEVELS_PAN;
    if (Is3D() || !apply) return MIX_OK;
    SoundI* sound = CurrentSound();
    // With left and right on separate voices, even voices go hard left and odd ones hard right,
    // whatever pan was asked for. Two voices with pan 0.3 get -1 and 1, while m_pan keeps 0.3.
    bool pairs = m_realCount == 2 || (sound && (sound->m_speakerMask & SOUND_SPEAKERMAP_PAIRS));
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        float p = pairs ? (i % 2 == 0 ? -1.0f : 1.0f) : m_pan;
        MIX_RESULT r = m_real[i]->SetPan(p, 1.0f);
        if (result == MIX_OK) result = r;
    }
    return result;
}

// Levels may go up to 5, so this can amplify, unlike the matrix levels of SetSpeakerLevels, which
// stop at 1. As with SetPan, the values are kept for later when the slot is 3-D or apply is false.
MIX_RESULT ChannelI::SetSpeakerMix(const float levels[8], bool apply) {
    if (!levels) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    for (int32_t i = 0; i < 8; ++i) m_speakerMix[i] = ChannelClamp(levels[i], 0, 5);
    m_levelsMode = CHANNEL_LEVELS_MIX;
    if (Is3D() || !apply) return MIX_OK;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetSpeakerMix(m_speakerMix);
        if (result == MIX_OK) result = r;
    }
    return result;
}

// The matrix row of a speaker in the current speaker mode, or -1 when the mode lacks it.
static int32_t ChannelSpeakerRow(const SystemI* system, int32_t speaker) {
    // Rows are packed: a mode without a certain speaker leaves no gap for it. Pro Logic is given 6
    // rows here instead of the system's channel count.
    int32_t rows = system->m_speakerMode == MIX_SPEAKERMODE_PROLOGIC ? 6 : system->m_speakerChannels;
    int32_t row = speaker;
    switch (system->m_speakerMode) {
    case MIX_SPEAKERMODE_MONO: row = speaker == 0 ? 0 : -1; break;
    case MIX_SPEAKERMODE_STEREO: row = speaker <= 1 ? speaker : -1; break;
    // Quad has no speakers 2 and 3, so speakers 4 and 5 move down to rows 2 and 3. Surround below
    // lacks just speaker 3, so there they become rows 3 and 4.
    case MIX_SPEAKERMODE_QUAD: row = speaker <= 1 ? speaker : speaker == 4 || speaker == 5 ? speaker - 2 : -1; break;
    case MIX_SPEAKERMODE_SURROUND: row = speaker <= 2 ? speaker : speaker == 4 || speaker == 5 ? speaker - 1 : -1; break;
    case MIX_SPEAKERMODE_5POINT1: case MIX_SPEAKERMODE_PROLOGIC: row = speaker <= 5 ? speaker : -1; break;
    default: break;
    }
    return row < rows ? row : -1;
}

// Sets one speaker's row of the level matrix. The matrix is taken from the system's pool on first
// use and then kept. Entries beyond count keep their earlier values. The voices are given the
// speaker number, not the packed row, which serves for storage alone.
MIX_RESULT ChannelI::SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count, bool apply) {
    if (!levels || speaker < 0 || speaker >= MIX_SPEAKER_COUNT || count < 0) return MIX_ERR_BAD_PARAM;
    if (count > m_system->m_largestInputChannels) return MIX_ERR_TOO_MANY_CHANNELS;
    int32_t row = ChannelSpeakerRow(m_system, speaker);
    if (row < 0) return MIX_ERR_SPEAKER_MISSING;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (!m_levels && m_system->m_levelPool.Get(&m_levels) != MIX_OK) return MIX_ERR_NO_MEMORY;
    // Rows are m_largestInputChannels wide, whatever count is. In quad with a width of 2, speaker
    // 4 has row 2 and starts at element 4.
    float* dst = m_levels + row * m_system->m_largestInputChannels;
    for (int32_t i = 0; i < count; ++i) dst[i] = ChannelClamp(levels[i], 0, 1);
    m_levelsMode = CHANNEL_LEVELS_MATRIX;
    if (Is3D() || !apply) return MIX_OK;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetSpeakerLevels(speaker, dst, count);
        if (result == MIX_OK) result = r;
    }
    return result;
}

// Reads the stored matrix, not the voices, so it also works on a slot without voices. Before a
// matrix exists the levels read as 0.
MIX_RESULT ChannelI::GetSpeakerLevels(int32_t speaker, float* levels, int32_t count) {
    if (!levels || speaker < 0 || speaker >= MIX_SPEAKER_COUNT || count < 0) return MIX_ERR_BAD_PARAM;
    if (count > m_system->m_largestInputChannels) return MIX_ERR_TOO_MANY_CHANNELS;
    int32_t row = ChannelSpeakerRow(m_system, speaker);
    if (row < 0) return MIX_ERR_SPEAKER_MISSING;
    for (int32_t i = 0; i < count; ++i) levels[i] = m_levels ? m_levels[row * m_system->m_largestInputChannels + i] : 0.0f;
    return MIX_OK;
}

// Kind 0 is an end delay in milliseconds that IsPlaying looks at, and the voices are not told of
// it. Kinds 1 and 2 are the start and end on the DSP clock, given as the high and then the low 32
// bits: first 1, second 0 means 4294967296. These are stored before the voices' SetDelay is
// called, since it takes no arguments.
MIX_RESULT ChannelI::SetDelay(int32_t kind, uint32_t first, uint32_t second) {
    if (kind < 0 || kind > 2) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (kind == 0) {
        m_endDelayMs = first;
        return MIX_OK;
    }
    uint64_t clock = (uint64_t)first << 32 | second;
    if (kind == 1) m_dspClockStart = clock;
    else m_dspClockEnd = clock;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetDelay();
        if (result == MIX_OK) result = r;
    }
    return result;
}

// CHANNEL_MUTED is the slot's own wish, CHANNEL_SILENCED the outcome together with the group
// chain. Unmuting a slot in a muted group therefore clears the first and leaves it silent.
// CHANNEL_SILENCED must be cleared before SetVolume runs, or that would send 0 again. m_volume is
// untouched throughout.
MIX_RESULT ChannelI::SetMute(bool mute) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (mute) m_flags |= CHANNEL_MUTED;
    else m_flags &= ~CHANNEL_MUTED;
    bool silenced = mute || (m_group && m_group->MutedInChain());
    if (!silenced) {
        m_flags &= ~CHANNEL_SILENCED;
        return SetVolume(m_volume, false);
    }
    m_flags |= CHANNEL_SILENCED;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetVolume(0.0f);
        if (result == MIX_OK) result = r;
    }
    return result;
}

MIX_RESULT ChannelI::Set3DAttributes(const MixVector* position, const MixVector* velocity) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (!Is3D()) return MIX_ERR_NEEDS_3D;
    // A null vector leaves the stored one as it was. The change flag is raised on a difference and
    // not lowered otherwise, so an earlier change still waiting to be handled is not lost.
    auto take = [this](const MixVector* v, float (&now)[3]) {
        if (!v) return;
        if (v->x != now[0] || v->y != now[1] || v->z != now[2]) m_flags |= CHANNEL_3D_CHANGED;
        now[0] = v->x;
        now[1] = v->y;
        now[2] = v->z;
    };
    take(position, m_position3d);
    take(velocity, m_velocity3d);
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->Set3DAttributes();
        if (result == MIX_OK) result = r;
    }
    return result;
}

MIX_RESULT ChannelI::Set3DMinMaxDistance(float minimum, float maximum) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (!Is3D()) return MIX_ERR_NEEDS_3D;
    // Written with negations so that a NaN in either value is refused. Equal distances and a
    // minimum of 0 are allowed.
    if (!(minimum >= 0) || !(minimum <= maximum)) return MIX_ERR_BAD_PARAM;
    if (minimum == m_minDistance && maximum == m_maxDistance) return MIX_OK;
    m_minDistance = minimum;
    m_maxDistance = maximum;
    m_flags |= CHANNEL_3D_CHANGED;
    const uint32_t rolloffs = MIX_MODE_3D_LOG_ROLLOFF | MIX_MODE_3D_LINEAR_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF;
    if (!(m_real[0]->m_mode & rolloffs) && !m_system->m_rolloffCallback) {
        // These voices attenuate by distance themselves.
        MIX_RESULT result = MIX_OK;
        for (int32_t i = 0; i < m_realCount; ++i) {
            MIX_RESULT r = m_real[i]->Set3DMinMaxDistance();
            if (result == MIX_OK) result = r;
        }
        return result;
    }
    // With a rolloff mode or a rolloff callback the distance gain is worked out on the channel's
    // side, so the values are computed anew with no time passing and the volume is sent again.
    Update(0);
    return SetVolume(m_volume, false);
}

// Occlusion is kept as the amount blocked, while m_directGain is what gets through: a direct
// occlusion of 0.25 gives a gain of 0.75. GetAudibility multiplies by that gain for 3-D slots, so
// it is set before the re-sort.
MIX_RESULT ChannelI::Set3DOcclusion(float direct, float reverb, bool immediate) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (!Is3D()) return MIX_ERR_NEEDS_3D;
    m_directOcclusion = ChannelClamp(direct, 0, 1);
    m_reverbOcclusion = ChannelClamp(reverb, 0, 1);
    if (immediate) {
        m_targetDirect = m_directOcclusion;
        m_targetReverb = m_reverbOcclusion;
    }
    m_directGain = 1.0f - m_directOcclusion;
    for (int32_t i = 0; i < m_realCount; ++i) m_real[i]->Set3DOcclusion(m_directOcclusion, m_reverbOcclusion);
    return Resort();
}

MIX_RESULT ChannelI::SetReverbProperties(const MixChannelReverb* record) {
    if (!record) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetReverbProperties(record);
        if (result == MIX_OK) result = r;
    }
    return result;
}

MIX_RESULT ChannelI::GetReverbProperties(MixChannelReverb* record) {
    if (!record) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    return m_real[0]->GetReverbProperties(record);
}

// A null group means the master group. The slot changes lists before its voices are checked, so
// one without voices still joins the group although the answer is MIX_ERR_BAD_HANDLE. The list and
// m_channelCount must change together, in the old group and the new.
MIX_RESULT ChannelI::SetChannelGroup(ChannelGroupI* group, bool reapply) {
    if (!group) group = m_system->m_masterGroup;
    if (!group) return MIX_ERR_NOT_INITIALISED;
    // A slot whose node is in no group's list is left where it is.
    if (m_group && !m_groupLink.IsLinked()) return MIX_OK;
    ChannelGroupI* old = m_group;
    if (old) {
        m_groupLink.Unlink();
        --old->m_channelCount;
    }
    group->m_channels.PushFront(&m_groupLink);
    ++group->m_channelCount;
    m_group = group;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->MoveChannelGroup(old, group);
        if (result == MIX_OK) result = r;
    }
    if (!reapply) return result;
    // Mute, pause and volume depend on the group, so they are worked out again now that m_group
    // points to the new one. Failures in this part are not returned; the result tells whether the
    // voices could be moved.
    SetMute((m_flags & CHANNEL_MUTED) != 0);
    ApplyPaused();
    SetVolume(m_volume, false);
    if (!Is3D()) {
        if (m_levelsMode == CHANNEL_LEVELS_PAN) SetPan(m_pan, true);
        else if (m_levelsMode == CHANNEL_LEVELS_MIX) SetSpeakerMix(m_speakerMix, true);
        else if (m_levels)
            for (int32_t s = 0; s < MIX_SPEAKER_COUNT; ++s) {
                // Each row goes through a local copy of at most CHANNEL_INPUT_LEVELS values.
                // Speakers the current mode lacks make GetSpeakerLevels fail and are passed over.
                float row[CHANNEL_INPUT_LEVELS];
                int32_t count = m_system->m_largestInputChannels;
                if (count > CHANNEL_INPUT_LEVELS) count = CHANNEL_INPUT_LEVELS;
                if (GetSpeakerLevels(s, row, count) == MIX_OK) SetSpeakerLevels(s, row, count, true);
            }
    }
    SetFrequency(m_frequency);
    return result;
}

// More than a query: it may mark a pending stop or move a finished slot in the priority list. One
// voice still playing is enough for the slot to count as playing, but a first voice marked stopped
// settles it as not playing.
MIX_RESULT ChannelI::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    *playing = false;
    if (m_handle != m_playHandle) return MIX_ERR_CHANNEL_STOLEN;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (m_real[0]->m_flags & CHANNELREAL_STOPPED) return MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        bool p = false;
        m_real[i]->IsPlaying(&p);
        if (p) {
            *playing = true;
            return MIX_OK;
        }
    }
    // The voices have run out but the end delay has not been served, so the slot still counts as
    // playing and is marked as waiting for it.
    if (m_endDelayMs) {
        m_flags |= CHANNEL_STOP_PENDING;
        *playing = true;
        return MIX_OK;
    }
    // A finished slot gets the highest key and goes to the tail of the priority list. The link is
    // tested first because a slot may be in no list at this point.
    m_sortKey = 0xFFFFFFFF;
    if (m_sortLink.IsLinked()) {
        m_sortLink.Unlink();
        m_system->m_priorityChannels.PushBack(&m_sortLink);
    }
    return MIX_OK;
}

MIX_RESULT ChannelI::IsVirtual(bool* isVirtual) {
    if (!isVirtual) return MIX_ERR_BAD_PARAM;
    *isVirtual = false;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    return m_real[0]->IsVirtual(isVirtual);
}

// Multiplies stored gains and asks no voice, so it needs none. With a group volume of 0.5, a
// channel volume of 0.8 and, in 3-D, a distance gain of 0.5 with the other factors at 1, the
// result is 0.2. The slot's own mute does not enter, because m_volume keeps its value while
// silenced.
MIX_RESULT ChannelI::GetAudibility(float* audibility, bool includeStartGain) {
    if (!audibility) return MIX_ERR_BAD_PARAM;
    float groupVolume = m_group ? m_group->m_effectiveVolume : 1.0f;
    float a = groupVolume * m_volume;
    if (Is3D())
        a *= (m_group ? m_group->m_directFactor : 1.0f) * m_coneGain * m_distanceGain * m_directLevel * m_directGain;
    if (includeStartGain) a *= m_startGain;
    *audibility = a;
    return MIX_OK;
}

// A slot playing a DSP unit answers MIX_OK with a null sound, so callers must test the pointer as
// well as the result.
MIX_RESULT ChannelI::GetCurrentSound(SoundI** sound) {
    if (!sound) return MIX_ERR_BAD_PARAM;
    *sound = nullptr;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    *sound = CurrentSound();
    return MIX_OK;
}

MIX_RESULT ChannelI::GetCurrentDsp(DSPI** unit) {
    if (!unit) return MIX_ERR_BAD_PARAM;
    *unit = nullptr;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    *unit = m_real[0]->m_dsp;
    return MIX_OK;
}

// Sentence units are turned into a PCM frame in the whole sound before the voices see them. The
// sub-sound unit names an entry to start from; the others count from the start of the current
// entry. With entries of 1000, 500 and 800 frames, sub-sound 2 becomes frame 1500, and PCM offset
// 20 in entry 1 becomes frame 1020.
MIX_RESULT ChannelI::SetPosition(uint32_t position, uint32_t unit) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    SoundI* sound = CurrentSound();
    const uint32_t sentenceUnits =
        MIX_UNIT_SENTENCE_MS | MIX_UNIT_SENTENCE_PCM | MIX_UNIT_SENTENCE_PCM_BYTES | MIX_UNIT_SENTENCE_SUBSOUND;
    int32_t entry = m_real[0]->m_sentenceEntry;
    uint32_t realUnit = unit;
    if (unit & sentenceUnits) {
        if (!sound || !sound->m_sentence) return MIX_ERR_BAD_PARAM;
        uint32_t offset = 0;
        if (unit == MIX_UNIT_SENTENCE_SUBSOUND) {
            if (position >= (uint32_t)sound->m_sentenceCount) return MIX_ERR_BAD_PARAM;
            entry = (int32_t)position;
        } else {
            uint32_t inner = unit == MIX_UNIT_SENTENCE_MS ? MIX_UNIT_MS : unit == MIX_UNIT_SENTENCE_PCM ? MIX_UNIT_PCM
                                                                                                         : MIX_UNIT_PCM_BYTES;
            if (!sound->ToFrames(position, inner, &offset)) return MIX_ERR_BAD_PARAM;
            if (entry < 0 || entry >= sound->m_sentenceCount) entry = 0;
        }
        // Summed in 64 bits so that a large offset plus the entry lengths cannot wrap and slip
        // past the length test. After that test the value is narrowed again.
        uint64_t frames = offset;
        for (int32_t i = 0; i < entry; ++i) frames += sound->m_sentence[i].m_length;
        if (frames >= sound->m_length) return MIX_ERR_BAD_PARAM;
        position = (uint32_t)frames;
        realUnit = MIX_UNIT_PCM;
    } else if (sound) {
        uint32_t length = 0;
        // A unit the sound cannot give a length for is not range-checked here and goes on to the
        // voices.
        if (sound->GetLength(&length, unit) == MIX_OK && position >= length) return MIX_ERR_BAD_PARAM;
    }
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        m_real[i]->m_sentenceEntry = entry;
        MIX_RESULT r = m_real[i]->SetPosition(position, realUnit);
        // A voice's MIX_ERR_BAD_PARAM is not passed on; the first other error is.
        if (result == MIX_OK && r != MIX_ERR_BAD_PARAM) result = r;
    }
    // The next sync point was chosen for the old position and has to be found again after the
    // jump.
    FindSyncPoint();
    return result;
}

MIX_RESULT ChannelI::GetPosition(uint32_t* position, uint32_t unit) {
    if (!position) return MIX_ERR_BAD_PARAM;
    *position = 0;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    return m_real[0]->GetPosition(position, unit);
}

static bool ChannelLoopUnit(uint32_t unit) {
    return unit == MIX_UNIT_MS || unit == MIX_UNIT_PCM || unit == MIX_UNIT_PCM_BYTES;
}

// Both ends are part of the loop, hence the + 1 in the length: 100 to 199 becomes start 100,
// length 100. Start and end must differ, so a loop of a single frame is refused. Without a sound
// there is no format to convert by, and the numbers are passed on as given.
MIX_RESULT ChannelI::SetLoopRange(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (!ChannelLoopUnit(startUnit) || !ChannelLoopUnit(endUnit)) return MIX_ERR_FORMAT;
    SoundI* sound = CurrentSound();
    uint32_t s = start, e = end;
    if (sound && (!sound->ToFrames(start, startUnit, &s) || !sound->ToFrames(end, endUnit, &e))) return MIX_ERR_FORMAT;
    if (s >= e) return MIX_ERR_BAD_PARAM;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetLoopPoints(s, e - s + 1);
        if (result == MIX_OK) result = r;
    }
    return result;
}

MIX_RESULT ChannelI::GetLoopRange(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    if (!ChannelLoopUnit(startUnit) || !ChannelLoopUnit(endUnit)) return MIX_ERR_FORMAT;
    const ChannelReal* r = m_real[0];
    // The reverse of SetLoopRange: start 100 and length 100 give an end of 199. A length of 0
    // gives an end equal to the start instead of one frame before it.
    uint32_t s = r->m_loopStart, e = r->m_loopStart + r->m_loopLength - (r->m_loopLength ? 1 : 0);
    SoundI* sound = CurrentSound();
    if (sound) {
        if (start && !sound->FromFrames(s, startUnit, start)) return MIX_ERR_FORMAT;
        if (end && !sound->FromFrames(e, endUnit, end)) return MIX_ERR_FORMAT;
        return MIX_OK;
    }
    if (start) *start = s;
    if (end) *end = e;
    return MIX_OK;
}

MIX_RESULT ChannelI::SetLoopCount(int32_t count) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetLoopCount(count);
        if (result == MIX_OK) result = r;
    }
    return result;
}

MIX_RESULT ChannelI::GetLoopCount(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    *count = m_real[0]->m_loopCount;
    return MIX_OK;
}

// Stops at the first voice that refuses the mode, and the voices before it keep the new one.
// Afterwards the levels or 3-D values that the new mode needs are sent again, because the setters
// merely store them while the slot is in the other mode.
MIX_RESULT ChannelI::SetMode(uint32_t mode) {
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    uint32_t before = m_real[0]->m_mode;
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->SetMode(mode);
        if (r != MIX_OK) return r;
    }
    uint32_t now = m_real[0]->m_mode;
    const uint32_t rolloffs = MIX_MODE_3D_LOG_ROLLOFF | MIX_MODE_3D_LINEAR_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF;
    // Voices without the software bit get no levels again. They need new distance values when a
    // rolloff mode was asked for or a rolloff callback is set.
    if (!(now & MIX_MODE_SOFTWARE)) {
        if (((mode & MIX_MODE_3D) && (mode & rolloffs)) || m_system->m_rolloffCallback) {
            MixVector p = {m_position3d[0], m_position3d[1], m_position3d[2]};
            MixVector v = {m_velocity3d[0], m_velocity3d[1], m_velocity3d[2]};
            Set3DAttributes(&p, &v);
            m_flags |= CHANNEL_3D_CHANGED;
            Update(0);
            SetVolume(m_volume, false);
        }
        return MIX_OK;
    }
    // Entering 2-D. A sound with its own speaker mask takes precedence over the levels the caller
    // last gave.
    if (!(before & MIX_MODE_2D) && (mode & MIX_MODE_2D)) {
        SetVolume(m_volume, false);
        SoundI* sound = CurrentSound();
        if (sound && (sound->m_speakerMask & 0xFFFFF)) {
            int32_t source = 0;
            // Source channels are handed to the set speaker bits in rising order, each at full
            // level. Mask 0x3 with two channels gives speaker 0 the row {1, 0} and speaker 1 the
            // row {0, 1}. SetSpeakerLevels also switches the slot to matrix levels.
            for (int32_t s = 0; s < MIX_SPEAKER_COUNT && source < sound->m_channels; ++s) {
                if (!(sound->m_speakerMask & (1u << s))) continue;
                float row[CHANNEL_INPUT_LEVELS] = {};
                if (source < CHANNEL_INPUT_LEVELS) row[source] = 1.0f;
                int32_t count = sound->m_channels < CHANNEL_INPUT_LEVELS ? sound->m_channels : CHANNEL_INPUT_LEVELS;
                SetSpeakerLevels(s, row, count, true);
                ++source;
            }
        } else if (m_levelsMode == CHANNEL_LEVELS_PAN) {
            SetPan(m_pan, true);
        } else if (m_levelsMode == CHANNEL_LEVELS_MIX) {
            SetSpeakerMix(m_speakerMix, true);
        } else if (m_levels) {
            for (int32_t s = 0; s < MIX_SPEAKER_COUNT; ++s) {
                float row[CHANNEL_INPUT_LEVELS];
                int32_t count = m_system->m_largestInputChannels < CHANNEL_INPUT_LEVELS ? m_system->m_largestInputChannels
                                                                                       : CHANNEL_INPUT_LEVELS;
                if (GetSpeakerLevels(s, row, count) == MIX_OK) SetSpeakerLevels(s, row, count, true);
            }
        }
    } else if (!(before & MIX_MODE_3D) && (mode & MIX_MODE_3D)) {
        // Moved by one unit so the re-sent attributes count as changed.
        MixVector p = {m_position3d[0], m_position3d[1], m_position3d[2]};
        MixVector v = {m_velocity3d[0], m_velocity3d[1], m_velocity3d[2]};
        // The copy in p was taken before this shift, so the call below stores the true position
        // again.
        m_position3d[0] += 1.0f;
        Set3DAttributes(&p, &v);
    }
    return MIX_OK;
}

MIX_RESULT ChannelI::GetMode(uint32_t* mode) {
    if (!mode) return MIX_ERR_BAD_PARAM;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    *mode = m_real[0]->m_mode;
    return MIX_OK;
}

// Hands out the slot's own array, not a copy, so its contents change when the slot changes voices.
// Either pointer may be null, and an empty slot answers MIX_OK with a count of 0.
MIX_RESULT ChannelI::GetRealChannels(ChannelReal*** list, int32_t* count) {
    if (list) *list = m_real;
    if (count) *count = m_realCount;
    return MIX_OK;
}

MIX_RESULT ChannelI::GetDspHead(DSPI** unit) {
    if (!unit) return MIX_ERR_BAD_PARAM;
    *unit = nullptr;
    if (!m_realCount) return MIX_ERR_BAD_HANDLE;
    return m_real[0]->GetDspHead(unit);
}

}  // namespace IMixer
