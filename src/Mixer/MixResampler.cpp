// The resampler units' ring: filled one source block at a time, read through the kernels,
// with the first frames of the ring copied past its end so a kernel reads across the wrap.
#include "Mixer/MixResampler.h"

#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixResample.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {

// The guard matters because a negative channel count cast to unsigned would make the byte count
// huge.
void RingZero(float* p, uint32_t frames, int32_t channels) {
    if (frames && channels > 0) memset(p, 0, sizeof(float) * frames * (uint32_t)channels);
}

}  // namespace

MIX_RESULT DSPResampler::Setup(const MIX_DSP_DESC* desc) {
    MIX_RESULT r = DSPI::Setup(desc);
    if (r != MIX_OK) return r;
    SystemI* sys = m_system;
    m_outputRate = sys ? sys->m_outputRate : 48000;
    m_blockFrames = desc->m_sourceBlockLength ? desc->m_sourceBlockLength : sys ? sys->m_blockLength : 1024;
    // A source block is never longer than the system's mix block; a description that asks for more
    // is cut to it.
    if (m_blockFrames > (sys ? sys->m_blockLength : 1024)) m_blockFrames = sys ? sys->m_blockLength : 1024;
    int32_t channels = desc->m_channels;
    if (!channels && sys) {
        // With no channel count given, the ring is sized for the wider of the largest input and
        // the speaker layout, so that DSPInputResampler can change its width later without
        // allocating. Inputs of up to 2 channels and 6 speakers reserve 6.
        channels = sys->m_largestInputChannels > sys->m_speakerChannels ? sys->m_largestInputChannels
                                                                        : sys->m_speakerChannels;
    }
    if (channels <= 0) channels = 2;
    // The ring holds floats whatever the description asks for.
    m_desc.m_format = MIX_FORMAT_PCMFLOAT;
    // Capacity is what the memory can hold, m_ringChannels the width in use. The second may change
    // but must not pass the first.
    m_ringCapacity = channels;
    m_ringChannels = desc->m_channels ? desc->m_channels : 1;
    // Two blocks, so that one can be refilled while the reader is in the other.
    m_ringFrames = 2 * m_blockFrames;
    const size_t frameBytes = sizeof(float) * (size_t)channels;
    if (m_ringMem) MIX_FREE(m_ringMem);
    // MARGIN frames lie before the ring for kernels that look back, and 2 * MARGIN after it for
    // the copy of its start. The two roundings up to 16 bytes below take at most 30 of the 32
    // spare bytes.
    m_ringMem = MIX_CALLOC((m_ringFrames + 4 * MARGIN) * frameBytes + 32);
    if (!m_ringMem) return MIX_ERR_NO_MEMORY;
    uintptr_t p = ((uintptr_t)m_ringMem + 15) & ~(uintptr_t)15;
    p = (p + MARGIN * frameBytes + 15) & ~(uintptr_t)15;
    m_ring = (float*)p;
    // -1 means no end is known. With two blocks to fill, the next pull loads the whole ring before
    // it reads.
    m_endFrame = -1;
    m_writeFrame = 0;
    m_readPosition = 0;
    m_blocksToFill = 2;
    m_playPosition = 0;
    return MIX_OK;
}

MIX_RESULT DSPResampler::Destroy(bool freeObject) {
    // The pointer is kept in a local because the members are cleared before the base class runs.
    // The base is told not to free the object, since the ring and the deletion still follow;
    // nothing may touch a member after MIX_DELETE.
    void* ring = m_ringMem;
    m_ringMem = nullptr;
    m_ring = nullptr;
    MIX_RESULT r = DSPFilter::Destroy(false);
    MIX_FREE(ring);
    if (freeObject) MIX_DELETE(this);
    return r;
}

