// Measures of sound for the mixing tests: the frequency of the strongest spectral peak, the
// amplitude of one frequency and the RMS level of one channel of an interleaved block.
// Header-only; any test may use it.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

// RMS of channel `channel` of `frames` interleaved frames.
template <class T>
double AudioRms(const T* samples, size_t frames, int channels, int channel, double scale = 1.0) {
    double sum = 0;
    for (size_t f = 0; f < frames; ++f) {
        double v = (double)samples[f * (size_t)channels + (size_t)channel] * scale;
        sum += v * v;
    }
    return frames ? std::sqrt(sum / (double)frames) : 0.0;
}

// Amplitude (in full scales of `scale`) of the frequency `hz` in channel `channel` of `frames`
// interleaved frames at `rate`: the Hann-windowed projection onto that frequency.
template <class T>
double AudioToneAmplitude(const T* samples, size_t frames, int channels, int channel, double hz, double rate,
                          double scale = 1.0) {
    std::complex<double> sum = 0;
    double weights = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (double)i / (double)(frames - 1));
        sum += w * ((double)samples[i * (size_t)channels + (size_t)channel] * scale) *
               std::polar(1.0, -2 * M_PI * hz * (double)i / rate);
        weights += w;
    }
    return weights > 0 ? 2 * std::abs(sum) / weights : 0.0;
}

// Frequency in Hz of the largest bin of a Hann-windowed FFT over the first power-of-two
// frames of channel `channel`, refined by parabolic interpolation of the neighbours.
template <class T>
double AudioPeakFrequency(const T* samples, size_t frames, int channels, int channel, double rate) {
    size_t n = 1;
    while (n * 2 <= frames) n *= 2;
    if (n < 4) return 0;
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < n; ++i) {
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * (double)i / (double)(n - 1));
        x[i] = (double)samples[i * (size_t)channels + (size_t)channel] * w;
    }
    for (size_t i = 1, j = 0; i < n; ++i) {  // bit-reversal permutation
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / (double)len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                std::complex<double> u = x[i + k], v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
    size_t best = 1;
    for (size_t k = 1; k < n / 2; ++k)
        if (std::abs(x[k]) > std::abs(x[best])) best = k;
    double a = std::abs(x[best - 1]), b = std::abs(x[best]), c = std::abs(x[best + 1]);
    double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    return ((double)best + shift) * rate / (double)n;
}
