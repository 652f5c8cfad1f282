// The echo effects: a multi-channel feedback echo over one interleaved 16-bit history, and
// the tracker-module echo with a float line per side. Both resize their lines in
// set-parameter under the system's DSP lock, so the mixer never reads a line being replaced.
#include <cstring>

#include "Mixer/MixFxFrame.h"
#include "Mixer/MixMem.h"

namespace IMixer {

// The largest delay line either echo asks of the pool.
constexpr uint64_t FX_MAX_LINE_BYTES = 0x7FFFFFF0u;

// ---- echo ---------------------------------------------------------------------------------

namespace {
// The history holds whole frames, so one position serves every channel: channel c of frame p sits
// at p * channels + c. When set-parameter cannot make a line, m_history is null and both m_length
// and m_historyBytes are 0, and the process callback tests the pointer before it touches any of
// them.
struct FxEcho {
    float m_delay, m_decay, m_dry, m_wet;
    int32_t m_maxChannels;
    int16_t* m_history;
    uint32_t m_historyBytes;
    uint32_t m_position, m_length;  // frames
    int32_t m_outputRate;
    int32_t m_channels;  // the channel count the history was sized for
    // The speaker mask of the previous block, kept so that the next one can tell which channels
    // were switched on or off.
    uint16_t m_lastMask;
};
}  // namespace

// Also called by FxEchoSet after it has made a new line, with the locks already held there. The
// byte count must belong to the current m_history, so the two are always changed together in
// FxEchoSet.
static MIX_RESULT FxEchoReset(MIX_DSP_CALL_STATE* state) {
    FxEcho* e = FxObject<FxEcho>(state);
    if (!e) return MIX_OK;
    e->m_position = 0;
    if (e->m_history) memset(e->m_history, 0, e->m_historyBytes);
    return MIX_OK;
}

// Serves both as the release callback and as the cleanup of a failed create. The pointer is nulled
// after the free, so a second call finds nothing to free.
static MIX_RESULT FxEchoRelease(MIX_DSP_CALL_STATE* state) {
    FxEcho* e = FxObject<FxEcho>(state);
    if (e && e->m_history) MIX_FREE(e->m_history);
    if (e) e->m_history = nullptr;
    return MIX_OK;
}

// Stores one parameter and rebuilds the history only if the delay or the channel count came out
// different, or if there is no history yet. Changing decay, dry or wet therefore keeps the running
// echo, while a new delay starts from silence. An unknown index stores nothing but still goes
// through the same check.
static MIX_RESULT FxEchoSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxEcho* e = FxObject<FxEcho>(state);
    if (!e) return MIX_OK;
    // Both old values have to be read before the assignments below overwrite them, because the
    // rebuild test compares against them.
    float oldDelay = e->m_delay;
    int32_t oldChannels = e->m_channels;
    int32_t rate = 0, channels = 0;
    MIX_RESULT r = FxOutputFormat(state, &rate, &channels, nullptr);
    if (r != MIX_OK) return r;
    FxDspLock dsp(state);
    e->m_outputRate = rate;
    // The output's channel count is only the starting value; a nonzero maximum replaces it below.
    // The comparison with oldChannels comes after that, so a fixed maximum does not trigger a
    // rebuild on each call.
    e->m_channels = channels;
    switch (index) {
    case 0: e->m_delay = value; break;
    case 1: e->m_decay = value; break;
    case 2: e->m_maxChannels = (int32_t)value; break;
    case 3: e->m_dry = value; break;
    case 4: e->m_wet = value; break;
    default: break;
    }
    if (e->m_maxChannels != 0) e->m_channels = e->m_maxChannels;
    FxConnectionLock connections(state);
    if (e->m_delay != oldDelay || e->m_channels != oldChannels || !e->m_history) {
        // Milliseconds times rate over 1000, rounded down: 500 ms at 48000 Hz is 24000 frames,
        // which for stereo takes 24000 * 2 * 2 = 96000 bytes. At least one frame is kept, because
        // the process loop reads and writes a slot before it tests for the wrap.
        uint64_t length = (uint64_t)(int64_t)((double)e->m_delay * e->m_outputRate) / 1000u;
        if (length < 1) length = 1;
        if (e->m_history) MIX_FREE(e->m_history);
        // Pointer and sizes are cleared before the new allocation, so the early return on failure
        // leaves no dangling line behind.
        e->m_history = nullptr;
        e->m_historyBytes = 0;
        e->m_length = 0;
        // The pool takes 32-bit sizes: a line that would not fit is an allocation failure.
        uint64_t bytes = (uint64_t)(uint32_t)e->m_channels * length * 2u;
        // The channel test comes first because the byte count casts to unsigned: a negative count
        // would turn into a huge one, and zero channels would ask for an empty line.
        if (e->m_channels > 0 && bytes < FX_MAX_LINE_BYTES) e->m_history = (int16_t*)MIX_CALLOC(bytes);
        if (e->m_history) e->m_length = (uint32_t)length;
        // Without a history the echo passes its blocks through until a change succeeds.
        if (!e->m_history) return MIX_ERR_NO_MEMORY;
        e->m_historyBytes = (uint32_t)bytes;
        // Needed for the position above all: one left from a longer line, say 20000, would index
        // far outside a new line of 4800 frames.
        FxEchoReset(state);
    }
    return MIX_OK;
}

