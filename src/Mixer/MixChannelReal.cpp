// The real-voice base (what every voice kind does unless it overrides), the voice that
// knows its angle to the listener, and the pools that hand voices out.
#include <cmath>

#include "Mixer/MixChannel.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Gives real voices their default behaviour, adds a voice that tracks its angle to the listener,
// and hands voices out from pools. The base keeps flags, position, loop and mode, and reduces
// speaker mixes to SetVolume and SetPan, which do nothing until a voice kind overrides them. Gains
// and levels are read from the owning slot through m_parent. A pool installs a voice with
// SetChannel and reserves and claims it in Allocate; setting up a sound or unit raises the pool's
// m_inUse and StopChannel lowers it.
const MixChannelReverb MIX_CHANNEL_REVERB_DEFAULT = {0, 0, 0, 0, 0, 0.0f, 0, 0.25f, 1.5f, 1.0f,
                                                     0, 1.0f, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0xF};

ChannelReal::ChannelReal() = default;

// Clears all flags, so a voice is neither reserved, claimed nor playing afterwards. The target
// unit is ignored at this level.
MIX_RESULT ChannelReal::Init(int32_t index, SystemI* system, Output* output, DSPI*) {
    m_loopCount = -1;
    m_sound = nullptr;
    m_flags = 0;
    m_mode = 0;
    m_position = 0;
    m_poolIndex = index;
    m_system = system;
    m_output = output;
    return MIX_OK;
}

// Operations a voice kind has no use for succeed quietly, so callers need not ask which kind they
// hold.
MIX_RESULT ChannelReal::Update3D() { return MIX_OK; }
MIX_RESULT ChannelReal::MoveChannelGroup(ChannelGroupI*, ChannelGroupI*) { return MIX_OK; }
// Calls StopChannel directly and does not pass through Stop.
MIX_RESULT ChannelReal::Close() { return StopChannel(true, true); }

MIX_RESULT ChannelReal::SetupDsp(DSPI* unit) {
    m_dsp = unit;
    m_position = 0;
    // Paired with the decrement in StopChannel. A voice outside any pool has no count to keep.
    if (m_pool) ++m_pool->m_inUse;
    return MIX_OK;
}

MIX_RESULT ChannelReal::SetupSound(SoundI* sound) {
    m_sound = sound;
    m_position = 0;
    if (m_pool) ++m_pool->m_inUse;
    return MIX_OK;
}

MIX_RESULT ChannelReal::Start() { return MIX_OK; }
MIX_RESULT ChannelReal::Update(uint32_t) { return MIX_OK; }
MIX_RESULT ChannelReal::UpdateStream() { return MIX_OK; }
MIX_RESULT ChannelReal::Stop(bool reset, bool markStopped, bool) { return StopChannel(reset, markStopped); }

MIX_RESULT ChannelReal::StopChannel(bool, bool markStopped) {
    // Close also stops voices that were never set up, for instance when a pool is released, so the
    // count is kept from falling below zero.
    if (m_pool && m_pool->m_inUse > 0) --m_pool->m_inUse;
    if (markStopped) {
        // The claim is not cleared here, so a voice stopped only this way is still passed over by
        // a pool's search; ChannelI::Stop clears it when marking.
        m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PAUSED | CHANNELREAL_PLAYING);
        m_flags |= CHANNELREAL_STOPPED;
    }
    return MIX_OK;
}

// Pausing leaves the playing flag alone, so a paused voice still counts as playing in IsPlaying.
MIX_RESULT ChannelReal::SetPaused(bool paused) {
    if (paused) m_flags |= CHANNELREAL_PAUSED;
    else m_flags &= ~CHANNELREAL_PAUSED;
    return MIX_OK;
}

MIX_RESULT ChannelReal::GetPaused(bool* paused) {
    if (!paused) return MIX_ERR_BAD_PARAM;
    *paused = (m_flags & CHANNELREAL_PAUSED) != 0;
    return MIX_OK;
}

