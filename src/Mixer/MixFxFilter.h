// Coefficients of the filter effects that tests and benchmarks check on their own; the
// effects themselves are registered through MixFxFrame.h.
#pragma once

#include <cstdint>

namespace IMixer {

// The tracker-module resonant low-pass: y = g x + fb0 y1 + fb1 y2. g is 0 when the filter
// would pass less than 1e-5; fb0 = 2 and fb1 = -1 when the poles sit on the unit circle.
void FxItLowpassCoefficients(float rate, float cutoff, float resonance, float* g, float* fb0, float* fb1);

// One second-order section of the 24 dB/octave low-pass, in the form
// w = x - den1 w1 - den2 w2; y = w + num1 w1 + num2 w2, with its gain k folded in at the input.
struct FxLowpassSection {
    float m_den1, m_den2, m_num1, m_num2, m_gain;
};
// The two sections for a cutoff (Hz) and resonance at `rate`; false (sections untouched)
// for a resonance below 1.
bool FxLowpassSections(float rate, float cutoff, float resonance, FxLowpassSection sections[2]);

}  // namespace IMixer
