#include "shell/pacer.h"

namespace Shell {

void Pacer::Start(uint64_t counter, uint64_t frequency) {
    frequency_ = frequency ? double(frequency) : 1.0;
    deadline_ = double(counter) / frequency_;
}

double Pacer::EndPass(uint64_t counter) {
    constexpr double period = 1.0 / kFrameRate;
    const double now = double(counter) / frequency_;
    deadline_ += period;
    // Far behind (a slow pass, a dialog, a paced display): start afresh from now.
    if (now - deadline_ > 2.0 * period) deadline_ = now;
    return deadline_ > now ? deadline_ - now : 0.0;
}

}  // namespace Shell