MIX_RESULT DSPResampler::SetFrequency(float hz) {
    m_frequency = hz;
    // The speed is a magnitude, so -24000 and 24000 both give 0.5 at a rate of 48000. It rests on
    // m_outputRate, so Setup has to come first.
    m_speed = ResampleSpeed(hz, m_outputRate);
    return MIX_OK;
}

// Drops what the ring holds and moves only the reported play position, taken in whole frames. The
// source is not moved here; the next pull refills both blocks from wherever it stands.
MIX_RESULT DSPResampler::SeekRing(uint32_t position) {
    m_endFrame = -1;
    m_readPosition = 0;
    m_writeFrame = 0;
    m_blocksToFill = 2;
    m_playPosition = (uint64_t)position << 32;
    return MIX_OK;
}

void DSPResampler::ClearPlayState() {
    SeekRing(0);
    // Without this a finished unit would stay finished, because Pull returns at once while the
    // flag is set.
    m_flags &= ~(DSPI_FINISHED | DSPI_DONE);
}

// Call once after each block written, with the frame at which it was written. The write position
// wraps exactly, since the ring is two whole blocks.
void DSPResampler::AfterFill(uint32_t blockStart) {
    m_writeFrame += m_blockFrames;
    if (m_writeFrame >= m_ringFrames) m_writeFrame = 0;
    // The first frames again past the end, so reads across the wrap need no test.
    if (blockStart == 0)
        memcpy(m_ring + (size_t)m_ringFrames * (uint32_t)m_ringChannels, m_ring,
               sizeof(float) * 2 * MARGIN * (uint32_t)m_ringChannels);
    --m_blocksToFill;
}

uint32_t DSPResampler::RunLength(uint32_t wanted, bool useEnd, bool* due, bool* atEnd) const {
    *due = *atEnd = false;
    // Speed 0 leaves here too, before the division by the speed. At 256, a run of 1024 frames
    // moves the position by 2^-14 of a frame.
    if (m_speed <= 256) return wanted;  // the position barely moves: no refill this block
    const int64_t frame = (int64_t)(m_readPosition >> 32);
    const uint32_t fraction = (uint32_t)m_readPosition;
    const int64_t block = m_blockFrames;
    int64_t a = (int64_t)MARGIN + block * ((frame - (int64_t)MARGIN) / block + 1) - frame - (fraction ? 1 : 0);
    bool limitIsEnd = false;
    if (useEnd && m_endFrame >= 0) {
        int64_t e = m_endFrame - frame - (fraction ? 1 : 0);
        if (a >= e) {
            a = e;
            limitIsEnd = true;
        }
    }
    __int128 distance = ((__int128)a << 32) - fraction;
    __int128 k = distance <= 0 ? 0 : (distance + m_speed - 1) / m_speed;
    // A limit beyond the request cuts nothing, so both flags stay false. A limit exactly at the
    // request still raises its flag, so the caller learns of it although the run is full length.
    if (k > wanted) return wanted;
    *due = !limitIsEnd;
    *atEnd = limitIsEnd;
    return (uint32_t)k;
}

// Tracks where the listener is in the sound, apart from m_readPosition, which is a place in the
// ring.
void DSPResampler::AdvancePlayPosition(uint32_t frames) {
    int64_t length = m_length;
    uint64_t loopLength = m_loopLength;
    if (length >= 0 && (int64_t)m_loopStart + (int64_t)loopLength > length)
        loopLength = length > m_loopStart ? (uint64_t)(length - m_loopStart) : 0;
    const bool looping = (m_mode & MIX_MODE_LOOP_NORMAL) && m_loopCount != 0;
    m_playPosition += (uint64_t)frames * m_speed;
    if (length < 0 && !looping) return;
    // The last frame the position may stand on. Passing it folds a looping sound back by whole
    // loops with the fraction kept, so 1003.5 becomes 803.5 in a loop of 200 from 800.
    int64_t last = looping ? (int64_t)m_loopStart + (int64_t)loopLength - 1 : length - 1;
    if ((int64_t)(m_playPosition >> 32) <= last) return;
    if (looping && loopLength) {
        while ((int64_t)(m_playPosition >> 32) > last) m_playPosition -= loopLength << 32;
    } else if (length >= 0) {
        // A sound that does not loop, or whose loop was cut to nothing, rests exactly at its
        // length.
        m_playPosition = (uint64_t)length << 32;
    }
}