// A failure while the defaults are applied may come after a history was already allocated, so the
// error path releases it before returning the code.
static MIX_RESULT FxEchoCreate(MIX_DSP_CALL_STATE* state) {
    FxEcho* e = FxConstruct<FxEcho>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    // With all bits set, the first block sees a change just for the channels that its mask leaves
    // inactive, and their columns are cleared once more at no harm.
    e->m_lastMask = 0xFFFF;
    MIX_RESULT r = FxApplyDefaults(state);
    if (r != MIX_OK) FxEchoRelease(state);
    return r;
}

// Zeroes the history column of every channel below `channels` whose active bit changed.
static void FxClearChangedColumns(int16_t* history, uint32_t frames, int32_t stride, int32_t channels,
                                  uint16_t changed) {
    // A column is one channel's samples across all frames: with a stride of 2, channel 1 of frame
    // 3 is element 3 * 2 + 1 = 7.
    for (int32_t c = 0; c < channels && c < FX_MAX_CHANNELS; ++c) {
        if (!((changed >> c) & 1)) continue;
        for (uint32_t p = 0; p < frames; ++p) history[(size_t)p * (uint32_t)stride + (uint32_t)c] = 0;
    }
}

// Each slot is read before it is overwritten, so what comes out was written exactly m_length
// frames earlier. The block's own channel count is the stride, not m_channels; that stays in
// bounds because a history with at least as many channels per frame has room for the narrower
// layout.
static MIX_RESULT FxEchoRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                             int32_t outChannels) {
    FxEcho* e = FxObject<FxEcho>(state);
    if (!in || !e) return MIX_OK;
    uint16_t mask = state->m_speakerMask;
    bool fits = e->m_history && e->m_channels >= channels;
    // An inactive channel neither reads nor writes its column, so the column still holds sound
    // from before it was switched off. Without this clearing, that old echo would be heard when
    // the channel comes back.
    if (mask != e->m_lastMask) {
        if (fits) FxClearChangedColumns(e->m_history, e->m_length, channels, channels, (uint16_t)(mask ^ e->m_lastMask));
        e->m_lastMask = mask;
    }
    // A history sized for fewer channels than arrive cannot hold them: pass the block.
    if (!fits || !FxAnyActive(mask, channels)) return FxCopy(out, in, n, outChannels), MIX_OK;
    const float dry = e->m_dry, wet = e->m_wet, decay = e->m_decay;
    int16_t* history = e->m_history;
    for (uint32_t f = 0; f < n; ++f) {
        int16_t* h = history + (size_t)e->m_position * (uint32_t)channels;
        const float* x = in + (size_t)f * (uint32_t)channels;
        float* y = out + (size_t)f * (uint32_t)channels;
        for (int32_t c = 0; c < channels; ++c) {
            if (!FxActive(mask, c)) {
                y[c] = x[c];
                continue;
            }
            float held = h[c] * 0.00003051851f;  // 1 / 32767
            // With dry and wet 1, decay 0.5, input 0.5 and a held 0.4, the output is 0.9 and the
            // line gets 0.5 + 0.5 * 0.4 = 0.7, stored as 22936. Dry and wet shape the output alone
            // and never enter the feedback.
            float v = x[c] + decay * held;
            y[c] = dry * x[c] + wet * held;
            // Converting a float beyond the int16_t range would be undefined or wrap into a loud
            // click, so the feedback saturates. A NaN fails both comparisons and is stored as
            // -32768. The output sample itself is not limited.
            h[c] = v > 1.0f ? (int16_t)32767 : v >= -1.0f ? (int16_t)(int32_t)(v * 32767.0f) : (int16_t)-32768;
        }
        // Advances once per frame, after all channels have used the slot.
        if (++e->m_position >= e->m_length) e->m_position = 0;
    }
    return MIX_OK;
}

