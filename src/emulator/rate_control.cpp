#include "emulator/rate_control.h"

#include <algorithm>
#include <cmath>

namespace {
// The fill is averaged over about a quarter second of samples: a frame's
// samples arrive in a burst, and the average is what the queue holds
// between bursts. Both terms are per sample written, so that the control is
// the same whatever the size of the writes.
constexpr double kSmoothingSamples = 24000.0;
// Per sample, the integral moves by this much of the relative error: a
// lasting 0.25 % difference of the clocks is taken up within a few seconds.
constexpr double kIntegralGain = 2e-8;
// Half the target away, the proportional term alone is the whole range.
constexpr double kProportionalGain = 2 * Rate_Control::kMostAdjust;
}  // namespace

void Rate_Control::set_target(int samples) { target_ = std::max(1, samples); }

void Rate_Control::reset() {
    smoothed_ = -1.0;
    integral_ = 0.0;
    ratio_ = 1.0;
    phase_ = 0.0;
    prev_ = 0;
}

void Rate_Control::process(const int16_t* in, int count, int fill, bool playing, std::vector<int16_t>& out) {
    out.clear();
    if (count <= 0 || !in) return;
    const double weight = std::min(1.0, double(count) / kSmoothingSamples);
    smoothed_ = smoothed_ < 0 ? double(fill) : smoothed_ + weight * (double(fill) - smoothed_);
    // Positive when the queue holds too little: then more samples come out.
    const double error = std::clamp((double(target_) - smoothed_) / double(target_), -1.0, 1.0);
    if (playing) integral_ = std::clamp(integral_ + kIntegralGain * double(count) * error, -kMostAdjust, kMostAdjust);
    ratio_ = 1.0 + std::clamp(kProportionalGain * error + integral_, -kMostAdjust, kMostAdjust);

    // Output sample j stands at input position phase_ + j / ratio_, where 0
    // is the last sample of the previous write and 1 the first of this one.
    const double step = 1.0 / ratio_;
    out.reserve(size_t(double(count) * ratio_) + 2);
    double t = phase_;
    while (t < double(count)) {
        const int i = int(t);  // between input i - 1 and i (input -1 is prev_)
        const double frac = t - double(i);
        const double a = i == 0 ? double(prev_) : double(in[i - 1]);
        const double b = double(in[i]);
        out.push_back(int16_t(std::lround(a + (b - a) * frac)));
        t += step;
    }
    phase_ = t - double(count);
    prev_ = in[count - 1];
}
