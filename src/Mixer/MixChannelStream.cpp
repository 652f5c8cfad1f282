// The stream channel: forwards a channel's operations to the real voices that play the
// stream's ring, runs the decoding step, and keeps the stream's logical position.
#include <cstring>

#include "Mixer/MixChannel.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixStream.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
// SetMode strips these bits from a mode before handing it to the real voices, so a change to the
// stream's looping never reaches them.
const uint32_t STREAM_LOOP_BITS = MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI;

}  // namespace

// Expands to the whole body of a forwarding method, its return included, so no statement may
// follow it. Empty slots are skipped, a failing voice does not keep the call from the rest, and
// the last error seen is the one returned. With no voices the result is MIX_OK.
#define STREAM_EACH_REAL(call)                                 \
    MIX_RESULT result = MIX_OK;                                \
    for (int32_t i = 0; i < m_realCount; ++i)                  \
        if (m_reals[i]) {                                      \
            MIX_RESULT r = m_reals[i]->call;                   \
            if (r != MIX_OK) result = r;                       \
        }                                                      \
    return result

// Enters the channel in the system's list of stream channels. The IsLinked test makes a second
// call harmless, as when SetupSound runs again on a channel that is still listed.
void ChannelStream::LinkStream() {
    if (!m_system) return;
    OsCritScope list(m_system->m_streamListLock);
    if (!m_streamLink.IsLinked()) m_system->m_streamChannels.PushBack(&m_streamLink);
}

// Takes the channel out of the list. It waits for the update lock, so it must not be called while
// another thread holds that lock and waits for the caller.
void ChannelStream::UnlinkStream() {
    if (!m_system) return;
    // The decoding pass holds the update lock while it uses a channel it took from the
    // list: once both are ours, no pass can be inside this channel.
    OsCritScope update(m_system->m_streamUpdateLock);
    OsCritScope list(m_system->m_streamListLock);
    // The cursor moves on while m_next still leads along the list; left alone, it would point at a
    // link that is no longer in it.
    if (m_system->m_streamCursor == &m_streamLink) m_system->m_streamCursor = m_streamLink.m_next;
    m_streamLink.Unlink();
}

MIX_RESULT ChannelStream::Update3D() { STREAM_EACH_REAL(Update3D()); }
MIX_RESULT ChannelStream::MoveChannelGroup(ChannelGroupI* from, ChannelGroupI* to) {
    STREAM_EACH_REAL(MoveChannelGroup(from, to));
}
MIX_RESULT ChannelStream::Update(uint32_t elapsedMs) { STREAM_EACH_REAL(Update(elapsedMs)); }
MIX_RESULT ChannelStream::SetPaused(bool paused) {
    // The base call's result is dropped: what the caller gets back comes from the voices alone.
    ChannelReal::SetPaused(paused);
    STREAM_EACH_REAL(SetPaused(paused));
}
MIX_RESULT ChannelStream::SetFrequency(float frequency) { STREAM_EACH_REAL(SetFrequency(frequency)); }
MIX_RESULT ChannelStream::SetDelay() { STREAM_EACH_REAL(SetDelay()); }
MIX_RESULT ChannelStream::SetSpeakerMix(const float levels[8]) { STREAM_EACH_REAL(SetSpeakerMix(levels)); }
MIX_RESULT ChannelStream::SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count) {
    STREAM_EACH_REAL(SetSpeakerLevels(speaker, levels, count));
}
MIX_RESULT ChannelStream::SetVolume(float volume) {
    // The voices of a ring split by channel take their shares through the slot's level
    // matrix when one was given.
    bool matrix = m_realCount > 1 && m_parent && m_parent->m_levels;
    MIX_RESULT result = MIX_OK;
    // The choice between matrix and plain volume is made once, above, so the voices of one ring
    // never mix the two. A failure on one voice does not stop the others.
    for (int32_t i = 0; i < m_realCount; ++i) {
        if (!m_reals[i]) continue;
        MIX_RESULT r = matrix ? m_reals[i]->UpdateLevelsVolume(volume) : m_reals[i]->SetVolume(volume);
        if (r != MIX_OK) result = r;
    }
    return result;
}
MIX_RESULT ChannelStream::Set3DAttributes() { STREAM_EACH_REAL(Set3DAttributes()); }
MIX_RESULT ChannelStream::Set3DMinMaxDistance() { STREAM_EACH_REAL(Set3DMinMaxDistance()); }
MIX_RESULT ChannelStream::Set3DOcclusion(float direct, float reverb) { STREAM_EACH_REAL(Set3DOcclusion(direct, reverb)); }
MIX_RESULT ChannelStream::SetReverbProperties(const MixChannelReverb* record) {
    STREAM_EACH_REAL(SetReverbProperties(record));
}