// Numbers are returned in the units that set-parameter takes, while the text shows decay and the
// mixes as percentages: a decay of 0.5 gives the value 0.5 and the text 50.0. An unknown index
// leaves the caller's value untouched.
static MIX_RESULT FxEchoGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxEcho* e = FxObject<FxEcho>(state);
    if (!e) return MIX_OK;
    float v = 0;
    switch (index) {
    case 0: v = e->m_delay, FxText(text, "%.02f", v); break;
    case 1: v = e->m_decay, FxText(text, "%.1f", v * 100.0); break;
    case 2: v = (float)e->m_maxChannels, FxTextInt(text, e->m_maxChannels); break;
    case 3: v = e->m_dry, FxText(text, "%.1f", v * 100.0); break;
    case 4: v = e->m_wet, FxText(text, "%.1f", v * 100.0); break;
    default: return MIX_OK;
    }
    if (value) *value = v;
    return MIX_OK;
}

// The row order is the parameter index used by the switches in FxEchoSet and FxEchoGet, so a row
// cannot be moved or inserted without changing both.
static const MIX_DSP_PARAM ECHO_PARAMS[5] = {
    {1, 5000, 500, "Delay", "ms", "Echo delay in ms.  10  to 5000.  Default = 500."},
    {0, 1, 0.5f, "Decay", "%", "Echo decay per delay.  0 to 1.  1.0 = No decay, 0.0 = total decay.  Default = 0.5."},
    {0, 16, 0, "Max channels", "channels",
     "Maximum channels supported.  0 to 16.  0 = same as qmix's default output polyphony, 1 = mono, 2 = stereo etc.  "
     "Default = 0.  It is suggested to leave at 0!"},
    {0, 1, 1, "Drymix", "%", "Volume of original signal to pass to output.  0.0 to 1.0. Default = 1.0."},
    {0, 1, 1, "Wetmix", "%", "Volume of echo delay signal to pass to output.  0.0 to 1.0. Default = 1.0."},
};

// The static is built on the first call and lives until the program ends, so callers can hold on
// to the pointer. The instance size must be that of the type the callbacks fetch with FxObject.
const MIX_DSP_DESC* MixFxDescEcho() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix Echo", FX_TYPE_ECHO, FxInstanceSize<FxEcho>(), ECHO_PARAMS, 5);
        d.m_create = FxEchoCreate;
        d.m_release = FxEchoRelease;
        d.m_reset = FxEchoReset;
        d.m_process = FxEchoRead;
        d.m_setParam = FxEchoSet;
        d.m_getParam = FxEchoGet;
        return d;
    }();
    return &s_desc;
}

// ---- tracker-module echo ----------------------------------------------------------------

namespace {
// Each side has its own line, length and position, since the two delays may differ and the lines
// then wrap at different times.
struct FxItEcho {
    float m_wetDryMix, m_feedback;  // 0..1
    float m_delay[2];               // ms, left and right
    bool m_panDelay;
    float* m_buffer[2];
    uint32_t m_bufferBytes[2];
    uint32_t m_position[2];
    uint32_t m_length[2];  // samples
    int32_t m_outputRate;
    uint16_t m_lastMask;
};
}  // namespace

