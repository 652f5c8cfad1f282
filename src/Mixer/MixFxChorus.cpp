// The swept delay effects: the flange (one tap) and the chorus (three taps a quarter period
// apart, with feedback). Both keep one interleaved 16-bit history with a guard frame after
// the ring, read between neighbouring frames, and sweep with the cosine table.
#include <cmath>
#include <cstring>

#include "Mixer/MixFxFrame.h"
#include "Mixer/MixMem.h"

namespace IMixer {

// The largest history either effect asks of the pool (which takes 32-bit sizes).
constexpr uint64_t FX_MAX_HISTORY_BYTES = 0x7FFFFFF0u;

// Samples the ring and its guard frame take at `channels` wide; a history smaller than that
// cannot take the block, which then passes unchanged.
static bool FxHistoryHolds(uint32_t historyBytes, uint32_t length, int32_t channels) {
    // The 2u is the size of a 16-bit sample, and widening length + 1 to 64 bits first keeps the
    // product from wrapping. A stereo ring of 480 frames needs 481 x 2 x 2 = 1924 bytes.
    return (uint64_t)(length + 1u) * (uint32_t)channels * 2u <= historyBytes;
}

// Keeps a phase in [0, 1): the lookup is periodic, and a phase left to grow loses the float
// precision the sweep needs.
static float FxWrapPhase(float phase) { return phase >= 1.0f || phase < 0.0f ? phase - std::floor(phase) : phase; }

// ---- flange -------------------------------------------------------------------------------

namespace {
// State of one flange unit. m_length is the part of the history in use and follows the depth,
// while m_historyBytes is the fixed allocation, so a change of depth needs no new memory.
// m_tapPosition is worked out at the end of a frame for use in the next one.
struct FxFlange {
    float m_depth, m_dry, m_wet, m_rate;
    int16_t* m_history;
    uint32_t m_length;  // frames in the ring
    uint32_t m_historyBytes;
    uint32_t m_position;
    float m_tapPosition;  // frames ahead of the write position
    float m_phase, m_phaseStep;  // turns
    int32_t m_outputRate;
    FxCosTable m_cos;
};
}  // namespace

// Flange and chorus keep their delay line the same way: a ring of 16-bit frames.
template <typename T>
static MIX_RESULT FxRingReset(MIX_DSP_CALL_STATE* state) {
    // Clears the whole allocation, not just the current ring, so that a later, longer ring finds
    // no old sound in it. The tap position and phase are left as they are: the sweep goes on from
    // where it was.
    T* e = FxObject<T>(state);
    if (!e) return MIX_OK;
    e->m_position = 0;
    if (e->m_history) memset(e->m_history, 0, e->m_historyBytes);
    return MIX_OK;
}

template <typename T>
static MIX_RESULT FxRingRelease(MIX_DSP_CALL_STATE* state) {
    T* e = FxObject<T>(state);
    // The pointer is nulled after the free, so a second release does nothing and the read
    // functions see that there is no history. Create calls this too when the defaults fail to
    // apply.
    if (e && e->m_history) MIX_FREE(e->m_history);
    if (e) e->m_history = nullptr;
    return MIX_OK;
}

// Plain names for the two template instances, used by the descriptor and by the set and create
// functions below.
static constexpr auto FxFlangeReset = FxRingReset<FxFlange>;
static constexpr auto FxFlangeRelease = FxRingRelease<FxFlange>;

static MIX_RESULT FxFlangeSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxFlange* e = FxObject<FxFlange>(state);
    if (!e) return MIX_OK;
    // Held until the function returns, so that a block being mixed does not see a new ring length
    // with an old write position or phase step.
    FxDspLock dsp(state);
    float oldDepth = e->m_depth;
    switch (index) {
    case 0: e->m_dry = value; break;
    case 1: e->m_wet = value; break;
    case 2: e->m_depth = value; break;
    case 3: e->m_rate = value; break;
    default: break;
    }
    // Only a real change of depth resizes the ring. Resizing moves the frame boundaries that
    // matter to the taps, so the history is cleared with it, and setting the same depth again
    // leaves the sound unbroken.
    if (e->m_depth != oldDepth) {
        // depth x 10 ms of ring.
        uint32_t length = (uint32_t)((float)e->m_outputRate * (e->m_depth * 10.0f) * 0.001f);
        // At 48000 Hz a depth of 1 gives 480 frames and a depth of 0.01 gives 4.8, cut to 4. The
        // floor of 4 also keeps the modulo in the read function from dividing by zero.
        e->m_length = length < 4 ? 4 : length;
        FxFlangeReset(state);
    }
    // Turns per output frame: 0.1 Hz at 48000 Hz is about 0.0000021. Recomputed on every call,
    // whichever parameter changed, and 0 without a valid rate, which stops the sweep.
    e->m_phaseStep = e->m_outputRate > 0 ? e->m_rate / (float)e->m_outputRate : 0;
    return MIX_OK;
}

