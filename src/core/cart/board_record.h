// The board's block of the save-state record.
#pragma once

#include <cstdint>

namespace MAPPER {

// The board's part of a machine snapshot: a file format (little-endian).
struct SaveData {
    uint8_t regs[64];
    uint8_t prgRam[8192];
    uint8_t chrRam[8192];
    uint32_t prgMap[4];
    uint32_t chrMap[8];
    uint8_t extraRam[4096];

    SaveData();
    SaveData(const uint8_t* prgRamSrc, const uint8_t* chrRamSrc, bool hasChrRam,
             const uint32_t* prgMapSrc, const uint32_t* chrMapSrc);
};

}  // namespace MAPPER
