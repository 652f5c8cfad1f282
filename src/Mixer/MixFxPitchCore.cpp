// The phase vocoder behind "QMix Pitch Shifter".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Mixer/MixFxPitch.h"
#include "Mixer/MixMem.h"

namespace IMixer {

// Rows stand in parameter-index order, because ApplyDefaults passes the row number straight to
// SetParameter.
const MIX_DSP_PARAM PITCH_SHIFTER_PARAMS[PITCH_PARAM_COUNT] = {
    {0.5f, 2, 1, "Pitch", "x",
     "Pitch value.  0.5 to 2.0.  Default = 1.0. 0.5 = one octave down, 2.0 = one octave up.  1.0 does not change "
     "the pitch."},
    {256, 4096, 1024, "FFT size", "",
     "FFT window size.  256, 512, 1024, 2048, 4096.  Default = 1024.  Increase this to reduce 'smearing'.  This "
     "effect is a warbling sound similar to when an mp3 is encoded at very low bitrates."},
    {1, 32, 4, "Overlap", "",
     "Window overlap.  1 to 32.  Default = 4.  Increase this to reduce 'tremolo' effect.  Increasing it by a "
     "factor of 2 doubles the CPU usage."},
    {0, 16, 0, "Max channels", "channels",
     "Maximum channels supported.  0 to 16.  0 = same as qmix's default output polyphony, 1 = mono, 2 = stereo "
     "etc.  See remarks for more.  Default = 0.  It is suggested to leave at 0!"},
};

// The first half of a 1024-point Hann window; every frame size's window comes from it.
constexpr int32_t PITCH_HANN_ENTRIES = 513;
// Built on the first call and shared from then on. Entry 0 is 0, entry 256 is 0.5 and entry 512 is
// the peak of 1, so the falling half of a window reads entry 1024 - i.
static const float* PitchHannHalf() {
    static const struct Table {
        float v[PITCH_HANN_ENTRIES];
        Table() {
            for (int32_t i = 0; i < PITCH_HANN_ENTRIES; ++i) v[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / 1024.0));
        }
    } table;
    return table.v;
}

// Zeroes the signal history but leaves the window, cosine table and frame size as they are. A
// rover of 0 marks a fresh channel; ProcessChannel replaces it with the real start position.
void PitchShiftChannel::Clear() {
    std::memset(m_inputFifo, 0, sizeof m_inputFifo);
    std::memset(m_outputFifo, 0, sizeof m_outputFifo);
    std::memset(m_lastPhase, 0, sizeof m_lastPhase);
    std::memset(m_sumPhase, 0, sizeof m_sumPhase);
    std::memset(m_outputAccumulator, 0, sizeof m_outputAccumulator);
    m_rover = 0;
    m_phasesStale = false;
}

// Channel memory waits for the first SetParameter, which is where the channel count becomes known.
MIX_RESULT EffectPitchShifter::Create() {
    m_cos.Fill();
    m_overlap = PITCH_OVERLAP;
    m_pitch = 1;
    m_channels = nullptr;
    m_work = static_cast<PitchShiftWork*>(MIX_CALLOC(sizeof(PitchShiftWork)));
    return m_work ? MIX_OK : MIX_ERR_NO_MEMORY;
}

