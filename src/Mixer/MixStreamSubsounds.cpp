// Streams of containers with several subsounds: one shared decoding stream fills every
// slot, is switched between subsounds as slots are handed out, and sentences play the
// subsounds one after the other through the one ring.
#include "Mixer/MixCodec.h"
#include "Mixer/MixNonBlocking.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixStream.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Lets a container of several subsounds play through one decoder. StreamMakeShared builds a second
// Stream that borrows the container's codec, ring and channel, and puts that one object in every
// slot. GetSubSoundSlot stops what plays, points the object at the wanted subsound through
// SwitchSubsound and refills the ring, at once or on the non-blocking worker. SetSentence turns a
// list of subsounds into entries with lengths, and FindEntry maps a position in their sum back to
// an entry. Because all slots hold the same pointer, a slot handed out earlier changes with the
// next one asked for.
MIX_RESULT StreamMakeShared(Stream* s, int32_t count) {
    if (count < 2 || !s->m_codec) return MIX_ERR_BAD_PARAM;
    s->m_subsounds = (SoundI**)MIX_CALLOC(sizeof(SoundI*) * (size_t)count);
    if (!s->m_subsounds) return MIX_ERR_NO_MEMORY;
    Stream* shared = MIX_NEW(Stream);
    if (!shared) return MIX_ERR_NO_MEMORY;
    s->m_subsoundCount = count;
    s->m_sharedStream = shared;
    shared->m_system = s->m_system;
    shared->m_codec = s->m_codec;
    shared->m_ring = s->m_ring;
    shared->m_ringLength = s->m_ringLength;
    shared->m_block = s->m_block;
    shared->m_channel = s->m_channel;
    shared->m_mode = s->m_mode;
    shared->m_type = s->m_type;
    shared->m_parent = s;
    shared->m_callbackSound = s;
    shared->m_pcmRead = s->m_pcmRead;
    shared->m_pcmSetPosition = s->m_pcmSetPosition;
    shared->m_userData = s->m_userData;
    shared->m_minDistance = s->m_minDistance;
    shared->m_maxDistance = s->m_maxDistance;
    shared->m_speakerMask = s->m_speakerMask;
    shared->m_openState = MIX_OPENSTATE_READY;
    Codec* codec = s->m_codec;
    for (int32_t i = 0; i < count; ++i) {
        s->m_subsounds[i] = shared;
        MixWaveFormat format;
        MIX_RESULT r = codec->GetWaveFormat(i, &format);
        if (r != MIX_OK) return r;
        // The one object takes each format in turn, so m_soundCreated sees it as subsound i during
        // call i. The SwitchSubsound(0, 0) after the loop brings it back to the first.
        shared->TakeWaveFormat(format, shared->m_mode);
        shared->m_subsoundIndex = i;
        if (codec->m_desc.m_soundCreated) codec->m_desc.m_soundCreated(&codec->m_state, i, shared);
    }
    s->m_subsoundsFilled = count;
    return shared->SwitchSubsound(0, 0);
}

// The format query and the seek come before any field changes, so a failure returns with the
// fields still describing the old subsound. A seek that answers MIX_ERR_FILE_END still counts as a
// switch.
MIX_RESULT Stream::SwitchSubsound(int32_t subsound, uint32_t offset) {
    if (!m_codec) return MIX_ERR_PLUGIN_MISSING;
    MixWaveFormat format;
    MIX_RESULT r = m_codec->GetWaveFormat(subsound, &format);
    if (r != MIX_OK) return r;
    r = m_codec->SetPosition(subsound, offset, MIX_UNIT_PCM);
    if (r != MIX_OK && r != MIX_ERR_FILE_END) return r;
    // Without a sentence the stream is the subsound now: its format, length and loop.
    // With one its length stays the sentence's.
    if (!m_sentence) {
        TakeWaveFormat(format, m_mode & (MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL));
        m_subsoundIndex = subsound;
        m_ownLoopCount = m_loopCount;
    }
    m_currentSubsound = subsound;
    m_readPosition = offset;
    // This drops a refill mark as well as the end mark, so whoever switches must see to the ring
    // afterwards: GetSubSoundSlot calls Flush, and SetSentence sets the mark again after its
    // switch.
    m_state &= ~(SOUND_STREAM_END | SOUND_NEEDS_REFILL);
    if (m_callbackSound->m_pcmSetPosition)
        m_callbackSound->m_pcmSetPosition(m_callbackSound, subsound, offset, MIX_UNIT_PCM);
    return MIX_OK;
}

// With lengths 1000 and 500, frame 1200 gives entry 1 at offset 200, frame 1000 gives entry 1 at
// offset 0, and 1500 gives false with both outputs untouched. An entry of length 0 is passed over,
// and the 64-bit sum cannot wrap.
bool Stream::FindEntry(uint32_t frames, int32_t* entry, uint32_t* offset) const {
    uint64_t start = 0;
    for (int32_t i = 0; i < m_sentenceCount; ++i) {
        uint64_t end = start + m_sentence[i].m_length;
        if (frames < end) {
            *entry = i;
            *offset = (uint32_t)(frames - start);
            return true;
        }
        start = end;
    }
    return false;
}

