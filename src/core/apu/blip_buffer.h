// Band-limited sound buffer.
//
// The sound generator describes its output as amplitude steps at CPU-clock
// times. Blip_Buffer turns those steps into samples at the output rate by
// adding, for every step, the band-limited step response of an anti-aliasing
// filter (see blip_buffer.cpp for the kernel), then shapes the result with
// the output stage chosen (OutputFilter): by default the console's as
// recordings of it show, one first-order high-pass near 47 Hz and a
// first-order low-pass at 14 kHz.
//
// Use: set sample_rate and clock_rate once; during a frame call add_delta with
// times counted from the start of the frame; close the frame with end_frame;
// read what samples_avail reports with read_samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class Blip_Buffer {
public:
    // The output stage's shaping.
    enum class OutputFilter : uint8_t {
        // What recordings of front-loading consoles show: one high-pass
        // corner at 47 Hz (a recording chain only adds high-pass, so the
        // console's own is at or below it), a low-pass at 14 kHz.
        CONSOLE,
        // The older model: high-passes at 90 Hz and 440 Hz, the low-pass at
        // 14 kHz (thin bass: -14 dB at 112 Hz against 1.8 kHz).
        TWO_CORNER,
        // Flat across the audible band: only the level's offset is taken
        // out (a 5 Hz high-pass), no low-pass.
        FLAT,
    };
    static constexpr int kOutputFilterCount = 3;

    // Length of the step response in output samples.
    static constexpr int kTaps = 16;
    // Sub-sample resolution of step times: 2^kPhaseBits positions per sample.
    static constexpr int kPhaseBits = 9;
    static constexpr int kPhases = 1 << kPhaseBits;

    Blip_Buffer();

    // Sets the output rate and the buffer length (0 selects the longest,
    // one second). Returns an error text, or null on success. Clears.
    const char* sample_rate(long samplesPerSec, int msecLength = 0);
    long sample_rate() const { return sampleRate_; }
    // Clock rate of the time values given to add_delta and end_frame.
    void clock_rate(long clocksPerSec);
    long clock_rate() const { return clockRate_; }
    // Chooses the output stage (default CONSOLE). The sound continues
    // through the new stage from its present state.
    void output_filter(OutputFilter filter);
    OutputFilter output_filter() const { return filter_; }

    // Adds an amplitude step of `delta` (in output sample units) at `time`
    // clocks after the start of the current frame. Steps that would fall
    // beyond the buffer are dropped.
    void add_delta(int32_t time, float delta) {
        uint64_t pos = offset_ + uint64_t(uint32_t(time)) * factor_;
        size_t index = size_t(pos >> kFracBits);
        if (index + kTaps > buf_.size()) return;
        if (index + kTaps > used_) used_ = index + kTaps;
        // Between two table rows the response is interpolated linearly.
        uint32_t frac = uint32_t(pos);
        unsigned phase = frac >> (kFracBits - kPhaseBits);
        float weight = float(frac & ((1u << (kFracBits - kPhaseBits)) - 1)) *
                       (1.0f / float(1u << (kFracBits - kPhaseBits)));
        const float* a = rows_[phase];
        const float* slope = a + kTaps;
        // out[i] += delta * a[i] + dw * slope[i], four taps at a time: every
        // lane does the same float operations in the same order as one tap.
        const Lane d = Splat(delta), dw = Splat(delta * weight);
        float* out = &buf_[index];
        for (int i = 0; i < kTaps; i += kLane) Store(out + i, Load(out + i) + (d * Load(a + i) + dw * Load(slope + i)));
    }

    // Ends the frame at `time`: the samples up to it become readable and the
    // times of the next frame start again at 0.
    void end_frame(int32_t time);
    long samples_avail() const;
    // Moves up to `maxSamples` finished samples to `out` and returns the
    // count. With `stereo` every other slot is written (one channel of an
    // interleaved pair).
    long read_samples(int16_t* out, long maxSamples, bool stereo = false);
    // With `entireBuffer` everything is forgotten: samples, steps in flight
    // and the filters' state. Otherwise only the finished samples are
    // discarded and the sound continues without a jump.
    void clear(bool entireBuffer = true);

    // Step response table: for each of kPhases + 1 sub-sample positions
    // (0, 1/kPhases, ..., 1) the kTaps sample increments of a unit step
    // (each row sums to 1).
    static const float* Kernel(unsigned phase);

private:
    static constexpr int kFracBits = 32;

    // Four floats operated on lane by lane.
    static constexpr int kLane = 4;
    typedef float Lane __attribute__((vector_size(kLane * sizeof(float))));
    static_assert(kTaps % kLane == 0);
    static Lane Splat(float v) { return Lane{v, v, v, v}; }
    static Lane Load(const float* p) {
        Lane v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void Store(float* p, Lane v) { std::memcpy(p, &v, sizeof v); }

    void UpdateFactor();

    // The step response table (Kernel), each row followed by its slopes
    // towards the next.
    const float (*rows_)[2 * kTaps];
    long Integrate(int16_t* out, long count, int step);

    long sampleRate_ = 0;
    long clockRate_ = 0;
    long capacity_ = 0;        // samples that can wait to be read
    std::vector<float> buf_;   // sample increments, not yet integrated
    size_t used_ = 0;          // buf_ is zero from here on
    // Where the current frame starts, in samples (32.32 fixed point), less
    // the kTaps / 2 - 1 samples by which a step's response precedes the step:
    // buf_[offset_ >> 32] is the first sample a step of this frame touches,
    // so everything before it is finished.
    uint64_t offset_ = 0;
    uint64_t factor_ = 0;      // samples per clock (32.32)

    // Output stage.
    struct Stage {
        double level = 0;  // running sum of the increments
        double hp1Prev = 0, hp1Out = 0, hp2Prev = 0, hp2Out = 0, lp = 0;
    };
    Stage stage_;
    double hp1Coef_ = 0, hp2Coef_ = 0, lpCoef_ = 0;
    OutputFilter filter_ = OutputFilter::CONSOLE;
    void SetCoefficients();
};
