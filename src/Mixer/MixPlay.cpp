// The system's side of sounds and playing: creating sounds and the samples that hold their
// data, choosing a channel slot (stealing the least important when none is free), finding
// real voices for it, and the per-update pass over playing channels.
#include <cstring>

#include "Mixer/MixChannel.h"
#include "Mixer/MixCodec.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixNonBlocking.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// A handle packs the system index in the top 4 bits, the channel slot in the next 12 and a
// generation in the low 16. 0x10050003 is system 1, slot 5, generation 3. System index 0 is
// refused, so handle 0 is never valid.
MIX_RESULT SystemI::ValidateChannel(uint32_t handle, ChannelI** out) {
    if (!out) return MIX_ERR_BAD_PARAM;
    *out = nullptr;
    if ((int32_t)(handle >> 28) != m_index || m_index == 0) return MIX_ERR_BAD_HANDLE;
    if (!m_channels) return MIX_ERR_NOT_INITIALISED;
    int32_t index = (int32_t)((handle >> 16) & 0xFFF);
    if (index >= m_channelCount) return MIX_ERR_BAD_HANDLE;
    ChannelI* channel = &m_channels[index];
    uint32_t generation = handle & 0xFFFF;
    // Generation 0 addresses the slot itself, whatever it plays now. Any other generation must
    // match the current handle.
    if (generation != 0 && handle != channel->m_handle) {
        uint32_t current = channel->m_handle & 0xFFFF;
        // With the slot at generation 7, a handle of generation 6 differs by 1 and is a bad
        // handle, while generation 5 differs by 2 and is reported as stolen. The subtraction is
        // unsigned, so a higher generation wraps to a large number and also counts as stolen.
        return current - generation < 2 ? MIX_ERR_BAD_HANDLE : MIX_ERR_CHANNEL_STOLEN;
    }
    *out = channel;
    return MIX_OK;
}

MIX_RESULT SystemI::CreateSound(const void* name, uint32_t mode, MixCreateSoundInfo* info, SoundI** out) {
    if (!m_initialised) return MIX_ERR_NOT_INITIALISED;
    if (!out || (!name && !(mode & MIX_MODE_OPEN_USER))) return MIX_ERR_BAD_PARAM;
    // The default is set before the checks below, so they apply to it as well: a non-blocking,
    // non-stream sound on pointed-to memory that names neither kind becomes hardware and is
    // refused with MIX_ERR_NEEDS_SOFTWARE.
    if ((mode & MIX_MODE_NONBLOCKING) && !(mode & (MIX_MODE_HARDWARE | MIX_MODE_SOFTWARE))) mode |= MIX_MODE_HARDWARE;
    if (!(mode & MIX_MODE_SOFTWARE) && !m_output) return MIX_ERR_NO_HARDWARE;
    if ((mode & MIX_MODE_HARDWARE) && (mode & MIX_MODE_OPEN_MEMORY_POINT) && !(mode & MIX_MODE_STREAM))
        return MIX_ERR_NEEDS_SOFTWARE;
    *out = nullptr;
    if ((mode & MIX_MODE_SOFTWARE) && !m_softwareOutput) return MIX_ERR_NEEDS_SOFTWARE;
    MIX_RESULT r = (mode & MIX_MODE_NONBLOCKING) ? NonBlockingCreateSound(this, name, mode, info, out)
                                                 : SoundCreate(this, name, mode, info, out);
    if (mode & MIX_MODE_NONBLOCKING) return r;  // the worker applies the record's group
    // A group can be joined here because the sound already exists when a blocking create returns.
    if (r == MIX_OK && *out && info && info->m_initialSoundGroup) (*out)->SetSoundGroup(info->m_initialSoundGroup);
    return r;
}

// Mono copy of a format for one channel of a split sound.
static MixWaveFormat SystemMonoFormat(const MixWaveFormat& f) {
    MixWaveFormat mono = f;
    mono.m_channels = 1;
    // The byte length is shared out among the channels: 176400 bytes of stereo become 88200 per
    // part. The length in frames stays the same.
    if (f.m_channels > 0) mono.m_lengthBytes = f.m_lengthBytes / (uint32_t)f.m_channels;
    return mono;
}