// Null `indices` with a positive count means slots 0 to count - 1 in order; null with count 0
// removes the sentence. Entries are checked and built before the lock is taken, so a bad slot or a
// differing format leaves the old sentence in place.
MIX_RESULT Stream::SetSentence(const int32_t* indices, int32_t count) {
    if (!m_sharedStream) return SoundI::SetSentence(indices, count);
    if ((indices && count == 0) || count < 0) return MIX_ERR_BAD_PARAM;
    // The slots share one object: each entry's length and format come from the codec.
    MixWaveFormat first;
    MIX_RESULT r = m_codec ? m_codec->GetWaveFormat(0, &first) : MIX_ERR_PLUGIN_MISSING;
    if (r != MIX_OK) return r;
    MixSentenceEntry* entries = count ? (MixSentenceEntry*)MIX_CALLOC(sizeof(MixSentenceEntry) * (size_t)count) : nullptr;
    if (count && !entries) return MIX_ERR_NO_MEMORY;
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t slot = indices ? indices[i] : i;
        MixWaveFormat f;
        if (slot < 0 || slot >= m_subsoundCount) r = MIX_ERR_BAD_PARAM;
        else if ((r = m_codec->GetWaveFormat(slot, &f)) == MIX_OK &&
                 (f.m_format != first.m_format || f.m_channels != first.m_channels))
            r = MIX_ERR_FORMAT;
        if (r != MIX_OK) {
            MIX_FREE(entries);
            return r;
        }
        entries[i].m_subsound = slot;
        entries[i].m_length = f.m_lengthPcm == SOUND_LENGTH_OPEN ? 0 : f.m_lengthPcm;
        total += entries[i].m_length;
    }
    OsCrit* lock = m_system ? m_system->m_streamChannelLock : nullptr;
    if (lock) OsCritEnter(lock);
    MIX_FREE(m_sentence);
    m_sentence = entries;
    m_sentenceCount = count;
    if (count) {
        m_length = total > 0xFFFFFFFE ? 0xFFFFFFFE : (uint32_t)total;
        m_loopStart = 0;
        m_loopLength = m_length;
        m_entry = 0;
        // m_sentence is already set here, so the switch moves the decoder but leaves the summed
        // length and loop range alone. In the other branch it is null, and the switch takes the
        // subsound's own length.
        r = SwitchSubsound(entries[0].m_subsound, 0);
    } else {
        m_sentence = nullptr;
        r = SwitchSubsound(m_currentSubsound, 0);
    }
    m_state |= SOUND_NEEDS_REFILL;
    if (lock) OsCritLeave(lock);
    return r;
}

MIX_RESULT Stream::GetSubSoundSlot(int32_t index, SoundI** sound) {
    if (!m_sharedStream) return SoundI::GetSubSoundSlot(index, sound);
    if (!sound) return MIX_ERR_BAD_PARAM;
    *sound = nullptr;
    if (index < 0 || index >= m_subsoundCount) return MIX_ERR_BAD_PARAM;
    if (m_openState == MIX_OPENSTATE_SEEKING) return MIX_ERR_NOT_READY;
    Stream* shared = (Stream*)m_sharedStream;
    // One decoder serves every slot and the sentence: whatever plays through it stops
    // before it moves.
    if (m_system) {
        m_system->StopChannelsOfSound(shared);
        m_system->StopChannelsOfSound(this);
    }
    if (m_openedNonBlocking && m_nonBlocking) {
        // Prepared already: that subsound, its ring filled from its start, no refill due.
        bool prepared = shared->m_currentSubsound == index && shared->m_readPosition == m_ringLength &&
                        !(shared->m_state & SOUND_NEEDS_REFILL);
        if (prepared) {
            *sound = shared;
            return MIX_OK;
        }
        // The worker switches and refills; the sound is handed out seeking and plays once
        // its state is ready.
        NonBlockingRequest* request = (NonBlockingRequest*)m_nonBlocking;
        // The request, the pending subsound and both seeking states are set before queueing,
        // because the worker may start as soon as the request is queued. A failed queue call puts
        // the states back.
        request->m_sound = shared;
        shared->m_pendingSubsound = index;
        shared->m_openState = MIX_OPENSTATE_SEEKING;
        m_openState = MIX_OPENSTATE_SEEKING;
        MIX_RESULT queued = NonBlockingQueue(request);
        if (queued != MIX_OK) {
            shared->m_pendingSubsound = -1;
            shared->m_openState = MIX_OPENSTATE_READY;
            m_openState = MIX_OPENSTATE_READY;
            return queued;
        }
        *sound = shared;
        return MIX_OK;
    }
    MIX_RESULT r = shared->SwitchSubsound(index, 0);
    if (r == MIX_OK) r = shared->Flush();
    if (r != MIX_OK) return r;
    *sound = shared;
    return MIX_OK;
}

}  // namespace IMixer
