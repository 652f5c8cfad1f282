// The stream sound: its ring sizes, creation after the codec opened, decoding into the
// ring through loops to the end, and seeking its decoder.
#include "Mixer/MixStream.h"

#include <cstring>

#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
// The loop bits are cleared together before the ring gets its own loop mode.
const uint32_t STREAM_LOOP_BITS = MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI;

// Zero stands for a format without a fixed frame size, which StreamRingWalk refuses. A channel
// count not yet known counts as one.
uint32_t StreamFrameBytes(const SoundI* sound) {
    uint32_t bytes = 0;
    if (MixFramesToBytes(1, &bytes, sound->m_channels ? sound->m_channels : 1, sound->m_format) != MIX_OK) return 0;
    return bytes;
}

// Runs `work(pointer, bytes)` over ring frames [position, position + frames) in pieces the
// ring's lock can hand out (split rings interleave through a 16384-byte scratch buffer).
// `work` answers the bytes it handled; fewer than given ends the walk.
template <class Work>
MIX_RESULT StreamRingWalk(Stream* s, uint32_t position, uint32_t frames, uint32_t* done, Work work) {
    *done = 0;
    uint32_t frameBytes = StreamFrameBytes(s);
    if (!frameBytes) return MIX_ERR_FORMAT;
    // Pieces are whole frames: 12-byte frames give 1365 of them, 16380 bytes, which fits the
    // scratch buffer.
    uint32_t pieceFrames = SOUND_PIECE_BYTES / frameBytes;
    if (!pieceFrames) pieceFrames = 1;
    while (*done < frames) {
        uint32_t n = frames - *done < pieceFrames ? frames - *done : pieceFrames;
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        // The range is not wrapped here, so position + frames must not pass the ring's end; Fill
        // and FillSentence cut their requests there.
        MIX_RESULT r = s->m_ring->Lock((position + *done) * frameBytes, n * frameBytes, &p1, &p2, &l1, &l2);
        if (r != MIX_OK) return r;
        if (!p1) {
            s->m_ring->Unlock(p1, p2, l1, l2);
            return MIX_ERR_FILE_BAD;
        }
        MIX_RESULT result = MIX_OK;
        uint32_t handled = work(p1, l1, &result);
        // Unlocked before the result is looked at, so an error from `work` cannot leave the ring
        // locked.
        s->m_ring->Unlock(p1, p2, l1, l2);
        *done += handled / frameBytes;
        // Frames handled before the error are already in `*done`.
        if (result != MIX_OK) return result;
        if (handled < l1) break;
    }
    return MIX_OK;
}
}  // namespace

// Turns the stream buffer setting into bytes of the file. The setting is first made into frames,
// then scaled by the file's own bytes per frame: 500 ms at 44100 is 22050 frames, and a file of
// 1000000 bytes for 2205000 frames needs 10000 bytes for them.
uint32_t StreamFileBufferBytes(uint32_t size, uint32_t unit, uint32_t frequency, uint32_t frameBytes,
                               uint32_t fileBytes, uint32_t lengthFrames) {
    uint64_t frames = 0;
    switch (unit) {
    case MIX_UNIT_MS: frames = (uint64_t)((double)size * frequency * 0.001); break;
    case MIX_UNIT_PCM: frames = size; break;
    case MIX_UNIT_PCM_BYTES: frames = frameBytes ? size / frameBytes : 0; break;
    // Other units are taken as a plain count of file bytes.
    default: return size;
    }
    // Zero and 0xFFFFFFFF both mean an unknown size or length. The data is then counted as
    // uncompressed frames, 88200 bytes for 22050 frames of 4 bytes.
    bool known = fileBytes && fileBytes != 0xFFFFFFFFu && lengthFrames && lengthFrames != 0xFFFFFFFFu;
    uint64_t bytes = known ? frames * fileBytes / lengthFrames : frames * frameBytes;
    // The file layer refuses buffers past 2 GiB; a setting that large means "as much as fits".
    return bytes > 0x3FFFFFFF ? 0x3FFFFFFF : (uint32_t)bytes;
}