MIX_RESULT ChannelReal::SetVolume(float) { return MIX_OK; }
MIX_RESULT ChannelReal::SetFrequency(float) { return MIX_OK; }
MIX_RESULT ChannelReal::SetPan(float, float) { return MIX_OK; }
MIX_RESULT ChannelReal::SetDelay() { return MIX_OK; }

// The negated test sends a NaN to the lower bound instead of letting it through.
static float RealClamp(float v, float lo, float hi) { return !(v > lo) ? lo : v > hi ? hi : v; }

// Approximates eight speaker levels with one volume and one pan, for voices that cannot address
// speakers one by one. The channel count is taken from the visible sound, because the voice itself
// may hold only a part of it.
MIX_RESULT ChannelReal::SetSpeakerMix(const float g[8]) {
    int32_t channels = 0;
    if (m_sound) channels = (m_sound->m_visible ? m_sound->m_visible : m_sound)->m_channels;
    else if (m_dsp) channels = m_dsp->m_desc.m_channels;
    float parentVolume = m_parent ? m_parent->m_volume : 1.0f;
    if (channels < 2) {
        // One voice carries the whole source. Levels 0.5 and 0.25 on speakers 0 and 1 give volume
        // 0.75 times the parent's, front-back 0.75 and left-right -0.25. Speaker 3 adds to the
        // volume only.
        float total = 0;
        for (int32_t i = 0; i < 8; ++i) total += g[i];
        if (total > 1) total = 1;
        MIX_RESULT r = SetVolume(total * parentVolume);
        if (r != MIX_OK) return r;
        float frontBack = RealClamp(g[0] + g[1] + g[2] - g[4] - g[5], -1, 1);
        float leftRight = RealClamp(g[1] + g[5] + g[7] - (g[0] + g[4] + g[6]), -1, 1);
        return SetPan(leftRight, frontBack);
    }
    // With several channels each voice carries one of them: even indices go fully left, odd ones
    // fully right, at that index's own level. An index above 7 has no level and is left as it is.
    int32_t k = m_subIndex;
    if (k < 0 || k > 7) return MIX_OK;
    MIX_RESULT r = SetPan(k % 2 == 0 ? -1.0f : 1.0f, 1.0f);
    if (r != MIX_OK) return r;
    return SetVolume(g[k]);
}

// The arguments are not used: the levels are read from the parent's m_levels, which must be up to
// date before this call.
MIX_RESULT ChannelReal::SetSpeakerLevels(int32_t, const float*, int32_t) {
    return UpdateLevelsVolume(m_parent ? m_parent->m_volume : 1.0f);
}

// Folds this voice's column of the parent's level matrix into a volume and a pan. Does nothing,
// successfully, while the parent has no matrix.
MIX_RESULT ChannelReal::UpdateLevelsVolume(float volume) {
    if (!m_parent || !m_parent->m_levels || !m_system) return MIX_OK;
    int32_t width = m_system->m_largestInputChannels;
    int32_t speakers = m_system->m_speakerMode == MIX_SPEAKERMODE_PROLOGIC ? 6 : m_system->m_speakerChannels;
    if (m_subIndex < 0 || m_subIndex >= width) return MIX_OK;
    float total = 0, balance = 0;
    for (int32_t s = 0; s < speakers && s < MIX_SPEAKER_COUNT; ++s) {
        // Rows are speakers and columns are input channels: with a width of 2, sub-index 1 on
        // speaker 3 is element 7. The absolute value lets a negative level count towards loudness
        // rather than cancel another.
        float g = std::fabs(m_parent->m_levels[s * width + m_subIndex]);
        total += g;
        if (s == 0 || s == 4 || s == 6) balance -= g;
        if (s == 1 || s == 5 || s == 7) balance += g;
    }
    if (total > 1) total = 1;
    MIX_RESULT r = SetVolume(total * volume);
    if (r != MIX_OK) return r;
    return SetPan(RealClamp(balance, -1, 1), 1.0f);
}

