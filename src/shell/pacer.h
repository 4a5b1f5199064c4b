// Paces the main loop, by the sound or by the display.
//
// By the display (the default, with vertical sync): a pass is one refresh.
// At a refresh near a whole multiple of the console's 60.0988 Hz (60, 59.94,
// 120, 240; the PAL console's 50.007 Hz: 50, 100) every frame is shown for the same number of refreshes and the
// game runs at the display's pace, a fraction of a percent off the
// console's, which the sound's rate control takes up. At any other refresh
// (50, 75, 144 Hz, variable) the frames keep the console's rate and fall on
// the refreshes in the most even cadence there is (at 144 Hz: 2, 3, 2, 3, 2,
// ...). Where presentation does not wait for the refresh (no vertical sync,
// or a refresh given with --refresh), the clock waits to the next one.
//
// By the sound: one frame a pass, and the sound queue's wait holds the loop
// to the device; the clock keeps the console's 60.0988 frames per second
// only when nothing else holds it back (no sound device).
#pragma once

#include <cstdint>

namespace Shell {

class Pacer {
public:
    static constexpr double kFrameRate = 60.0988;
    enum class Sync { SOUND, DISPLAY };

    // refresh: the display's rate in Hz (0 or less: unknown, taken as the
    // console's). frameRate: the console's frames a second (NTSC's
    // kFrameRate; the PAL console's and the Dendy's 50.007).
    void Configure(Sync sync, double refresh, double frameRate = kFrameRate);
    Sync sync() const { return sync_; }
    double refresh() const { return refresh_; }
    double frameRate() const { return frameRate_; }
    // Refreshes per frame when the refresh locks to the console's rate, else 0.
    static int LockedRefreshes(double refresh, double frameRate = kFrameRate);

    void Start(uint64_t counter, uint64_t frequency);
    // The frames this pass runs (0, 1, or at refreshes below the console's 2).
    int FramesThisPass();
    // Called at the end of a pass with the clock's reading; the seconds to
    // wait before the next pass begins (0 when the pass took long enough).
    double EndPass(uint64_t counter);

private:
    Sync sync_ = Sync::DISPLAY;
    double refresh_ = kFrameRate;
    double frameRate_ = kFrameRate;
    int locked_ = 1;
    int passInFrame_ = 0;
    double cadence_ = 0.0;
    double frequency_ = 1.0;
    double deadline_ = 0.0;  // seconds: when the next pass may start
};

}  // namespace Shell
