#include "shell/keys.h"

namespace Shell {

void PassKeys::KeyDown(int scancode) {
    if (Valid(scancode)) wentDown_[size_t(scancode)] = true;
}

void PassKeys::KeyUp(int scancode) {
    // Let go: a swallowed key is free again (pressed anew, it counts).
    if (Valid(scancode)) consumed_[size_t(scancode)] = false;
}

void PassKeys::Consume(int scancode) {
    if (!Valid(scancode)) return;
    const size_t k = size_t(scancode);
    consumed_[k] = true;
    wentDown_[k] = false;
    state_[k] = 0;
}

const uint8_t* PassKeys::Take(const uint8_t* snapshot) {
    for (size_t k = 0; k < size_t(kKeys); ++k) {
        const bool held = snapshot && snapshot[k];
        // A key up with no press since is let go, even if its key-up event
        // went to another program (the window lost the focus meanwhile).
        if (!held && !wentDown_[k]) consumed_[k] = false;
        state_[k] = (held || wentDown_[k]) && !consumed_[k] ? 1 : 0;
        wentDown_[k] = false;
    }
    return state_.data();
}

}  // namespace Shell
