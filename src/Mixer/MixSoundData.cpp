// A sound's data: decoding through its codec, loading a sample at creation, and the
// sample's locking, which gathers split multi-channel data into one interleaved buffer.
#include <cstring>

#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// The codec's preferred piece: the largest multiple of its block that fits 16384 bytes.
static uint32_t SoundPieceBytes(const Codec* codec) {
    uint32_t block = codec ? codec->m_blockSize : 0;
    // No codec, or a codec without a block size, gives the full SOUND_PIECE_BYTES.
    if (block == 0) return SOUND_PIECE_BYTES;
    // One whole block is the least a piece may be, so the result can exceed SOUND_PIECE_BYTES;
    // LoadData caps it again for that reason.
    if (block >= SOUND_PIECE_BYTES) return block;
    // Integer division drops the remainder: a block of 36 bytes gives 16384 / 36 = 455 blocks, a
    // piece of 16380 bytes.
    return SOUND_PIECE_BYTES / block * block;
}

MIX_RESULT SoundI::ReadDecoded(void* buffer, uint32_t bytes, uint32_t* read) {
    return ReadDecodedInPieces(buffer, bytes, read, SoundPieceBytes(m_codec));
}

// Reads through the codec until `bytes` are delivered, the codec reports an error or it has no
// more to give. `*read` is set on each path past the lock, errors included, so a caller can use a
// partial result. `m_callbackSound` must not be null here.
MIX_RESULT SoundI::ReadDecodedInPieces(void* buffer, uint32_t bytes, uint32_t* read, uint32_t piece) {
    if (read) *read = 0;
    if (!buffer) return MIX_ERR_BAD_PARAM;
    if (!m_codec) return MIX_ERR_PLUGIN_MISSING;
    if (!m_codec->m_file) return MIX_ERR_UNSUPPORTED;
    // Off the system's thread the read is kept apart from the sound's release.
    bool elsewhere = m_system && OsThreadId() != m_system->m_initThread;
    if (elsewhere) {
        // The flags go up before the wait for the lock, so the read already shows in m_state while
        // it is still waiting. The end of the method takes down SOUND_READING and leaves
        // SOUND_READ_ELSEWHERE set.
        m_state |= SOUND_READING | SOUND_READ_ELSEWHERE;
        OsCritEnter(m_system->m_fileLock);
    }
    uint8_t* dst = (uint8_t*)buffer;
    uint32_t done = 0;
    MIX_RESULT r = MIX_OK;
    while (done < bytes) {
        uint32_t want = bytes - done < piece ? bytes - done : piece;
        uint32_t got = 0;
        r = m_codec->Read(dst + done, want, &got);
        // The callback gets the decoded bytes in place, before the caller sees them, and also when
        // the codec returned an error along with some data. The sound it is called with may be
        // another one: a stream's ring names the stream here.
        if (got && m_callbackSound->m_pcmRead) m_callbackSound->m_pcmRead(m_callbackSound, dst + done, got);
        done += got;
        if (r != MIX_OK) break;
        // A codec that answers MIX_OK with no bytes would keep this loop running for ever, so it
        // counts as the end of the file.
        if (got == 0) {
            r = MIX_ERR_FILE_END;
            break;
        }
    }
    uint32_t frames = 0;
    // The read position moves by what was really decoded, in frames. If the format has no
    // byte-to-frame conversion the position stays where it was.
    if (MixBytesToFrames(done, &frames, m_channels ? m_channels : 1, m_format) == MIX_OK) {
        // The sum is made in 64 bits so it cannot wrap before it is held to m_length.
        uint64_t at = (uint64_t)m_readPosition + frames;
        m_readPosition = at > m_length ? m_length : (uint32_t)at;
    }
    if (elsewhere) {
        OsCritLeave(m_system->m_fileLock);
        m_state &= ~SOUND_READING;
    }
    if (read) *read = done;
    return r;
}

