// Moving playing channels between real and emulated voices: a quiet channel forced
// virtual, and the swap that gives the most important virtual channels real voices, taking
// them from less important channels of the same kind when none is free.
#include "Mixer/MixChannel.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixStream.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// What a channel carries across a change of real voices.
struct MixChannelSaved {
    uint32_t m_mode;
    uint32_t m_position;
    // The end is the loop's last frame, not one past it, and equals the start when the voice has
    // no loop.
    uint32_t m_loopStart, m_loopEnd;
    int32_t m_loopCount;
    bool m_muted, m_paused;
    MixChannelReverb m_reverb;
    DSPI* m_addedDsp;
    // RestartOn plays this sound if there is one and otherwise the DSP below.
    SoundI* m_sound;
    DSPI* m_dsp;
    ChannelGroupI* m_group;
};

// Must run before StopForSwap, which empties the slot read here, and needs a channel that holds at
// least one voice. Volume, pan, levels and 3-D position are not copied, since they stay in the
// channel itself.
void ChannelI::SaveState(MixChannelSaved* saved) {
    ChannelReal* first = m_real[0];
    saved->m_mode = first->m_mode;
    saved->m_position = 0;
    first->GetPosition(&saved->m_position, MIX_UNIT_PCM);
    saved->m_loopStart = first->m_loopStart;
    // A loop from 100 with length 50 ends at 149; with length 0 the end stays 100, and RestartOn
    // sets no range.
    saved->m_loopEnd = first->m_loopStart + first->m_loopLength - (first->m_loopLength ? 1 : 0);
    saved->m_loopCount = first->m_loopCount;
    saved->m_muted = (m_flags & CHANNEL_MUTED) != 0;
    saved->m_paused = (m_flags & CHANNEL_PAUSED) != 0;
    saved->m_reverb = MIX_CHANNEL_REVERB_DEFAULT;
    first->GetReverbProperties(&saved->m_reverb);
    saved->m_addedDsp = m_addedDsp;
    saved->m_sound = CurrentSound();
    saved->m_dsp = first->m_dsp;
    saved->m_group = m_group;
}

// Frees the voices at once but leaves the channel's own settings alone, so RestartOn can apply
// them to the next voices. The sound's playing count drops by one and never goes below zero.
MIX_RESULT ChannelI::StopForSwap() {
    SoundI* sound = CurrentSound();
    if (sound && sound->m_playingCount > 0) --sound->m_playingCount;
    for (int32_t i = 0; i < m_realCount; ++i) {
        ChannelReal* real = m_real[i];
        real->m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PLAYING | CHANNELREAL_PAUSED | CHANNELREAL_CLAIMED);
        real->m_flags |= CHANNELREAL_STOPPED;
        real->Stop(false, true, true);
        real->m_sound = nullptr;
        real->m_dsp = nullptr;
        real->m_parent = nullptr;
        m_real[i] = nullptr;
    }
    m_realCount = 0;
    return MIX_OK;
}

// One voice for each subsample of the data played, which for a stream is its ring. A channel that
// plays a DSP has no sound and needs one voice.
int32_t ChannelVoicesNeeded(const SoundI* sound) {
    if (!sound) return 1;
    const SoundI* data = sound->IsStream() && ((const Stream*)sound)->m_ring ? ((const Stream*)sound)->m_ring : sound;
    return data->m_subSampleCount > 1 ? data->m_subSampleCount : 1;
}

// A stream on real voices is reached through its one ChannelStream: that takes slot 0, m_realCount
// becomes 1, and the voices go into its m_reals. An emulated voice is attached directly even for a
// stream. Voice 0 decides for all, so the voices passed in must be of one sort.
MIX_RESULT ChannelI::AttachVoices(ChannelReal** voices, int32_t count, SoundI* sound) {
    if (count < 1 || count > CHANNEL_MAX_REAL) return MIX_ERR_BAD_PARAM;
    bool emulated = false;
    voices[0]->IsVirtual(&emulated);
    if (sound && sound->IsStream() && !emulated) {
        ChannelStream* stream = ((Stream*)sound)->m_channel;
        if (!stream) return MIX_ERR_INTERNAL;
        for (int32_t i = 0; i < STREAM_MAX_REAL; ++i) {
            if (i < count) voices[i]->m_subIndex = i;
            // Slots past the count are cleared, or voices of an earlier play would stay reachable.
            stream->m_reals[i] = i < count ? voices[i] : nullptr;
        }
        stream->m_realCount = count;
        stream->m_subIndex = 0;
        stream->m_parent = this;
        m_real[0] = stream;
        for (int32_t i = 1; i < CHANNEL_MAX_REAL; ++i) m_real[i] = nullptr;
        m_realCount = 1;
        return MIX_OK;
    }
    for (int32_t i = 0; i < count; ++i) {
        voices[i]->m_subIndex = i;
        m_real[i] = voices[i];
    }
    m_realCount = count;
    return MIX_OK;
}

// Counts the voices behind a stream channel and not the stream channel itself: a stream with a
// ring split in two has m_realCount 1 here but holds 2.
int32_t ChannelI::HeldVoices() const {
    if (m_realCount == 1 && m_real[0] && m_real[0]->IsStream()) return ((const ChannelStream*)m_real[0])->m_realCount;
    return m_realCount;
}