static MIX_RESULT FxFlangeCreate(MIX_DSP_CALL_STATE* state) {
    FxFlange* e = FxConstruct<FxFlange>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    e->m_cos.Fill();
    int32_t rate = 0, outputChannels = 0, inputChannels = 0;
    MIX_RESULT r = FxOutputFormat(state, &rate, &outputChannels, &inputChannels);
    if (r != MIX_OK) return r;
    // Must be stored before the defaults are applied, since the ring length and the phase step are
    // both derived from it.
    e->m_outputRate = rate;
    // 40 ms of 16-bit frames plus slack, for the widest block the system mixes (its output
    // or its widest input), so the ring's guard frame always fits.
    int32_t channels = outputChannels > inputChannels ? outputChannels : inputChannels;
    // The sum is done in 64 bits so that a high rate and many channels cannot wrap it. For 48000
    // Hz stereo it is 1920 x 2 x 2 + 1024 = 8704 bytes.
    uint64_t bytes = (uint64_t)(uint32_t)rate * 40u / 1000u * (uint32_t)channels * 2u + 1024u;
    // A size over the limit becomes 0, which skips the allocation and ends in the same
    // out-of-memory result as a failed one.
    e->m_historyBytes = bytes < FX_MAX_HISTORY_BYTES ? (uint32_t)bytes : 0;
    e->m_history = e->m_historyBytes ? (int16_t*)MIX_CALLOC(e->m_historyBytes) : nullptr;
    if (!e->m_history) return MIX_ERR_NO_MEMORY;
    e->m_phase = 0;
    r = FxApplyDefaults(state);
    if (r != MIX_OK) FxFlangeRelease(state);
    return r;
}

static MIX_RESULT FxFlangeRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                               int32_t outChannels) {
    FxFlange* e = FxObject<FxFlange>(state);
    if (!in || !e) return MIX_OK;
    uint16_t mask = state->m_speakerMask;
    // With no active channel, no history or a ring too wide for it, the block is copied as it is.
    // The write position and the phase do not advance during such blocks.
    if (!FxAnyActive(mask, channels) || !e->m_history || !FxHistoryHolds(e->m_historyBytes, e->m_length, channels))
        return FxCopy(out, in, n, outChannels), MIX_OK;
    const float depth = e->m_depth, dry = e->m_dry, wet = e->m_wet;
    const uint32_t length = e->m_length, stride = (uint32_t)channels;
    int16_t* history = e->m_history;
    for (uint32_t f = 0; f < n; ++f) {
        // The tap position splits into a whole frame and a fraction. With a ring of 480, a write
        // position of 470 and a tap of 20.25, p is 490 % 480 = 10 and the result is 0.75 of frame
        // 10 plus 0.25 of frame 11. The modulo also brings a tap left over from a longer ring back
        // into range.
        uint32_t i = (uint32_t)e->m_tapPosition;
        uint32_t p = (i + e->m_position) % length;
        float frac = e->m_tapPosition - (float)i;
        const float* x = in + (size_t)f * stride;
        float* y = out + (size_t)f * stride;
        int16_t* now = history + (size_t)e->m_position * stride;
        for (int32_t c = 0; c < channels; ++c) {
            if (!FxActive(mask, c)) {
                y[c] = x[c];
                continue;
            }
            // Both reads come before the write below: at tap position 0 the slot read is the one
            // about to be overwritten, which holds the oldest frame, a full ring length ago. When
            // p is the last frame, p + 1 is the guard frame.
            float a = history[c + stride * p], b = history[c + stride * (p + 1)];
            now[c] = FxSaturate16(x[c] * 32768.0f);
            y[c] = wet * (a / 32768.0f * (1.0f - frac) + frac * b / 32768.0f) + dry * x[c];
        }
        // The guard frame is a copy of frame 0, so it is renewed each time frame 0 is rewritten.
        // Without this, interpolation across the end of the ring would blend in a stale frame and
        // click.
        if (e->m_position == 0) memcpy(history + (size_t)length * stride, history, stride * sizeof(int16_t));
        if (++e->m_position >= length) e->m_position = 0;
        // Position for the next frame, between 0 and (length - 1) x depth. Further ahead of the
        // write position means newer sound, so the delay is length minus this value. With a length
        // of 480 and a depth of 1, phase 0 gives 239.5 and phase 0.25 gives 479. Depth counts
        // twice, as it also sets the length: at 0.5 the ring is 240 frames and the tap stays
        // within 0 to 119.5.
        e->m_tapPosition = (e->m_cos.Cos(e->m_phase - 0.25f) + 1.0f) * (float)(length - 1) * (depth * 0.5f);
        e->m_phase = FxWrapPhase(e->m_phase + e->m_phaseStep);
    }
    return MIX_OK;
}