MIX_RESULT SoundI::SeekDecoded(uint32_t frame) {
    if (!m_codec) return MIX_ERR_PLUGIN_MISSING;
    if (!m_codec->m_file) return MIX_ERR_FILE_SEEK;
    MIX_RESULT r = m_codec->SetPosition(-1, frame, MIX_UNIT_PCM);
    // A codec that answers the end of the file has still moved, so that result goes on as a
    // success.
    if (r != MIX_OK && r != MIX_ERR_FILE_END) return r;
    uint32_t at = 0;
    // The codec may land on another frame than the one asked for, so its own report is preferred;
    // the asked frame is the fallback. The callback below is given the asked frame.
    m_readPosition = m_codec->GetPosition(&at, MIX_UNIT_PCM) == MIX_OK ? at : frame;
    if (m_callbackSound->m_pcmSetPosition)
        m_callbackSound->m_pcmSetPosition(m_callbackSound, m_subsoundIndex, frame, MIX_UNIT_PCM);
    return MIX_OK;
}

// Copies a codec's format into the sound. Length and channels are written before the loop range,
// whose fallback uses m_length.
void SoundI::TakeWaveFormat(const MixWaveFormat& f, uint32_t extraMode) {
    m_format = f.m_format;
    m_channels = f.m_channels;
    m_defFrequency = (float)f.m_frequency;
    m_length = f.m_lengthPcm;
    m_lengthBytes = f.m_lengthBytes;
    // An empty name in the format leaves the sound's present name alone.
    if (m_name && f.m_name[0]) {
        m_name[0] = 0;
        // At most 255 characters and the terminator are written, which fills the 256 bytes
        // StreamCreate allocates for a name.
        MixStrCatN(m_name, f.m_name, 255);
    }
    // Loop off unless the caller or the codec asks for a loop and neither asks for none.
    uint32_t asked = extraMode | f.m_mode;
    // Loop off wins: a caller asking for a loop and a codec asking for none gives no loop, and so
    // does nobody asking for either.
    uint32_t loop = (asked & MIX_MODE_LOOP_OFF) || !(asked & MIX_MODE_LOOP_NORMAL) ? MIX_MODE_LOOP_OFF
                                                                                  : MIX_MODE_LOOP_NORMAL;
    m_mode = (m_mode & ~(MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI)) | loop;
    // A sound too short for a range of two frames loops over all of itself.
    if (SetLoopRange(f.m_loopStart, MIX_UNIT_PCM, f.m_loopEnd, MIX_UNIT_PCM) != MIX_OK) {
        m_loopStart = 0;
        m_loopLength = m_length;
    }
}

// Bytes of one interleaved element of split data: what one sub-sample adds per step.
static MIX_RESULT SampleElementBytes(uint32_t format, int32_t count, uint32_t* bytes) {
    switch (format) {
    case 1: case 9: *bytes = 1; return MIX_OK;
    case 2: case 6: *bytes = 2; return MIX_OK;
    case 3: *bytes = 3; return MIX_OK;
    case 4: case 5: *bytes = 4; return MIX_OK;
    // Format 7 has an element of 4 bytes when exactly two sub-samples share the data; with another
    // count it takes the size of one single-channel frame, as format 8 does.
    case 7:
        if (count == 2) {
            *bytes = 4;
            return MIX_OK;
        }
        [[fallthrough]];
    case 8: return MixFramesToBytes(1, bytes, 1, format);
    default: return MIX_ERR_FORMAT;
    }
}

