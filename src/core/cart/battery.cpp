#include "core/cart/battery.h"

#include "core/cart/cartridge.h"

namespace Cartridge {

std::span<uint8_t> BatteryRam() {
    if (!HasBattery()) return {};
    return GetMapper()->BatteryRam();
}

}  // namespace Cartridge
