// The cartridge slot: iNES loading, the board factory, and the functions
// through which the CPU and the PPU reach the board.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapper.h"

namespace Cartridge {

extern std::unique_ptr<Mapper> mapper;
extern std::string gameName;

// Checks an iNES image and creates its board; romPath gives the game name.
// On success the board becomes current. A damaged image (no signature, no
// PRG ROM, shorter than its header says) changes nothing; a sound image for
// an unsupported board releases the current one. `reason` says why it failed.
bool LoadImage(std::vector<uint8_t> image, const char* romPath, std::string& reason);
// Why an image cannot be loaded, or empty when it can be handed to a board.
std::string CheckImage(const std::vector<uint8_t>& image);
int MapperNumber(const std::vector<uint8_t>& image);
// Why the last LoadImage failed, for whoever shows it.
const std::string& LastError();

// The board for an iNES mapper number, or null when it is not supported.
std::unique_ptr<Mapper> CreateBoard(int number, std::vector<uint8_t> image);
bool IsSupportedBoard(int number);

void ExtractGameName(const char* romPath);
inline std::string GetGameName() { return gameName; }
inline Mapper* GetMapper() { return mapper.get(); }

// The CPU side answers 0 with no cartridge in the slot (the host may peek at
// memory between games); the PPU side runs only while a game does.
inline uint8_t ReadPRG(uint16_t address) {
    Mapper* m = mapper.get();
    if (!m) return 0;
    return address >= 0x8000 && m->plainPrgReads ? m->ReadPrgRom(address) : m->read8(address);
}
inline uint8_t WritePRG(uint16_t address, uint8_t val) { return mapper ? mapper->write8(address, val) : val; }
inline uint8_t ReadCHR(uint16_t address) {
    Mapper* m = mapper.get();
    return m->plainChrReads ? m->ReadChrMemory(address) : m->chr_read8(address);
}
inline uint8_t WriteCHR(uint16_t address, uint8_t val) { return mapper->chr_write8(address, val); }
inline uint8_t ReadExtraRAM(uint16_t address) { return mapper->ReadExtraRAM(address); }
inline uint8_t WriteExtraRAM(uint16_t address, uint8_t val) { return mapper->WriteExtraRAM(address, val); }
inline void SignalScanline() { mapper->SignalScanline(); }
inline void SignalCPU() {
    if (mapper->usesCpuSignal) mapper->SignalCPU();
}

}  // namespace Cartridge