MIX_RESULT ChannelReal::SetPosition(uint32_t position, uint32_t unit) {
    // Checked before the sound, so a wrong unit is an error even on a voice that has none.
    if (unit != MIX_UNIT_MS && unit != MIX_UNIT_PCM && unit != MIX_UNIT_PCM_BYTES) return MIX_ERR_FORMAT;
    if (!m_sound) return MIX_OK;
    uint32_t length = 0, frames = 0;
    MIX_RESULT r = m_sound->GetLength(&length, MIX_UNIT_PCM);
    if (r != MIX_OK) return r;
    if (!m_sound->ToFrames(position, unit, &frames)) return MIX_ERR_FORMAT;
    // A position past the end is held at the length instead of being refused.
    m_position = frames < length ? frames : length;
    return MIX_OK;
}

MIX_RESULT ChannelReal::GetPosition(uint32_t* position, uint32_t unit) {
    if (!position || !m_sound) return MIX_ERR_BAD_PARAM;
    // This bit is dropped so that the switch below can compare the unit exactly.
    unit &= ~0x10000000u;
    uint32_t frames = m_position;
    int32_t entry = 0;
    const uint32_t sentenceUnits = MIX_UNIT_SENTENCE_MS | MIX_UNIT_SENTENCE_PCM | MIX_UNIT_SENTENCE_PCM_BYTES |
                                   MIX_UNIT_SENTENCE | MIX_UNIT_SENTENCE_SUBSOUND;
    SoundI* sound = m_sound->m_visible ? m_sound->m_visible : m_sound;
    if (unit & sentenceUnits) {
        if (!sound->m_sentence) return MIX_ERR_BAD_PARAM;
        // Takes whole entries off the position until it falls inside one. With entries of 1000 and
        // 500 frames, position 1200 ends at entry 1 with 200 frames left. Past the last entry,
        // `entry` equals the sentence count. A missing subsound also ends the walk.
        for (entry = 0; entry < sound->m_sentenceCount; ++entry) {
            const MixSentenceEntry& e = sound->m_sentence[entry];
            if (!sound->m_subsounds || !sound->m_subsounds[e.m_subsound] || frames < e.m_length) break;
            frames -= e.m_length;
        }
    }
    switch (unit) {
    // The product is formed in 64 bits, since frames times 1000 passes 32 bits after 4294967
    // frames. 22050 frames at 44100 give 500 ms.
    case MIX_UNIT_MS: case MIX_UNIT_SENTENCE_MS:
        *position = m_sound->m_defFrequency > 0 ? (uint32_t)((uint64_t)frames * 1000 / (uint64_t)m_sound->m_defFrequency) : 0;
        return MIX_OK;
    case MIX_UNIT_PCM: case MIX_UNIT_SENTENCE_PCM: *position = frames; return MIX_OK;
    case MIX_UNIT_PCM_BYTES: case MIX_UNIT_SENTENCE_PCM_BYTES:
        return MixFramesToBytes(frames, position, m_sound->m_channels, m_sound->m_format);
    case MIX_UNIT_SENTENCE: case MIX_UNIT_SENTENCE_SUBSOUND: *position = (uint32_t)entry; return MIX_OK;
    default: return MIX_ERR_FORMAT;
    }
}

MIX_RESULT ChannelReal::SetLoopPoints(uint32_t start, uint32_t length) {
    // The sum is 64-bit because a 32-bit one could wrap: start 10 with length 0xFFFFFFFF would
    // come to 9 and pass. A loop may end exactly at m_length but not start there.
    if (!m_sound || start >= m_length || (uint64_t)start + length > m_length) return MIX_ERR_BAD_PARAM;
    m_loopStart = start;
    m_loopLength = length;
    return MIX_OK;
}

MIX_RESULT ChannelReal::SetLoopCount(int32_t count) {
    m_loopCount = count;
    return MIX_OK;
}

MIX_RESULT ChannelReal::Set3DAttributes() { return MIX_OK; }
MIX_RESULT ChannelReal::Set3DMinMaxDistance() { return MIX_OK; }

// The occlusion values are not used here; the parent's volume is sent again so that an overriding
// SetVolume can work out its gain anew.
MIX_RESULT ChannelReal::Set3DOcclusion(float, float) {
    return m_parent ? SetVolume(m_parent->m_volume) : MIX_OK;
}