// Chooses the decoding block and the ring length, both in frames. The ring is a whole number of
// blocks and at least two, so one block can be refilled while another plays.
StreamSizes StreamRingSizes(uint32_t codecBlock, uint32_t decode) {
    uint32_t block = codecBlock ? codecBlock : decode;
    if (block == 0) block = 1;
    // Raises a small block to the lowest multiple of itself that reaches STREAM_MIN_BLOCK, so it
    // still holds whole codec blocks.
    if (block < STREAM_MIN_BLOCK) block *= (block + STREAM_MIN_BLOCK - 1) / block;
    uint64_t ring = (uint64_t)block * (decode / block);
    // With a final block of 4096, a decode size of 17640 gives 4 blocks, 16384 frames; a decode
    // size of 5000 gives one block, raised to 8192. A codec without a block has block equal to
    // decode and so gets a ring of twice that size.
    if (ring <= block) ring = 2ull * block;
    return {block, (uint32_t)ring};
}

MIX_RESULT Stream::Release(bool freeObject) {
    if (m_state & SOUND_RELEASING) return MIX_ERR_BAD_HANDLE;
    // A pending open or seek owns the stream until it ends.
    while (m_openState == MIX_OPENSTATE_LOADING || m_openState == MIX_OPENSTATE_SEEKING) OsSleep(2);
    if (m_sharedStream) {
        // The shared decoder plays through this stream's channel and ring, which go
        // below: its channels stop first and it forgets both.
        Stream* shared = (Stream*)m_sharedStream;
        if (m_system && m_channel) m_system->StopChannelsOfSound(shared);
        shared->m_channel = nullptr;
        shared->m_ring = nullptr;
    }
    if (m_channel) {
        if (m_system) m_system->StopChannelsOfSound(this);
        ChannelStream* channel = m_channel;
        // The channel is marked finished and unlinked before it is deleted, so nothing is left
        // linked to freed memory.
        channel->m_finished = true;
        channel->UnlinkStream();
        m_channel = nullptr;
        MIX_DELETE(channel);
    }
    if (m_ring) {
        // The codec belongs to the stream; the ring and its sub-samples hold borrowed pointers,
        // which must be gone before the ring is released.
        m_ring->m_codec = nullptr;
        for (int32_t i = 0; i < m_ring->m_subSampleCount; ++i)
            if (m_ring->m_subSamples[i]) m_ring->m_subSamples[i]->m_codec = nullptr;
        m_ring->m_parent = nullptr;
        m_ring->Release(true);
        m_ring = nullptr;
    }
    return SoundI::Release(freeObject);
}

MIX_RESULT Stream::SetLoopCount(int32_t count) {
    if (m_openState != MIX_OPENSTATE_READY) return MIX_ERR_NOT_READY;
    MIX_RESULT r = SoundI::SetLoopCount(count);
    // m_ownLoopCount is the running count that Fill lowers at each jump back; setting a loop count
    // starts it afresh. A refused count leaves it alone.
    if (r == MIX_OK) m_ownLoopCount = count;
    return r;
}