// The two mix levels are shown as percentages but returned as fractions: a dry mix of 0.45 gives
// the text 45.0 and the value 0.45. An unknown index leaves both outputs untouched.
static MIX_RESULT FxFlangeGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxFlange* e = FxObject<FxFlange>(state);
    if (!e) return MIX_OK;
    float v = 0;
    switch (index) {
    case 0: v = e->m_dry, FxText(text, "%.1f", v * 100.0); break;
    case 1: v = e->m_wet, FxText(text, "%.1f", v * 100.0); break;
    case 2: v = e->m_depth, FxText(text, "%.02f", v); break;
    case 3: v = e->m_rate, FxText(text, "%.02f", v); break;
    default: return MIX_OK;
    }
    if (value) *value = v;
    return MIX_OK;
}

// The row number is the parameter index, so the order must match the cases in FxFlangeSet and
// FxFlangeGet.
static const MIX_DSP_PARAM FLANGE_PARAMS[4] = {
    {0, 1, 0.45f, "Drymix", "%", "Volume of original signal to pass to output.  0.0 to 1.0. Default = 0.45."},
    {0, 1, 0.55f, "Wetmix", "%", "Volume of flange signal to pass to output.  0.0 to 1.0. Default = 0.55."},
    {0.01f, 1, 1, "Depth", "", "Flange depth.  0.01 to 1.0.  Default = 1.0."},
    {0, 20, 0.1f, "Rate", "hz", "Flange speed in hz.  0.0 to 20.0.  Default = 0.1."},
};

// The descriptor is built once, on the first call, and the returned pointer stays valid because
// the object is static. The count passed with the table must equal its number of rows.
const MIX_DSP_DESC* MixFxDescFlange() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix Flange", FX_TYPE_FLANGE, FxInstanceSize<FxFlange>(), FLANGE_PARAMS, 4);
        d.m_create = FxFlangeCreate;
        d.m_release = FxFlangeRelease;
        d.m_reset = FxFlangeReset;
        d.m_process = FxFlangeRead;
        d.m_setParam = FxFlangeSet;
        d.m_getParam = FxFlangeGet;
        return d;
    }();
    return &s_desc;
}

// ---- chorus -------------------------------------------------------------------------------

namespace {
// State of one chorus unit. The three taps read one shared history and differ in their wet level
// and their place in the sweep. m_lastMask is the speaker mask of the previous block, kept to
// notice channels being switched on or off.
struct FxChorus {
    float m_depth, m_dry, m_wet[3], m_feedback, m_delay, m_rate;
    int16_t* m_history;
    uint32_t m_length;  // frames in the ring
    uint32_t m_historyBytes;
    uint32_t m_position;
    float m_tapPosition[3];
    float m_phase, m_phaseStep;
    int32_t m_outputRate;
    uint16_t m_lastMask;
    FxCosTable m_cos;
};
}  // namespace

static constexpr auto FxChorusReset = FxRingReset<FxChorus>;
static constexpr auto FxChorusRelease = FxRingRelease<FxChorus>;

// Works as the flange's counterpart does, but the ring follows the delay instead of the depth, so
// depth and rate can change without clearing the history.
static MIX_RESULT FxChorusSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxChorus* e = FxObject<FxChorus>(state);
    if (!e) return MIX_OK;
    FxDspLock dsp(state);
    float oldDelay = e->m_delay;
    switch (index) {
    case 0: e->m_dry = value; break;
    case 1: case 2: case 3: e->m_wet[index - 1] = value; break;
    case 4: e->m_delay = value; break;
    case 5: e->m_rate = value; break;
    case 6: e->m_depth = value; break;
    case 7: e->m_feedback = value; break;
    default: break;
    }
    // The first change always sizes the ring (a delay of 0 is a valid value).
    if (e->m_delay != oldDelay || e->m_length == 0) {
        // The ring is twice the delay, so that its midpoint lies exactly one delay behind the
        // write position and the taps can sweep from there. 40 ms at 48000 Hz is 1920 frames,
        // which makes a ring of 3840.
        uint32_t length = 2u * (uint32_t)(e->m_delay * (float)e->m_outputRate * 0.001f);
        e->m_length = length < 4 ? 4 : length;
        FxChorusReset(state);
    }
    e->m_phaseStep = e->m_outputRate > 0 ? e->m_rate / (float)e->m_outputRate : 0;
    return MIX_OK;
}