static int32_t RealReverbInstance(uint32_t flags) {
    // The lowest of the three bits wins: 0x30 picks instance 1. With none set it is instance 0.
    return (flags & 0x10) ? 1 : (flags & 0x20) ? 2 : (flags & 0x40) ? 3 : 0;
}

MIX_RESULT ChannelReal::SetReverbProperties(const MixChannelReverb* record) {
    if (!record) return MIX_ERR_BAD_PARAM;
    if (!m_parent) return MIX_OK;
    m_parent->m_reverb[RealReverbInstance(record->m_flags)] = *record;
    return MIX_OK;
}

// The record is input as well as output: its m_flags choose the instance before the whole record
// is overwritten. Without a parent it is left as it came.
MIX_RESULT ChannelReal::GetReverbProperties(MixChannelReverb* record) {
    if (!record) return MIX_ERR_BAD_PARAM;
    if (!m_parent) return MIX_OK;
    *record = m_parent->m_reverb[RealReverbInstance(record->m_flags)];
    return MIX_OK;
}

MIX_RESULT ChannelReal::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    *playing = (m_flags & (CHANNELREAL_RESERVED | CHANNELREAL_PLAYING)) != 0;
    return MIX_OK;
}

MIX_RESULT ChannelReal::IsVirtual(bool* isVirtual) {
    if (!isVirtual) return MIX_ERR_BAD_PARAM;
    *isVirtual = false;
    return MIX_OK;
}

MIX_RESULT ChannelReal::GetSpectrum(float*, int32_t, int32_t, int32_t) { return MIX_ERR_NEEDS_SOFTWARE; }
MIX_RESULT ChannelReal::GetWaveData(float*, int32_t, int32_t) { return MIX_ERR_NEEDS_SOFTWARE; }

MIX_RESULT ChannelReal::GetDspHead(DSPI** head) {
    if (!head) return MIX_ERR_BAD_PARAM;
    *head = nullptr;
    return MIX_ERR_NEEDS_SOFTWARE;
}

// Changes only the groups the caller names: a mode with no loop bit keeps the present loop
// setting, and likewise for relative and rolloff bits. If several bits of one group are given, the
// first one tested wins, so a single bit per group remains.
MIX_RESULT ChannelReal::SetMode(uint32_t mode) {
    const uint32_t loops = MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI;
    if (mode & loops) {
        uint32_t keep = (mode & MIX_MODE_LOOP_OFF) ? MIX_MODE_LOOP_OFF
                        : (mode & MIX_MODE_LOOP_NORMAL) ? MIX_MODE_LOOP_NORMAL
                                                        : MIX_MODE_LOOP_BIDI;
        m_mode = (m_mode & ~loops) | keep;
    }
    const uint32_t relative = MIX_MODE_3D_HEAD_RELATIVE | MIX_MODE_3D_WORLD_RELATIVE;
    if (mode & relative)
        m_mode = (m_mode & ~relative) | ((mode & MIX_MODE_3D_HEAD_RELATIVE) ? MIX_MODE_3D_HEAD_RELATIVE
                                                                           : MIX_MODE_3D_WORLD_RELATIVE);
    const uint32_t rolloffs = MIX_MODE_3D_LOG_ROLLOFF | MIX_MODE_3D_LINEAR_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF;
    if (mode & rolloffs)
        m_mode = (m_mode & ~rolloffs) | ((mode & MIX_MODE_3D_LOG_ROLLOFF)      ? MIX_MODE_3D_LOG_ROLLOFF
                                         : (mode & MIX_MODE_3D_LINEAR_ROLLOFF) ? MIX_MODE_3D_LINEAR_ROLLOFF
                                                                               : MIX_MODE_3D_CUSTOM_ROLLOFF);
    // These two bits differ from the groups above: leaving one out of `mode` clears it.
    for (uint32_t bit : {MIX_MODE_3D_IGNORE_GEOMETRY, MIX_MODE_RESERVED_31})
        m_mode = (mode & bit) ? (m_mode | bit) : (m_mode & ~bit);
    // A hardware voice keeps its 2-D or 3-D kind; only the bits handled above can change on it.
    if (m_mode & MIX_MODE_HARDWARE) return MIX_OK;
    if (mode & MIX_MODE_2D) {
        m_mode = (m_mode & ~MIX_MODE_3D) | MIX_MODE_2D;
        if (m_parent) {
            // A 2-D voice has no distance, cone or doppler, so factors left over from 3-D use are
            // set back to 1.
            m_parent->m_distanceGain = m_parent->m_coneGain = m_parent->m_dopplerPitch = 1.0f;
            m_parent->m_directGain = m_parent->m_level3d = 1.0f;
        }
    } else if (mode & MIX_MODE_3D) {
        m_mode = (m_mode & ~MIX_MODE_2D) | MIX_MODE_3D;
    }
    return MIX_OK;
}