// Where the voices carry the sides of pairs, the caller's pan is not used: voice 0 goes to -1,
// voice 1 to +1, voice 2 to -1 and so on, which keeps the sides apart. In the other case each
// voice gets the given pan. The front-back value is passed on in both cases.
MIX_RESULT ChannelStream::SetPan(float pan, float frontBack) {
    bool pairs = m_realCount == 2 || (m_stream && m_stream->m_speakerMask == SOUND_SPEAKERMAP_PAIRS);
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        if (!m_reals[i]) continue;
        MIX_RESULT r = m_reals[i]->SetPan(pairs ? (i % 2 ? 1.0f : -1.0f) : pan, frontBack);
        if (r != MIX_OK) result = r;
    }
    return result;
}

// The queries that follow let voice 0 answer for the whole ring. Its slot is empty before voices
// are attached and after Stop, and the answer is then MIX_ERR_BAD_HANDLE.
MIX_RESULT ChannelStream::GetReverbProperties(MixChannelReverb* record) {
    return m_reals[0] ? m_reals[0]->GetReverbProperties(record) : MIX_ERR_BAD_HANDLE;
}
MIX_RESULT ChannelStream::GetSpectrum(float* spectrum, int32_t size, int32_t channel, int32_t window) {
    return m_reals[0] ? m_reals[0]->GetSpectrum(spectrum, size, channel, window) : MIX_ERR_BAD_HANDLE;
}
MIX_RESULT ChannelStream::GetWaveData(float* data, int32_t count, int32_t channel) {
    return m_reals[0] ? m_reals[0]->GetWaveData(data, count, channel) : MIX_ERR_BAD_HANDLE;
}
MIX_RESULT ChannelStream::GetDspHead(DSPI** head) {
    return m_reals[0] ? m_reals[0]->GetDspHead(head) : MIX_ERR_BAD_HANDLE;
}

// Answers from m_finished and does not ask the voices, whose ring goes round however short the
// stream is. UpdateStream sets the flag at the stream's end or on a failed seek or refill, and
// Stop sets it too; a direct seek clears it.
MIX_RESULT ChannelStream::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    *playing = !m_finished;
    return MIX_OK;
}

MIX_RESULT ChannelStream::SetMode(uint32_t mode) {
    ChannelReal::SetMode(mode);
    if (m_stream) m_stream->SetMode(mode);
    // The ring keeps looping whatever the stream does.
    STREAM_EACH_REAL(SetMode(mode & ~STREAM_LOOP_BITS));
}

// The channel keeps start and length, while the stream takes an inclusive end: start 1000 with
// length 500 becomes the range 1000 to 1499. A zero length is refused because its end would fall
// before its start.
MIX_RESULT ChannelStream::SetLoopPoints(uint32_t start, uint32_t length) {
    if (!m_stream || length == 0) return MIX_ERR_BAD_PARAM;
    m_loopStart = start;
    m_loopLength = length;
    return m_stream->SetLoopRange(start, MIX_UNIT_PCM, start + length - 1, MIX_UNIT_PCM);
}

MIX_RESULT ChannelStream::SetLoopCount(int32_t count) {
    ChannelReal::SetLoopCount(count);
    return m_stream ? m_stream->SetLoopCount(count) : MIX_OK;
}