static MIX_RESULT FxChorusCreate(MIX_DSP_CALL_STATE* state) {
    FxChorus* e = FxConstruct<FxChorus>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    e->m_cos.Fill();
    // Starts as if every channel had been active, so the first block clears just the channels that
    // its mask leaves out.
    e->m_lastMask = 0xFFFF;
    int32_t rate = 0, outputChannels = 0, inputChannels = 0;
    MIX_RESULT r = FxOutputFormat(state, &rate, &outputChannels, &inputChannels);
    if (r != MIX_OK) return r;
    e->m_outputRate = rate;
    int32_t channels = outputChannels > inputChannels ? outputChannels : inputChannels;
    // 200 ms of 16-bit frames (the longest ring) plus slack.
    uint64_t bytes = (uint64_t)(uint32_t)channels * ((uint64_t)(uint32_t)rate * 200u / 1000u) * 2u + 1024u;
    // As in the flange, an oversized request becomes 0 and is reported as out of memory. At 48000
    // Hz stereo the size is 2 x 9600 x 2 + 1024 = 39424 bytes, and the 100 ms maximum delay needs
    // 9601 x 4 = 38404 of them.
    e->m_historyBytes = bytes < FX_MAX_HISTORY_BYTES ? (uint32_t)bytes : 0;
    e->m_history = e->m_historyBytes ? (int16_t*)MIX_CALLOC(e->m_historyBytes) : nullptr;
    if (!e->m_history) return MIX_ERR_NO_MEMORY;
    e->m_phase = 0;
    r = FxApplyDefaults(state);
    if (r != MIX_OK) FxChorusRelease(state);
    return r;
}

static MIX_RESULT FxChorusRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                               int32_t outChannels) {
    FxChorus* e = FxObject<FxChorus>(state);
    if (!in || !e) return MIX_OK;
    const float g = e->m_depth * 0.5f;
    const uint32_t length = e->m_length, half = length / 2, stride = (uint32_t)channels;
    uint16_t mask = state->m_speakerMask;
    // The history was sized for the system's widest block; a wider one passes unchanged
    // rather than run past its end.
    bool fits = e->m_history && FxHistoryHolds(e->m_historyBytes, length, channels);
    // A channel that was inactive has not been written to, so its part of the ring would hold
    // sound from before it was switched off. Channels whose bit changed are zeroed over the whole
    // ring, guard frame included, hence p <= length.
    if (mask != e->m_lastMask) {
        uint16_t changed = (uint16_t)(mask ^ e->m_lastMask);
        if (fits)
            for (int32_t c = 0; c < channels && c < FX_MAX_CHANNELS; ++c)
                if ((changed >> c) & 1)
                    for (uint32_t p = 0; p <= length; ++p) e->m_history[(size_t)p * stride + (uint32_t)c] = 0;
        // Remembered even when the history does not fit, and before the early return, so a block
        // that is merely copied still counts as the previous one.
        e->m_lastMask = mask;
    }
    if (!fits || !FxAnyActive(mask, channels)) return FxCopy(out, in, n, outChannels), MIX_OK;
    const float dry = e->m_dry, wet1 = e->m_wet[0], wet2 = e->m_wet[1], wet3 = e->m_wet[2], feedback = e->m_feedback;
    int16_t* history = e->m_history;
    for (uint32_t f = 0; f < n; ++f) {
        uint32_t p[3];
        float frac[3];
        for (int32_t k = 0; k < 3; ++k) {
            uint32_t i = (uint32_t)e->m_tapPosition[k];
            // With a large depth a tap can lie beyond the ring length, and the modulo folds it
            // back in.
            p[k] = (i + e->m_position) % length;
            frac[k] = e->m_tapPosition[k] - (float)i;
        }
        const float* x = in + (size_t)f * stride;
        float* y = out + (size_t)f * stride;
        int16_t* now = history + (size_t)e->m_position * stride;
        for (int32_t c = 0; c < channels; ++c) {
            if (!FxActive(mask, c)) {
                y[c] = x[c];
                continue;
            }
            auto tap = [&](int32_t k) {
                return history[c + stride * p[k]] * (1.0f - frac[k]) + frac[k] * history[c + stride * (p[k] + 1)];
            };
            // The mix is made in 16-bit units, because the taps are read unscaled; the dry input
            // is scaled up to match them and the sum is brought back to float for the output.
            float a = wet1 * tap(0) + dry * x[c] * 32768.0f + wet2 * tap(1) + wet3 * tap(2);
            // What goes into the history is the input plus a share of the whole mix, dry part
            // included. With a feedback of 0 it is the input alone.
            float b = feedback * a + x[c] * 32767.0f;
            now[c] = FxSaturate16(b);
            y[c] = a / 32767.0f;
        }
        // Renews the guard frame after frame 0 is written, for active channels; an inactive
        // channel's history is not written at all.
        if (e->m_position == 0)
            for (int32_t c = 0; c < channels; ++c)
                if (FxActive(mask, c)) history[(size_t)length * stride + (uint32_t)c] = history[c];
        if (++e->m_position >= length) e->m_position = 0;
        // The three taps must use the same phase, so it advances only after they are placed. They
        // run from half to half + length x depth. With a length of 3840 and a depth of 0.03, phase
        // 0 puts them at 1977.6, 2035.2 and 1977.6 frames, and the delay moves between 1920 and
        // 1804.8 frames.
        float phase = e->m_phase;
        e->m_tapPosition[0] = (float)half + (float)length * (e->m_cos.Cos(phase - 0.25f) + 1.0f) * g;
        e->m_tapPosition[1] = (float)half + (float)length * g * (e->m_cos.Cos(phase) + 1.0f);
        e->m_tapPosition[2] = g * (e->m_cos.Cos(phase + 0.25f) + 1.0f) * (float)length + (float)half;
        e->m_phase = FxWrapPhase(phase + e->m_phaseStep);
    }
    return MIX_OK;
}