// Decodes `frames` frames into the ring from ringPosition, jumping back at loop ends, and makes
// the rest silent. `*read` counts decoded frames without the silence. With stopAtEnd the end is
// reported as MIX_ERR_FILE_END, with no loop taken and no end flag set. On a stream that has
// already ended the whole request becomes silence.
MIX_RESULT Stream::Fill(uint32_t ringPosition, uint32_t frames, uint32_t* read, bool stopAtEnd) {
    if (read) *read = 0;
    if (!m_ring || !m_ringLength || frames > m_ringLength) return MIX_ERR_BAD_PARAM;
    uint32_t position = ringPosition % m_ringLength;
    uint32_t done = 0;
    MIX_RESULT result = MIX_OK;
    bool known = m_length != SOUND_LENGTH_OPEN;
    int32_t emptyReads = 0;
    if (m_sentence && m_sentenceCount > 0) {
        result = FillSentence(position, frames, &done, stopAtEnd);
        position = (position + done) % m_ringLength;
    } else
    while (!(m_state & SOUND_STREAM_END) && done < frames) {
        // Once the loop count is used up the end becomes the sound's length, so what lies behind
        // the loop is played too.
        bool loops = (m_mode & MIX_MODE_LOOP_NORMAL) && m_ownLoopCount != 0 && !stopAtEnd && m_loopLength;
        uint64_t end = loops ? (uint64_t)m_loopStart + m_loopLength : known ? (uint64_t)m_length : UINT64_MAX;
        uint32_t n = frames - done;
        // One round stays inside the ring: at position 16000 of 16384, a request of 1000 frames
        // takes 384 here and 616 from frame 0 in the next round.
        if (n > m_ringLength - position) n = m_ringLength - position;
        uint64_t left = end > m_readPosition ? end - m_readPosition : 0;
        // Nothing past the loop's or the sound's end is decoded. At the end itself n is 0, and the
        // round only handles the end.
        if (n > left) n = (uint32_t)left;
        uint32_t got = 0;
        MIX_RESULT r = MIX_OK;
        if (n) {
            r = StreamRingWalk(this, position, n, &got, [&](void* p, uint32_t bytes, MIX_RESULT* out) {
                uint32_t delivered = 0;
                *out = ReadDecoded(p, bytes, &delivered);
                if (*out == MIX_ERR_FILE_END) *out = MIX_OK;  // seen below as a short read
                return delivered;
            });
            // Frames the failed walk wrote are not counted, so the silence below covers them.
            if (r != MIX_OK) {
                result = r;
                break;
            }
        }
        if (got) m_anyRead = true;
        done += got;
        position = (position + got) % m_ringLength;
        // The end is a read that fell short, a round with nothing left to ask for, or a read
        // position that has reached it.
        bool ended = got < n || n == 0 || m_readPosition >= end;
        if (ended) {
            if (stopAtEnd) {
                result = MIX_ERR_FILE_END;
                break;
            }
            if (!loops) {
                m_state |= SOUND_STREAM_END;
                // A stream that belongs to a parent passes the end on, so both carry the flag.
                if (m_parent) m_parent->m_state |= SOUND_STREAM_END;
                if (known) m_readPosition = m_length;
                break;
            }
            // With a known length the decoder itself goes back to the loop start. With an open
            // length it is not moved and just the frame count restarts.
            if (known) {
                MIX_RESULT seek = SeekDecoded(m_loopStart);
                if (seek != MIX_OK) {
                    result = seek;
                    break;
                }
            } else {
                m_readPosition = m_loopStart;
            }
            // A count of 1 jumps back once and then plays to the end; a negative count is never
            // lowered and loops without end.
            if (m_ownLoopCount > 0) --m_ownLoopCount;
        }
        // A loop that yields nothing twice running has no data to give.
        if (got == 0 && ++emptyReads >= 2) break;
        if (got) emptyReads = 0;
    }
    if (read) *read = done;
    if (done < frames) {
        uint32_t silent = 0;
        // The silence is cut at the ring's end like the data, and what is left continues from
        // frame 0.
        uint32_t first = frames - done < m_ringLength - position ? frames - done : m_ringLength - position;
        auto zero = [](void* p, uint32_t bytes, MIX_RESULT*) {
            memset(p, 0, bytes);
            return bytes;
        };
        MIX_RESULT r = StreamRingWalk(this, position, first, &silent, zero);
        if (r == MIX_OK && first < frames - done) r = StreamRingWalk(this, 0, frames - done - first, &silent, zero);
        // An error from decoding outranks one from writing silence.
        if (r != MIX_OK && result == MIX_OK) result = r;
    }
    return result;
}

