#include "core/chips/sst39_flash.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kCommandMask = 0x7FFF;  // A14-A0
bool At5555(uint32_t address) { return (address & kCommandMask) == 0x5555; }
bool At2AAA(uint32_t address) { return (address & kCommandMask) == 0x2AAA; }
}  // namespace

void Sst39Flash::Attach(uint8_t* bytes, uint32_t bytesSize) {
    memory = bytes;
    size = bytesSize;
    step = IDLE;
    idMode = 0;
}

uint8_t Sst39Flash::DeviceId() const {
    if (size > 256 * 1024) return 0xB7;  // SST39SF040
    if (size > 128 * 1024) return 0xB6;  // SST39SF020A
    return 0xB5;                         // SST39SF010A
}

// The first write of a sequence, or the one-write ID exit.
void Sst39Flash::Begin(uint32_t address, uint8_t val) {
    step = IDLE;
    if (val == 0xF0) idMode = 0;
    else if (val == 0xAA && At5555(address)) step = UNLOCKED;
}

void Sst39Flash::Write(uint32_t address, uint8_t val) {
    if (!memory || size == 0) return;
    address %= size;
    switch (step) {
        case UNLOCKED:
            if (val == 0x55 && At2AAA(address)) step = COMMAND;
            else Begin(address, val);
            return;
        case COMMAND:
            if (!At5555(address)) return Begin(address, val);
            step = IDLE;
            if (val == 0xA0) step = PROGRAM;
            else if (val == 0x80) step = ERASE_UNLOCK;
            else if (val == 0x90) idMode = 1;
            else if (val == 0xF0) idMode = 0;
            else Begin(address, val);
            return;
        case ERASE_UNLOCK:
            if (val == 0xAA && At5555(address)) step = ERASE_UNLOCKED;
            else Begin(address, val);
            return;
        case ERASE_UNLOCKED:
            if (val == 0x55 && At2AAA(address)) step = ERASE_COMMAND;
            else Begin(address, val);
            return;
        case ERASE_COMMAND:
            if (val == 0x30) {
                const uint32_t start = address & ~(kSectorSize - 1);
                std::memset(memory + start, 0xFF, std::min(kSectorSize, size - start));
                step = IDLE;
            } else if (val == 0x10 && At5555(address)) {
                std::memset(memory, 0xFF, size);
                step = IDLE;
            } else {
                Begin(address, val);
            }
            return;
        case PROGRAM:
            memory[address] &= val;
            step = IDLE;
            return;
        default:
            Begin(address, val);
            return;
    }
}
