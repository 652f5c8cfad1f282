// The software mixer's samples: one block of data with guard bytes around it (so the
// resampler may read a little past either end), or caller memory played in place.
#include <cstring>

#include "Mixer/MixCodec.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Gives a sample its storage, lends out byte ranges of it, and keeps the frames just past a loop's
// end matching what the loop plays next. SampleSoftwareCreate lays out the block; LockData and
// UnlockData bracket a change to the data, and UnlockData, SetMode and SetLoopRange lead to
// PrepareTail. That saves the sound's own frames in m_tail and writes loop frames over them, while
// RestoreTail undoes it; m_tailOverwritten tells which of the two the data holds. Release waits
// out an open or read, then stops the channels before it frees the block they play from.
MIX_RESULT SampleSoftware::Release(bool freeObject) {
    if (!m_system) return MIX_ERR_NOT_INITIALISED;
    if (m_state & SOUND_RELEASING) return MIX_ERR_BAD_HANDLE;
    while ((m_openState != MIX_OPENSTATE_READY && m_openState != MIX_OPENSTATE_ERROR) || (m_state & SOUND_READING))
        OsSleep(2);
    MIX_RESULT r = m_system->StopChannelsOfSound(this);
    if (r != MIX_OK) return r;
    MIX_FREE(m_block);
    m_block = nullptr;
    m_data = nullptr;
    if (m_tail != m_tailInline) MIX_FREE(m_tail);
    m_tail = nullptr;
    return Sample::Release(freeObject);
}

namespace {

// Gives 0 for formats outside the PCM range or without channels, which the tail code takes to mean
// there are no frames to copy. 16-bit stereo gives 4.
uint32_t SampleFrameBytes(const SampleSoftware* s) {
    uint32_t bytes = 0;
    if (s->m_format < MIX_FORMAT_PCM8 || s->m_format > MIX_FORMAT_PCMFLOAT || s->m_channels <= 0) return 0;
    if (MixFramesToBytes(1, &bytes, s->m_channels, s->m_format) != MIX_OK) return 0;
    return bytes;
}

// Frames of the tail at `frame` that lie in memory of ours: the data and the guard frames
// after it (up to four).
uint32_t SampleTailFrames(const SampleSoftware* s, uint32_t frame) {
    // Summed in 64 bits so the guard frames can't wrap a long length. With 1000 frames and 2 guard
    // frames, frame 990 is held to 4, frame 1000 has 2 and frame 1002 has none.
    uint64_t end = (uint64_t)s->m_length + (uint32_t)s->GuardFrames();
    if (frame >= end) return 0;
    return end - frame < 4 ? (uint32_t)(end - frame) : 4;
}

}  // namespace

void SampleSoftware::RestoreTail() {
    if (!m_tailOverwritten) return;
    m_tailOverwritten = false;
    uint32_t frameBytes = SampleFrameBytes(this);
    // m_tailFrame is where PrepareTail last wrote, so the frames go back to the right place even
    // if the loop points have moved since.
    uint32_t frames = SampleTailFrames(this, m_tailFrame);
    if (m_data && frameBytes) memcpy(m_data + (size_t)m_tailFrame * frameBytes, m_tail, (size_t)frames * frameBytes);
}