MIX_RESULT ChannelReal::Release() {
    // The object is gone after this, so the caller must drop its pointer.
    MIX_DELETE(this);
    return MIX_OK;
}

bool ChannelReal::ComputedRolloff() const {
    return (m_mode & (MIX_MODE_3D_LINEAR_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF)) || (m_system && m_system->m_rolloffCallback);
}

// Without a parent only the sound group's volume applies. For example, volume 0.8 with group
// volume 0.5, start gain 1 and sound group volume 0.5 gives 0.2.
float ChannelReal::HardwareGain(float volume, bool withOcclusion, bool located3d) const {
    float v = volume;
    if (const ChannelI* c = m_parent) {
        const ChannelGroupI* group = c->m_group;
        if (withOcclusion) v *= (group ? group->m_directFactor : 1.0f) * c->m_directGain;
        if (group) v *= group->m_effectiveVolume;
        if (located3d) {
            if (ComputedRolloff()) v *= c->m_distanceGain;
            v *= c->m_coneGain;
        }
        v *= c->m_startGain;
    }
    if (m_sound && m_sound->m_soundGroup) v *= m_sound->m_soundGroup->m_volume;
    return v;
}

MIX_RESULT ChannelReal3D::SetupSound(SoundI* sound) {
    // A voice is reused for other sounds, so the angle from the previous one must not carry over.
    m_angle = 0;
    return ChannelReal::SetupSound(sound);
}

MIX_RESULT ChannelReal3D::Update3D() {
    if (!(m_mode & MIX_MODE_3D) || !m_parent) return MIX_OK;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    const MixListener& l = m_system->m_listeners[0];
    float d[3] = {m_parent->m_position3d[0], m_parent->m_position3d[1], m_parent->m_position3d[2]};
    // A head-relative position is already measured from the listener, so nothing is subtracted.
    if (!(m_mode & MIX_MODE_3D_HEAD_RELATIVE)) {
        d[0] -= l.m_position.x;
        d[1] -= l.m_position.y;
        d[2] -= l.m_position.z;
    }
    if (m_system->m_initFlags & MIX_INIT_3D_RIGHTHANDED) d[2] = -d[2];
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A source exactly at the listener has no direction, and dividing by its length would give
    // NaN; it takes angle 0 instead.
    if (length > 0) {
        for (float& v : d) v /= length;
        const MixVector& f = l.m_forward;
        const MixVector& u = l.m_up;
        const MixVector& r = l.m_right;
        float x = d[0] * r.x + d[1] * r.y + d[2] * r.z;
        float y = d[0] * u.x + d[1] * u.y + d[2] * u.z;
        float z = d[0] * f.x + d[1] * f.y + d[2] * f.z;
        // Forward and up of other than unit length give components no direction can have.
        for (float c : {x, y, z})
            if (!(c >= -1.01f && c <= 1.01f)) return MIX_ERR_BAD_VECTOR;
        // A value such as 1.005 passes the check above, but acos would return NaN for it. A source
        // straight to the side has z = 0 and gets 90 degrees.
        float c = RealClamp(z, -1, 1);
        m_angle = std::acos(c) * 57.29578f;
    } else {
        m_angle = 0;
    }
    MIX_RESULT r = SetFrequency(m_parent->m_frequency);
    if (r != MIX_OK) return r;
    // Silencing sends zero to the voice while the parent's own volume stays stored for later.
    return SetVolume((m_parent->m_flags & CHANNEL_SILENCED) ? 0.0f : m_parent->m_volume);
}

