#include "battery.h"

#include "cartridge.h"

namespace Cartridge {

bool HasBattery() {
    const Mapper* board = GetMapper();
    return board && board->rom.size() > 6 && (board->rom[6] & 0x02);
}

std::span<uint8_t> BatteryRam() {
    if (!HasBattery()) return {};
    return GetMapper()->BatteryRam();
}

}  // namespace Cartridge
