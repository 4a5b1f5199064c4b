// The keyboard as one pass of the main loop reads it. SDL's key state is a
// snapshot taken once per pass, so a key pressed and let go between two
// passes would never be seen; the window's key-down events fill that gap.
// Keys taken by something else (an open menu, the input recorder) are
// swallowed until they are let go.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Shell {

class PassKeys {
public:
    static constexpr int kKeys = 512;

    // A key-down or key-up event of any of the program's windows.
    void KeyDown(int scancode);
    void KeyUp(int scancode);
    // The key acts for nothing else until it has been let go.
    void Consume(int scancode);

    // This pass's keys: those down in `snapshot` (SDL's state, 512 entries)
    // and those that went down since the last pass, less the swallowed ones.
    // The result stays valid until the next Take; Consume also clears it there.
    const uint8_t* Take(const uint8_t* snapshot);
    bool Swallowed(int scancode) const { return Valid(scancode) && consumed_[size_t(scancode)]; }

private:
    static bool Valid(int scancode) { return scancode >= 0 && scancode < kKeys; }
    std::array<bool, kKeys> wentDown_{};
    std::array<bool, kKeys> consumed_{};
    std::array<uint8_t, kKeys> state_{};
};

}  // namespace Shell
