#include "core/machine/joypad.h"

#include "core/ppu/fast/fast.h"
#include "core/ppu/ppu.h"

namespace Joypad {

uint8_t input[4];
uint8_t joypad_bits[2];
bool strobe;
Players players = Players::TWO;
Port2 port2 = Port2::CONTROLLER;
Zapper zapper;
uint32_t fourBits[2];
uint8_t famicomBits[2];

namespace {

// The Four Score's signature after each port's 16 button bits: $4016 reads
// 0 0 0 1 0 0 0 0, $4017 0 0 1 0 0 0 0 0 (first bit first).
constexpr uint32_t kSignature[2] = {0x08, 0x04};

uint32_t FourScoreWord(int port) {
    return uint32_t(input[port]) | uint32_t(input[port + 2]) << 8 | kSignature[port] << 16;
}

// A colour bright enough for the sensor: the targets programs flash are
// white or near it; the rest of their picture is black.
bool Bright(uint32_t argb) {
    const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return 299 * r + 587 * g + 114 * b >= 160 * 1000;
}

// Port 2 with the Zapper: bit 3 clear while it sees light, bit 4 set while
// the trigger is held.
uint8_t ZapperBits() {
    return uint8_t((ZapperSeesLight() ? 0x00 : 0x08) | (zapper.trigger ? 0x10 : 0x00));
}

}  // namespace

bool ZapperSeesLight() {
    if (zapper.x < 0 || zapper.x > 255 || zapper.y < 0 || zapper.y > 239) return false;
    PPU::CatchUp();
    // The beam is at line `scanline`, pixel ppuCycle - 2: it has drawn the
    // spot when it is past it on the spot's line or on a later one.
    const int line = PPU::scanline, pixel = PPU::ppuCycle - 2;
    if (line < zapper.y || (line == zapper.y && pixel <= zapper.x)) return false;
    if (line - zapper.y > kZapperGlowLines) return false;
    // The aimed pixel and its neighbours that the beam has drawn.
    for (int dy = -1; dy <= 1; dy++) {
        const int y = zapper.y + dy;
        if (y < 0 || y > 239 || y > line) continue;
        for (int dx = -1; dx <= 1; dx++) {
            const int x = zapper.x + dx;
            if (x < 0 || x > 255 || (y == line && x >= pixel)) continue;
            if (Bright(PPU::pixelBuffer[y * 256 + x])) return true;
        }
    }
    return false;
}

void ToggleStrobe(bool isHigh) {
    if (strobe && !isHigh) {
        joypad_bits[0] = input[0];
        joypad_bits[1] = input[1];
        fourBits[0] = FourScoreWord(0);
        fourBits[1] = FourScoreWord(1);
        famicomBits[0] = input[2];
        famicomBits[1] = input[3];
    }
    strobe = isHigh;
}

uint8_t PeekInput(int32_t plyr) {
    plyr &= 1;
    if (plyr == 1 && port2 == Port2::ZAPPER) return uint8_t(ZapperBits() | 0x40);
    if (players == Players::FOUR_SCORE) return uint8_t(((strobe ? input[plyr] : fourBits[plyr]) & 1) | 0x40);
    uint8_t bits = uint8_t(((strobe ? input[plyr] : joypad_bits[plyr]) & 1) | 0x40);
    if (players == Players::FAMICOM_FOUR) bits |= uint8_t(((strobe ? input[plyr + 2] : famicomBits[plyr]) & 1) << 1);
    return bits;
}

uint8_t GetInput(int32_t plyr) {
    plyr &= 1;
    const uint8_t result = PeekInput(plyr);
    if (strobe || (plyr == 1 && port2 == Port2::ZAPPER)) return result;
    if (players == Players::FOUR_SCORE) {
        // After the 24 bits the adapter reads 1s.
        fourBits[plyr] = (fourBits[plyr] >> 1) | 0x800000u;
        return result;
    }
    joypad_bits[plyr] = uint8_t((joypad_bits[plyr] >> 1) | 0x80);
    if (players == Players::FAMICOM_FOUR) famicomBits[plyr] = uint8_t((famicomBits[plyr] >> 1) | 0x80);
    return result;
}

}  // namespace Joypad