void SampleSoftware::PrepareTail() {
    // The old tail goes back first: the save below must copy the sound's own frames, not loop
    // frames written last time.
    RestoreTail();
    uint32_t frameBytes = SampleFrameBytes(this);
    // Caller memory played in place is not ours to write (it may be read-only): its reads
    // past the loop end fall back to the wavetable's bounded path.
    if (!m_tail || !m_data || !m_block || !frameBytes || 4 * frameBytes > m_tailBytes) return;
    const bool normal = (m_mode & MIX_MODE_LOOP_NORMAL) != 0, bidi = (m_mode & MIX_MODE_LOOP_BIDI) != 0;
    if ((m_mode & MIX_MODE_LOOP_OFF) || (!normal && !bidi) || !m_loopLength) return;
    uint64_t end = (uint64_t)m_loopStart + m_loopLength;
    // A loop may end exactly at m_length; its tail then lies wholly in the guard frames.
    if (end > m_length) return;
    uint32_t frames = SampleTailFrames(this, (uint32_t)end);
    if (!frames) return;
    m_tailFrame = (uint32_t)end;
    uint8_t* tail = m_data + (size_t)end * frameBytes;
    memcpy(m_tail, tail, (size_t)frames * frameBytes);
    m_tailOverwritten = true;
    for (uint32_t k = 0; k < frames; ++k) {
        // Normal loops continue with the loop's first frames. Back-and-forth loops mirror
        // the frames before the end, whole frames at a time so every sample stays in its
        // channel.
        uint64_t from;
        // A loop of 3 frames from 100 puts frames 100, 101, 102, 100 in the tail: the remainder
        // wraps loops shorter than the tail. A back-and-forth loop ending at 150 gives 149, 148,
        // 147, 146.
        if (!bidi) from = m_loopStart + k % m_loopLength;
        else from = end - 1 >= k ? end - 1 - k : 0;
        memmove(tail + (size_t)k * frameBytes, m_data + (size_t)from * frameBytes, frameBytes);
    }
}

MIX_RESULT SampleSoftware::SetMode(uint32_t mode) {
    MIX_RESULT r = Sample::SetMode(mode);
    // When looping has been turned off, this just puts the sound's own frames back.
    PrepareTail();
    return r;
}

MIX_RESULT SampleSoftware::SetLoopRange(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) {
    MIX_RESULT r = Sample::SetLoopRange(start, startUnit, end, endUnit);
    if (r == MIX_OK) PrepareTail();
    return r;
}

MIX_RESULT SampleSoftware::LockData(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                                    uint32_t* len2) {
    if (!ptr1 || !ptr2 || !len1 || !len2) return MIX_ERR_BAD_PARAM;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    // The range may run past the end and go on from the start, as in a ring. Holding length to
    // m_dataBytes keeps the two parts from overlapping.
    if (offset >= m_dataBytes || length > m_dataBytes) return MIX_ERR_BAD_PARAM;
    if (m_tailOverwritten) {
        // A range that reaches the tail reads and writes the sound's own frames there.
        uint32_t frameBytes = SampleFrameBytes(this);
        uint64_t tailAt = (uint64_t)m_tailFrame * frameBytes, tailEnd = tailAt + 4ull * frameBytes;
        uint64_t a = offset, b = (uint64_t)offset + length;
        // The second test is for the wrapped part, which covers bytes 0 up to b - m_dataBytes.
        // Restoring clears m_tailOverwritten, so the PrepareTail in UnlockData saves what the
        // caller wrote instead of copying old frames over it.
        bool reaches = (a < tailEnd && b > tailAt) || (b > m_dataBytes && b - m_dataBytes > tailAt);
        if (reaches) RestoreTail();
    }
    // With 4000 bytes of data, offset 3000 and length 2000 give 1000 bytes at 3000 and 1000 at the
    // start.
    uint32_t first = m_dataBytes - offset < length ? m_dataBytes - offset : length;
    *ptr1 = m_data ? m_data + offset : nullptr;
    *len1 = first;
    if (length > first) {
        *ptr2 = m_data;
        *len2 = length - first;
    }
    return MIX_OK;
}

MIX_RESULT SampleSoftware::UnlockData(void*, void*, uint32_t, uint32_t) {
    PrepareTail();
    return MIX_OK;
}

MIX_RESULT SampleSoftware::SetDataPointer(void* data) {
    // This memory stays the caller's: Release frees m_block, not m_data.
    m_data = (uint8_t*)data;
    return MIX_OK;
}