// Settles the mode flags first, then creates either one sample or, when the output cannot hold
// that many channels in one, a container with a mono sample per channel. A sample passed in
// through io is filled in; otherwise a new one is made. io is written on success alone.
MIX_RESULT SystemI::CreateSample(uint32_t mode, const MixWaveFormat* format, Sample** io, bool loadFollows) {
    if (!io) return MIX_ERR_BAD_PARAM;
    // A sound of open length has no size to allocate for, so it cannot become a sample.
    if (format && format->m_lengthPcm == SOUND_LENGTH_OPEN) return MIX_ERR_NO_MEMORY;
    if (!(mode & (MIX_MODE_HARDWARE | MIX_MODE_SOFTWARE))) {
        if (format) mode |= format->m_mode & (MIX_MODE_2D | MIX_MODE_3D | MIX_MODE_HARDWARE | MIX_MODE_SOFTWARE);
        ChannelPool* pool = m_output ? ((mode & MIX_MODE_3D) ? m_output->m_pool3d : m_output->m_pool2d) : nullptr;
        // The fall back to software applies when the caller named neither kind. An explicit
        // hardware request is not changed here, even if the pool is empty.
        if ((mode & MIX_MODE_HARDWARE) && (!pool || pool->Count() == 0)) mode = (mode & ~MIX_MODE_HARDWARE) | MIX_MODE_SOFTWARE;
    }
    Output* out;
    // Software wins when both flags are set, and is also the choice when neither is. Exactly one
    // of the two is left afterwards.
    if ((mode & MIX_MODE_SOFTWARE) || !(mode & MIX_MODE_HARDWARE)) {
        if (!m_softwareOutput) return MIX_ERR_NEEDS_SOFTWARE;
        out = m_softwareOutput;
        mode = (mode & ~MIX_MODE_HARDWARE) | MIX_MODE_SOFTWARE;
    } else {
        out = m_output;
        mode |= MIX_MODE_HARDWARE;
    }
    if (!(mode & (MIX_MODE_2D | MIX_MODE_3D)) && format) mode |= format->m_mode & (MIX_MODE_2D | MIX_MODE_3D);
    // 3D beats 2D, and 2D is the default, so exactly one of them remains.
    if (mode & MIX_MODE_3D) mode &= ~MIX_MODE_2D;
    else mode |= MIX_MODE_2D;
    const uint32_t loops = MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI;
    if (!(mode & loops) && format) mode |= format->m_mode & loops;
    // Reduces the loop flags to one: normal beats bidirectional, and no flag at all means loop
    // off.
    uint32_t loop = (mode & MIX_MODE_LOOP_NORMAL) ? MIX_MODE_LOOP_NORMAL
                    : (mode & MIX_MODE_LOOP_BIDI) ? MIX_MODE_LOOP_BIDI
                                                  : MIX_MODE_LOOP_OFF;
    mode = (mode & ~loops) | loop;
    if (format && (format->m_mode & MIX_MODE_COMPRESSED_SAMPLE)) mode = (mode | MIX_MODE_COMPRESSED_SAMPLE) & ~MIX_MODE_SAMPLE;

    int32_t limit = out->m_desc.m_getSampleMaxChannels
                        ? out->m_desc.m_getSampleMaxChannels(&out->m_state, mode, format ? format->m_format : 0)
                        : 1;
    // Without a format there are no channels to count, so such a sample is never split.
    int32_t channels = format ? format->m_channels : 0;
    // A container can hold CHANNEL_MAX_REAL parts at most. A sound with more channels passes if
    // the output takes them all in one sample.
    if (channels > CHANNEL_MAX_REAL && channels > limit) return MIX_ERR_TOO_MANY_CHANNELS;
    // Six channels on an output with a limit of 2 become six mono samples, not three stereo ones;
    // stereo with a limit of 2 stays whole.
    bool split = channels >= 2 && channels > limit;

    // Creates one sample on the chosen output and copies the format into it. Both the split and
    // the whole case go through here, so the parts and a plain sample get the same setup.
    auto make = [&](const MixWaveFormat* f, Sample** sample) -> MIX_RESULT {
        MIX_RESULT r;
        if ((mode & MIX_MODE_HARDWARE) && m_output && m_output->m_desc.m_createSample) {
            r = m_output->m_desc.m_createSample(&m_output->m_state, mode, (void*)f, (void**)sample);
            if (r == MIX_OK) m_hardwareSample = true;
        } else {
            // Split samples load through the interleaving buffer: theirs stay cleared.
            auto create = loadFollows && !split ? OutputSoftwareCreateSampleForLoad : OutputSoftwareCreateSample;
            r = m_softwareOutput ? create(&m_softwareOutput->m_state, mode, (void*)f, (void**)sample)
                                 : MIX_ERR_NEEDS_SOFTWARE;
        }
        if (r != MIX_OK) return r;
        Sample* s = *sample;
        s->m_system = this;
        s->m_mode = mode;
        if (f) {
            s->m_format = f->m_format;
            s->m_channels = f->m_channels;
            s->m_defFrequency = (float)f->m_frequency;
            s->m_length = f->m_lengthPcm;
            s->m_lengthBytes = f->m_lengthBytes;
        }
        s->m_minDistance = m_distanceFactor;
        s->m_maxDistance = 10000.0f * m_distanceFactor;
        return MIX_OK;
    };

    Sample* result = *io;
    bool made = !result;
    if (split) {
        Sample* container = result ? result : MIX_NEW(Sample);
        if (!container) return MIX_ERR_NO_MEMORY;
        // Releases the parts made so far, then the scratch buffer. The container is deleted if it
        // was made here; one that the caller passed in stays theirs.
        auto fail = [&](MIX_RESULT r) {
            for (int32_t c = 0; c < container->m_subSampleCount; ++c)
                if (container->m_subSamples[c]) container->m_subSamples[c]->Release(true);
            container->m_subSampleCount = 0;
            if (container->m_scratch) MixMem().SharedRelease(container->m_scratch, __FILE__, __LINE__);
            container->m_scratch = nullptr;
            if (made) {
                MIX_FREE(container->m_name);  // the object's own name goes with it
                container->m_name = nullptr;
                MIX_DELETE(container);
            }
            return r;
        };
        container->m_system = this;
        container->m_mode = mode;
        container->m_format = format->m_format;
        container->m_channels = channels;
        container->m_defFrequency = (float)format->m_frequency;
        container->m_length = format->m_lengthPcm;
        container->m_lengthBytes = format->m_lengthBytes;
        container->m_type = MIX_CODEC_USER;
        container->m_minDistance = m_distanceFactor;
        container->m_maxDistance = 10000.0f * m_distanceFactor;
        if (!(mode & MIX_MODE_NO_NAME) && !container->m_name && !(container->m_name = (char*)MIX_CALLOC(256)))
            return fail(MIX_ERR_NO_MEMORY);
        container->m_scratch = &m_scratch;
        if (!MixMem().SharedAcquire(&m_scratch, SOUND_PIECE_BYTES, __FILE__, __LINE__)) {
            // No reference was taken, so the pointer is cleared to keep fail from releasing one.
            container->m_scratch = nullptr;
            return fail(MIX_ERR_NO_MEMORY);
        }
        MixWaveFormat mono = SystemMonoFormat(*format);
        for (int32_t c = 0; c < channels; ++c) {
            Sample* sub = nullptr;
            MIX_RESULT r = make(&mono, &sub);
            if (r != MIX_OK) return fail(r);
            // Links the part to its container. StopChannelsOfSound compares this link, so stopping
            // the container also finds voices that play a part.
            sub->m_visible = container;
            sub->m_subsoundIndex = c;
            container->m_subSamples[c] = sub;
            // Raised after each finished part, so fail releases exactly those that exist.
            container->m_subSampleCount = c + 1;
        }
        result = container;
    } else {
        MIX_RESULT r = make(format, &result);
        if (r != MIX_OK) return r;
    }
    if (format) {
        // The end is the last frame of the loop, so a missing end in a sound of 44100 frames
        // becomes 44099. An empty sound gets 0, as subtracting 1 would wrap.
        uint32_t end = format->m_loopEnd ? format->m_loopEnd : (format->m_lengthPcm ? format->m_lengthPcm - 1 : 0);
        result->SetLoopRange(format->m_loopStart, MIX_UNIT_PCM, end, MIX_UNIT_PCM);
    }
    *io = result;
    return MIX_OK;
}

