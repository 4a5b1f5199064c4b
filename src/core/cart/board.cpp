// The board base.
#include "core/cart/board.h"

#include <algorithm>
#include <cstring>

#include "core/cart/mirroring.h"
#include "core/cpu/signals.h"

namespace MAPPER {

SaveData::SaveData() { std::memset(regs, 0, sizeof regs); }

SaveData::SaveData(const uint8_t* prgRamSrc, const uint8_t* chrRamSrc, bool hasChrRam,
                   const uint32_t* prgMapSrc, const uint32_t* chrMapSrc) {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    if (hasChrRam) std::memcpy(chrRam, chrRamSrc, sizeof chrRam);
    std::memcpy(prgRam, prgRamSrc, sizeof prgRam);
    std::memcpy(prgMap, prgMapSrc, sizeof prgMap);
    std::memcpy(chrMap, chrMapSrc, sizeof chrMap);
}

}  // namespace MAPPER

// ---- base ------------------------------------------------------------------

const BoardNeeds BoardNeeds::kEverything{BoardNeeds::READS_PPU, true, false, false};

Mapper::Mapper(std::vector<uint8_t> image, const BoardNeeds& boardNeeds, std::span<const MAPPER::RegField> fields)
    : rom(std::move(image)), needs(boardNeeds), recordFields(fields) {
    std::string unused;
    Cartridge::ReadHeader(rom, header, unused);  // checked before the board is made
    prgSize = header.prgRomSize;
    chrSize = header.chrRomSize;
    // At least 8 KB, the part of PRG RAM a snapshot carries and what the
    // boards without RAM banking see at $6000.
    prgRamSize = std::max<uint32_t>(8192, header.WorkRamBytes());
    hasWorkRam = !header.nes2 || header.WorkRamSize() > 0;
    PPU::SetMirrorMode(headerVertical() ? PPU::VERTICAL : PPU::HORIZONTAL);
    prg = rom.data() + 16;
    prgRam.assign(prgRamSize, 0);
    if (chrSize > 0) {
        chr = rom.data() + 16 + prgSize;
    } else {
        UseChrRam(header.chrRamSize + header.chrNvramSize);
    }
}

void Mapper::UseChrRam(uint32_t size) {
    hasChrRam = true;
    // Whole 1 KB pages, the smallest CHR bank: every slot offset (a multiple
    // of 1 KB reduced modulo the size) then has its whole page in the buffer.
    size = Cartridge::RomHeader::WholeKilobytes(size);
    // The snapshot's CHR RAM field is 8 KB: a smaller RAM still gets that much buffer.
    chrRamBuffer.assign(std::max<uint32_t>(size, 8192), 0);
    chrSize = size;
    chr = chrRamBuffer.data();
}

uint8_t Mapper::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && hasWorkRam) return prgRam[address - 0x6000];
    return CPU::UnmappedRead();
}

uint8_t Mapper::write8(uint16_t, uint8_t val) { return val; }
uint8_t Mapper::ReadExtraRAM(uint16_t) { return 0; }
uint8_t Mapper::WriteExtraRAM(uint16_t, uint8_t) { return 0; }

MAPPER::SaveData Mapper::GrabSaveData() {
    MAPPER::SaveData data(prgRam.data(), chr, hasChrRam, prgMap, chrMap);
    MAPPER::GrabFields(*this, recordFields, data.regs);
    AfterGrab(data);
    return data;
}

void Mapper::LoadSaveData(const MAPPER::SaveData& data) {
    if (hasChrRam) std::memcpy(chr, data.chrRam, sizeof data.chrRam);
    std::memcpy(prgRam.data(), data.prgRam, sizeof data.prgRam);
    // Slot offsets from a snapshot are reduced into the memories they point
    // at, so a damaged record can never send a read outside them.
    for (int i = 0; i < 4; i++) prgMap[i] = (data.prgMap[i] % prgSize) & ~0x1FFFu;
    for (int i = 0; i < 8; i++) chrMap[i] = (data.chrMap[i] % chrSize) & ~0x3FFu;
    MAPPER::LoadFields(*this, recordFields, data.regs);
    AfterLoad(data);
}

bool Mapper::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    for (uint32_t offset : data.prgMap) {
        if (offset >= prgSize) return reason = "a PRG slot points past PRG ROM", false;
    }
    for (uint32_t offset : data.chrMap) {
        if (offset >= chrSize) return reason = "a CHR slot points past CHR memory", false;
    }
    return MAPPER::CheckFields(recordFields, data.regs, reason) && CheckExtra(data, reason);
}

namespace {

// The offset in a memory of `size` bytes of the page `within` bytes into bank
// `bank` of `bankBytes` (a negative bank counts from the end). A memory
// smaller than the bank, or banks beyond its end, repeat through it as a
// smaller chip repeats on the console's address lines; the bank count is
// never a divisor, so a memory smaller than one bank is its only bank.
uint32_t SlotOffset(int64_t bankBytes, int64_t bank, int64_t within, uint32_t size) {
    if (bank < 0) bank += std::max<int64_t>(1, size / bankBytes);
    const int64_t offset = (bankBytes * bank + within) % int64_t(size);
    return uint32_t(offset < 0 ? offset + size : offset);
}

}  // namespace

void Mapper::MapPRG(int32_t pageSize, int32_t slot, int32_t bank) {
    for (int i = 0; i < pageSize / 8; i++) {
        int index = (pageSize / 8) * slot + i;
        if (index < 0 || index > 3) continue;
        prgMap[index] = SlotOffset(int64_t(pageSize) * 1024, bank, int64_t(i) * 8192, prgSize);
    }
}

void Mapper::MapCHR(int32_t pageSize, int32_t slot, int32_t bank) {
    for (int i = 0; i < pageSize; i++) {
        int index = pageSize * slot + i;
        if (index < 0 || index > 7) continue;
        chrMap[index] = SlotOffset(int64_t(pageSize) * 1024, bank, int64_t(i) * 1024, chrSize);
    }
}
