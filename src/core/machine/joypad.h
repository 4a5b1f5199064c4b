// The two controller ports at $4016/$4017: strobe latch and shift registers.
// The button bytes in `input` are set by whoever runs the console.
#pragma once

#include <cstdint>

namespace Joypad {

// Bit per button, in the order the console shifts them out.
enum Button : uint8_t {
    BUTTON_A = 0x01,
    BUTTON_B = 0x02,
    BUTTON_SELECT = 0x04,
    BUTTON_START = 0x08,
    BUTTON_UP = 0x10,
    BUTTON_DOWN = 0x20,
    BUTTON_LEFT = 0x40,
    BUTTON_RIGHT = 0x80,
};

extern uint8_t input[2];
extern uint8_t joypad_bits[2];
extern bool strobe;

// Sets the strobe to the level written to $4016 bit 0 (it sets, it does not
// toggle); the falling edge latches `input` into the shift registers.
void ToggleStrobe(bool isHigh);
uint8_t GetInput(int32_t plyr);
// What the next GetInput returns, without shifting.
uint8_t PeekInput(int32_t plyr);

}  // namespace Joypad
