/*
 * Turns a mono mix of the input into early reflections and a late tail, and adds both to the
 * active channels. The mix is filtered into a main delay line; one tap of it feeds two diffusers
 * and the early tapped line, the others feed eight damped lines whose outputs are mixed and fed
 * back. Init builds the buffers, then SetWorkBuffer must supply room for a block before Process
 * runs. Delay changes made between blocks are picked up at the start of Process and cross-faded
 * over that block. Buffers are power-of-two rings written backwards, so older samples lie at
 * higher indices.
 */
#include "Mixer/MixFxReverbCore.h"

#include <cmath>
#include <cstring>

#include "Mixer/MixMem.h"

namespace IMixer {

// Takes the whole part of log2 and goes one power higher: 1000 has exponent 9 and gives 1024. n
// must be positive.
int32_t SfxReverbNextPow2(int32_t n) {
    const int32_t e = int32_t(std::log(float(n)) / std::log(2.0f));
    return int32_t(1) << (e + 1);
}

static float* SfxReverbAllocLine(int32_t size) { return static_cast<float*>(MIX_CALLOC(size_t(size) * sizeof(float))); }

// Takes the pointer by reference and nulls it, which is what lets Clear and SetWorkBuffer test
// whether a buffer exists.
static void SfxReverbFree(float*& buffer) {
    MIX_FREE(buffer);
    buffer = nullptr;
}

// Tap 1 sits at the base time and the next seven at growing distances after it. With Init's values
// these are 0.06 s, then 0.0787 s, 0.0841 s and so on up to about 0.146 s.
void SfxReverbCore::SetLateTaps(float base, float spacing, float ratio, int32_t rate) {
    m_lateBaseDelay = base;
    m_tapDelay[1] = int32_t(base * float(rate));
    // A delay of d reads d - 1 samples behind the newest. A delay of 0 would point one slot past
    // the write position, at the oldest sample in the ring.
    if (m_tapDelay[1] < 1) m_tapDelay[1] = 1;
    float r = 1;
    for (int32_t k = 0; k < 7; ++k, r *= ratio) {
        m_lateTapTime[k] = base + spacing * r;
        m_tapDelay[2 + k] = int32_t(m_lateTapTime[k] * float(rate));
    }
}

// Each line is ratio times longer than the one before: Init's values run from 0.061 s to about
// 0.43 s. Output taps follow their own ratio, from 0.0015 s to about 0.022 s. Process recomputes
// both read positions at every block start.
void SfxReverbCore::SetLines(float firstTime, float ratio, float outFirst, float outRatio, int32_t rate) {
    float r = 1, outR = 1;
    for (int32_t i = 0; i < SFX_REVERB_LINES; ++i, r *= ratio, outR *= outRatio) {
        m_lineTime[i] = firstTime * r;
        m_lineLength[i] = int32_t(float(rate) * m_lineTime[i] + 0.5f);
        m_lineRead[i] = (m_lineLength[i] + m_lineWrite[i] - 1) & m_lineMask[i];
        m_lineOutTap[i] = int32_t(outFirst * float(rate) * outR + 0.5f);
        m_lineOutRead[i] = (m_lineWrite[i] + m_lineOutTap[i] - 1) & m_lineMask[i];
    }
}

// Returns 0, or the code of the buffer that could not be allocated; buffers obtained before a
// failure stay until Release. The opening Release also frees the work buffer, so SetWorkBuffer has
// to follow.
int32_t SfxReverbCore::Init(int32_t rate) {
    Release();
    m_mainWrite = m_erWrite = 0;
    m_allpassWrite[0] = m_allpassWrite[1] = 0;
    for (int32_t& w : m_lineWrite) w = 0;
    for (int32_t& m : m_lineMask) m = 0;

    m_reflectionsDelay = 0.04f;
    m_tapDelay[0] = int32_t(0.04f * float(rate));
    SetLateTaps(0.06f, 0.0187f, 1.29f, rate);
    // Equal previous and current delays keep the first block from cross-fading out of a place that
    // was never set.
    for (int32_t t = 0; t < SFX_REVERB_TAPS; ++t) m_previousTapDelay[t] = m_tapDelay[t], m_tapMoved[t] = false;

    float r = 1;
    for (int32_t k = 0; k < SFX_REVERB_ER_TAPS; ++k, r *= 1.59f) {
        m_erTapTime[k] = 0.005f * r;
        m_erTapLength[k] = int32_t(float(rate) * m_erTapTime[k]);
        // Process does not recompute the early and diffuser read positions. Each steps together
        // with its write index, so the distance set here is the delay.
        m_erTapRead[k] = m_erTapLength[k] - 1;
    }
    m_allpassDelayTime[0] = 0.0059f;
    m_allpassDelayTime[1] = 0.0077f;
    for (int32_t k = 0; k < 2; ++k) {
        m_allpassLength[k] = int32_t(float(rate) * m_allpassDelayTime[k]);
        m_allpassRead[k] = m_allpassLength[k] - 1;
    }

    SetLines(0.061f, 1.32f, 0.0015f, 1.47f, rate);
    for (int32_t i = 0; i < SFX_REVERB_LINES; ++i) m_previousLineLength[i] = m_lineLength[i], m_lineMoved[i] = false;

    // The density setting only shortens the lines, so their first lengths are the longest.
    for (int32_t i = 0; i < SFX_REVERB_LINES; ++i) {
        // At 48000 Hz the first line needs 2928 samples and gets 4096. The power of two lets a
        // single mask wrap an index, including the -1 that a step below 0 produces.
        m_lineSize[i] = SfxReverbNextPow2(int32_t(float(rate) * m_lineTime[i]) + 1);
        m_lineBuffer[i] = SfxReverbAllocLine(m_lineSize[i]);
        if (!m_lineBuffer[i]) return SFX_REVERB_ERR_LINE;
        m_lineMask[i] = m_lineSize[i] - 1;
        m_lineWrite[i] = 0;
    }
    // Room for the longest reflections delay plus reverb delay (0.3 + 0.1 s) and the spread.
    m_mainSize = SfxReverbNextPow2(int32_t((m_lateTapTime[6] + 0.4f - m_lateBaseDelay) * float(rate)) + 1);
    m_mainBuffer = SfxReverbAllocLine(m_mainSize);
    if (!m_mainBuffer) return SFX_REVERB_ERR_MAIN;
    m_mainMask = m_mainSize - 1;
    for (int32_t k = 0; k < 2; ++k) {
        m_allpassSize[k] = SfxReverbNextPow2(int32_t(float(rate) * m_allpassDelayTime[k]) + 1);
        m_allpassBuffer[k] = SfxReverbAllocLine(m_allpassSize[k]);
        if (!m_allpassBuffer[k]) return SFX_REVERB_ERR_ALLPASS;
        m_allpassMask[k] = m_allpassSize[k] - 1;
    }
    m_erSize = SfxReverbNextPow2(int32_t(m_erTapTime[6] * float(rate)) + 1);
    m_erBuffer = SfxReverbAllocLine(m_erSize);
    if (!m_erBuffer) return SFX_REVERB_ERR_EARLY;
    m_erMask = m_erSize - 1;

    m_monoCapacity = 0;
    for (int32_t i = 0; i < SFX_REVERB_LINES; ++i) {
        m_lineGain[i].Reset(0.32f);
        m_lineDamping[i].Reset(0.4f);
        // Must stay 1 minus the damping above; Process refreshes it at each block start.
        m_oneMinusDamping[i] = 0.6f;
    }
    m_diffusionTan.Reset(1);
    m_diffusionScale.Reset(1);
    m_diffusionScale.m_target = 0.25f;
    m_inputLowpass.Reset(0.98f);
    m_reflectionsGain.Reset(0);
    m_reverbGain.Reset(0);
    // These coefficients pass the signal unchanged, and a gain of 0 dB makes Process skip the
    // shelf altogether.
    m_shelfB0 = 1;
    m_shelfB1 = m_shelfB2 = m_shelfA1 = m_shelfA2 = m_shelfGainDb = 0;
    m_allpassCoefficient = 0.63f;
    Clear();
    return 0;
}

// Process writes the work buffer without checking it, so frames must cover the largest block and a
// false result means Process must not run. The old buffer goes first, and the capacity reads 0
// until the new one exists.
bool SfxReverbCore::SetWorkBuffer(int32_t frames) {
    if (frames == m_monoCapacity && m_monoBuffer) return true;
    SfxReverbFree(m_monoBuffer);
    m_monoCapacity = 0;
    m_monoBuffer = SfxReverbAllocLine(frames);
    if (!m_monoBuffer) return false;
    m_monoCapacity = frames;
    return true;
}

// Silences the signal history only; delays, gains and write positions stay. The pointer tests let
// it run before the work buffer exists.
void SfxReverbCore::Clear() {
    if (m_monoBuffer) std::memset(m_monoBuffer, 0, size_t(m_monoCapacity) * sizeof(float));
    for (int32_t i = 0; i < SFX_REVERB_LINES; ++i) {
        if (m_lineBuffer[i]) std::memset(m_lineBuffer[i], 0, size_t(m_lineSize[i]) * sizeof(float));
        m_dampState[i] = 0;
    }
    if (m_mainBuffer) std::memset(m_mainBuffer, 0, size_t(m_mainSize) * sizeof(float));
    if (m_erBuffer) std::memset(m_erBuffer, 0, size_t(m_erSize) * sizeof(float));
    for (int32_t k = 0; k < 2; ++k)
        if (m_allpassBuffer[k]) std::memset(m_allpassBuffer[k], 0, size_t(m_allpassSize[k]) * sizeof(float));
    m_lowpassState1 = m_lowpassState2 = m_shelfZ1 = m_shelfZ2 = 0;
}

void SfxReverbCore::Release() {
    SfxReverbFree(m_monoBuffer);
    m_monoCapacity = 0;
    for (float*& line : m_lineBuffer) SfxReverbFree(line);
    SfxReverbFree(m_mainBuffer);
    SfxReverbFree(m_erBuffer);
    SfxReverbFree(m_allpassBuffer[0]);
    SfxReverbFree(m_allpassBuffer[1]);
}

// n must not exceed the work buffer's capacity. The whole block is mixed to mono before any output
// is written, so in and out may be one buffer.
void SfxReverbCore::Process(const float* in, float* out, int32_t channels, int32_t n, float dryGain,
                            uint32_t activeMask) {
    if (n <= 0 || channels <= 0) return;
    // The guard keeps the recursive filters out of denormals while the input is silent; it
    // only feeds the wet path, so the dry signal leaves exactly as it came.
    for (int32_t j = 0; j < n; ++j) {
        const float guard = (j & 1) ? -1e-15f : 1e-15f;
        const float* frame = in + size_t(j) * size_t(channels);
        float sum = 0;
        for (int32_t c = 0; c < channels; ++c) sum += frame[c] + guard;
        m_monoBuffer[j] = sum;
    }

    for (int32_t t = 0; t < SFX_REVERB_TAPS; ++t) {
        // Starts one step early because the sample loop decrements each index before reading.
        m_tapRead[t] = (m_tapDelay[t] - 1 + m_mainWrite) & m_mainMask;
        m_tapMoved[t] = m_tapDelay[t] != m_previousTapDelay[t];
        if (m_tapMoved[t]) {
            m_tapOldRead[t] = (m_mainWrite - 1 + m_previousTapDelay[t]) & m_mainMask;
            // Updated only after the old read position is taken from it, so a change fades for one
            // block.
            m_previousTapDelay[t] = m_tapDelay[t];
        }
    }
    for (int32_t i = 0; i < SFX_REVERB_LINES; ++i) {
        m_lineRead[i] = (m_lineWrite[i] - 1 + m_lineLength[i]) & m_lineMask[i];
        m_lineOutRead[i] = (m_lineWrite[i] - 1 + m_lineOutTap[i]) & m_lineMask[i];
        m_lineMoved[i] = m_lineLength[i] != m_previousLineLength[i];
        if (m_lineMoved[i]) {
            m_lineOldRead[i] = (m_lineWrite[i] - 1 + m_previousLineLength[i]) & m_lineMask[i];
            m_previousLineLength[i] = m_lineLength[i];
        }
        // BlockStart comes before the m_ramp and m_current reads that follow it.
        m_lineGain[i].BlockStart();
        // A gain change alone takes the same cross-fade with both reads at one place: a
        // linear gain ramp.
        if (m_lineGain[i].m_ramp && !m_lineMoved[i]) {
            m_lineMoved[i] = true;
            m_lineOldRead[i] = (m_lineWrite[i] - 1 + m_previousLineLength[i]) & m_lineMask[i];
        }
        m_lineDamping[i].BlockStart();
        m_oneMinusDamping[i] = 1 - m_lineDamping[i].m_current;
    }
    m_reverbGain.BlockStart();
    m_reflectionsGain.BlockStart();
    m_inputLowpass.BlockStart();
    m_diffusionTan.BlockStart();
    m_diffusionScale.BlockStart();

    const int32_t lineCount = m_lineCount < SFX_REVERB_LINES ? m_lineCount : SFX_REVERB_LINES;
    const int32_t groups = 8 / channels;
    const float nf = float(n);
    for (int32_t j = 0; j < n; ++j) {
        const float jf = float(j), rest = float(n - j);
        // Input conditioning: two one-pole low-passes, then the low shelf when it cuts.
        const float c = m_inputLowpass.At(j, n);
        // The weights c and 1 - c add up to 1, so steady signals keep their level; a larger c lets
        // more treble through. The second stage uses the state just computed here.
        m_lowpassState1 = c * m_monoBuffer[j] + (1 - c) * m_lowpassState1;
        m_lowpassState2 = (1 - c) * m_lowpassState2 + c * m_lowpassState1;
        float y = m_lowpassState2;
        if (m_shelfGainDb != 0) {
            const float shelved = m_shelfB0 * y + m_shelfZ1;
            // The feedback coefficients are added, so they must arrive with their signs already
            // turned.
            m_shelfZ1 = m_shelfA1 * shelved + m_shelfB1 * y + m_shelfZ2;
            m_shelfZ2 = m_shelfB2 * y + m_shelfA2 * shelved;
            y = shelved;
        }
        m_mainWrite = (m_mainWrite - 1) & m_mainMask;
        m_mainBuffer[m_mainWrite] = y;

        // Early reflections: the reflections tap through two diffusers into the tapped line.
        const float reflGain = m_reflectionsGain.At(j, n);
        m_tapRead[0] = (m_tapRead[0] - 1) & m_mainMask;
        float r = reflGain * m_mainBuffer[m_tapRead[0]];
        if (m_tapMoved[0]) {
            m_tapOldRead[0] = (m_tapOldRead[0] - 1) & m_mainMask;
            // Slides linearly from the old tap to the new: at j = 0 only the old one sounds,
            // halfway through the block each counts half. r already contains the gain, so only the
            // old part is multiplied by it.
            r = (jf * r + rest * reflGain * m_mainBuffer[m_tapOldRead[0]]) / nf;
        }
        for (int32_t k = 0; k < 2; ++k) {
            m_allpassWrite[k] = (m_allpassWrite[k] - 1) & m_allpassMask[k];
            m_allpassRead[k] = (m_allpassRead[k] - 1) & m_allpassMask[k];
            // The delayed sample is read before the slot is written, because a length of 1 puts
            // both at the same place.
            const float v = m_allpassBuffer[k][m_allpassRead[k]] - m_allpassCoefficient * r;
            m_allpassBuffer[k][m_allpassWrite[k]] = r + m_allpassCoefficient * v;
            r = v;
        }
        m_erWrite = (m_erWrite - 1) & m_erMask;
        m_erBuffer[m_erWrite] = r;
        float early[SFX_REVERB_ER_TAPS + 1];
        // The diffused signal itself joins the taps, so the early signals pair up with the late
        // lines in the output sum.
        early[0] = r;
        for (int32_t k = 0; k < SFX_REVERB_ER_TAPS; ++k) {
            m_erTapRead[k] = (m_erTapRead[k] - 1) & m_erMask;
            early[k + 1] = m_erBuffer[m_erTapRead[k]];
        }

        // Late lines: feedback plus the line's main tap, scaled so the rotations keep energy.
        const float reverbGain = m_reverbGain.At(j, n);
        const float scale = m_diffusionScale.At(j, n);
        float s[SFX_REVERB_LINES] = {};
        for (int32_t i = 0; i < lineCount; ++i) {
            SfxRamp& gain = m_lineGain[i];
            // Line i is fed by main tap 1 + i; tap 0 belongs to the early reflections.
            m_tapRead[1 + i] = (m_tapRead[1 + i] - 1) & m_mainMask;
            float m = m_mainBuffer[m_tapRead[1 + i]];
            if (m_tapMoved[1 + i]) {
                m_tapOldRead[1 + i] = (m_tapOldRead[1 + i] - 1) & m_mainMask;
                m = (jf * m + rest * m_mainBuffer[m_tapOldRead[1 + i]]) / nf;
            }
            m_lineRead[i] = (m_lineRead[i] - 1) & m_lineMask[i];
            float f;
            if (m_lineMoved[i]) {
                m_lineOldRead[i] = (m_lineOldRead[i] - 1) & m_lineMask[i];
                // A line that moved while its gain held fades at that gain on both sides.
                const float before = gain.m_ramp ? gain.m_previous : gain.m_current;
                f = (before * m_lineBuffer[i][m_lineOldRead[i]] * rest +
                     m_lineBuffer[i][m_lineRead[i]] * gain.m_current * jf) / nf;
            } else {
                f = gain.m_current * m_lineBuffer[i][m_lineRead[i]];
            }
            const float x = scale * (f + reverbGain * m);
            const SfxRamp& damping = m_lineDamping[i];
            if (damping.m_ramp) {
                const float d = damping.At(j, n);
                // The damping value is the weight of the new sample: at 0.4 the state keeps 0.6 of
                // its past. This branch recomputes the weight per sample while it ramps; the other
                // uses the pair prepared for the block.
                m_dampState[i] = d * x + (1 - d) * m_dampState[i];
            } else {
                m_dampState[i] = m_oneMinusDamping[i] * m_dampState[i] + damping.m_current * x;
            }
            s[i] = m_dampState[i];
            // Moves on only after the feedback was read. The new slot is filled further down,
            // since its value depends on all the lines.
            m_lineWrite[i] = (m_lineWrite[i] - 1) & m_lineMask[i];
        }

        // Three stages of pairwise rotations mix every line into every other (24 multiply-adds).
        const float t = m_diffusionTan.At(j, n);
        // Each stage multiplies the energy by 1 + t * t, so at t = 1 the three together raise the
        // amplitude by about 2.83; m_diffusionScale works against this gain.
        const float o0 = s[0] + t * s[1], o1 = s[1] - t * s[0], o2 = s[2] + t * s[3], o3 = s[3] - t * s[2];
        const float o4 = s[4] + t * s[5], o5 = s[5] - t * s[4], o6 = s[6] + t * s[7], o7 = s[7] - t * s[6];
        const float o8 = o0 + t * o2, o9 = o1 + t * o3, o10 = o2 - t * o0, o11 = o3 - t * o1;
        const float o12 = o4 + t * o6, o13 = o5 + t * o7, o14 = o6 - t * o4, o15 = o7 - t * o5;
        const float mixed[SFX_REVERB_LINES] = {o9 + t * o13,  o10 + t * o14, o11 + t * o15, o12 - t * o8,
                                               o13 - t * o9,  o14 - t * o10, o15 - t * o11, o8 + t * o12};
        for (int32_t i = 0; i < lineCount; ++i) m_lineBuffer[i][m_lineWrite[i]] = mixed[i];

        float lines[SFX_REVERB_LINES];
        for (int32_t i = 0; i < SFX_REVERB_LINES; ++i) {
            // Output taps are read after this sample's writes, so a tap of 1 returns the value
            // just stored.
            m_lineOutRead[i] = (m_lineOutRead[i] - 1) & m_lineMask[i];
            lines[i] = m_lineBuffer[i][m_lineOutRead[i]];
        }
        const float* frameIn = in + size_t(j) * size_t(channels);
        float* frameOut = out + size_t(j) * size_t(channels);
        for (int32_t ch = 0; ch < channels; ++ch) {
            const float dry = frameIn[ch];
            // The test for 32 comes first because shifting a 32-bit value that far is undefined;
            // such channels pass dry at full level, without dryGain.
            if (ch >= 32 || !(activeMask & (1u << ch))) {
                frameOut[ch] = dry;
                continue;
            }
            float wet = 0;
            for (int32_t g = 0; g < groups; ++g) wet += lines[ch + g * channels] + early[ch + g * channels];
            frameOut[ch] = dryGain == 0 ? wet : dryGain * dry + wet;
        }
    }
}

}  // namespace IMixer