static MIX_RESULT FxItEchoReset(MIX_DSP_CALL_STATE* state) {
    FxItEcho* e = FxObject<FxItEcho>(state);
    if (!e) return MIX_OK;
    for (int32_t s = 0; s < 2; ++s) {
        e->m_position[s] = 0;
        if (e->m_buffer[s]) memset(e->m_buffer[s], 0, e->m_bufferBytes[s]);
    }
    return MIX_OK;
}

// The loop variable is a reference to the member pointer, so the null is written into the object
// and a repeated release is harmless.
static MIX_RESULT FxItEchoRelease(MIX_DSP_CALL_STATE* state) {
    FxItEcho* e = FxObject<FxItEcho>(state);
    if (!e) return MIX_OK;
    for (float*& b : e->m_buffer) {
        if (b) MIX_FREE(b);
        b = nullptr;
    }
    return MIX_OK;
}

// Mix and feedback arrive as percentages and are stored as fractions, 50 becoming 0.5; the delays
// stay in milliseconds.
static MIX_RESULT FxItEchoSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxItEcho* e = FxObject<FxItEcho>(state);
    if (!e) return MIX_OK;
    float old[2] = {e->m_delay[0], e->m_delay[1]};
    int32_t rate = 0;
    MIX_RESULT r = FxOutputFormat(state, &rate, nullptr, nullptr);
    if (r != MIX_OK) return r;
    FxDspLock dsp(state);
    e->m_outputRate = rate;
    float v = value * 0.01f;
    switch (index) {
    case 0: e->m_wetDryMix = v; break;
    case 1: e->m_feedback = v; break;
    case 2: e->m_delay[0] = value; break;
    case 3: e->m_delay[1] = value; break;
    case 4: e->m_panDelay = value >= 0.5f; break;
    default: break;
    }
    bool replaced = false;
    for (int32_t s = 0; s < 2; ++s) {
        // A side keeps its line if its delay is unchanged, but a side without a line is tried
        // again on any parameter change.
        if (e->m_delay[s] == old[s] && e->m_buffer[s]) continue;
        // Before its delay is set (while create applies the defaults) a side gets one sample.
        uint64_t length = (uint64_t)(int64_t)((double)e->m_delay[s] * rate) / 1000u;
        if (length < 1) length = 1;
        if (e->m_buffer[s]) MIX_FREE(e->m_buffer[s]);
        uint64_t bytes = length * sizeof(float);
        e->m_buffer[s] = bytes < FX_MAX_LINE_BYTES ? (float*)MIX_CALLOC(bytes) : nullptr;
        e->m_bufferBytes[s] = e->m_buffer[s] ? (uint32_t)bytes : 0;
        e->m_length[s] = e->m_buffer[s] ? (uint32_t)length : 0;
        if (!e->m_buffer[s]) return MIX_ERR_NO_MEMORY;  // the next change tries again
        replaced = true;
    }
    // This clears both sides, so changing one delay also drops the echo still running on the
    // other.
    if (replaced) FxItEchoReset(state);
    return MIX_OK;
}

static MIX_RESULT FxItEchoCreate(MIX_DSP_CALL_STATE* state) {
    FxItEcho* e = FxConstruct<FxItEcho>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    e->m_lastMask = 0xFFFF;
    MIX_RESULT r = FxApplyDefaults(state);
    if (r != MIX_OK) FxItEchoRelease(state);
    return r;
}