// Narrows a block to the frames between the start and stop clocks and silences the rest. The
// caller renders only from *first up to *count; a stop clock of 0 means none is set.
void DSPResampler::ApplyClockWindow(float* target, int32_t channels, uint32_t* first, uint32_t* count) {
    const uint64_t now = m_system->m_sampleClock.load(std::memory_order_relaxed);
    if (m_stopClock && now + *count > m_stopClock) {
        // With the clock at 10000, 1024 frames asked and a stop at 10500, 500 frames are kept and
        // 524 zeroed. The flag takes effect on the next pull; this block is still delivered.
        uint32_t keep = m_stopClock > now ? (uint32_t)(m_stopClock - now) : 0;
        RingZero(target + (size_t)keep * (uint32_t)channels, *count - keep, channels);
        *count = keep;
        m_flags |= DSPI_FINISHED;
    }
    // Runs after the stop test, so the wait is capped by the shortened count. A start at or beyond
    // the stop leaves nothing to render.
    if (m_startClock > now) {
        *first = m_startClock - now < *count ? (uint32_t)(m_startClock - now) : *count;
        RingZero(target, *first, channels);
    }
}

MIX_RESULT DSPResampler::Pull(float* in, float** out, uint32_t* length, int32_t, int32_t* outChannels, int32_t) {
    if (m_flags & DSPI_FINISHED) return MIX_OK;
    m_flags &= ~DSPI_SILENT;
    const int32_t ch = m_ringChannels;
    float* target = m_buffer ? m_buffer : in;
    // A done unit hands out its buffer again without rendering, so neither the ring nor the play
    // position advances twice.
    if (m_flags & DSPI_DONE) {
        *out = m_buffer;
        *outChannels = ch;
        return MIX_OK;
    }
    SystemI* sys = m_system;
    if (*length > sys->m_blockLength) *length = sys->m_blockLength;
    uint32_t c = *length, o = 0;
    ApplyClockWindow(target, ch, &o, &c);
    // Frames spent waiting for the start clock or cut by the stop clock do not move the play
    // position.
    const uint32_t produced = c - o;
    ResampleKernel kernel = ResampleChoose(sys->m_resampler, m_speed);
    while (o < c) {
        while (m_blocksToFill > 0) {
            float* dst = m_ring + (size_t)m_writeFrame * (uint32_t)ch;
            uint32_t start = m_writeFrame;
            MIX_RESULT r = MIX_OK;
            // Once an end is known the callback is not called again, and silence keeps the ring
            // full.
            if (m_endFrame < 0 && m_desc.m_process) {
                if (m_state.m_unit != this) m_state.m_unit = this;
                r = m_desc.m_process(&m_state, nullptr, dst, m_blockFrames, ch, ch);
            } else {
                RingZero(dst, m_blockFrames, ch);
            }
            // Must follow every write to the ring, also a silent or failed one: it advances the
            // write position, renews the copy past the end and counts the block off.
            AfterFill(start);
            // The block that came with the first failure is kept, so the end lies after it. A
            // write position of 0 has just wrapped and stands for the ring's full length.
            if (r != MIX_OK && m_endFrame < 0) m_endFrame = m_writeFrame ? m_writeFrame : m_ringFrames;
        }
        bool due = false, atEnd = false;
        uint32_t n = RunLength(c - o, true, &due, &atEnd);
        if (n) kernel(target + (size_t)o * (uint32_t)ch, n, m_ring, MIX_FORMAT_PCMFLOAT, &m_readPosition, m_speed, ch);
        // The frames past the end are copies of the first ones, so stepping back by the ring's
        // length lands on the same samples. Only whole frames are taken off; the fraction carries
        // on.
        if ((m_readPosition >> 32) >= m_ringFrames + MARGIN) m_readPosition -= (uint64_t)m_ringFrames << 32;
        o += n;
        if (atEnd) {
            // The block is still returned at full length, with silence after the end; the next
            // pull leaves at the top.
            RingZero(target + (size_t)o * (uint32_t)ch, c - o, ch);
            m_flags |= DSPI_FINISHED;
            break;
        }
        // Only counted here. The loop's top does the refill, or the next pull if this block is
        // already complete, so the callback is not run before its data is needed.
        if (due) ++m_blocksToFill;
    }
    AdvancePlayPosition(produced);
    *out = target;
    *outChannels = ch;
    return MIX_OK;
}

