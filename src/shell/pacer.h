// Keeps the main loop at the console's 60.0988 frames per second when
// nothing else holds it back (no vertical sync, no sound device). When
// presentation or the sound queue already make a pass take a frame's time,
// it never waits.
#pragma once

#include <cstdint>

namespace Shell {

class Pacer {
public:
    static constexpr double kFrameRate = 60.0988;

    void Start(uint64_t counter, uint64_t frequency);
    // Called at the end of a pass with the clock's reading; the seconds to
    // wait before the next pass begins (0 when the pass took long enough).
    double EndPass(uint64_t counter);

private:
    double frequency_ = 1.0;
    double deadline_ = 0.0;  // seconds: when the next pass may start
};

}  // namespace Shell