MIX_RESULT SystemI::StopChannelsOfSound(SoundI* sound) {
    if (!sound) return MIX_ERR_BAD_PARAM;
    // The DSP lock is taken for software sounds and held over the whole walk.
    bool locked = (sound->m_mode & MIX_MODE_SOFTWARE) && m_dspLock;
    if (locked) OsCritEnter(m_dspLock);
    for (MixLink* l = m_playingChannels.m_next; l != &m_playingChannels;) {
        ChannelI* c = l->Owner<ChannelI>();
        // The next link is read before the channel may be stopped, because stopping can move it to
        // another list.
        l = l->m_next;
        for (int32_t i = 0; i < c->m_realCount; ++i) {
            SoundI* s = c->m_real[i]->m_sound;
            if (s && (s == sound || s->m_visible == sound)) {
                c->Stop(CHANNEL_STOP_CALLER);
                // One matching voice stops the whole channel, so its remaining voices need no
                // look.
                break;
            }
        }
    }
    if (locked) OsCritLeave(m_dspLock);
    return MIX_OK;
}

// Applies the sound group's limit, lets FindChannel pick a slot with voices, and starts the sound
// there. The handle is read first when a channel is to be reused, then set to 0, so failures past
// that point leave 0 in it.
MIX_RESULT SystemI::PlaySound(int32_t index, SoundI* sound, bool paused, uint32_t* handle) {
    if (!handle) return MIX_ERR_BAD_PARAM;
    ChannelI* slot = nullptr;
    bool reuse = index == MIX_CHANNEL_REUSE && *handle;
    // A stale handle is no error here: with a null slot FindChannel treats the request as one for
    // a free channel.
    if (reuse && ValidateChannel(*handle, &slot) != MIX_OK) {
        slot = nullptr;
        reuse = false;
    }
    *handle = 0;
    if (!sound) return MIX_ERR_BAD_PARAM;
    if (sound->m_openState != MIX_OPENSTATE_READY) return MIX_ERR_NOT_READY;
    if (sound->m_type == 15) return MIX_ERR_FORMAT;
    bool startMuted = false;
    SoundGroupI* group = sound->m_soundGroup;
    // A negative m_maxAudible means no limit, while 0 means that the group is full from the start.
    if (group && group->m_maxAudible >= 0) {
        int32_t playing = 0;
        group->GetNumPlaying(&playing);
        if (playing >= group->m_maxAudible) {
            if (group->m_behaviour == SOUNDGROUP_FAIL) return MIX_ERR_MAX_AUDIBLE;
            if (group->m_behaviour == SOUNDGROUP_MUTE) startMuted = true;
            if (group->m_behaviour == SOUNDGROUP_STEAL_LOWEST) {
                // Walks from the tail, the end from which FindChannel also steals, so the first
                // match is the group's least important channel. Its index is passed on and
                // FindChannel stops it. With no match the requested index stands.
                for (MixLink* l = m_priorityChannels.m_prev; l != &m_priorityChannels; l = l->m_prev) {
                    ChannelI* c = l->Owner<ChannelI>();
                    SoundI* s = c->CurrentSound();
                    if (s && s->m_soundGroup == group) {
                        index = c->m_index;
                        reuse = false;
                        slot = nullptr;
                        break;
                    }
                }
            }
        }
    }
    MIX_RESULT r = FindChannel(index, sound, &slot);
    if (r != MIX_OK) return r;
    r = slot->Play(sound, paused, true, startMuted);
    if (r != MIX_OK) {
        slot->Stop(CHANNEL_STOP_RELEASE | CHANNEL_STOP_CLEAR_CALLBACKS | CHANNEL_STOP_MARK | CHANNEL_STOP_TO_MASTER);
        return r;
    }
    slot->Resort(true);
    // A new generation makes older handles to this slot fail in ValidateChannel. A reused channel
    // keeps its generation, so the caller's handle goes on working.
    if (!reuse) slot->NewGeneration();
    *handle = slot->m_handle;
    return MIX_OK;
}