static MIX_RESULT FxChorusGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxChorus* e = FxObject<FxChorus>(state);
    if (!e || index < 0 || index > 7) return MIX_OK;
    // Listed in parameter index order, the same as the cases in FxChorusSet and the rows of
    // CHORUS_PARAMS; the three must change together.
    const float values[8] = {e->m_dry,   e->m_wet[0], e->m_wet[1], e->m_wet[2],
                             e->m_delay, e->m_rate,   e->m_depth,  e->m_feedback};
    if (value) *value = values[index];
    FxText(text, "%.02f", values[index]);
    return MIX_OK;
}

static const MIX_DSP_PARAM CHORUS_PARAMS[8] = {
    {0, 1, 0.5f, "Dry mix", "", "Volume of original signal to pass to output.  0.0 to 1.0. Default = 0.5."},
    {0, 1, 0.5f, "Wet mix tap 1", "", "Volume of 1st chorus tap.  0.0 to 1.0.  Default = 0.5."},
    {0, 1, 0.5f, "Wet mix tap 2", "",
     "Volume of 2nd chorus tap. This tap is 90 degrees out of phase of the first tap.  0.0 to 1.0.  Default = 0.5."},
    {0, 1, 0.5f, "Wet mix tap 3", "",
     "Volume of 3rd chorus tap. This tap is 90 degrees out of phase of the second tap.  0.0 to 1.0.  Default = 0.5."},
    {0, 100, 40, "Delay", "ms", "Chorus delay in ms.  0.1 to 100.0.  Default = 40.0 ms."},
    {0, 20, 0.8f, "Rate", "hz", "Chorus modulation rate in hz.  0.0 to 20.0.  Default = 0.8 hz."},
    {0, 1, 0.03f, "Depth", "", "Chorus modulation depth.  0.0 to 1.0.  Default = 0.03."},
    {0, 1, 0, "Feedback", "",
     "Chorus feedback.  Controls how much of the wet signal gets fed back into the chorus buffer.  0.0 to 1.0.  "
     "Default = 0.0."},
};

// Built on the first call and shared by later ones, like the flange's descriptor.
const MIX_DSP_DESC* MixFxDescChorus() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix Chorus", FX_TYPE_CHORUS, FxInstanceSize<FxChorus>(), CHORUS_PARAMS, 8);
        d.m_create = FxChorusCreate;
        d.m_release = FxChorusRelease;
        d.m_reset = FxChorusReset;
        d.m_process = FxChorusRead;
        d.m_setParam = FxChorusSet;
        d.m_getParam = FxChorusGet;
        return d;
    }();
    return &s_desc;
}

}  // namespace IMixer
