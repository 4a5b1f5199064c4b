// The cartridge slot: iNES loading, the board factory, and the functions
// through which the CPU and the PPU reach the board.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cart/board.h"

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
// A trainer (header byte 6 bit 2) is 512 bytes between the header and PRG ROM.
inline constexpr size_t kTrainerSize = 512;
size_t TrainerSize(const std::vector<uint8_t>& image);
// Why the last LoadImage failed, for whoever shows it.
const std::string& LastError();
// For the loaders of other files the slot takes (music files): why one failed.
void SetLastError(const std::string& reason);

// The board for an iNES mapper number, or null when it is not supported.
std::unique_ptr<Mapper> CreateBoard(int number, std::vector<uint8_t> image);
bool IsSupportedBoard(int number);
// Every supported mapper number, in increasing order.
const std::vector<int>& SupportedBoards();

void ExtractGameName(const char* romPath);
inline std::string GetGameName() { return gameName; }
inline Mapper* GetMapper() { return mapper.get(); }
// What the current game's header says of memory kept without power: the
// battery bit, and the battery-backed PRG RAM in bytes (NES 2.0 gives the
// size; an iNES image with the battery bit has 8 KB, or byte 8's count).
inline bool HasBattery() { return mapper && mapper->header.battery; }
inline uint32_t BatteryPrgRamSize() { return mapper ? mapper->header.prgNvramSize : 0; }

// The CPU side answers 0 with no cartridge in the slot (the host may peek at
// memory between games); the PPU side runs only while a game does.
inline uint8_t ReadPRG(uint16_t address) {
    Mapper* m = mapper.get();
    if (!m) return 0;
    return address >= 0x8000 && m->PlainPrgReads() ? m->ReadPrgRom(address) : m->read8(address);
}
inline uint8_t WritePRG(uint16_t address, uint8_t val) { return mapper ? mapper->write8(address, val) : val; }
inline uint8_t ReadCHR(uint16_t address) {
    Mapper* m = mapper.get();
    return m->PlainChrReads() ? m->ReadChrMemory(address) : m->chr_read8(address);
}
inline uint8_t WriteCHR(uint16_t address, uint8_t val) { return mapper->chr_write8(address, val); }
// The same reads for the debug pictures, which the board does not see.
inline uint8_t PeekCHR(uint16_t address) { return mapper->PeekChr(address); }
inline uint8_t PeekExtraRAM(uint16_t address) { return mapper->PeekExtraRAM(address); }
inline uint8_t ReadExtraRAM(uint16_t address) { return mapper->ReadExtraRAM(address); }
inline uint8_t WriteExtraRAM(uint16_t address, uint8_t val) { return mapper->WriteExtraRAM(address, val); }
inline void SignalScanline() { mapper->SignalScanline(); }
// Console timing: the PPU's address bus now holds `address` (from `dot` on),
// on a board that watches A12; the board hears of changes of the line only.
inline void DriveA12(uint16_t address, int32_t dot) {
    Mapper* m = mapper.get();
    const bool high = address & 0x1000;
    if (high != m->a12Line) {
        m->a12Line = high;
        m->SignalA12(high, dot);
    }
}
inline void SignalCPU() {
    if (mapper->UsesCpuSignal()) mapper->SignalCPU();
}

}  // namespace Cartridge