// Picks the channel first, then the voices: from the wanted output if it can supply them all, else
// one emulated voice. The slot is written once the voices are attached.
MIX_RESULT SystemI::FindChannel(int32_t index, SoundI* sound, ChannelI** slot) {
    if (!slot || !sound) return MIX_ERR_BAD_PARAM;
    // Done before a channel is picked, so a slot that this frees can be used for the new sound.
    if (sound->m_mode & MIX_MODE_ONE_INSTANCE) StopChannelsOfSound(sound);
    ChannelI* c = nullptr;
    bool kept = false;
    if (index == MIX_CHANNEL_REUSE) {
        if (!*slot) {
            index = MIX_CHANNEL_FREE;
        } else if ((*slot)->m_realCount) {
            c = *slot;
            c->Stop(CHANNEL_STOP_MARK);
            // The channel already holds its place, so the bounds check and relinking below are
            // skipped.
            kept = true;
        } else {
            // A channel without voices is taken by its index like any requested slot, which also
            // puts it back into the playing list.
            index = (*slot)->m_index;
        }
    }
    if (!kept) {
        if (index == MIX_CHANNEL_FREE) {
            if (!m_freeChannels.IsEmpty()) {
                c = m_freeChannels.m_next->Owner<ChannelI>();
            } else if (!m_priorityChannels.IsEmpty()) {
                c = m_priorityChannels.m_prev->Owner<ChannelI>();  // the least important is stolen
                c->Stop(CHANNEL_STOP_CALLER);
            } else {
                return MIX_ERR_NO_FREE_CHANNEL;
            }
        } else {
            if (index < 0 || index >= m_channelCount) return MIX_ERR_BAD_PARAM;
            c = &m_channels[index];
            if (c->m_realCount) c->Stop(CHANNEL_STOP_CALLER);
        }
        c->m_link.Unlink();
        // UpdateChannels and StopChannelsOfSound walk this list, so a channel outside it would be
        // neither updated nor stopped by them.
        m_playingChannels.PushBack(&c->m_link);
    }
    int32_t need = ChannelVoicesNeeded(sound);
    uint32_t mode = sound->m_mode;
    // The same condition as in CreateSample: without a creation callback the output's samples were
    // made in software, so the voices must come from there too.
    bool software = (mode & MIX_MODE_SOFTWARE) || !m_output || !m_output->m_desc.m_createSample;
    Output* out = software ? m_softwareOutput : m_output;
    ChannelReal* voices[CHANNEL_MAX_REAL] = {};
    int32_t found = 0;
    // Such a compressed sample skips the normal pools and goes straight to the emulated output.
    bool emulated = software && (mode & MIX_MODE_COMPRESSED_SAMPLE) &&
                    ((mode & MIX_MODE_SOFTWARE) || m_outputType == MIX_OUTPUT_OPENAL);
    // Too few voices count as none: if 6 are needed and 4 found, the sound is emulated.
    if (!emulated && (!out || out->AllocateChannels(mode, voices, need, &found) != MIX_OK || found < need))
        emulated = true;
    if (emulated) {
        if (!m_emulatedOutput) return MIX_ERR_NO_FREE_CHANNEL;
        MIX_RESULT r = m_emulatedOutput->AllocateChannels(mode, voices, 1, &found);
        if (r != MIX_OK) return r;
        // An emulated sound takes one voice whatever its channel count, so the attach and clean-up
        // below must count one.
        need = 1;
    }
    MIX_RESULT r = c->AttachVoices(voices, need, sound);
    if (r != MIX_OK) {
        for (int32_t i = 0; i < need; ++i) {
            // The channel did not take the voices, so their claim is undone and they are marked as
            // stopped.
            voices[i]->m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED);
            voices[i]->m_flags |= CHANNELREAL_STOPPED;
        }
        return r;
    }
    *slot = c;
    return MIX_OK;
}

// Runs once per update with the time since the last one. Channels still playing are updated, and
// those that have ended are stopped.
MIX_RESULT SystemI::UpdateChannels(uint32_t elapsedMs) {
    for (MixLink* l = m_playingChannels.m_next; l != &m_playingChannels;) {
        ChannelI* c = l->Owner<ChannelI>();
        l = l->m_next;
        if (!c->m_realCount) continue;
        bool playing = false;
        c->IsPlaying(&playing);
        if (playing) c->Update(elapsedMs);
        else c->Stop(CHANNEL_STOP_CALLER | CHANNEL_STOP_WAIT_DELAY);
    }
    // Runs after the loop has stopped the ended channels, and is skipped while no emulated voice
    // is in use.
    if (m_emulatedOutput && m_emulatedOutput->m_pool2d && m_emulatedOutput->m_pool2d->InUse() > 0) return VirtualSwap();
    return MIX_OK;
}

}  // namespace IMixer
