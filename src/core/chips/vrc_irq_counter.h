// The interrupt counter of Konami's VRC4 (and of the VRC6 and VRC7): an
// 8-bit up-counter with a reload latch, clocked once per CPU cycle (cycle
// mode) or once per 341 PPU dots through a prescaler (scanline mode).
//
// It fires when it counts up to `fireAt` and then restarts from the latch:
// 256 is the hardware's 8-bit overflow (256 - latch clocks after a reload);
// a board may fire it elsewhere (board 25 fires at 222, see there). The
// counter drives no line itself: the board raises the interrupt when Count
// says it fired, and releases it on the control and acknowledge writes.
#pragma once

#include <cstdint>

struct VrcIrqCounter {
    explicit VrcIrqCounter(int16_t fire) : fireAt(fire) {}

    void WriteLatchLow(uint8_t val) { latch = uint8_t((latch & 0xF0) | (val & 0x0F)); }
    void WriteLatchHigh(uint8_t val) { latch = uint8_t((latch & 0x0F) | val << 4); }
    // The control register: an enabling write restarts the counter from the latch.
    void WriteControl(uint8_t val) {
        enableAfterAck = val & 1;
        enabled = val & 2;
        cycleMode = val & 4;
        if (enabled) Restart();
    }
    // The acknowledge register: the counter runs on only if the last control
    // write asked for it.
    void Acknowledge() { enabled = enableAfterAck; }
    void Restart() {
        prescaler = 341;
        counter = latch;
    }

    // One CPU cycle: whether the counter counts in it (every cycle in cycle
    // mode; in scanline mode when the prescaler, three dots a cycle, runs out,
    // the remainder carried). A stopped counter and prescaler stand still.
    bool Step() {
        if (!enabled) return false;
        if (cycleMode) return true;
        if ((prescaler -= 3) <= 0) {
            prescaler += 341;
            return true;
        }
        return false;
    }
    // One count: whether it reached `fireAt` (and restarted from the latch).
    // The count wraps through the 16-bit range, so a latch at or above
    // `fireAt` reaches it only after 65536 - (latch - fireAt) counts.
    bool Count() {
        counter = int16_t(uint16_t(counter) + 1u);
        if (counter != fireAt) return false;
        counter = latch;
        return true;
    }

    uint8_t latch = 0;
    bool enableAfterAck = false;
    bool enabled = false;
    bool cycleMode = false;
    int16_t prescaler = 341;
    int16_t counter = 0;
    int16_t fireAt;
};