// A sentence plays its entries one after the other: at an entry's end the decoder moves to
// the next entry's subsound (empty entries are passed over), after the last back to the
// first while the stream loops (its loop is the whole sentence), else the stream ends.
MIX_RESULT Stream::FillSentence(uint32_t position, uint32_t frames, uint32_t* doneOut, bool stopAtEnd) {
    uint32_t done = 0;
    MIX_RESULT result = MIX_OK;
    int32_t emptyReads = 0;
    // Finds the first entry with a length at or after `from`, or m_sentenceCount when there is
    // none.
    auto next = [&](int32_t from) {
        while (from < m_sentenceCount && m_sentence[from].m_length == 0) ++from;
        return from;
    };
    while (!(m_state & SOUND_STREAM_END) && done < frames) {
        // An entry index left outside the sentence starts again at the first entry.
        if (m_entry < 0 || m_entry >= m_sentenceCount) m_entry = 0;
        uint32_t entryLength = m_sentence[m_entry].m_length;
        uint32_t n = frames - done;
        if (n > m_ringLength - position) n = m_ringLength - position;
        // The read position counts within the current entry's subsound, not over the whole
        // sentence.
        uint32_t left = entryLength > m_readPosition ? entryLength - m_readPosition : 0;
        if (n > left) n = left;
        uint32_t got = 0;
        if (n) {
            MIX_RESULT r = StreamRingWalk(this, position, n, &got, [&](void* p, uint32_t bytes, MIX_RESULT* out) {
                uint32_t delivered = 0;
                *out = ReadDecoded(p, bytes, &delivered);
                if (*out == MIX_ERR_FILE_END) *out = MIX_OK;  // seen below as a short read
                return delivered;
            });
            if (r != MIX_OK) {
                result = r;
                break;
            }
        }
        if (got) m_anyRead = true;
        done += got;
        position = (position + got) % m_ringLength;
        if (got < n || n == 0 || m_readPosition >= entryLength) {
            int32_t following = next(m_entry + 1);
            if (following >= m_sentenceCount) {
                if (stopAtEnd) {
                    result = MIX_ERR_FILE_END;
                    break;
                }
                bool loops = (m_mode & MIX_MODE_LOOP_NORMAL) && m_ownLoopCount != 0;
                // If every entry is empty, the search from 0 also gives m_sentenceCount, and the
                // stream ends instead of circling.
                following = loops ? next(0) : m_sentenceCount;
                if (following >= m_sentenceCount) {
                    m_state |= SOUND_STREAM_END;
                    if (m_parent) m_parent->m_state |= SOUND_STREAM_END;
                    break;
                }
                // The loop count falls once for a pass over the whole sentence, not at the change
                // from one entry to the next.
                if (m_ownLoopCount > 0) --m_ownLoopCount;
            }
            MIX_RESULT r = SwitchSubsound(m_sentence[following].m_subsound, 0);
            if (r != MIX_OK) {
                result = r;
                break;
            }
            // Set after the switch has succeeded, so a failure leaves m_entry on the entry that
            // was playing.
            m_entry = following;
        }
        // Entries that yield nothing again and again have no data to give.
        if (got == 0 && ++emptyReads > m_sentenceCount + 1) break;
        if (got) emptyReads = 0;
    }
    *doneOut = done;
    return result;
}

// Fills the whole ring from its start at the decoder's present position. The refill flag is
// cleared even when the filling failed.
MIX_RESULT Stream::Flush() {
    uint32_t read = 0;
    MIX_RESULT r = Fill(0, m_ringLength, &read, false);
    m_state &= ~SOUND_NEEDS_REFILL;
    return r == MIX_ERR_FILE_END ? MIX_OK : r;
}

