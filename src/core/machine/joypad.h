// The two controller ports at $4016/$4017: strobe latch and shift registers,
// and what can be plugged in besides the standard controller: the Zapper
// light gun in port 2, the Four Score adapter (players 3 and 4 behind
// players 1 and 2, with its signature), and the Famicom's expansion-port
// controllers (players 3 and 4 on bit 1 of $4016 and $4017). The button
// bytes in `input` and the Zapper's aim are set by whoever runs the console.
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

// Players 1-4; players 3 and 4 are read only through a four-player adapter.
extern uint8_t input[4];
extern uint8_t joypad_bits[2];
extern bool strobe;

// What the ports hold.
enum class Players : uint8_t {
    TWO,          // a controller in each port
    FOUR_SCORE,   // the Four Score: 24 reads a port (player, player + 2, signature)
    FAMICOM_FOUR  // the Famicom's expansion port: players 3 and 4 on bit 1
};
extern Players players;
// Port 2's device: the controller (as `players` says) or the Zapper.
enum class Port2 : uint8_t { CONTROLLER, ZAPPER };
extern Port2 port2;

// The Zapper: where it aims in the picture (x 0-255, y 0-239; off the
// picture, e.g. -1, it sees nothing) and whether its trigger is held.
struct Zapper {
    int x = -1, y = -1;
    bool trigger = false;
};
extern Zapper zapper;
// How many lines after the beam has drawn the aimed spot the sensor still
// sees its light (the phosphor's glow and the sensor's own slowness).
inline constexpr int kZapperGlowLines = 26;  // as measured on a CRT: about 26 lines
// Whether the Zapper sees light now: the beam has drawn the aimed spot of
// the present frame within the glow's lines and the spot or a neighbour
// shows a bright colour. Reads the PPU's position and picture (brought up to
// date first).
bool ZapperSeesLight();

// Sets the strobe to the level written to $4016 bit 0 (it sets, it does not
// toggle); the falling edge latches `input` into the shift registers.
void ToggleStrobe(bool isHigh);
uint8_t GetInput(int32_t plyr);
// What the next GetInput returns, without shifting.
uint8_t PeekInput(int32_t plyr);

// The four-player shift registers (24 bits a port) and the Famicom's second
// pair, beside joypad_bits: run-ahead keeps and restores them with it.
extern uint32_t fourBits[2];
extern uint8_t famicomBits[2];

}  // namespace Joypad
