// Connections of the DSP graph: what an output unit hears of an input unit, as a volume and
// a level matrix (input channels to output channels) that moves to each new setting over a
// 64-sample ramp so changes never click. The pools keep allocation off the mixing path.
// Connections are edited under the system's connection lock (or from the mixer's request
// flush) and mixed on the mixer thread under the mix lock.
#pragma once

#include <cstdint>

#include "Mixer/MixList.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

class DSPI;
class SystemI;

constexpr int32_t CONNECTION_MAX_ROWS = 16;
constexpr int16_t CONNECTION_RAMP_SAMPLES = 64;

class DSPConnectionI {
public:
    MixLink m_inputLink;   // in the output unit's input list
    MixLink m_outputLink;  // in the input unit's output list
    MixLink m_poolLink;    // in the pool's free or used list
    int16_t m_rows = 0, m_columns = 0;
    float* m_target[CONNECTION_MAX_ROWS] = {};
    float* m_current[CONNECTION_MAX_ROWS] = {};
    float* m_step[CONNECTION_MAX_ROWS] = {};
    DSPI* m_input = nullptr;
    DSPI* m_output = nullptr;
    int16_t m_rampRemaining = 0;
    uint16_t m_levelsSet = 0;
    float m_volume = 1.0f;

    // Carves three rows (target, current, step) per output row from `*cursor`.
    void Attach(float** cursor, int32_t rows, int32_t columns);
    MIX_RESULT Reset();
    MIX_RESULT SetIdentity();
    // MIX_OK when volume is 1 and the target's first r x c block is the identity, else
    // MIX_ERR_LEVELS_NOT_IDENTITY.
    MIX_RESULT IsIdentity(int32_t rows, int32_t columns) const;
    MIX_RESULT StartRamp();
    MIX_RESULT SetMatrix(const float* levels, int32_t count);  // row-major, `count` per row
    MIX_RESULT GetMatrix(float* levels, int32_t count) const;
    MIX_RESULT SetGain(float volume);  // clamped to -1..1
    MIX_RESULT CopyFrom(const DSPConnectionI& other);
    MIX_RESULT PanMatrix(float pan, int32_t rows, int32_t columns, int32_t speakerMode);
    // Adds `length` frames of `in` (ic channels) through the matrix into `out` (oc
    // channels); ramps first while one runs.
    MIX_RESULT Mix(float* out, const float* in, int32_t oc, int32_t ic, uint32_t length);
    MIX_RESULT MixRamped(float* out, const float* in, int32_t oc, int32_t ic, uint32_t length);
};

// The per-speaker gains of a source with `inputs` channels as a matrix of (speakers of the
// mode) rows and `*count` columns; map 1 sends every channel to the centre, map 2
// alternates channels left and right. *count stays 0 for combinations without a rule.
MIX_RESULT DspSpeakerLevels(const float gains[8], int32_t speakerMode, int32_t inputs, int32_t speakerMap,
                            float* matrix, int32_t* count);

// Connections, in blocks of n that never shrink until the system closes (at most 128).
class ConnectionPool {
public:
    static constexpr int32_t MAX_BLOCKS = 128;
    MIX_RESULT Init(SystemI* system, int32_t wanted, int32_t outputChannels, int32_t inputChannels);
    // MIX_ERR_INTERNAL with all blocks built and used. With `takeLock` the system's
    // connection lock is held throughout (the request flush already holds it).
    MIX_RESULT Allocate(DSPConnectionI** connection, bool takeLock);
    MIX_RESULT Free(DSPConnectionI* connection, bool takeLock);
    void Close();
    int32_t BlockSize() const { return m_blockSize; }
    int32_t BlocksBuilt() const;

private:
    struct Block {
        DSPConnectionI* m_connections;
        float* m_levels;
    };
    MIX_RESULT BuildBlock(int32_t slot);

    SystemI* m_system = nullptr;
    int32_t m_blockSize = 0, m_outputChannels = 0, m_inputChannels = 0;
    Block m_blocks[MAX_BLOCKS] = {};
    MixLink m_free, m_used;
};

// Level matrices that channels use for speaker levels: one entry per channel slot.
class SpeakerLevelPool {
public:
    void SetSystem(SystemI* system) { m_system = system; }
    MIX_RESULT Get(float** buffer);  // a released buffer first, zeroed; else a new one
    MIX_RESULT Release(float* buffer);  // a buffer the pool does not hold is ignored
    void Close();

private:
    struct Entry {
        float* m_buffer;
        bool m_inUse;
    };
    SystemI* m_system = nullptr;
    Entry* m_entries = nullptr;
    int32_t m_count = 0;
};

}  // namespace IMixer
