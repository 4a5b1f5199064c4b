// The PPU's block of the save-state record, and the sprite slot it stores.
#pragma once

#include <cstdint>

namespace PPU {

// One sprite slot, 7 bytes, as stored in the snapshot.
struct Sprite {
    uint8_t y, x, tile, index, attr, dataLow, dataHigh;
};
static_assert(sizeof(Sprite) == 7);

// The PPU's block of the machine snapshot: a file format (little-endian).
struct SaveData {
    int32_t mirrorMode;
    uint8_t ciRAM[2048];
    uint8_t cgRAM[32];
    uint8_t oamMem[256];
    Sprite oam[16];
    Sprite secOAM[16];
    uint8_t ctrl, mask, status, reserved0;
    int32_t scanline;
    int32_t ppuCycle;
    uint8_t isEvenFrame;
    uint8_t reserved1[3];
    uint32_t vRamAddr;
    uint32_t tempAddr;
    uint8_t fineX, oamAddress, nameTable, attrTable, bgLow, bgHigh, attrShiftLow, attrShiftHigh;
    uint16_t bgShiftLow, bgShiftHigh;
    uint8_t attrLatchLow, attrLatchHigh;
    uint16_t renderAddress;
    uint8_t memRes, memBuffer, memLatch, reserved2;
};

}  // namespace PPU