MIX_RESULT ChannelPool::Init(Output* output, SystemI* system, int32_t count) {
    if (count < 0) return MIX_ERR_BAD_PARAM;
    m_output = output;
    m_system = system;
    m_count = count;
    // An empty pool is valid: m_channels stays null, and the index checks refuse every slot.
    if (count == 0) return MIX_OK;
    m_channels = (ChannelReal**)MIX_CALLOC(sizeof(ChannelReal*) * (size_t)count);
    return m_channels ? MIX_OK : MIX_ERR_BAD_PARAM;
}

// Closes each voice before freeing it, then deletes the pool itself, so neither the pool nor its
// voices may be used afterwards.
MIX_RESULT ChannelPool::Release() {
    for (int32_t i = 0; i < m_count && m_channels; ++i) {
        if (!m_channels[i]) continue;
        m_channels[i]->Close();
        m_channels[i]->Release();
    }
    MIX_FREE(m_channels);
    MIX_DELETE(this);
    return MIX_OK;
}

MIX_RESULT ChannelPool::SetChannel(int32_t index, ChannelReal* channel, DSPI* target) {
    if (index < 0 || index >= m_count || !channel) return MIX_ERR_BAD_PARAM;
    // A voice put in an occupied slot replaces the one there.
    if (ChannelReal* former = m_channels[index]; former && former != channel) {
        former->Close();
        former->Release();
    }
    m_channels[index] = channel;
    // The pool link is set before Init, so an overriding Init can already use it.
    channel->m_pool = this;
    return channel->Init(index, m_system, m_output, target);
}

MIX_RESULT ChannelPool::GetChannel(int32_t index, ChannelReal** channel) {
    if (index < 0 || index >= m_count || !channel) return MIX_ERR_BAD_PARAM;
    *channel = m_channels[index];
    return MIX_OK;
}

// Reserves and claims `count` voices or none. `found` reports how many were available even on
// failure: asking for four with two free sets it to 2, gives both back and returns
// MIX_ERR_NO_FREE_CHANNEL.
MIX_RESULT ChannelPool::Allocate(ChannelReal** list, int32_t index, int32_t count, int32_t* found, bool allowKeptBack) {
    if (found) *found = 0;
    if (!list) return MIX_ERR_BAD_PARAM;
    int32_t got = 0;
    if (index == -1) {
        for (int32_t i = 0; i < m_count && got < count; ++i) {
            ChannelReal* c = m_channels[i];
            // A claimed voice belongs to a slot even when it is not playing, so the flags are
            // tested before IsPlaying is asked.
            if (!c || (c->m_flags & (CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED))) continue;
            if ((c->m_flags & CHANNELREAL_KEPT_BACK) && !allowKeptBack) continue;
            bool playing = false;
            c->IsPlaying(&playing);
            if (playing) continue;
            c->m_flags |= CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED;
            c->m_flags &= ~(CHANNELREAL_STOPPED | CHANNELREAL_KEPT_BACK);
            list[got++] = c;
        }
    } else if (index >= 0 && index < m_count && count > 1) {
        return MIX_ERR_NO_FREE_CHANNEL;
    } else if (index >= 0 && index < m_count && m_channels[index]) {
        ChannelReal* c = m_channels[index];
        // Asking for a voice by index takes it whatever its state; the busy and kept-back tests
        // apply only to the search.
        c->m_flags |= CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED;
        c->m_flags &= ~CHANNELREAL_STOPPED;
        list[got++] = c;
    }
    if (found) *found = got;
    // The second test makes a request for zero voices fail rather than succeed with an empty list.
    if (got >= count && got > 0) return MIX_OK;
    for (int32_t i = 0; i < got; ++i) {
        list[i]->m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED);
        list[i]->m_flags |= CHANNELREAL_STOPPED;
    }
    return MIX_ERR_NO_FREE_CHANNEL;
}

}  // namespace IMixer
