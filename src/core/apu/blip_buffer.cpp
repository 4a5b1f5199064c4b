// Band-limited sound buffer.
//
// The kernel. Every amplitude step is rendered as a sampled band-limited step
// S(n - t): S is the running integral of a Kaiser-windowed sinc h, cut off at
// half the output rate and 16 output samples long (|x| <= 8), with beta 11.
// Sample n of the output is the integral of h over (-inf, n - t], so the
// output equals the console's staircase waveform passed through h and then
// sampled; the buffer stores the sample-to-sample increments of S (one row of
// 16 per sub-sample position) and read_samples integrates them.
//
// Why this kernel: at 96 kHz only content that folds back into the audible
// band matters, which is what lies near a multiple of 96 kHz (76-116 kHz,
// 172-212 kHz, ...). A windowed sinc cut off at 48 kHz passes everything up to
// about 27 kHz untouched (ripple below 0.001 dB) and attenuates everything
// from about 69 kHz up by more than 100 dB, so with 16 taps aliases land more
// than 100 dB down while the audible band stays flat. The Kaiser window gives
// the best stop-band for a given length and its beta sets the trade between
// transition width and attenuation directly. The table holds the response at
// 513 positions across a sample and add_delta interpolates linearly between
// the two nearest, so step times keep their exact sub-sample position: with
// rounding to 1/512 of a sample alone, the timing error (up to 10 ns) showed
// as spurs near -70 dB on tones above 10 kHz.
//
// The output stage is two first-order high-passes and a first-order low-pass,
// single-pole recursions. A stage a setting does not use has coefficient 1,
// which passes its input through unchanged: the high-pass recursion then
// gives out = previous out + (in - previous in), the low-pass out = in.
#include "core/apu/blip_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeta = 11.0;
constexpr double kLowPassHz = 14000.0;

// The corners of each setting (0: the stage is not used).
struct Corners {
    double hp1, hp2, lp;
};
constexpr Corners kCorners[Blip_Buffer::kOutputFilterCount] = {
    {47.0, 0.0, kLowPassHz},    // CONSOLE
    {90.0, 440.0, kLowPassHz},  // TWO_CORNER
    {5.0, 0.0, 0.0},            // FLAT
};

