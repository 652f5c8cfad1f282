// Resampler units: bring a source running at its own rate into the graph at the output rate
// through a ring of two source blocks and the resampling kernels. DSPResampler's source is
// its description's process callback, called with no input for one block at a time;
// DSPInputResampler's source is the mix of its own inputs, pulled one source block at a
// time. Both start and stop on exact sample-clock values and never allocate while mixing.
// Pulled on the mixer thread; the owning voice sets frequency, seeks and clocks under the
// system's mix lock.
#pragma once

#include <cstdint>

#include "Mixer/MixDsp.h"

namespace IMixer {

class DSPResampler : public DSPFilter {
public:
    MIX_RESULT Pull(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                    int32_t speakerMode) override;
    // Sizes and allocates the ring (two source blocks and a margin of four frames on either
    // side); MIX_ERR_NO_MEMORY when that fails.
    MIX_RESULT Setup(const MIX_DSP_DESC* desc) override;
    MIX_RESULT Destroy(bool freeObject) override;
    MIX_RESULT SetFrequency(float hz);
    // Restarts the ring: both blocks are filled again before the next output frame.
    MIX_RESULT SeekRing(uint32_t position);
    void ClearPlayState();
    // A resampler reads its description's source callback and takes no inputs by this
    // route: MIX_ERR_DSP_CONNECTION. The input resampler connects the unit.
    virtual MIX_RESULT ConnectSource(DSPI* input, DSPConnectionI** connection);

    uint64_t m_playPosition = 0;  // 32.32, source frames since the last seek
    uint64_t m_speed = 0;
    float m_frequency = 0.0f;
    int32_t m_outputRate = 48000;
    void* m_ringMem = nullptr;
    float* m_ring = nullptr;
    uint32_t m_blockFrames = 0;  // frames per source fill
    uint32_t m_ringFrames = 0;   // two blocks
    uint32_t m_writeFrame = 0;
    int64_t m_endFrame = -1;     // ring frame where the source ended, -1 while it runs
    int32_t m_blocksToFill = 2;
    int32_t m_ringChannels = 0;  // channels of the ring's frames
    int32_t m_ringCapacity = 0;  // channels a ring frame has room for
    int32_t m_length = -1, m_loopStart = 0, m_loopLength = 0, m_loopCount = -1;
    uint32_t m_mode = 0;
    uint64_t m_startClock = 0, m_stopClock = 0;
    uint64_t m_readPosition = 0;  // 32.32, frames inside the ring

protected:
    // Margin frames before and after the ring that every kernel may read.
    static constexpr uint32_t MARGIN = 4;
    void AfterFill(uint32_t blockStart);
    // Frames the run from the read position may produce before a refill (or the end) is due.
    uint32_t RunLength(uint32_t wanted, bool useEnd, bool* due, bool* atEnd) const;
    void AdvancePlayPosition(uint32_t frames);
    // Silences the frames of a read of *count frames that fall before the start clock or
    // after the stop clock (which also finishes the unit): on return the read produces
    // frames [*first, *count).
    void ApplyClockWindow(float* target, int32_t channels, uint32_t* first, uint32_t* count);
};

class DSPInputResampler : public DSPResampler {
public:
    MIX_RESULT Pull(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                    int32_t speakerMode) override;
    // Queues the connection and, when that succeeds, empties the ring.
    MIX_RESULT ConnectInput(DSPI* input, DSPConnectionI** connection);
    MIX_RESULT ConnectSource(DSPI* input, DSPConnectionI** connection) override { return ConnectInput(input, connection); }
};

}  // namespace IMixer