// Binds the channel to a stream: resets the logical position and the ring counters, copies the
// stream's loop settings, then gives each voice its part of the ring. The voices must already be
// in m_reals with m_realCount set, as AttachVoices leaves them. If a voice fails, the error
// returns before the channel is linked.
MIX_RESULT ChannelStream::SetupSound(SoundI* sound) {
    if (!sound || !sound->IsStream()) return MIX_ERR_BAD_PARAM;
    Stream* s = (Stream*)sound;
    m_stream = s;
    m_sound = sound;
    m_flags &= ~CHANNELREAL_STOPPED;
    m_finished = false;
    // m_lastRingPosition is where the voices were at the last step and m_writePosition is where
    // the next refill goes. m_consumed and m_decoded are running totals of frames played and
    // refilled; their difference is the room to decode into.
    m_lastRingPosition = m_writePosition = m_consumed = m_decoded = 0;
    // When the parent is itself a stream, the starting position is taken from the parent and not
    // from the subsound.
    m_streamPosition = s->m_parent && s->m_parent->IsStream() ? ((Stream*)s->m_parent)->m_initialPosition : s->m_initialPosition;
    // Negative means that no seek is pending; zero is a valid target.
    m_pendingSeek = -1;
    m_afterSeek = 0;
    m_loopCount = s->m_loopCount;
    m_loopStart = s->m_loopStart;
    m_loopLength = s->m_loopLength;
    m_length = s->m_length;
    m_mode = s->m_mode;
    if (m_reals[0]) {
        m_minFrequency = m_reals[0]->m_minFrequency < 100.0f ? 100.0f : m_reals[0]->m_minFrequency;
        m_maxFrequency = m_reals[0]->m_maxFrequency;
    }
    Sample* ring = s->m_ring;
    for (int32_t i = 0; i < m_realCount; ++i) {
        ChannelReal* real = m_reals[i];
        if (!real || !ring) continue;
        // A ring split into subsamples gives voice i subsample i. A ring without that many is
        // played whole by the voice.
        Sample* part = ring->m_subSampleCount > i ? (Sample*)ring->m_subSamples[i] : ring;
        real->m_subIndex = i;
        real->m_dsp = nullptr;
        real->m_mode = ring->m_mode;
        real->m_loopStart = ring->m_loopStart;
        real->m_loopLength = ring->m_loopLength;
        // The voice has to go round the ring for as long as the stream lasts, so it does not take
        // the stream's own loop count, which UpdateStream counts down.
        real->m_loopCount = -1;
        real->m_length = ring->m_length;
        real->m_parent = m_parent;
        MIX_RESULT r = real->SetupSound(part);
        if (r != MIX_OK) return r;
    }
    // Linking comes last, so this call lets the decoding pass find the channel only after its
    // voices and counters are ready.
    LinkStream();
    return MIX_OK;
}

// Each voice gets its flags before it is started. The channel's own PLAYING flag is set only after
// every voice has started; until then SetPosition treats the channel as waiting.
MIX_RESULT ChannelStream::Start() {
    for (int32_t i = 0; i < m_realCount; ++i) {
        ChannelReal* real = m_reals[i];
        if (!real) continue;
        real->m_flags = (real->m_flags & ~CHANNELREAL_STOPPED) | CHANNELREAL_PLAYING;
        MIX_RESULT r = real->Start();
        if (r != MIX_OK) return r;
    }
    m_flags = (m_flags & ~CHANNELREAL_STOPPED) | CHANNELREAL_PLAYING;
    return MIX_OK;
}

