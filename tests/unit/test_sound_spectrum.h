// Spectral analysis for the sound tests: a radix-2 FFT with a
// Blackman-Harris window (side lobes at -92 dB), enough to measure pitch and
// the level of everything that is not a harmonic of a tone.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace sound_test {

inline void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * M_PI / double(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1, 0);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

struct Spectrum {
    double binHz = 0;
    std::vector<double> magnitude;  // bins 0 .. n/2

    double Level(size_t bin) const { return bin < magnitude.size() ? magnitude[bin] : 0.0; }
    size_t Bin(double hz) const { return size_t(std::lround(hz / binHz)); }

    // Strongest bin in [loHz, hiHz], refined by interpolating the log
    // magnitudes of its neighbours (Gaussian fit).
    double PeakHz(double loHz, double hiHz) const {
        size_t best = Bin(loHz);
        for (size_t k = Bin(loHz); k <= Bin(hiHz) && k + 1 < magnitude.size(); ++k)
            if (magnitude[k] > magnitude[best]) best = k;
        if (best == 0 || best + 1 >= magnitude.size()) return double(best) * binHz;
        double a = std::log(magnitude[best - 1]), b = std::log(magnitude[best]),
               c = std::log(magnitude[best + 1]);
        double shift = 0.5 * (a - c) / (a - 2 * b + c);
        return (double(best) + shift) * binHz;
    }
    double PeakLevel(double hz, int halfWidth = 4) const {
        double best = 0;
        size_t centre = Bin(hz);
        for (size_t k = centre - std::min<size_t>(centre, halfWidth); k <= centre + halfWidth; ++k)
            best = std::max(best, Level(k));
        return best;
    }
};

// Spectrum of `count` samples starting at `first` (count a power of two).
inline Spectrum Analyse(const std::vector<int16_t>& samples, size_t first, size_t count,
                        double sampleRate) {
    std::vector<std::complex<double>> a(count);
    for (size_t i = 0; i < count; ++i) {
        double x = 2 * M_PI * double(i) / double(count - 1);
        double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                   0.01168 * std::cos(3 * x);
        a[i] = w * double(samples[first + i]);
    }
    Fft(a);
    Spectrum s;
    s.binHz = sampleRate / double(count);
    s.magnitude.resize(count / 2 + 1);
    for (size_t k = 0; k <= count / 2; ++k) s.magnitude[k] = std::abs(a[k]);
    return s;
}

// Strongest content in [loHz, hiHz] that lies more than `guardBins` away from
// every multiple of `toneHz`, in dB relative to the tone's fundamental.
inline double NonHarmonicDb(const Spectrum& s, double toneHz, double loHz, double hiHz,
                            int guardBins = 8) {
    double reference = s.PeakLevel(toneHz);
    double worst = 1e-300;
    for (size_t k = s.Bin(loHz); k <= s.Bin(hiHz); ++k) {
        double hz = double(k) * s.binHz;
        double nearest = std::round(hz / toneHz) * toneHz;
        if (std::fabs(hz - nearest) <= guardBins * s.binHz) continue;
        worst = std::max(worst, s.Level(k));
    }
    return 20 * std::log10(worst / reference);
}

}  // namespace sound_test