// Handles the first two channels as left and right, one whole side after the other; mono uses the
// left line alone. Further channels are passed through.
static MIX_RESULT FxItEchoRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                               int32_t outChannels) {
    FxItEcho* e = FxObject<FxItEcho>(state);
    if (!in || !e) return MIX_OK;
    int32_t sides = channels < 2 ? channels : 2;
    uint16_t mask = state->m_speakerMask;
    if (mask != e->m_lastMask) {
        for (int32_t s = 0; s < 2; ++s)
            if ((((mask ^ e->m_lastMask) >> s) & 1) && e->m_buffer[s]) memset(e->m_buffer[s], 0, e->m_bufferBytes[s]);
        e->m_lastMask = mask;
    }
    if (!FxAnyActive(mask, sides)) return FxCopy(out, in, n, outChannels), MIX_OK;
    // Copies the whole block first, then the side loop overwrites channels 0 and 1. With one or
    // two channels nothing is copied here, which is why a side that is skipped has to copy its own
    // channel.
    if (channels > 2) FxCopy(out, in, n, channels);
    const float mix = e->m_wetDryMix, feedback = e->m_feedback;
    for (int32_t s = 0; s < sides; ++s) {
        float* line = e->m_buffer[s];
        // A side whose line could not be made passes its channel unchanged.
        if (!FxActive(mask, s) || !line) {
            FxCopyChannel(out, in, n, channels, s);
            continue;
        }
        uint32_t position = e->m_position[s], length = e->m_length[s];
        for (uint32_t f = 0; f < n; ++f) {
            size_t i = (size_t)f * (uint32_t)channels + (uint32_t)s;
            float x = in[i], b = line[position];
            // With mix 0.5, feedback 0.5, input 1 and a delayed 0.4, the output is 0.7 and the
            // line gets 1.2. The line is float, so values above 1 are kept, not clamped as in the
            // 16-bit echo.
            out[i] = x * (1.0f - mix) + mix * b;
            line[position] = x + b * feedback;
            if (++position >= length) position = 0;
        }
        e->m_position[s] = position;
    }
    return MIX_OK;
}

// Undoes the percentage scaling of FxItEchoSet, so a caller reads back the scale it wrote.
static MIX_RESULT FxItEchoGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxItEcho* e = FxObject<FxItEcho>(state);
    if (!e) return MIX_OK;
    float v = 0;
    switch (index) {
    case 0: v = e->m_wetDryMix * 100.0f, FxText(text, "%.1f", v); break;
    case 1: v = e->m_feedback * 100.0f, FxText(text, "%.1f", v); break;
    case 2: v = e->m_delay[0], FxText(text, "%.02f", v); break;
    case 3: v = e->m_delay[1], FxText(text, "%.02f", v); break;
    case 4: v = e->m_panDelay ? 1.0f : 0.0f, FxTextWord(text, e->m_panDelay ? "on" : "off"); break;
    default: return MIX_OK;
    }
    if (value) *value = v;
    return MIX_OK;
}

// Rows are indexed by the same numbers as the cases in FxItEchoSet and FxItEchoGet.
static const MIX_DSP_PARAM IT_ECHO_PARAMS[5] = {
    {0, 100, 50, "WetDryMix", "",
     "Ratio of wet (processed) signal to dry (unprocessed) signal. Must be in the range from 0.0 through 100.0 (all "
     "wet). The default value is 50."},
    {0, 100, 50, "Feedback", "%",
     "Percentage of output fed back into input, in the range from 0.0 through 100.0. The default value is 50."},
    {1, 2000, 500, "LeftDelay", "ms",
     "Delay for left channel, in milliseconds, in the range from 1.0 through 2000.0. The default value is 500 ms."},
    {1, 2000, 500, "RightDelay", "ms",
     "Delay for right channel, in milliseconds, in the range from 1.0 through 2000.0. The default value is 500 ms."},
    {0, 1, 0, "PanDelay", "",
     "Value that specifies whether to swap left and right delays with each successive echo. The default value is "
     "zero, meaning no swap. Possible values are defined as 0.0 (equivalent to FALSE) and 1.0 (equivalent to TRUE)."},
};

const MIX_DSP_DESC* MixFxDescItEcho() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix IT Echo", FX_TYPE_IT_ECHO, FxInstanceSize<FxItEcho>(), IT_ECHO_PARAMS, 5);
        d.m_create = FxItEchoCreate;
        d.m_release = FxItEchoRelease;
        d.m_reset = FxItEchoReset;
        d.m_process = FxItEchoRead;
        d.m_setParam = FxItEchoSet;
        d.m_getParam = FxItEchoGet;
        return d;
    }();
    return &s_desc;
}

}  // namespace IMixer