MIX_RESULT EffectPitchShifter::ApplyDefaults(int32_t rate, int32_t outputChannels) {
    for (int32_t i = 0; i < PITCH_PARAM_COUNT; ++i) {
        const MIX_RESULT r = SetParameter(i, PITCH_SHIFTER_PARAMS[i].m_default, rate, outputChannels);
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

// The window is applied twice, before the forward transform and after the inverse, so the scale
// acts squared, as 4 / (n * overlap). That offsets the factor n of the unnormalised transform pair
// and the number of frames added on top of each other. With n = 1024 and an overlap of 4 the scale
// is 1/32.
void EffectPitchShifter::BuildWindow() {
    const float* hann = PitchHannHalf();
    const int32_t n = m_fftSize;
    const float scale = 1.0f / std::sqrt(float(n) * float(m_overlap) * 0.25f);
    for (int32_t i = 0; i < n; ++i) {
        float v;
        if (n == 1024) {
            v = hann[i <= 512 ? i : 1024 - i];
        } else {
            // Maps i onto the 1024-point curve and mirrors the second half. For n = 4096, i = 3000
            // lands on 750 and reads 274; for n = 2048, i = 1 lands on 0.5, midway between entries
            // 0 and 1.
            float at = float(i) * 1024.0f / float(n);
            if (at > 512) at = 1024 - at;
            const int32_t whole = int32_t(at);
            const float frac = at - float(whole);
            // Whole positions (512 among them) read their entry alone.
            v = frac == 0 ? hann[whole] : hann[whole] + frac * (hann[whole + 1] - hann[whole]);
        }
        m_window[i] = v * scale;
    }
}

// Stores one value, then rebuilds only what differs from the state saved on entry. Rate and output
// channel count are taken anew on each call, so setting any parameter can also resize the channel
// array.
MIX_RESULT EffectPitchShifter::SetParameter(int32_t index, float value, int32_t rate, int32_t outputChannels) {
    const float oldPitch = m_pitch;
    const int32_t oldFft = m_fftSize, oldOverlap = m_overlap, oldChannels = m_channelCount;
    switch (index) {
    case PITCH_PARAM_PITCH: m_pitch = value == 0 ? 1 : value; break;
    case PITCH_PARAM_FFT_SIZE:
        m_fftSize = PITCH_MAX_FFT;
        // Rounds up to the next power of two: 1500 becomes 2048, and a value above the largest
        // size keeps the maximum set before the loop.
        for (int32_t size = PITCH_MIN_FFT; size <= PITCH_MAX_FFT; size *= 2) {
            if (float(size) >= value) {
                m_fftSize = size;
                break;
            }
        }
        break;
    // The overlap stays at the constant whatever value is passed. The frame step and latency are
    // computed from PITCH_OVERLAP, so the window scale must use the same number.
    case PITCH_PARAM_OVERLAP: m_overlap = PITCH_OVERLAP; break;
    case PITCH_PARAM_MAX_CHANNELS: m_maxChannels = int32_t(value); break;
    default: break;
    }
    m_outputRate = rate;
    m_channelCount = m_maxChannels != 0 ? m_maxChannels : outputChannels;

    // FIFO positions and stored phases have meaning for one frame size only, so existing channels
    // restart from silence after the window is rebuilt.
    if (m_fftSize != oldFft || m_overlap != oldOverlap) {
        BuildWindow();
        if (m_channels) {
            for (int32_t c = 0; c < oldChannels; ++c) m_channels[c].m_window = m_window;
            Reset();
        }
    }
    // A new channel count discards every channel's history. If the allocation fails, m_channels
    // stays null: Read then passes audio through unshifted, and the next SetParameter tries again.
    if (m_channelCount != oldChannels || !m_channels) {
        MIX_FREE(m_channels);
        m_channels = nullptr;
        if (m_channelCount > 0) {
            m_channels = static_cast<PitchShiftChannel*>(MIX_CALLOC(size_t(m_channelCount) * sizeof(PitchShiftChannel)));
            if (!m_channels) return MIX_ERR_NO_MEMORY;
            for (int32_t c = 0; c < m_channelCount; ++c) {
                m_channels[c].Clear();
                m_channels[c].m_window = m_window;
                m_channels[c].m_cos = &m_cos;
            }
        }
    }
    // Synthesis phases accumulated at the old pitch don't fit the new one. They are only marked
    // here; ProcessChannel clears them at the channel's next audible block.
    if (m_pitch != oldPitch && m_channels)
        for (int32_t c = 0; c < m_channelCount; ++c) m_channels[c].m_phasesStale = true;
    // Transform takes its stage count and bit-reversal width from this: 10 for a size of 1024.
    m_fftSizeLog2 = 0;
    while ((1 << m_fftSizeLog2) < m_fftSize) ++m_fftSizeLog2;
    return MIX_OK;
}

// Either pointer may be null, and text needs room for 32 bytes. An unknown index returns MIX_OK
// and writes nothing.
MIX_RESULT EffectPitchShifter::GetParameter(int32_t index, float* value, char* text) {
    float v;
    switch (index) {
    case PITCH_PARAM_PITCH:
        if (value) *value = m_pitch;
        if (text) std::snprintf(text, 32, "%.02f", double(m_pitch));
        return MIX_OK;
    case PITCH_PARAM_FFT_SIZE: v = float(m_fftSize); break;
    case PITCH_PARAM_OVERLAP: v = float(m_overlap); break;
    case PITCH_PARAM_MAX_CHANNELS: v = float(m_maxChannels); break;
    default: return MIX_OK;
    }
    if (value) *value = v;
    if (text) std::snprintf(text, 32, "%d", int32_t(v));
    return MIX_OK;
}

MIX_RESULT EffectPitchShifter::Reset() {
    if (!m_channels) return MIX_OK;
    for (int32_t c = 0; c < m_channelCount; ++c) {
        m_channels[c].Clear();
        m_channels[c].m_cos = &m_cos;
    }
    return MIX_OK;
}

void EffectPitchShifter::Release() {
    MIX_FREE(m_channels);
    m_channels = nullptr;
    MIX_FREE(m_work);
    m_work = nullptr;
}

MIX_RESULT EffectPitchShifter::Read(const float* in, float* out, uint32_t length, int32_t channels,
                                    uint16_t activeMask) {
    if (!in || channels <= 0) return MIX_OK;
    // Too few channel states for the block means that no channel is shifted, not just the surplus
    // ones.
    if (m_channelCount < channels || !m_channels || !m_work || !FxAnyActive(activeMask, channels)) {
        FxCopy(out, in, length, channels);
        return MIX_OK;
    }
    for (int32_t c = 0; c < channels; ++c) {
        if (!FxActive(activeMask, c)) {
            FxCopyChannel(out, in, length, channels, c);
            continue;
        }
        PitchShiftChannel* ch = &m_channels[c];
        ch->m_fftSize = m_fftSize;
        ch->m_fftSizeLog2 = m_fftSizeLog2;
        ProcessChannel(ch, in + c, out + c, length, channels);
    }
    return MIX_OK;
}

// Streams samples through the FIFOs and calls Frame once per step. The rover runs from latency to
// size - 1; below it lie the older samples shared with earlier frames. A size of 1024 with an
// overlap of 4 gives a step of 256 and a latency of 768.
void EffectPitchShifter::ProcessChannel(PitchShiftChannel* ch, const float* in, float* out, uint32_t n,
                                        int32_t stride) {
    // A silent block costs nothing and leaves the channel where it was.
    float level = 0;
    for (uint32_t f = 0; f < n; ++f) level += std::fabs(in[size_t(f) * size_t(stride)]);
    if (level < 0.001f) {
        for (uint32_t f = 0; f < n; ++f) out[size_t(f) * size_t(stride)] = 0;
        return;
    }
    const int32_t size = ch->m_fftSize;
    const int32_t latency = size - size / PITCH_OVERLAP;
    if (ch->m_rover == 0) ch->m_rover = latency;
    if (ch->m_phasesStale) {
        std::memset(ch->m_lastPhase, 0, sizeof ch->m_lastPhase);
        std::memset(ch->m_sumPhase, 0, sizeof ch->m_sumPhase);
        ch->m_phasesStale = false;
    }
    for (uint32_t f = 0; f < n; ++f) {
        const size_t at = size_t(f) * size_t(stride);
        // Read before writing: in and out may be one buffer.
        const float x = in[at];
        ch->m_inputFifo[ch->m_rover] = x;
        // The output index runs from 0 to step - 1, over the samples the previous Frame finished.
        out[at] = ch->m_outputFifo[ch->m_rover - latency];
        if (++ch->m_rover >= size) {
            ch->m_rover = latency;
            Frame(ch);
        }
    }
}

// Runs one analysis, bin shift and resynthesis over the input FIFO, leaves step finished samples
// in the output FIFO and moves both histories on by one step. The work buffers are shared by all
// channels and hold nothing from frame to frame; what must persist lives in the channel.
void EffectPitchShifter::Frame(PitchShiftChannel* ch) {
    PitchShiftWork& w = *m_work;
    const int32_t size = ch->m_fftSize, half = size / 2, step = size / PITCH_OVERLAP;
    const int32_t latency = size - step;
    const double binHz = double(m_outputRate) / size;
    const double expected = 2 * M_PI * step / size;
    const float* window = ch->m_window;
    float* buf = w.m_transform;

    for (int32_t k = 0; k < size; ++k) {
        buf[2 * k] = window[k] * ch->m_inputFifo[k];
        buf[2 * k + 1] = 0;
    }
    Transform(buf, -1);

    // Analysis: each bin's true frequency from how far its phase moved since the last frame.
    for (int32_t k = 0; k <= half; ++k) {
        const float re = buf[2 * k], im = buf[2 * k + 1];
        // Doubled because only bins 0 to half are resynthesised; the mirrored upper half is zeroed
        // before the inverse transform.
        const float magnitude = 2 * std::sqrt(re * re + im * im);
        double phase;
        if (im == 0)
            phase = 0;
        else if (re == 0)
            phase = im > 0 ? M_PI / 2 : -M_PI / 2;
        else
            phase = std::atan2(double(im), double(re));
        // What remains after the advance expected of a tone exactly at the bin's centre is the
        // deviation from that centre.
        double d = phase - ch->m_lastPhase[k] - k * expected;
        ch->m_lastPhase[k] = float(phase);
        // Wraps d into -pi..pi by removing an even number of half turns. For d = 4, q goes from 1
        // to 2 and d becomes 4 - 2 pi, about -2.28; for d = -4, q goes from -1 to -2 and d becomes
        // about 2.28.
        int64_t q = int64_t(d / M_PI);
        q = q >= 0 ? q + (q & 1) : q - (q & 1);
        d -= M_PI * double(q);
        w.m_analysisMagnitude[k] = magnitude;
        // With an overlap of 4, a leftover of pi / 2 means the tone lies one whole bin above the
        // centre.
        w.m_analysisFrequency[k] = float(k * binHz + d * PITCH_OVERLAP * binHz / (2 * M_PI));
    }

    std::fill(w.m_synthesisMagnitude, w.m_synthesisMagnitude + size, 0.0f);
    std::fill(w.m_synthesisFrequency, w.m_synthesisFrequency + size, 0.0f);
    for (int32_t k = 0; k <= half; ++k) {
        // Rounds to the nearest target bin. At pitch 0.5, bins 1 and 2 both land on 1: their
        // magnitudes add and the later frequency wins. At pitch 2 the odd targets stay empty, and
        // bins pushed past half are dropped.
        const int32_t j = int32_t(float(k) * m_pitch + 0.5f);
        if (j > half) continue;
        w.m_synthesisFrequency[j] = w.m_analysisFrequency[k] * m_pitch;
        w.m_synthesisMagnitude[j] += w.m_analysisMagnitude[k];
    }

    // Synthesis: phases advance by each bin's new frequency.
    for (int32_t k = 0; k <= half; ++k) {
        double sum = ch->m_sumPhase[k];
        // The inverse of the analysis formula. An empty bin has frequency 0, so the two terms
        // cancel and its phase holds.
        sum += k * expected + (w.m_synthesisFrequency[k] / binHz - k) * 2 * M_PI / PITCH_OVERLAP;
        // Removes whole turns to keep float precision; the result stays under one full turn either
        // way, so a sum of 7 becomes about 0.72.
        if (sum > M_PI || sum < -M_PI) sum -= double(int64_t(sum / (2 * M_PI))) * 2 * M_PI;
        ch->m_sumPhase[k] = float(sum);
        const float turns = float(sum / (2 * M_PI));
        buf[2 * k] = w.m_synthesisMagnitude[k] * m_cos.Cos(turns);
        buf[2 * k + 1] = w.m_synthesisMagnitude[k] * m_cos.Sin(turns);
    }
    for (int32_t k = size + 2; k < 2 * size; ++k) buf[k] = 0;
    Transform(buf, 1);

    for (int32_t k = 0; k < size; ++k) ch->m_outputAccumulator[k] += window[k] * buf[2 * k];
    // No later frame adds to the first step samples, so they are final. The rest moves down, and
    // the vacated end must be zero before the next frame adds to it.
    std::memcpy(ch->m_outputFifo, ch->m_outputAccumulator, size_t(step) * sizeof(float));
    std::memmove(ch->m_outputAccumulator, ch->m_outputAccumulator + step, size_t(latency) * sizeof(float));
    std::memset(ch->m_outputAccumulator + latency, 0, size_t(step) * sizeof(float));
    // Keeps the newest latency samples at the front, right below where the rover restarts.
    std::memmove(ch->m_inputFifo, ch->m_inputFifo + step, size_t(latency) * sizeof(float));
}

// In-place radix-2 transform over interleaved real and imaginary parts, without normalisation;
// sign -1 is forward, 1 is inverse. It reads the effect's own frame size, which Read copies into
// the channel first.
void EffectPitchShifter::Transform(float* buf, int32_t sign) {
    const int32_t size = m_fftSize, bits = m_fftSizeLog2;
    for (int32_t i = 1; i < size - 1; ++i) {
        int32_t j = 0;
        // Reverses the index bits; with 10 bits, 1 trades places with 512. The i < j test makes
        // each pair swap once instead of swapping back.
        for (int32_t b = 0; b < bits; ++b) j |= ((i >> b) & 1) << (bits - 1 - b);
        if (i < j) {
            std::swap(buf[2 * i], buf[2 * j]);
            std::swap(buf[2 * i + 1], buf[2 * j + 1]);
        }
    }
    // Spans in floats: 4 (two values) doubling up to the whole buffer.
    for (int32_t span = 4, stage = 0; stage < bits; ++stage, span *= 2) {
        const int32_t halfSpan = span / 2;
        // halfSpan counts floats, which equals the number of complex values in the span, so this
        // is one step of the span's circle: a quarter turn at the second stage.
        const float turns = 1.0f / float(halfSpan);
        const float wr = m_cos.Cos(turns), wi = float(sign) * m_cos.Sin(turns);
        float ur = 1, ui = 0;
        for (int32_t j = 0; j < halfSpan; j += 2) {
            for (int32_t i = j; i < 2 * size; i += span) {
                float* a = buf + i;
                float* b = a + halfSpan;
                const float tr = b[0] * ur - b[1] * ui, ti = b[0] * ui + b[1] * ur;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
            // Held apart because the next line still needs the old ur.
            const float next = ur * wr - ui * wi;
            ui = ur * wi + ui * wr;
            ur = next;
        }
    }
}

}  // namespace IMixer