// Modified Bessel function of the first kind, order 0 (power series).
double BesselI0(double x) {
    double sum = 1.0, term = 1.0, half = x / 2;
    for (int k = 1; k < 100; ++k) {
        term *= (half / k) * (half / k);
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// The impulse response h: sinc cut off at half the sample rate, Kaiser
// window over |x| <= kTaps / 2, sampled at x = -kTaps / 2 + k / perSample
// for k = 0 .. kTaps * perSample. All these x are exact binary fractions.
// The window depends on x only through r * r, so it is the same double for x
// and -x and each value serves both halves (the Bessel series is most of the
// cost of the table).
std::vector<double> SampledImpulse(int perSample) {
    const double half = Blip_Buffer::kTaps / 2.0;
    const int points = Blip_Buffer::kTaps * perSample;
    const double spacing = 1.0 / perSample;
    const double i0Beta = BesselI0(kBeta);
    auto sinc = [](double x) { return x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x); };
    std::vector<double> h(size_t(points) + 1, 0.0);  // 0 at |x| = half
    for (int k = points / 2; k < points; ++k) {
        const double x = -half + k * spacing;
        const double r = x / half;
        const double window = BesselI0(kBeta * std::sqrt(1.0 - r * r)) / i0Beta;
        h[size_t(k)] = sinc(x) * window;
        const int mirror = points - k;
        h[size_t(mirror)] = sinc(-half + mirror * spacing) * window;
    }
    return h;
}

struct KernelTable {
    // Row p: its kTaps values, then rows[p + 1][k] - rows[p][k], the slope
    // add_delta interpolates along (the same float subtraction it would
    // otherwise do per step; zero in the last row). A step reads one row,
    // so the two halves share one 128-byte block.
    alignas(128) float rows[Blip_Buffer::kPhases + 1][2 * Blip_Buffer::kTaps] = {};

    KernelTable() {
        constexpr int taps = Blip_Buffer::kTaps;
        constexpr int phases = Blip_Buffer::kPhases;
        constexpr int sub = 8;  // Simpson intervals per table step (even)
        // S sampled every 1/phases of a sample from -taps/2 to taps/2.
        const int points = taps * phases;
        std::vector<double> step(points + 1, 0.0);
        const double hx = 1.0 / phases / sub;
        // h every hx: interval i runs over samples i * sub .. (i + 1) * sub.
        const std::vector<double> h = SampledImpulse(phases * sub);
        double acc = 0.0;
        for (int i = 0; i < points; ++i) {
            const double* x0 = &h[size_t(i) * sub];
            double s = x0[0] + x0[sub];
            for (int j = 1; j < sub; ++j) s += (j & 1 ? 4 : 2) * x0[j];
            acc += s * hx / 3;
            step[i + 1] = acc;
        }
        for (double& v : step) v /= acc;  // S runs from exactly 0 to 1
        // Row p is a step at t = p / phases within the sample; tap k is sample
        // n = k - (taps / 2 - 1), whose increment is S(n - t) - S(n - 1 - t).
        for (int p = 0; p <= phases; ++p) {
            double sum = 0.0;
            int peak = 0;
            for (int k = 0; k < taps; ++k) {
                // S(n - t) at table index (n - t + taps / 2) * phases.
                int hi = (k + 1) * phases - p;
                int lo = hi - phases;
                double v = (hi >= 0 ? step[hi] : 0.0) - (lo >= 0 ? step[lo] : 0.0);
                rows[p][k] = float(v);
                sum += rows[p][k];
                if (std::fabs(v) > std::fabs(rows[p][peak])) peak = k;
            }
            // Make the float row sum to 1 so that steps leave no residue.
            rows[p][peak] = float(rows[p][peak] + (1.0 - sum));
        }
        for (int p = 0; p < phases; ++p)
            for (int k = 0; k < taps; ++k) rows[p][taps + k] = rows[p + 1][k] - rows[p][k];
    }
};

const KernelTable& Table() {
    static const KernelTable table;
    return table;
}

// Coefficients of the first-order recursions with corner `hz` at `rate`,
// pole placed where the analogue RC filter's pole maps (exp(-2 pi f / rate)),
// so the corners stay where they are meant to be even at 14 kHz.
double HighPassCoef(double hz, double rate) { return std::exp(-2 * kPi * hz / rate); }
double LowPassCoef(double hz, double rate) { return 1.0 - std::exp(-2 * kPi * hz / rate); }

// The output sample for filter output `x`: rounded half away from zero, then
// clamped to 16 bits. For |x| < 2^52 the truncation and the difference x - s
// are exact, so comparing the difference with one half gives std::lround's
// result bit for bit without the library call; larger values (and NaN) take
// std::lround itself, and the clamp bounds whatever it returns.
int16_t OutputSample(double x) {
    long s;
    if (std::fabs(x) < 0x1p52) {
        s = long(x);
        const double rest = x - double(s);
        s += long(rest >= 0.5) - long(rest <= -0.5);
    } else {
        s = std::lround(x);
    }
    return int16_t(std::clamp(s, -32768L, 32767L));
}

}  // namespace

const float* Blip_Buffer::Kernel(unsigned phase) { return Table().rows[std::min(phase, unsigned(kPhases))]; }

Blip_Buffer::Blip_Buffer() : rows_(Table().rows) {}

const char* Blip_Buffer::sample_rate(long samplesPerSec, int msecLength) {
    if (samplesPerSec <= 0 || samplesPerSec > 1000000 || msecLength < 0) return "Invalid sample rate";
    if (msecLength == 0 || msecLength > 1000) msecLength = 1000;
    long capacity = std::max(1L, samplesPerSec * msecLength / 1000);
    try {
        buf_.assign(size_t(capacity + kTaps + 1), 0.0f);
    } catch (...) {
        buf_.clear();
        capacity_ = 0;
        return "Out of memory";
    }
    capacity_ = capacity;
    sampleRate_ = samplesPerSec;
    SetCoefficients();
    UpdateFactor();
    clear(true);
    return nullptr;
}

void Blip_Buffer::SetCoefficients() {
    const Corners& c = kCorners[size_t(filter_)];
    const double rate = double(sampleRate_);
    if (rate <= 0) return;
    hp1Coef_ = c.hp1 > 0 ? HighPassCoef(c.hp1, rate) : 1.0;
    hp2Coef_ = c.hp2 > 0 ? HighPassCoef(c.hp2, rate) : 1.0;
    lpCoef_ = c.lp > 0 ? LowPassCoef(std::min(c.lp, rate * 0.45), rate) : 1.0;
}

