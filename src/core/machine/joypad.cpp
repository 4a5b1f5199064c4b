#include "core/machine/joypad.h"

namespace Joypad {

uint8_t input[2];
uint8_t joypad_bits[2];
bool strobe;

void ToggleStrobe(bool isHigh) {
    if (strobe && !isHigh) {
        joypad_bits[0] = input[0];
        joypad_bits[1] = input[1];
    }
    strobe = isHigh;
}

uint8_t PeekInput(int32_t plyr) {
    plyr &= 1;
    return uint8_t(((strobe ? input[plyr] : joypad_bits[plyr]) & 1) | 0x40);
}

uint8_t GetInput(int32_t plyr) {
    plyr &= 1;
    if (strobe) return uint8_t((input[plyr] & 1) | 0x40);
    uint8_t result = uint8_t((joypad_bits[plyr] & 1) | 0x40);
    joypad_bits[plyr] = uint8_t((joypad_bits[plyr] >> 1) | 0x80);
    return result;
}

}  // namespace Joypad