// With *out null a SampleSoftware is made here. Otherwise the caller's object is filled in, and a
// failure leaves it for the caller to delete.
static MIX_RESULT SampleSoftwareCreate(uint32_t mode, void* formatRecord, void** out, bool clear) {
    if (!out) return MIX_ERR_BAD_PARAM;
    const MixWaveFormat* f = (const MixWaveFormat*)formatRecord;
    if (f && (f->m_format > 10 || f->m_format == 6 || f->m_format == 8)) return MIX_ERR_FORMAT;
    SampleSoftware* s = (SampleSoftware*)*out;
    bool made = false;
    if (!s) {
        s = MIX_NEW(SampleSoftware);
        if (!s) return MIX_ERR_NO_MEMORY;
        made = true;
    }
    auto fail = [&](MIX_RESULT r) {
        if (made) MIX_DELETE(s);
        return r;
    };
    if (f) {
        s->m_format = f->m_format;
        uint64_t dataBytes = 0;
        uint32_t guard = 0;
        // These formats have no fixed frame size, so the byte length is taken as given and guard
        // stays 0.
        if (f->m_format == 7 || f->m_format == 9 || f->m_format == 10) {
            dataBytes = f->m_lengthBytes;
        } else {
            uint32_t frameBytes = 0;
            if (MixFramesToBytes(1, &frameBytes, f->m_channels, f->m_format) != MIX_OK) return fail(MIX_ERR_FORMAT);
            dataBytes = (uint64_t)f->m_lengthPcm * frameBytes;
            guard = frameBytes * 4;
        }
        // Checked in 64 bits, so the casts to 32 bits further down lose nothing.
        if (dataBytes + 2 * (uint64_t)guard + 16 > 0x7FFFFFFF) return fail(MIX_ERR_NO_MEMORY);
        if (guard > sizeof s->m_tailInline) {
            s->m_tail = (uint8_t*)MIX_CALLOC(guard);
            if (!s->m_tail) return fail(MIX_ERR_NO_MEMORY);
        } else if (guard) {
            s->m_tail = s->m_tailInline;
        }
        s->m_tailBytes = guard;
        // For caller memory m_block stays null, which is how PrepareTail knows not to write there.
        if (!(mode & MIX_MODE_OPEN_MEMORY_POINT)) {
            // 1000 frames of 16-bit stereo: 4000 bytes of data, a guard of 16 on either side and
            // 16 spare for alignment make 4048.
            uint32_t blockBytes = (uint32_t)dataBytes + 2 * guard + 16;
            s->m_block = clear ? MIX_CALLOC(blockBytes) : MIX_ALLOC(blockBytes);
            if (!s->m_block) {
                if (s->m_tail != s->m_tailInline) MIX_FREE(s->m_tail);
                s->m_tail = nullptr;
                return fail(MIX_ERR_NO_MEMORY);
            }
            // Rounding up to 16 moves the data at most 15 bytes beyond the front guard; the spare
            // 16 absorb that, so the rear guard keeps its full size.
            s->m_data = (uint8_t*)(((uintptr_t)s->m_block + guard + 15) & ~(uintptr_t)15);
            if (!clear) {
                // The guards either side are read by the kernels as silence.
                uint8_t* block = (uint8_t*)s->m_block;
                uint8_t* dataEnd = s->m_data + dataBytes;
                memset(block, 0, (size_t)(s->m_data - block));
                memset(dataEnd, 0, (size_t)(block + blockBytes - dataEnd));
            }
            s->m_dataUnfilled = !clear;
        }
        s->m_dataBytes = (uint32_t)dataBytes;
        s->m_length = f->m_lengthPcm;
    }
    *out = s;
    return MIX_OK;
}

MIX_RESULT OutputSoftwareCreateSample(MixOut, uint32_t mode, void* formatRecord, void** out) {
    return SampleSoftwareCreate(mode, formatRecord, out, true);
}

MIX_RESULT OutputSoftwareCreateSampleForLoad(MixOut, uint32_t mode, void* formatRecord, void** out) {
    return SampleSoftwareCreate(mode, formatRecord, out, false);
}

}  // namespace IMixer
