// The parts of the 2A03's pulse channels that cartridge chips built from the
// same design (the MMC5's pulses) share: the length counter's table, the
// duty sequences and the envelope.
#pragma once

#include <cstdint>

namespace APU {

inline constexpr uint8_t kLengthTable[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60,
                                             10, 14,  12, 26, 14, 12, 16, 24, 18,  48, 20,
                                             96, 22,  192, 24, 72, 26, 16, 28, 32,  30};

// The duty sequences indexed by the sequencer's step. A write to the high
// period register sets the step to 0 and each timer clock counts it down
// (0, 7, 6, ..., 1), so what follows the write is 0 1 0 0 0 0 0 0 (12.5%),
// 0 1 1 0 0 0 0 0 (25%), 0 1 1 1 1 0 0 0 (50%) and 1 0 0 1 1 1 1 1 (25%
// negated).
inline constexpr uint8_t kPulseDuty[4][8] = {{0, 0, 0, 0, 0, 0, 0, 1},
                                             {0, 0, 0, 0, 0, 0, 1, 1},
                                             {0, 0, 0, 0, 1, 1, 1, 1},
                                             {1, 1, 1, 1, 1, 1, 0, 0}};

// The envelope: a constant volume, or a decay from 15 clocked by a divider of
// the volume's period, looping when the length counter's halt bit is set.
struct Envelope {
    uint8_t volume = 0;  // period / constant volume
    bool loop = false, constant = false, start = false;
    uint8_t divider = 0, decay = 0;
    int Output() const { return constant ? volume : decay; }
    void Clock() {
        if (start) {
            start = false;
            decay = 15;
            divider = volume;
        } else if (divider == 0) {
            divider = volume;
            if (decay)
                --decay;
            else if (loop)
                decay = 15;
        } else {
            --divider;
        }
    }
};

}  // namespace APU