// One decoding step: carry out a pending seek, read where voice 0 is in the ring, refill the
// blocks already played, then move the logical position by what was played since the last step. It
// works under the channel lock, which it gives up only around each Fill.
MIX_RESULT ChannelStream::UpdateStream() {
    Stream* s = m_stream;
    if (!s) return MIX_OK;
    if (s->m_openState != MIX_OPENSTATE_READY) return MIX_ERR_NOT_READY;
    OsCritScope lock(m_system->m_streamChannelLock);
    s->m_state |= SOUND_DECODING;
    if (m_finished) {
        s->m_state |= SOUND_STREAM_END;
        return MIX_OK;
    }
    ChannelReal* first = m_reals[0];
    if (!first) return MIX_OK;
    // A failed seek or refill pauses the voices, so the ring does not go on repeating old data.
    // The error state it leaves in the stream makes later steps return at the ready test above.
    auto failed = [&](MIX_RESULT error) {
        for (int32_t i = 0; i < m_realCount; ++i)
            if (m_reals[i]) m_reals[i]->SetPaused(true);
        s->m_openResult = error;
        s->m_openState = MIX_OPENSTATE_ERROR;
        m_finished = true;
        return error;
    };
    if (m_pendingSeek >= 0) {
        uint32_t target = (uint32_t)m_pendingSeek;
        // Cleared before the decoder is asked, so a seek is tried once.
        m_pendingSeek = -1;
        MIX_RESULT r = s->SetPosition(target, MIX_UNIT_PCM);
        if (r != MIX_OK) return failed(r);
        m_streamPosition = target;
        // The ring still holds frames from before the seek, so one ring's length of playing is not
        // counted as progress. With a ring of 16384 frames and 4096 played per step, m_afterSeek
        // goes 16384, 12288, 8192, 4096, 0 while the logical position stays at the target.
        m_afterSeek = s->m_ringLength;
    }
    MIX_RESULT r = first->UpdateStream();
    if (r != MIX_OK) return r;
    uint32_t ring = 0;
    if ((r = first->GetPosition(&ring, MIX_UNIT_PCM)) != MIX_OK) return r;

    // Refill what the voices played, a block at a time. Only a decoder behind the voices
    // decodes: one ahead of them would write over data not yet played.
    while ((int32_t)(m_consumed - m_decoded) >= (int32_t)s->m_block) {
        // A refill never runs over the ring's end. With a ring of 10000 frames, a block of 4000
        // and the write position at 8000, n is 2000 and the write position returns to 0.
        uint32_t n = m_writePosition >= s->m_ringLength ? 0 : s->m_ringLength - m_writePosition;
        if (n > s->m_block) n = s->m_block;
        if (n == 0) break;
        uint32_t got = 0;
        // Decoding runs without the channel lock, so the system's thread can take it in
        // SetPosition and post a seek without waiting for the block.
        OsCritLeave(m_system->m_streamChannelLock);
        r = s->Fill(m_writePosition, n, &got, false);
        OsCritEnter(m_system->m_streamChannelLock);
        if (r != MIX_OK && r != MIX_ERR_FILE_END) return failed(r);
        // From here on the ring no longer holds just its first fill, and SetPosition may not skip
        // a seek on the ground that the data is already there.
        s->m_state |= SOUND_NEEDS_REFILL;
        m_writePosition = (m_writePosition + n) % s->m_ringLength;
        m_decoded += n;
    }

    // Frames played since the last step, taken across the ring's end: from 15000 to 1000 in a ring
    // of 16384 gives -14000, then 2384. This holds only if less than a whole ring is played
    // between two steps.
    int64_t delta = (int64_t)ring - m_lastRingPosition;
    if (delta < 0) delta += s->m_ringLength;
    if (delta < 0) delta = 0;
    bool known = s->m_length != SOUND_LENGTH_OPEN;
    uint32_t loopLength = s->m_loopLength;
    // The loop is cut to the sound: start 8000 and length 4000 in a sound of 10000 frames leave
    // 2000. A start at or past the end leaves 0, which turns looping off below.
    if (known && (uint64_t)s->m_loopStart + loopLength > s->m_length)
        loopLength = s->m_length > s->m_loopStart ? s->m_length - s->m_loopStart : 0;
    uint32_t position = m_streamPosition;
    if (m_afterSeek > 0) m_afterSeek = (uint64_t)delta >= m_afterSeek ? 0 : m_afterSeek - (uint32_t)delta;
    else position += (uint32_t)delta;
    for (;;) {
        // Each trip back costs one count. With a loop start of 1000, a length of 500 and a count
        // of 2, position 2100 becomes 1600, then 1100, and the count reaches 0; from then on the
        // end is that of the sound. A negative count never runs out.
        bool loops = (s->m_mode & MIX_MODE_LOOP_NORMAL) && m_loopCount != 0 && loopLength;
        uint64_t end = loops ? (uint64_t)s->m_loopStart + loopLength - 1 : (uint64_t)s->m_length - 1;
        if (position <= end || (!loops && !known)) break;
        if (!loops) {
            // Passing the last frame finishes the channel only when the stream is also marked as
            // ended. The voices are paused because their looping ring would not stop by itself.
            if (s->m_state & SOUND_STREAM_END) {
                position = s->m_length;
                for (int32_t i = 0; i < m_realCount; ++i)
                    if (m_reals[i]) m_reals[i]->SetPaused(true);
                m_finished = true;
            }
            break;
        }
        position -= loopLength;
        if (m_loopCount > 0) --m_loopCount;
    }
    m_streamPosition = position;
    // Added after the refill loop, so the frames measured in this step become room for the next
    // one.
    m_consumed += (uint32_t)delta;
    m_lastRingPosition = ring;
    return MIX_OK;
}

