#include "shell/pacer.h"

#include <cmath>

namespace Shell {

namespace {
// The sound's rate control takes up at most 0.5 %; locking leaves it room.
constexpr double kLockTolerance = 0.004;
}  // namespace

int Pacer::LockedRefreshes(double refresh, double frameRate) {
    if (!(refresh > 0)) return 1;
    const int m = int(std::lround(refresh / frameRate));
    if (m < 1) return 0;
    return std::fabs(refresh / m - frameRate) / frameRate <= kLockTolerance ? m : 0;
}

void Pacer::Configure(Sync sync, double refresh, double frameRate) {
    sync_ = sync;
    frameRate_ = frameRate > 0 ? frameRate : kFrameRate;
    refresh_ = refresh > 0 ? refresh : frameRate_;
    locked_ = LockedRefreshes(refresh_, frameRate_);
    passInFrame_ = 0;
    cadence_ = 0.0;
}

void Pacer::Start(uint64_t counter, uint64_t frequency) {
    frequency_ = frequency ? double(frequency) : 1.0;
    deadline_ = double(counter) / frequency_;
}

int Pacer::FramesThisPass() {
    if (sync_ == Sync::SOUND) return 1;
    if (locked_ > 0) {
        const bool due = passInFrame_ == 0;
        passInFrame_ = (passInFrame_ + 1) % locked_;
        return due ? 1 : 0;
    }
    cadence_ += frameRate_ / refresh_;
    const int frames = int(cadence_);
    cadence_ -= frames;
    return frames;
}

double Pacer::EndPass(uint64_t counter) {
    const double period = sync_ == Sync::SOUND ? 1.0 / frameRate_ : 1.0 / refresh_;
    const double now = double(counter) / frequency_;
    deadline_ += period;
    // Far behind (a slow pass, a dialog, a paced display): start afresh from now.
    if (now - deadline_ > 2.0 * period) deadline_ = now;
    return deadline_ > now ? deadline_ - now : 0.0;
}

}  // namespace Shell