void Blip_Buffer::output_filter(OutputFilter filter) {
    if (size_t(filter) >= size_t(kOutputFilterCount)) return;
    filter_ = filter;
    SetCoefficients();
    // A stage the new setting passes through starts from its input, so no
    // offset it held stays behind.
    if (kCorners[size_t(filter)].hp2 <= 0) stage_.hp2Out = stage_.hp2Prev = stage_.hp1Out;
    if (kCorners[size_t(filter)].lp <= 0) stage_.lp = stage_.hp2Out;
}

void Blip_Buffer::clock_rate(long clocksPerSec) {
    clockRate_ = clocksPerSec > 0 ? clocksPerSec : 0;
    UpdateFactor();
}

void Blip_Buffer::UpdateFactor() {
    // Samples per clock, rounded: the rounding drifts the rate by < 1e-9.
    if (clockRate_ <= 0 || sampleRate_ <= 0) {
        factor_ = 0;
        return;
    }
    factor_ = uint64_t(std::llround(std::ldexp(double(sampleRate_) / double(clockRate_), kFracBits)));
}

void Blip_Buffer::end_frame(int32_t time) {
    if (time <= 0) return;
    offset_ += uint64_t(time) * factor_;
    // Never let more samples finish than the buffer can hold.
    uint64_t limit = uint64_t(capacity_) << kFracBits;
    if (offset_ > limit) offset_ = limit;
}

long Blip_Buffer::samples_avail() const { return long(offset_ >> kFracBits); }

long Blip_Buffer::Integrate(int16_t* out, long count, int step) {
    float* in = buf_.data();
    double level = stage_.level, hp1Prev = stage_.hp1Prev, hp1Out = stage_.hp1Out;
    double hp2Prev = stage_.hp2Prev, hp2Out = stage_.hp2Out, lp = stage_.lp;
    const double hp1Coef = hp1Coef_, hp2Coef = hp2Coef_, lpCoef = lpCoef_;
    auto advance = [&](float increment) {
        level += increment;
        hp1Out = hp1Coef * (hp1Out + level - hp1Prev);
        hp1Prev = level;
        hp2Out = hp2Coef * (hp2Out + hp1Out - hp2Prev);
        hp2Prev = hp1Out;
        lp += lpCoef * (hp2Out - lp);
    };
    // From used_ on the increments are zero. Once a sample there leaves the
    // stage exactly as it was (bit for bit), every later one does too and
    // they all give the same output: a long silence ends in such a fixed
    // point (all zero, or a constant the roundings keep), and from there on
    // it is a fill.
    const long steps = std::min(count, long(used_));
    long i = 0;
    for (; i < steps; ++i) {
        advance(in[i]);
        if (out) out[i * step] = OutputSample(lp);
    }
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (; i < count; ++i) {
        const uint64_t was[6] = {bits(level), bits(hp1Prev), bits(hp1Out), bits(hp2Prev), bits(hp2Out), bits(lp)};
        advance(0.0f);
        const int16_t sample = OutputSample(lp);
        if (out) out[i * step] = sample;
        if (was[0] == bits(level) && was[1] == bits(hp1Prev) && was[2] == bits(hp1Out) && was[3] == bits(hp2Prev) &&
            was[4] == bits(hp2Out) && was[5] == bits(lp)) {
            if (out)
                for (++i; i < count; ++i) out[i * step] = sample;
            break;
        }
    }
    stage_ = Stage{level, hp1Prev, hp1Out, hp2Prev, hp2Out, lp};
    // Move what is still in flight to the front.
    size_t end = std::max(used_, size_t(count));
    size_t left = end - size_t(count);
    std::memmove(in, in + count, left * sizeof(float));
    std::fill(in + left, in + end, 0.0f);
    used_ = left;
    offset_ -= uint64_t(count) << kFracBits;
    return count;
}

long Blip_Buffer::read_samples(int16_t* out, long maxSamples, bool stereo) {
    if (!out || maxSamples <= 0) return 0;
    long count = std::min(maxSamples, samples_avail());
    return Integrate(out, count, stereo ? 2 : 1);
}

void Blip_Buffer::clear(bool entireBuffer) {
    if (!entireBuffer) {
        Integrate(nullptr, samples_avail(), 1);
        return;
    }
    std::fill(buf_.begin(), buf_.end(), 0.0f);
    used_ = 0;
    offset_ = 0;
    stage_ = Stage{};
}