MIX_RESULT ChannelStream::Stop(bool reset, bool markStopped, bool immediate) {
    // Set before waiting for the locks, so a step that begins in the meantime returns early and
    // IsPlaying reports the stop at once.
    m_finished = true;
    MIX_RESULT result = MIX_OK;
    {
        // Both locks are held while the voices are detached, so no decoding step can be using one.
        // The block ends before UnlinkStream, which takes the update lock itself.
        OsCritScope update(m_system ? m_system->m_streamUpdateLock : nullptr);
        OsCritScope lock(m_system ? m_system->m_streamChannelLock : nullptr);
        for (int32_t i = 0; i < m_realCount; ++i) {
            ChannelReal* real = m_reals[i];
            if (!real) continue;
            if (markStopped) {
                real->m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PLAYING | CHANNELREAL_PAUSED | CHANNELREAL_CLAIMED);
                real->m_flags |= CHANNELREAL_STOPPED;
            }
            result = real->Stop(reset, true, immediate);
            // The voice is cut loose and its slot emptied. m_realCount is left as it is, which is
            // why the loops over m_reals test each slot.
            real->m_sound = nullptr;
            real->m_dsp = nullptr;
            real->m_parent = nullptr;
            m_reals[i] = nullptr;
        }
    }
    if (markStopped) {
        m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PLAYING | CHANNELREAL_PAUSED);
        m_flags |= CHANNELREAL_STOPPED;
    }
    UnlinkStream();
    return result;
}

MIX_RESULT ChannelStream::StopChannel(bool reset, bool markStopped) { return Stop(reset, markStopped, false); }