// Plays the saved sound or DSP on new voices, then puts back the settings. The voices must be free
// and the old ones already let go by StopForSwap. Whether the channel is paused is settled last,
// when everything else is in place.
MIX_RESULT ChannelI::RestartOn(ChannelReal** voices, int32_t count, const MixChannelSaved& saved) {
    for (int32_t i = 0; i < count; ++i) {
        voices[i]->m_flags |= CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED;
        voices[i]->m_flags &= ~CHANNELREAL_STOPPED;
    }
    MIX_RESULT attached = AttachVoices(voices, count, saved.m_sound);
    if (attached != MIX_OK) return attached;
    MIX_RESULT r = saved.m_sound ? Play(saved.m_sound, true, false, false) : PlayDsp(saved.m_dsp, true, false, false);
    if (r != MIX_OK) return r;
    if (saved.m_group && saved.m_group != m_group) SetChannelGroup(saved.m_group, false);
    SetMode(saved.m_mode);
    SetVolume(m_volume, false);
    SetFrequency(m_frequency);
    // The pan, the speaker mix and the level matrix are alternatives, so only the kind in force is
    // applied again.
    if (m_levelsMode == CHANNEL_LEVELS_PAN) SetPan(m_pan, true);
    else if (m_levelsMode == CHANNEL_LEVELS_MIX) SetSpeakerMix(m_speakerMix, true);
    else if (m_levels)
        for (int32_t s = 0; s < MIX_SPEAKER_COUNT; ++s) {
            float row[CHANNEL_INPUT_LEVELS];
            // The row holds CHANNEL_INPUT_LEVELS values, so a system with more input channels is
            // cut to that.
            int32_t n = m_system->m_largestInputChannels < CHANNEL_INPUT_LEVELS ? m_system->m_largestInputChannels
                                                                               : CHANNEL_INPUT_LEVELS;
            if (GetSpeakerLevels(s, row, n) == MIX_OK) SetSpeakerLevels(s, row, n, true);
        }
    if (Is3D()) {
        MixVector p = {m_position3d[0], m_position3d[1], m_position3d[2]};
        MixVector v = {m_velocity3d[0], m_velocity3d[1], m_velocity3d[2]};
        Set3DAttributes(&p, &v);
    }
    for (int32_t i = 0; i < m_realCount; ++i) m_real[i]->SetDelay();
    // The position is set after the mode, and the loop range and count after the position.
    SetPosition(saved.m_position, MIX_UNIT_PCM);
    if (saved.m_loopEnd > saved.m_loopStart) SetLoopRange(saved.m_loopStart, MIX_UNIT_PCM, saved.m_loopEnd, MIX_UNIT_PCM);
    SetLoopCount(saved.m_loopCount);
    SetMute(saved.m_muted);
    SetReverbProperties(&saved.m_reverb);
    if (saved.m_addedDsp) {
        saved.m_addedDsp->m_flags &= ~DSPI_CHAINED;  // it leaves the old voice's chain
        AddDsp(saved.m_addedDsp);
    }
    if (m_callbacks[MIX_CALLBACK_VIRTUAL]) {
        // The callback receives 1 when the channel has landed on an emulated voice and 0 when it
        // is on a real one.
        bool isVirtual = false;
        IsVirtual(&isVirtual);
        m_callbacks[MIX_CALLBACK_VIRTUAL](m_handle, MIX_CALLBACK_VIRTUAL, m_callbackData[MIX_CALLBACK_VIRTUAL],
                                          isVirtual ? 1u : 0u, 0);
    }
    Update(0);
    if (saved.m_paused) {
        m_flags |= CHANNEL_PAUSED;
        return ApplyPaused();
    }
    return SetPaused(false);
}

// Moves the channel to one emulated voice. That voice is obtained before anything is stopped, so a
// failure to get it leaves the channel playing as it was.
MIX_RESULT ChannelI::ForceVirtual() {
    Output* emulated = m_system->m_emulatedOutput;
    if (!emulated || !m_realCount) return MIX_ERR_NO_FREE_CHANNEL;
    ChannelReal* voice = nullptr;
    int32_t found = 0;
    MIX_RESULT r = emulated->AllocateChannels(m_real[0]->m_mode, &voice, 1, &found);
    if (r != MIX_OK) return r;
    MixChannelSaved saved;
    SaveState(&saved);
    StopForSwap();
    // VirtualSwap passes over channels with this flag, so it will not give this one real voices
    // again.
    m_flags |= CHANNEL_FORCED_VIRTUAL;
    return RestartOn(&voice, 1, saved);
}

// Software voices are one kind; hardware voices one more, or two when the output keeps
// 2-D and 3-D voices apart.
static int32_t SystemSwapKind(const SystemI* sys, const ChannelI* c) {
    // The result is an index into the cursors of VirtualSwap: 2 for software, 0 for hardware with
    // a single pool, and with separate pools 0 for 3-D and 1 for 2-D. The channel must hold a
    // voice.
    uint32_t mode = c->m_real[0]->m_mode;
    if (mode & MIX_MODE_SOFTWARE) return 2;
    const Output* out = sys->m_output;
    if (!out || out->m_pool2d == out->m_pool3d) return 0;
    return (mode & MIX_MODE_3D) ? 0 : 1;
}