// Refuses every connection, since this unit's ring is filled by the process callback.
MIX_RESULT DSPResampler::ConnectSource(DSPI*, DSPConnectionI**) { return MIX_ERR_DSP_CONNECTION; }

MIX_RESULT DSPInputResampler::ConnectInput(DSPI* input, DSPConnectionI** connection) {
    MIX_RESULT r = DSPI::Connect(input, connection);
    if (r == MIX_OK) {
        // A successful connection restarts the ring, so the next pull mixes two fresh blocks with
        // the new input in them. A failed one leaves playback as it was.
        m_writeFrame = 0;
        m_readPosition = 0;
        m_blocksToFill = 2;
        m_playPosition = 0;
    }
    return r;
}

MIX_RESULT DSPInputResampler::Pull(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                                   int32_t speakerMode) {
    if (m_flags & DSPI_FINISHED) return MIX_OK;
    *out = in;
    *outChannels = channels;
    m_flags |= DSPI_SILENT;
    if (m_flags & DSPI_DONE) {
        *out = m_buffer;
        *outChannels = m_ringChannels;
        return MIX_OK;
    }
    if (!m_buffer || !m_ring) return MIX_ERR_INTERNAL;
    SystemI* sys = m_system;
    if (*length > sys->m_blockLength) *length = sys->m_blockLength;
    if (channels > m_ringCapacity) channels = m_ringCapacity;
    MIX_RESULT result = MIX_OK;
    // Saved so that each block mixed below starts from the same scratch slot, and the caller gets
    // its index back unchanged.
    const int32_t scratch = sys->m_scratchIndex;
    while (m_blocksToFill > 0) {
        // One pull may need several source blocks, and a unit still marked done would answer with
        // its previous buffer.
        ClearDone();
        sys->m_scratchIndex = scratch;
        float* dst = m_ring + (size_t)m_writeFrame * (uint32_t)m_ringChannels;
        float* got = nullptr;
        int32_t gotChannels = channels;
        uint32_t frames = m_blockFrames;
        MIX_RESULT r = DSPFilter::Pull(dst, &got, &frames, channels, &gotChannels, speakerMode);
        if (gotChannels > m_ringCapacity) gotChannels = m_ringCapacity;
        if (r != MIX_OK) {
            // A failure does not stop the mixing: its block becomes silence, the output is
            // completed and the last failure is returned at the end.
            result = r;
            RingZero(dst, m_blockFrames, m_ringChannels);
            m_endFrame = m_writeFrame;
        } else {
            // A ring whose frames change width starts over at the new width.
            m_ringChannels = gotChannels;
            // The offset depends on the width: at write frame 1024, going from 2 to 6 channels
            // moves it from float 2048 to 6144. The data may already lie in the ring and overlap
            // its new place, hence memmove.
            dst = m_ring + (size_t)m_writeFrame * (uint32_t)m_ringChannels;
            if (!got) RingZero(dst, m_blockFrames, m_ringChannels);
            else if (got != dst) memmove(dst, got, sizeof(float) * frames * (uint32_t)m_ringChannels);
            // A short block is padded with silence because AfterFill always advances by a whole
            // block.
            if (frames < m_blockFrames) RingZero(dst + (size_t)frames * (uint32_t)m_ringChannels, m_blockFrames - frames, m_ringChannels);
        }
        AfterFill(m_writeFrame);
    }
    sys->m_scratchIndex = scratch;
    // The width is fixed from here to the end of the pull, as the output buffer is laid out by it.
    const int32_t ch = m_ringChannels;
    float* target = m_buffer;
    uint32_t c = *length, o = 0;
    ApplyClockWindow(target, ch, &o, &c);
    const uint32_t produced = c - o;
    ResampleKernel kernel = ResampleChoose(sys->m_resampler, m_speed);
    while (o < c) {
        bool due = false, atEnd = false;
        uint32_t n = RunLength(c - o, false, &due, &atEnd);
        float* at = target + (size_t)o * (uint32_t)ch;
        // The common case of equal rates: one copy in place of a kernel call, with any fraction
        // ignored as ResampleNone ignores it. The run does not cross a wrap, because the copied
        // frames continue the ring past its end.
        if (m_speed == RESAMPLE_ONE) {
            memcpy(at, m_ring + (size_t)(m_readPosition >> 32) * (uint32_t)ch, sizeof(float) * n * (uint32_t)ch);
            m_readPosition += (uint64_t)n << 32;
        } else if (n) {
            kernel(at, n, m_ring, MIX_FORMAT_PCMFLOAT, &m_readPosition, m_speed, ch);
        }
        if ((m_readPosition >> 32) >= m_ringFrames + MARGIN) m_readPosition -= (uint64_t)m_ringFrames << 32;
        o += n;
        // With no refill due the run covered all that was left, so the loop ends.
        if (!due) continue;
        // A refill between runs: the next source block is mixed from the inputs now.
        ++m_blocksToFill;
        // Refills at once, even when the output is complete, so the count is 0 between pulls. The
        // first fill loop therefore works only after a setup, seek or connection, and only there
        // can the width change.
        while (m_blocksToFill > 0) {
            ClearDone();
            sys->m_scratchIndex = scratch;
            float* dst = m_ring + (size_t)m_writeFrame * (uint32_t)ch;
            float* got = nullptr;
            int32_t gotChannels = ch;
            uint32_t frames = m_blockFrames;
            // Kept because AfterFill needs the frame at which the block began.
            uint32_t start = m_writeFrame;
            MIX_RESULT r = DSPFilter::Pull(dst, &got, &frames, ch, &gotChannels, speakerMode);
            if (r != MIX_OK) {
                result = r;
                RingZero(dst, m_blockFrames, ch);
            } else {
                // Mid-block the width stays: a wider input is cut, a narrower one padded.
                if (!got) RingZero(dst, m_blockFrames, ch);
                else if (got != dst) {
                    // The two sides have different strides. Mono into a stereo ring fills the left
                    // and zeroes the right; six channels into stereo keep the first two of each
                    // frame.
                    for (uint32_t f = 0; f < frames; ++f)
                        for (int32_t k = 0; k < ch; ++k)
                            dst[(size_t)f * ch + k] = k < gotChannels ? got[(size_t)f * gotChannels + k] : 0.0f;
                }
                if (frames < m_blockFrames) RingZero(dst + (size_t)frames * ch, m_blockFrames - frames, ch);
            }
            AfterFill(start);
        }
        sys->m_scratchIndex = scratch;
    }
    AdvancePlayPosition(produced);
    // The output now holds rendered frames, so the silent mark set on entry comes off.
    m_flags &= ~DSPI_SILENT;
    *out = target;
    *outChannels = ch;
    m_lastChannels = ch;
    return result;
}

}  // namespace IMixer
