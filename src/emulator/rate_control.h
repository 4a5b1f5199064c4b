// Dynamic rate control of the sound: the samples going into the sound queue
// are resampled at a ratio nudged, by at most half a percent, from the
// queue's fill level, so that the queue neither runs dry nor grows when the
// loop's clock (the display's refresh) and the sound device's clock
// disagree. Half a percent is under 9 cents, too small a change of pitch to
// hear; it covers a 60.00 Hz or 59.94 Hz display against the console's
// 60.0988 frames a second with room to spare.
//
// The ratio is a proportional term on the smoothed fill plus a slow
// integral of it (which holds the fill at the target rather than short of
// it when the two clocks differ), both clamped; the integral stands still
// while the device is not playing (a pause, fast-forward), so that it does
// not wind up. The resampler interpolates linearly between the input
// samples: the sound is band-limited far below 96 kHz already.
#pragma once

#include <cstdint>
#include <vector>

class Rate_Control {
public:
    static constexpr double kMostAdjust = 0.005;

    // The fill level aimed at, in samples (the queue's and the device's own).
    void set_target(int samples);
    int target() const { return target_; }
    // Resamples `count` samples into `out` (replacing its contents) at the
    // ratio the queue's fill asks for; `playing`: the device is playing the
    // queue (not waiting for it to fill after a gap).
    void process(const int16_t* in, int count, int fill, bool playing, std::vector<int16_t>& out);
    // Output samples per input sample, as last used.
    double ratio() const { return ratio_; }
    // Back to ratio 1, nothing carried over.
    void reset();

private:
    int target_ = 4096;
    double smoothed_ = -1.0;  // fill, averaged; negative: none seen yet
    double integral_ = 0.0;
    double ratio_ = 1.0;
    double phase_ = 0.0;      // position of the next output between prev_ (0) and the next input (1)
    int16_t prev_ = 0;
};