// A channel without voices, or one whose voice cannot answer, counts as not emulated.
static bool SystemOnEmulated(const ChannelI* c) {
    bool isVirtual = false;
    return c->m_realCount && c->m_real[0]->IsVirtual(&isVirtual) == MIX_OK && isVirtual;
}

// Walks the priority list from the front for emulated channels that may become real, while one
// cursor for each kind of voice walks from the back for channels to give theirs up.
MIX_RESULT SystemI::VirtualSwap() {
    MixLink* list = &m_priorityChannels;
    MixLink* cursor[3] = {list->m_prev, list->m_prev, list->m_prev};
    // Each step either swaps a channel, takes victims or ends; the bound keeps a list
    // that re-sorting reshapes from walking for ever.
    int32_t budget = 4 * (m_channelCount + 1);
    bool retried = false;
    for (MixLink* l = list->m_next; l != list && budget-- > 0;) {
        ChannelI* candidate = l->Owner<ChannelI>();
        if (!SystemOnEmulated(candidate) || (candidate->m_flags & CHANNEL_FORCED_VIRTUAL)) {
            l = l->m_next;
            retried = false;
            continue;
        }
        ChannelReal* first = candidate->m_real[0];
        SoundI* sound = candidate->CurrentSound();
        if (!sound && !first->m_dsp) return MIX_ERR_INTERNAL;
        int32_t need = ChannelVoicesNeeded(sound);
        uint32_t mode = first->m_mode;
        bool compressed = (mode & MIX_MODE_SOFTWARE) && (mode & MIX_MODE_COMPRESSED_SAMPLE);
        int32_t kind = SystemSwapKind(this, candidate);
        ChannelReal* voices[CHANNEL_MAX_REAL] = {};
        int32_t found = 0;
        if (!compressed) {
            Output* out = (mode & MIX_MODE_SOFTWARE) ? m_softwareOutput : m_output;
            if (out && out->AllocateChannels(mode, voices, need, &found) != MIX_OK) found = 0;
        }
        if (found >= need) {
            MixChannelSaved saved;
            candidate->SaveState(&saved);
            // The next link is read before the restart, because playing again may move this
            // channel in the list.
            MixLink* next = l->m_next;
            candidate->StopForSwap();
            candidate->RestartOn(voices, need, saved);
            candidate->m_flags &= ~CHANNEL_WAITING;
            l = next;
            retried = false;
            continue;
        }
        // Victims come from below the candidate only: a cursor that reached it ends the pass.
        if (l == cursor[0] || l == cursor[1] || l == cursor[2]) break;
        if (retried) {  // victims freed voices, yet the pool gave none
            candidate->m_flags &= ~CHANNEL_WAITING;
            break;
        }
        ChannelI* victims[CHANNEL_MAX_REAL];
        int32_t victimCount = 0, gathered = 0;
        // A reference, so the cursor keeps its place between candidates: a channel passed over for
        // one candidate is not looked at again for a later one of that kind.
        MixLink*& at = cursor[kind];
        while (at != l && gathered < need) {
            ChannelI* v = at->Owner<ChannelI>();
            at = at->m_prev;
            if (SystemOnEmulated(v)) {
                v->m_flags &= ~CHANNEL_WAITING;
                continue;
            }
            if (!v->m_realCount || SystemSwapKind(this, v) != kind) continue;
            if (compressed) {
                SoundI* vs = v->CurrentSound();
                if (!vs || !(vs->m_mode & MIX_MODE_COMPRESSED_SAMPLE) || !sound || vs->m_format != sound->m_format)
                    continue;
            }
            // The gathered voices fit the fixed arrays.
            int32_t held = v->HeldVoices();
            // A channel with too many voices is passed over, and a smaller one further on may
            // still fit.
            if (victimCount == CHANNEL_MAX_REAL || gathered + held > CHANNEL_MAX_REAL) continue;
            victims[victimCount++] = v;
            gathered += held;
        }
        // Nothing has been stopped yet, so the channels gathered so far keep their voices.
        if (gathered < need) {
            candidate->m_flags &= ~CHANNEL_WAITING;
            break;
        }
        // The victims go virtual; their voices are free for the candidate, which is
        // tried again at once.
        for (int32_t i = 0; i < victimCount; ++i) {
            ChannelI* v = victims[i];
            ChannelReal* voice = nullptr;
            int32_t got = 0;
            MixChannelSaved saved;
            v->SaveState(&saved);
            v->StopForSwap();
            if (m_emulatedOutput && m_emulatedOutput->AllocateChannels(saved.m_mode, &voice, 1, &got) == MIX_OK)
                v->RestartOn(&voice, 1, saved);
        }
        // Allows one round of victims for each candidate; a second shortage ends the pass.
        retried = true;
    }
    return MIX_OK;
}

}  // namespace IMixer