// Fills the sample from its codec piece by piece: lock, decode into the locked memory, unlock,
// advance by the bytes received. Returns the result of the last read, so data shorter than the
// sample gives MIX_ERR_FILE_END with the decoded part in place.
MIX_RESULT SoundI::LoadData() {
    uint32_t total = 0;
    // Compressed data is stored as it comes, so its size is the byte length from the format and
    // not a product of frames and channels.
    if (m_mode & MIX_MODE_COMPRESSED_SAMPLE) total = m_lengthBytes;
    else if (MixFramesToBytes(m_length, &total, m_channels, m_format) != MIX_OK) return MIX_ERR_FORMAT;
    uint32_t piece = SoundPieceBytes(m_codec);
    // A codec block above SOUND_PIECE_BYTES must be cut down, because Sample::Lock refuses a
    // longer range for split data.
    if (piece > SOUND_PIECE_BYTES) piece = SOUND_PIECE_BYTES;
    // Split samples interleave through the scratch buffer: pieces of whole elements for
    // every sub-sample.
    if (m_subSampleCount > 0) {
        uint32_t element = 0;
        MIX_RESULT r = SampleElementBytes(m_format, m_subSampleCount, &element);
        if (r != MIX_OK) return r;
        uint32_t step = element * (uint32_t)m_subSampleCount;
        // With 2-byte elements and 6 sub-samples a step is 12 bytes, so 16384 becomes 16380 and
        // each sub-sample's share is exactly 2730 bytes.
        piece = piece / step * step;
    }
    // A sample left unfilled for this load is one block of memory: it takes the data in one
    // read where nothing watches the pieces (a read callback sees them as before) and the
    // codec decodes without a block of its own.
    bool whole = m_dataUnfilled && m_subSampleCount == 0 && !m_callbackSound->m_pcmRead && m_codec &&
                 m_codec->m_blockSize == 0;
    if (whole) piece = total;
    m_readPosition = 0;
    MIX_RESULT result = MIX_OK;
    uint32_t offset = 0;
    while (offset < total) {
        uint32_t n = total - offset < piece ? total - offset : piece;
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        MIX_RESULT r = Lock(offset, n, &p1, &p2, &l1, &l2);
        if (r != MIX_OK) return r;
        // The lock succeeded, so it is paired with an unlock even though there is nothing to write
        // to.
        if (!p1) {
            Unlock(p1, p2, l1, l2);
            return MIX_ERR_FILE_BAD;
        }
        uint32_t got = 0;
        // Passing l1 as the piece size makes the codec deliver everything in one call. Only the
        // first locked part is filled; a second part is reached by the next round, since the
        // offset moves by `got` and not by `n`.
        result = whole ? ReadDecodedInPieces(p1, l1, &got, l1) : ReadDecoded(p1, l1, &got);
        Unlock(p1, p2, l1, l2);
        // Counted before the error check, so that the silence below starts right after the last
        // decoded byte.
        offset += got;
        if (result != MIX_OK) break;
        if (got == 0) {
            result = MIX_ERR_FILE_END;
            break;
        }
    }
    if (m_dataUnfilled) {
        // What the file did not give stays silent, through a lock as any write to the data.
        m_dataUnfilled = false;
        if (offset < total) {
            void *p1 = nullptr, *p2 = nullptr;
            uint32_t l1 = 0, l2 = 0;
            // A failure here is not reported: the result stays that of the decoding.
            if (Lock(offset, total - offset, &p1, &p2, &l1, &l2) == MIX_OK) {
                if (p1) memset(p1, 0, l1);
                if (p2) memset(p2, 0, l2);
                Unlock(p1, p2, l1, l2);
            }
        }
    }
    return result;
}

Sample::Sample() { m_isSample = true; }

