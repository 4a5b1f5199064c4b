// Addressing modes and instruction bodies of the 6502 decoder.
#pragma once

#include <cstdint>

namespace CPU {

enum AddressMode { ABSOLUTE_X = 4, ABSOLUTE_Y = 5, INDIRECT_Y = 7 };

// True when address + i lies in another 256-byte page than address.
inline bool Cross(uint16_t address, uint8_t i) { return ((address + i) & 0xFF00) != (address & 0xFF00); }

}  // namespace CPU