// Seeks in one of three ways: not at all when the ring already fits, by leaving a pending seek for
// the next decoding step, or in place with the voices paused. The position is turned into frames
// first.
MIX_RESULT ChannelStream::SetPosition(uint32_t position, uint32_t unit) {
    if (m_flags & CHANNELREAL_STOPPED) return MIX_ERR_BAD_HANDLE;
    Stream* s = m_stream;
    if (!s) return MIX_ERR_BAD_PARAM;
    uint32_t frames = 0;
    if (!s->ToFrames(position, unit, &frames)) return MIX_ERR_FORMAT;
    // The seek every play makes before the voices start: nothing to do when the ring
    // already holds the data from there.
    bool waiting = !(m_flags & CHANNELREAL_PLAYING) || (m_parent && (m_parent->m_flags & CHANNEL_WAITING));
    if (waiting && !(s->m_state & SOUND_NEEDS_REFILL) && frames == m_streamPosition) return MIX_OK;
    if (s->m_openedNonBlocking && m_system && OsThreadId() == m_system->m_initThread) {
        // The system's thread never waits for a decoding step: the next one seeks.
        OsCritScope lock(m_system->m_streamChannelLock);
        // UpdateStream picks this up under the same lock. A second seek before the next step
        // simply replaces the first.
        m_pendingSeek = frames;
        m_pendingSeekUnit = MIX_UNIT_PCM;
        // A paused ring would be heard again on resuming, with its frames from before the seek,
        // until refills replaced them.
        bool paused = false;
        if (m_reals[0] && m_reals[0]->GetPaused(&paused) == MIX_OK && paused) {
            uint32_t read = 0;
            s->m_state |= SOUND_STREAM_END;  // nothing decodes: the whole ring becomes silence
            s->Fill(0, s->m_ringLength, &read, false);
            s->m_state &= ~SOUND_STREAM_END;
        }
        return MIX_OK;
    }
    // With the update lock held, no decoding pass sees the decoder moved while the counters still
    // describe the old position.
    OsCritScope update(m_system ? m_system->m_streamUpdateLock : nullptr);
    bool wasPaused = false;
    // The pause state of voice 0 stands for all of them: restore gives it back to every voice, on
    // failure as well as on success.
    if (m_reals[0]) m_reals[0]->GetPaused(&wasPaused);
    for (int32_t i = 0; i < m_realCount; ++i)
        if (m_reals[i]) m_reals[i]->SetPaused(true);
    auto restore = [&] {
        for (int32_t i = 0; i < m_realCount; ++i)
            if (m_reals[i]) m_reals[i]->SetPaused(wasPaused);
    };
    MIX_RESULT r = s->SetPosition(frames, MIX_UNIT_PCM);
    if (r != MIX_OK) {
        restore();
        return r;
    }
    for (int32_t i = 0; i < m_realCount; ++i)
        if (m_reals[i]) m_reals[i]->SetPosition(0, MIX_UNIT_PCM);
    // The counters go back to the ring's start together with the voices; otherwise the next step
    // would measure a distance nobody played.
    m_lastRingPosition = m_writePosition = m_consumed = m_decoded = 0;
    m_afterSeek = 0;
    m_streamPosition = frames;
    // A channel that had run to its end is decoded again after a seek.
    m_finished = false;
    r = s->Flush();
    restore();
    return r;
}

MIX_RESULT ChannelStream::GetPosition(uint32_t* position, uint32_t unit) {
    if (!position) return MIX_ERR_BAD_PARAM;
    if (!m_stream) return MIX_ERR_BAD_HANDLE;
    uint32_t frames = m_streamPosition;
    m_stream->m_lastPosition = frames;
    unit &= ~0x10000000u;
    if (unit & (MIX_UNIT_SENTENCE_MS | MIX_UNIT_SENTENCE_PCM | MIX_UNIT_SENTENCE_PCM_BYTES | MIX_UNIT_SENTENCE |
                MIX_UNIT_SENTENCE_SUBSOUND)) {
        // The entry the logical position falls in (the last one at the end) and the
        // position inside it.
        const Stream* s = m_stream;
        if (!s->m_sentence || s->m_sentenceCount < 1) return MIX_ERR_BAD_PARAM;
        // These are the values that stand if FindEntry leaves them alone: the last entry, at its
        // full length.
        int32_t entry = s->m_sentenceCount - 1;
        uint32_t offset = s->m_sentence[entry].m_length;
        s->FindEntry(frames, &entry, &offset);
        if (unit == MIX_UNIT_SENTENCE || unit == MIX_UNIT_SENTENCE_SUBSOUND) {
            *position = (uint32_t)entry;
            return MIX_OK;
        }
        // From here the position counts from the entry's start, so the sentence unit is replaced
        // by its plain counterpart for the conversion below.
        frames = offset;
        unit = unit == MIX_UNIT_SENTENCE_MS    ? MIX_UNIT_MS
               : unit == MIX_UNIT_SENTENCE_PCM ? MIX_UNIT_PCM
                                               : MIX_UNIT_PCM_BYTES;
    }
    return m_stream->FromFrames(frames, unit, position) ? MIX_OK : MIX_ERR_FORMAT;
}

}  // namespace IMixer