MIX_RESULT Sample::Release(bool freeObject) {
    if (m_state & SOUND_RELEASING) return MIX_ERR_BAD_HANDLE;
    if (m_system) {
        // Channels stop before anything is taken apart. If that fails, the sample is left whole
        // and the caller may try again.
        MIX_RESULT r = m_system->StopChannelsOfSound(this);
        if (r != MIX_OK) return r;
    }
    for (int32_t i = 0; i < m_subSampleCount; ++i) {
        SoundI* sub = m_subSamples[i];
        if (!sub) continue;
        // A stream's ring and its sub-samples hold the same codec pointer, so it is cleared here
        // to keep a sub-sample's release away from a codec it does not own.
        sub->m_codec = nullptr;
        sub->Release(true);
        m_subSamples[i] = nullptr;
    }
    // With a count of zero, Lock, Unlock and the setters treat the sample as unsplit and no longer
    // look at the sub-samples.
    m_subSampleCount = 0;
    // The scratch block is shared, so the sample gives up its share instead of freeing the memory.
    if (m_scratch) MixMem().SharedRelease(m_scratch, __FILE__, __LINE__);
    m_scratch = nullptr;
    return SoundI::Release(freeObject);
}

// Copies between the interleaved buffer and one sub-sample's locked parts.
static void SampleMove(uint8_t* buffer, uint32_t length, int32_t count, int32_t index, uint32_t element, void* p1,
                       uint32_t l1, void* p2, uint32_t l2, bool gather) {
    uint32_t elements = (l1 + l2) / element;
    for (uint32_t k = 0; k < elements; ++k) {
        // Element k of sub-sample `index` sits at (k * count + index) elements: with 2 sub-samples
        // and 2-byte elements, element 3 of sub-sample 1 starts at byte 14.
        uint64_t at = ((uint64_t)k * (uint32_t)count + (uint32_t)index) * element;
        // Ends the copy before an element that would pass the end of the interleaved buffer.
        if (at + element > length) break;
        uint32_t from = k * element;
        for (uint32_t b = 0; b < element; ++b, ++from) {
            // The part is chosen for each byte, so an element may begin in the first part and end
            // in the second.
            uint8_t* sub = from < l1 ? (uint8_t*)p1 + from : (uint8_t*)p2 + (from - l1);
            if (gather) buffer[at + b] = *sub;
            else *sub = buffer[at + b];
        }
    }
}

// For split data a successful lock returns with m_sampleLock held and Unlock leaves it, so the two
// must be paired and the range must stay locked briefly. The failing paths hold nothing when they
// return.
MIX_RESULT Sample::Lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1, uint32_t* len2) {
    if (!ptr1 || !ptr2 || !len1 || !len2) return MIX_ERR_BAD_PARAM;
    if (m_subSampleCount == 0) return LockData(offset, length, ptr1, ptr2, len1, len2);
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    if (m_mode & MIX_MODE_COMPRESSED_SAMPLE) return MIX_ERR_FORMAT;
    uint32_t element = 0;
    MIX_RESULT r = SampleElementBytes(m_format, m_subSampleCount, &element);
    if (r != MIX_OK) return r;
    // The interleaving buffer is the system's scratch block: a lock never passes it.
    if (!m_scratch || !m_scratch->m_ptr || length > SOUND_PIECE_BYTES) return MIX_ERR_BAD_PARAM;
    OsCritEnter(m_system->m_sampleLock);
    // Unlock takes the range from these two fields, not from the pointers and lengths it is given.
    m_lockOffset = offset;
    m_lockLength = length;
    uint8_t* buffer = (uint8_t*)m_scratch->m_ptr;
    uint32_t count = (uint32_t)m_subSampleCount;
    for (int32_t i = 0; i < m_subSampleCount; ++i) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        // Offset and length are interleaved bytes; each sub-sample holds an equal share, so 16380
        // bytes over 6 sub-samples are 2730 in each.
        r = m_subSamples[i]->Lock(offset / count, length / count, &p1, &p2, &l1, &l2);
        if (r != MIX_OK) {
            OsCritLeave(m_system->m_sampleLock);
            return r;
        }
        // The present data is gathered first, so a caller that writes only part of the range puts
        // the rest back unchanged at the unlock.
        SampleMove(buffer, length, m_subSampleCount, i, element, p1, l1, p2, l2, true);
        m_subSamples[i]->Unlock(p1, p2, l1, l2);
    }
    *ptr1 = buffer;
    *len1 = length;
    return MIX_OK;
}