// Moves the decoder but not the ring, which keeps its old frames until it is filled again;
// StreamCreate calls Flush afterwards for this. A unit that converts to frames is checked against
// the length; others go to the codec as they are.
MIX_RESULT Stream::SetPosition(uint32_t position, uint32_t unit) {
    uint32_t frames = 0;
    bool linear = ToFrames(position, unit, &frames);
    if (linear && m_length != SOUND_LENGTH_OPEN) {
        bool once = !(m_mode & MIX_MODE_LOOP_NORMAL) || m_ownLoopCount == 0;
        // While the stream loops, a position behind the loop is refused: with a loop of 400 frames
        // from 100, the last valid frame is 499, however long the sound is.
        uint64_t last = once ? (m_length ? m_length - 1 : 0) : (uint64_t)m_loopStart + m_loopLength - 1;
        if (frames > last) return MIX_ERR_BAD_PARAM;
    }
    // The end flags come off before the seek, else Fill would go on writing silence.
    m_state &= ~SOUND_STREAM_END;
    if (m_parent) m_parent->m_state &= ~SOUND_STREAM_END;
    if (!m_codec) return MIX_ERR_PLUGIN_MISSING;
    MixFile* file = m_codec->m_file;
    if (file && !file->IsSeekable()) {
        // On a file that cannot seek, a move to the start succeeds as long as nothing has been
        // decoded, since the decoder is still there.
        if (linear && frames == 0 && !m_anyRead) return MIX_OK;
        return MIX_ERR_FILE_SEEK;
    }
    MIX_RESULT r;
    int32_t entry = 0;
    uint32_t offset = 0;
    if (linear && m_sentence && m_sentenceCount > 0) {
        // The position counts over the whole sentence; FindEntry splits it into an entry and an
        // offset within that entry.
        if (!FindEntry(frames, &entry, &offset)) return MIX_ERR_BAD_PARAM;
        r = SwitchSubsound(m_sentence[entry].m_subsound, offset);
        if (r == MIX_OK) m_entry = entry;
    } else if (linear) {
        r = SeekDecoded(frames);
    } else {
        r = m_codec->SetPosition(-1, position, unit);
        // SeekDecoded tells the callback by itself, so just this direct seek has to do it here.
        if (r == MIX_OK && m_callbackSound->m_pcmSetPosition)
            m_callbackSound->m_pcmSetPosition(m_callbackSound, m_subsoundIndex, position, unit);
    }
    if (r != MIX_OK) return r;
    m_lastPosition = linear ? frames : 0;
    return MIX_OK;
}

MIX_RESULT Stream::GetPositionInfo(uint32_t* value, uint32_t unit) {
    if (!value) return MIX_ERR_BAD_PARAM;
    // The channel's count is what has been reached in playing; without a channel the last position
    // set is used, and a negative one reads as 0.
    uint32_t frames = m_channel ? m_channel->m_streamPosition.load() : (m_lastPosition < 0 ? 0 : (uint32_t)m_lastPosition);
    if (FromFrames(frames, unit, value)) return MIX_OK;
    // A unit that frames cannot be turned into is answered by the codec.
    return m_codec ? m_codec->GetPosition(value, unit) : MIX_ERR_FORMAT;
}

