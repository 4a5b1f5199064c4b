// What a cartridge's battery keeps alive: whether the header says the board
// has one, and the memory it keeps. The file that stands in for the battery
// is the emulator layer's business (emulator/battery.h).
#pragma once

#include <cstdint>
#include <span>

namespace Cartridge {

// Whether the header has the battery bit: Cartridge::HasBattery (cartridge.h).
// The battery-backed memory of the current board: all of its writable PRG
// RAM when the header has the battery bit; empty without a board, without the
// bit, or on a board whose PRG RAM no write reaches.
std::span<uint8_t> BatteryRam();

}  // namespace Cartridge