// Spreads the interleaved buffer back over the sub-samples. It writes the whole locked range,
// whatever the caller changed, and needs a successful Lock before it.
MIX_RESULT Sample::Unlock(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2) {
    if (m_subSampleCount == 0) return UnlockData(ptr1, ptr2, len1, len2);
    uint32_t element = 0;
    MIX_RESULT r = SampleElementBytes(m_format, m_subSampleCount, &element);
    if (r != MIX_OK) return r;
    uint8_t* buffer = (uint8_t*)m_scratch->m_ptr;
    uint32_t count = (uint32_t)m_subSampleCount;
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < m_subSampleCount; ++i) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        r = m_subSamples[i]->Lock(m_lockOffset / count, m_lockLength / count, &p1, &p2, &l1, &l2);
        if (r != MIX_OK) {
            // The first error is kept, but the other sub-samples still get their data and the lock
            // is still left.
            if (result == MIX_OK) result = r;
            continue;
        }
        SampleMove(buffer, m_lockLength, m_subSampleCount, i, element, p1, l1, p2, l2, false);
        m_subSamples[i]->Unlock(p1, p2, l1, l2);
    }
    OsCritLeave(m_system->m_sampleLock);
    return result;
}

// The answer of a sample with no data store of its own: the outputs are cleared, so a caller sees
// null pointers and zero lengths together with the error.
MIX_RESULT Sample::LockData(uint32_t, uint32_t, void** ptr1, void** ptr2, uint32_t* len1, uint32_t* len2) {
    if (ptr1) *ptr1 = nullptr;
    if (ptr2) *ptr2 = nullptr;
    if (len1) *len1 = 0;
    if (len2) *len2 = 0;
    return MIX_ERR_HAS_SUBSOUNDS;
}

MIX_RESULT Sample::UnlockData(void*, void*, uint32_t, uint32_t) { return MIX_OK; }
MIX_RESULT Sample::SetDataPointer(void*) { return MIX_ERR_NEEDS_SOFTWARE; }

// The sample's setters reach its per-channel sub-samples too.
#define SAMPLE_FORWARD(call)                                                    \
    do {                                                                       \
        MIX_RESULT r_ = SoundI::call;                                          \
        if (r_ != MIX_OK) return r_;                                           \
        for (int32_t i_ = 0; i_ < m_subSampleCount; ++i_)                      \
            if (m_subSamples[i_]) m_subSamples[i_]->call;                      \
        return MIX_OK;                                                         \
    } while (0)

// The sample's own setter decides: if it refuses, the sub-samples stay untouched. What the
// sub-samples answer is ignored. The setters below work the same way.
MIX_RESULT Sample::SetPlaybackDefaults(float frequency, float volume, float pan, int32_t priority) {
    SAMPLE_FORWARD(SetPlaybackDefaults(frequency, volume, pan, priority));
}
MIX_RESULT Sample::SetVariations(float frequency, float volume, float pan) {
    SAMPLE_FORWARD(SetVariations(frequency, volume, pan));
}
MIX_RESULT Sample::SetDistanceRange(float minimum, float maximum) { SAMPLE_FORWARD(SetDistanceRange(minimum, maximum)); }
MIX_RESULT Sample::SetConeShape(float inside, float outside, float outsideVolume) {
    SAMPLE_FORWARD(SetConeShape(inside, outside, outsideVolume));
}
MIX_RESULT Sample::SetMode(uint32_t mode) { SAMPLE_FORWARD(SetMode(mode)); }
MIX_RESULT Sample::SetLoopCount(int32_t count) { SAMPLE_FORWARD(SetLoopCount(count)); }
MIX_RESULT Sample::SetLoopRange(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) {
    SAMPLE_FORWARD(SetLoopRange(start, startUnit, end, endUnit));
}
#undef SAMPLE_FORWARD

}  // namespace IMixer