// Builds a playable stream around an opened codec: checks the format, sizes and creates the ring,
// attaches a channel, sets the start, fills the ring and lists the stream. It takes over the
// codec: a failure before the stream exists releases it here, and later ones leave it to the
// stream. `*out` is set on success alone.
MIX_RESULT StreamCreate(SystemI* sys, MixFile* file, Codec* codec, uint32_t mode, MixCreateSoundInfo* info,
                        Stream* placeholder, Stream** out) {
    *out = nullptr;
    int32_t subsounds = info && info->m_subsoundCount ? info->m_subsoundCount : codec->m_state.m_subsoundCount;
    // A user open is one sound whatever count its record gives.
    if (mode & MIX_MODE_OPEN_USER) subsounds = 0;
    MixWaveFormat format;
    MIX_RESULT r = codec->GetWaveFormat(0, &format);
    if (r == MIX_OK && format.m_channels > sys->m_largestInputChannels) r = MIX_ERR_TOO_MANY_CHANNELS;
    uint32_t frameBytes = 0;
    if (r == MIX_OK && (format.m_channels < 1 || format.m_frequency <= 0 ||
                        MixFramesToBytes(1, &frameBytes, format.m_channels, format.m_format) != MIX_OK || !frameBytes))
        r = MIX_ERR_FORMAT;
    if (r != MIX_OK) {
        codec->Release();
        return r;
    }
    Stream* s = placeholder ? placeholder : MIX_NEW(Stream);
    if (!s) {
        codec->Release();
        return MIX_ERR_NO_MEMORY;
    }
    // From here the stream owns the codec; a placeholder keeps what it got for its
    // caller's release.
    auto fail = [&](MIX_RESULT result) {
        // A stream made here is released with all it has gathered so far.
        if (s != placeholder) s->Release(true);
        return result;
    };
    s->m_system = sys;
    s->m_codec = codec;
    s->m_type = codec->m_kind;
    s->m_mode = mode | MIX_MODE_STREAM | MIX_MODE_ONE_INSTANCE;
    if (!(mode & MIX_MODE_NO_NAME) && !s->m_name && !(s->m_name = (char*)MIX_CALLOC(256))) return fail(MIX_ERR_NO_MEMORY);

    // In whole frames. No block, or one smaller than a frame, gives 0, and the ring is then sized
    // by the decode length.
    uint32_t codecBlock = codec->m_blockSize / frameBytes;
    uint32_t decode = info && info->m_decodeBufferSize
                          ? info->m_decodeBufferSize
                          : (uint32_t)((uint64_t)STREAM_DEFAULT_DECODE_MS * (uint32_t)format.m_frequency / 1000);
    StreamSizes sizes = StreamRingSizes(codecBlock, decode);
    s->m_block = sizes.m_block;
    s->m_ringLength = sizes.m_ring;

    // The ring has the stream's sample format but its own length, and it loops over all of it
    // because the channel plays it round and round.
    MixWaveFormat ringFormat = format;
    ringFormat.m_lengthPcm = sizes.m_ring;
    ringFormat.m_lengthBytes = sizes.m_ring * frameBytes;
    ringFormat.m_loopStart = 0;
    ringFormat.m_loopEnd = sizes.m_ring - 1;
    ringFormat.m_mode = (format.m_mode & ~STREAM_LOOP_BITS) | MIX_MODE_LOOP_NORMAL;
    // The ring is a plain sample in memory of its own, so the stream and memory-point modes must
    // not reach CreateSample.
    uint32_t ringMode = (mode & ~(STREAM_LOOP_BITS | MIX_MODE_OPEN_MEMORY_POINT | MIX_MODE_STREAM)) | MIX_MODE_LOOP_NORMAL;
    Sample* ring = nullptr;
    r = sys->CreateSample(ringMode, &ringFormat, &ring);
    if (r != MIX_OK) return fail(r);
    s->m_ring = ring;
    ring->m_parent = s;
    ring->m_visible = s;
    // A borrowed pointer: Release clears it again before the ring goes.
    ring->m_codec = codec;
    // Read callbacks reached through the ring are those of the stream.
    ring->m_callbackSound = s;
    for (int32_t i = 0; i < ring->m_subSampleCount; ++i) ring->m_subSamples[i]->m_codec = codec;
    if (info) {
        ring->m_userData = info->m_userData;
        s->m_userData = info->m_userData;
        s->m_pcmRead = info->m_pcmRead;
        s->m_pcmSetPosition = info->m_pcmSetPosition;
    }
    s->m_minDistance = sys->m_distanceFactor;
    s->m_maxDistance = 10000.0f * sys->m_distanceFactor;
    s->m_speakerMask = format.m_channelMask;
    if (info && info->m_speakerMap == 1) s->m_speakerMask = SOUND_SPEAKERMAP_MONO;
    if (info && info->m_speakerMap == 2) s->m_speakerMask = SOUND_SPEAKERMAP_PAIRS;
    ring->m_speakerMask = s->m_speakerMask;
    // Comes after the name buffer exists, so the codec's name can be stored; m_ownLoopCount then
    // starts from the stream's loop count.
    s->TakeWaveFormat(format, mode);
    s->m_ownLoopCount = s->m_loopCount;
    if (!s->m_soundGroup) s->SetSoundGroup(nullptr);

    ChannelStream* channel = MIX_NEW(ChannelStream);
    if (!channel) return fail(MIX_ERR_NO_MEMORY);
    channel->m_system = sys;
    channel->m_stream = s;
    channel->m_streamLink.m_owner = channel;
    s->m_channel = channel;

    if (subsounds > 1) {
        r = StreamMakeShared(s, subsounds);
        if (r != MIX_OK) return fail(r);
    } else if (codec->m_desc.m_soundCreated) {
        codec->m_desc.m_soundCreated(&codec->m_state, 0, s);
    }
    r = codec->SetPosition(0, 0, MIX_UNIT_PCM);
    // A codec that cannot seek, or that is already at its end, may still be used, so these two
    // results do not fail the opening.
    if (r != MIX_OK && r != MIX_ERR_FILE_END && r != MIX_ERR_UNSUPPORTED) return fail(r);
    s->m_readPosition = 0;
    if (subsounds > 1) {
        int32_t initial = info ? info->m_initialSubsound : 0;
        // Subsound 0 or an index out of range does not count as a choice and leads to the sentence
        // instead.
        if (initial > 0 && initial < subsounds) {
            r = s->SwitchSubsound(initial, 0);
            if (r != MIX_OK) return fail(r);
        } else if (!(mode & MIX_MODE_NO_NAME) && (r = s->SetSentence(nullptr, subsounds)) != MIX_OK) {
            return fail(r);
        }
    }
    if (info && info->m_initialSeekUnit) {
        uint32_t frames = 0;
        // A unit that ToFrames cannot convert is refused here, although SetPosition alone would
        // hand it to the codec.
        if (!s->ToFrames(info->m_initialSeekPosition, info->m_initialSeekUnit, &frames)) return fail(MIX_ERR_BAD_PARAM);
        s->m_initialPosition = frames;
        r = s->SetPosition(frames, MIX_UNIT_PCM);
        if (r != MIX_OK) return fail(r);
    }
    // The first fill follows the subsound choice and the initial seek, so the ring starts with the
    // right frames. An open-only stream leaves the ring unfilled.
    if (!(mode & MIX_MODE_OPEN_ONLY) && (r = s->Flush()) != MIX_OK) return fail(r);
    // From here the file reads ahead on a file thread, so a stream never waits on the disk
    // or the network in its decoding step.
    if (file && !(mode & MIX_MODE_OPEN_USER)) {
        uint32_t fileBytes = file->m_length.load();
        // A file that does not know its length falls back on the byte length from the codec's
        // format.
        if (!fileBytes) fileBytes = format.m_lengthBytes;
        uint32_t size = StreamFileBufferBytes(sys->m_streamBufferSize, sys->m_streamBufferUnit,
                                              (uint32_t)format.m_frequency, frameBytes, fileBytes, format.m_lengthPcm);
        r = file->EnableDoubleBuffer(size, nullptr);
        if (r != MIX_OK) return fail(r);
    }

    // Listing comes last, so a stream that failed above is not added. One that is already linked
    // must not be inserted twice.
    if (!s->m_link.IsLinked()) {
        OsCrit* lock = MixLibrary().m_libraryLock;
        if (lock) OsCritEnter(lock);
        sys->m_sounds.PushBack(&s->m_link);
        if (lock) OsCritLeave(lock);
    }
    *out = s;
    return MIX_OK;
}

}  // namespace IMixer
